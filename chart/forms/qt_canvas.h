#pragma once
// The chart's Canvas on a QPainter (a widget or an image), with the pixel
// conventions of the raster API the chart was drawn for: a line leaves out
// its end point, and the box of an ellipse or rectangle leaves out its right
// and bottom edges. Antialiasing is off; labels have a clear background.
#include <QColor>
#include <QPoint>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <memory>

#include "chart/canvas.h"

class QImage;
class QPainter;

namespace zib {

struct LabelMask;

class QtCanvas final : public Canvas {
 public:
  // The painter's font is the labels' font, drawn without antialiasing
  // unless smoothText is set.
  QtCanvas(QPainter& painter, int width, int height, bool smoothText = false);
  ~QtCanvas() override;
  // Forgets the labels' pixels kept on this thread (the next repaint draws
  // every label afresh).
  static void ForgetLabels();
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Fill(Rgb colour) override;
  void SetPen(Rgb colour) override;
  void SetBrush(Rgb colour, bool solid) override;
  void SetFontColour(Rgb colour) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view utf8) override;

 private:
  void UsePen(const QColor& c);
  void ApplyBrush();
  // A label through the painter p (the chart's, or the scratch image's).
  void DrawLabel(QPainter& p, const QPointF& at, std::string_view utf8);
  // Whether a label surely draws nothing in the image (tested before it is
  // shaped).
  bool LabelOutside(int x, int y, std::string_view utf8) const;
  // A label from its cached pixels, written straight into the image.
  void BlitLabel(int x, int y, std::string_view utf8);
  bool BuildMask(LabelMask& mask, std::string_view utf8, int w, int h, int pad);

  QPainter& p_;
  int width_, height_;
  QColor pen_{Qt::black}, brush_{Qt::black}, font_{Qt::black};
  bool solid_ = false;
  QPoint at_;
  int ascent_ = 0;
  int lineHeight_ = 0;
  int maxWidth_ = 0;
  QColor painterPen_;
  bool penSet_ = false;
  QRawFont raw_;
  QGlyphRun run_;
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
  bool asciiReady_ = true;
  quint32 glyph_[128] = {};
  double advance_[128] = {};
  // Labels without antialiasing on a plain image are drawn from masks kept
  // per font and text (qt_canvas.cpp); the image and the scratch image their
  // masks are drawn on.
  QImage* image_ = nullptr;
  int newMasksLeft_ = 500;  // labels read back in this repaint at most
  std::unique_ptr<QImage> scratch_;
  std::unique_ptr<QPainter> scratchPainter_;
};

}  // namespace zib
