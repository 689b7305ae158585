#include "chart/forms/qt_canvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "common/vector_state.h"

namespace zib {
namespace {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// Coordinates far outside any image are held where the painter still
// handles them exactly.
constexpr int kFar = 1 << 20;
int Hold(int v) { return std::clamp(v, -kFar, kFar); }

// Qt's raster code may return with the upper vector state dirty; the chart's
// SSE code that runs next would pay for it until the next repaint. Each
// drawing call clears it on the way back.
struct BackToOurCode {
  BackToOurCode() = default;
  BackToOurCode(const BackToOurCode&) = delete;
  BackToOurCode& operator=(const BackToOurCode&) = delete;
  ~BackToOurCode() { ClearUpperVectorState(); }
};

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, int width, int height, bool smoothText)
    : p_(painter), width_(width), height_(height) {
  p_.setRenderHint(QPainter::Antialiasing, false);
  p_.setBackgroundMode(Qt::TransparentMode);
  if (!smoothText) {
    // Plain pixels: the labels keep to the chart's sixteen colours, and
    // a chart with thousands of labels draws in half the time.
    QFont f = p_.font();
    f.setStyleStrategy(QFont::NoAntialias);
    p_.setFont(f);
  }
  ascent_ = QFontMetrics(p_.font()).ascent();
  // Most labels are catalogue numbers and magnitudes in ASCII: their glyphs
  // are looked up once here and placed directly, without shaping each text.
  raw_ = QRawFont::fromFont(p_.font());
  run_.setRawFont(raw_);
  if (raw_.isValid()) {
    QString ascii;
    for (int c = 32; c < 127; ++c) ascii += QChar(c);
    const QList<quint32> glyphs = raw_.glyphIndexesForString(ascii);
    if (glyphs.size() == ascii.size()) {
      const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
      for (int c = 32; c < 127; ++c) {
        glyph_[c] = glyphs[c - 32];
        advance_[c] = advances[c - 32].x();
        asciiReady_ = asciiReady_ && glyph_[c] != 0;
      }
    } else {
      asciiReady_ = false;
    }
  } else {
    asciiReady_ = false;
  }
  UsePen(pen_);
  ApplyBrush();
  ClearUpperVectorState();
}

// The painter's pen is switched only when a shape or a label needs another
// colour than the one it holds.
void QtCanvas::UsePen(const QColor& c) {
  if (c == painterPen_ && penSet_) return;
  QPen pen(c);
  pen.setWidth(0);  // cosmetic: one pixel at any scale
  p_.setPen(pen);
  painterPen_ = c;
  penSet_ = true;
}

void QtCanvas::ApplyBrush() {
  if (solid_) {
    p_.setBrush(brush_);
  } else {
    p_.setBrush(Qt::NoBrush);
  }
}

void QtCanvas::Fill(Rgb colour) {
  const BackToOurCode back;
  p_.fillRect(0, 0, width_, height_, ToQColor(colour));
}

void QtCanvas::SetPen(Rgb colour) { pen_ = ToQColor(colour); }

void QtCanvas::SetBrush(Rgb colour, bool solid) {
  const BackToOurCode back;
  const QColor c = ToQColor(colour);
  if (c == brush_ && solid == solid_) return;
  brush_ = c;
  solid_ = solid;
  ApplyBrush();
}

void QtCanvas::SetFontColour(Rgb colour) { font_ = ToQColor(colour); }

void QtCanvas::MoveTo(int x, int y) { at_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
  const BackToOurCode back;
  UsePen(pen_);
  const QPoint from = at_;
  at_ = QPoint(x, y);
  const long dx = static_cast<long>(x) - from.x();
  const long dy = static_cast<long>(y) - from.y();
  const long n = std::max(std::labs(dx), std::labs(dy));
  if (n == 0) return;
  if (std::labs(dx) > kFar || std::labs(dy) > kFar) {
    // A line from far away: only its part near the image matters.
    p_.drawLine(QPoint(Hold(from.x()), Hold(from.y())), QPoint(Hold(x), Hold(y)));
    return;
  }
  // The last pixel is left out: end one step short along the longer axis.
  const QPoint end(from.x() + static_cast<int>((dx * (n - 1) + (dx >= 0 ? n / 2 : -n / 2)) / n),
                   from.y() + static_cast<int>((dy * (n - 1) + (dy >= 0 ? n / 2 : -n / 2)) / n));
  if (end == from) {
    p_.drawPoint(from);
  } else {
    p_.drawLine(from, end);
  }
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const BackToOurCode back;
  UsePen(pen_);
  const int w = x2 - x1 - 1, h = y2 - y1 - 1;
  if (w <= 0 || h <= 0) {
    // A box of one pixel is a dot.
    p_.drawPoint(QPoint(Hold(x1), Hold(y1)));
    return;
  }
  p_.drawEllipse(QRect(Hold(x1), Hold(y1), std::min(w, 2 * kFar), std::min(h, 2 * kFar)));
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const BackToOurCode back;
  UsePen(pen_);
  const int w = x2 - x1 - 1, h = y2 - y1 - 1;
  if (w <= 0 || h <= 0) {
    p_.drawPoint(QPoint(Hold(x1), Hold(y1)));
    return;
  }
  p_.drawRect(QRect(Hold(x1), Hold(y1), std::min(w, 2 * kFar), std::min(h, 2 * kFar)));
}

void QtCanvas::TextOut(int x, int y, std::string_view utf8) {
  const BackToOurCode back;
  if (utf8.empty()) return;
  UsePen(font_);
  const QPointF at(Hold(x), Hold(y) + ascent_);
  bool ascii = asciiReady_;
  for (char ch : utf8) ascii = ascii && ch >= 32 && ch < 127;
  if (ascii) {
    glyphs_.resize(static_cast<qsizetype>(utf8.size()));
    positions_.resize(static_cast<qsizetype>(utf8.size()));
    double advance = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      glyphs_[static_cast<qsizetype>(i)] = glyph_[c];
      positions_[static_cast<qsizetype>(i)] = QPointF(advance, 0);
      advance += advance_[c];
    }
    run_.setGlyphIndexes(glyphs_);
    run_.setPositions(positions_);
    p_.drawGlyphRun(at, run_);
  } else {
    p_.drawText(at, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }
}

}  // namespace zib
