#pragma once
// A canvas that records what is drawn, for tests and for measuring the cost
// of the drawing logic without rasterising.
#include <string>
#include <vector>

#include "chart/canvas.h"

namespace zib {

struct DrawOp {
  enum Kind { kFill, kLine, kMove, kEllipse, kRectangle, kText } kind;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Rgb pen, brush, font;
  bool solidBrush = false;
  std::string text;
  friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Fill(Rgb c) override { Add({DrawOp::kFill, 0, 0, width_, height_, c, c, font_, true, {}}); }
  void SetPen(Rgb c) override { pen_ = c; }
  void SetBrush(Rgb c, bool solid) override {
    brush_ = c;
    solid_ = solid;
  }
  void SetFontColour(Rgb c) override { font_ = c; }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
    Add({DrawOp::kMove, x, y, x, y, pen_, brush_, font_, solid_, {}});
  }
  void LineTo(int x, int y) override {
    Add({DrawOp::kLine, x_, y_, x, y, pen_, brush_, font_, solid_, {}});
    x_ = x;
    y_ = y;
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    Add({DrawOp::kEllipse, x1, y1, x2, y2, pen_, brush_, font_, solid_, {}});
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    Add({DrawOp::kRectangle, x1, y1, x2, y2, pen_, brush_, font_, solid_, {}});
  }
  void TextOut(int x, int y, std::string_view utf8) override {
    Add({DrawOp::kText, x, y, x, y, pen_, brush_, font_, solid_, std::string(utf8)});
  }

  const std::vector<DrawOp>& Ops() const { return ops_; }
  void Clear() { ops_.clear(); }
  // Counting only (no list), for benchmarks of the drawing logic.
  void SetKeepOps(bool keep) { keep_ = keep; }
  size_t Count() const { return count_; }

 private:
  void Add(DrawOp op) {
    ++count_;
    if (keep_) ops_.push_back(std::move(op));
  }
  int width_, height_;
  Rgb pen_, brush_, font_;
  bool solid_ = false;
  int x_ = 0, y_ = 0;
  bool keep_ = true;
  size_t count_ = 0;
  std::vector<DrawOp> ops_;
};

}  // namespace zib
