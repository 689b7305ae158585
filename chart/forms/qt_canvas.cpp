#include "chart/forms/qt_canvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/vector_state.h"

namespace zib {

// The pixels of a label drawn without antialiasing: runs of lit pixels
// relative to the label's top-left, as the painter draws them. A label is
// drawn once onto a scratch image and then, wherever it goes, from its runs:
// no shaping, no glyph lookup. Kept per font for the labels seen, in every
// repaint that follows.
struct LabelMask {
  struct Run {
    int dy, x, length;
  };
  std::vector<Run> runs;
  int left = 0, top = 0, right = -1, bottom = -1;  // the lit pixels' bounds, inclusive
  bool usable = false;  // two-level pixels, none at the scratch image's border
};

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

struct LabelMasks {
  QString font;  // QFont::key() of the labels' font
  std::unordered_map<std::string, LabelMask> masks;
};

// The painting thread's masks: the window's and the tools' charts are drawn
// on one thread each.
LabelMasks& Masks() {
  thread_local LabelMasks masks;
  return masks;
}

constexpr size_t kMaxMasks = 50000;  // then the table starts afresh


}  // namespace

void QtCanvas::ForgetLabels() { Masks() = LabelMasks{}; }

QtCanvas::~QtCanvas() {
  if (scratchPainter_) scratchPainter_->end();
  ClearUpperVectorState();
}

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
  const QFontMetrics metrics(p_.font());
  ascent_ = metrics.ascent();
  lineHeight_ = metrics.height();
  maxWidth_ = metrics.maxWidth();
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
  // Labels straight into the image: only plain pixels (no antialiasing, no
  // transformation, no clipping) on a 32-bit image the painter alone owns.
  QPaintDevice* device = p_.device();
  if (!smoothText && device != nullptr && device->devType() == QInternal::Image && p_.transform().isIdentity() &&
      !p_.hasClipping() && p_.opacity() == 1.0 && p_.compositionMode() == QPainter::CompositionMode_SourceOver) {
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) &&
        image->isDetached()) {
      image_ = image;
      LabelMasks& masks = Masks();
      const QString key = p_.font().key();
      if (masks.font != key) {
        masks.font = key;
        masks.masks.clear();
      }
    }
  }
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
  if (image_ != nullptr) {
    BlitLabel(x, y, utf8);
    return;
  }
  if (LabelOutside(x, y, utf8)) return;
  UsePen(font_);
  DrawLabel(p_, QPointF(Hold(x), Hold(y) + ascent_), utf8);
}

bool QtCanvas::LabelOutside(int x, int y, std::string_view utf8) const {
  // Only where the painter's coordinates are the device's pixels.
  const QPaintDevice* device = p_.device();
  if (device == nullptr || !p_.transform().isIdentity()) return false;
  const long long ox = Hold(x), oy = Hold(y);
  // A line's height of room on every side for glyphs reaching past their box.
  const long long room = lineHeight_ + 2;
  if (ox - room >= device->width() || oy - room >= device->height() || oy + lineHeight_ + room < 0) return true;
  // The width: the advances of an ASCII label; otherwise no character is
  // wider than the font's widest and none takes less than a byte.
  bool ascii = asciiReady_;
  double width = 0;
  for (char ch : utf8) {
    ascii = ascii && ch >= 32 && ch < 127;
    if (ascii) width += advance_[static_cast<unsigned char>(ch)];
  }
  if (!ascii) width = static_cast<double>(utf8.size()) * std::max(maxWidth_, lineHeight_);
  return static_cast<double>(ox) + width + static_cast<double>(room) < 0;
}

void QtCanvas::DrawLabel(QPainter& p, const QPointF& at, std::string_view utf8) {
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
    p.drawGlyphRun(at, run_);
  } else {
    p.drawText(at, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }
}

// Draws a label at (pad, pad) on the scratch image of w × h pixels and reads
// its runs back. True when it should be drawn again with more room.
bool QtCanvas::BuildMask(LabelMask& m, std::string_view utf8, int w, int h, int pad) {
  if (!scratch_ || scratch_->width() < w || scratch_->height() < h) {
    const int sw = std::max(w, scratch_ ? scratch_->width() : 0), sh = std::max(h, scratch_ ? scratch_->height() : 0);
    if (scratchPainter_) scratchPainter_->end();
    scratchPainter_.reset();
    scratch_ = std::make_unique<QImage>(sw, sh, QImage::Format_RGB32);
    scratchPainter_ = std::make_unique<QPainter>(scratch_.get());
    scratchPainter_->setRenderHint(QPainter::Antialiasing, false);
    scratchPainter_->setBackgroundMode(Qt::TransparentMode);
    scratchPainter_->setFont(p_.font());
    QPen white(QColor(255, 255, 255));
    white.setWidth(0);
    scratchPainter_->setPen(white);
  }
  scratchPainter_->fillRect(0, 0, w, h, QColor(0, 0, 0));
  DrawLabel(*scratchPainter_, QPointF(pad, pad + ascent_), utf8);
  m = LabelMask{};
  m.usable = true;
  for (int row = 0; row < h; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch_->constScanLine(row));
    QRgb any = 0;  // most rows are blank: one pass the compiler vectorises
    for (int col = 0; col < w; ++col) any |= line[col];
    if ((any & 0xFFFFFF) == 0) continue;
    for (int col = 0; col < w; ++col) {
      const QRgb v = line[col] & 0xFFFFFF;
      if (v == 0) continue;
      if (v != 0xFFFFFF) {  // shades: drawn through the painter
        m = LabelMask{};
        return false;
      }
      if (row == 0 || col == 0 || row == h - 1 || col == w - 1) {
        m = LabelMask{};  // perhaps cut off: more room, or the painter
        return true;
      }
      int end = col;
      while (end + 1 < w && (line[end + 1] & 0xFFFFFF) == 0xFFFFFF) ++end;
      m.runs.push_back({row - pad, col - pad, end - col + 1});
      m.left = m.runs.size() == 1 ? col - pad : std::min(m.left, col - pad);
      m.right = std::max(m.right, end - pad);
      if (m.runs.size() == 1) m.top = row - pad;
      m.bottom = row - pad;
      col = end;
    }
  }
  return false;
}

void QtCanvas::BlitLabel(int x, int y, std::string_view utf8) {
  LabelMasks& masks = Masks();
  if (masks.masks.size() >= kMaxMasks) masks.masks.clear();
  const std::string key(utf8);
  auto it = masks.masks.find(key);
  if (it == masks.masks.end()) {
    // Reading a label back costs about two drawings: a repaint takes on a
    // limited number, the others are drawn through the painter this time.
    if (newMasksLeft_ == 0) {
      if (LabelOutside(x, y, utf8)) return;
      UsePen(font_);
      DrawLabel(p_, QPointF(Hold(x), Hold(y) + ascent_), utf8);
      return;
    }
    --newMasksLeft_;
    it = masks.masks.try_emplace(key).first;
    LabelMask& m = it->second;
    // Drawn once in white on black with a little room on every side, then
    // read back; a label that reaches the border (overhanging glyphs) is
    // drawn again with room of a line's height.
    bool ascii = asciiReady_;
    double advance = 0;
    for (char ch : utf8) {
      ascii = ascii && ch >= 32 && ch < 127;
      if (ascii) advance += advance_[static_cast<unsigned char>(ch)];
    }
    if (!ascii) {
      advance = QFontMetrics(p_.font()).horizontalAdvance(
          QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    for (const int pad : {3, 3 + lineHeight_}) {
      if (!BuildMask(m, utf8, static_cast<int>(std::ceil(advance)) + 2 * pad + 2, lineHeight_ + 2 * pad, pad)) break;
    }
  }
  const LabelMask& m = it->second;
  if (!m.usable) {
    if (LabelOutside(x, y, utf8)) return;
    UsePen(font_);
    DrawLabel(p_, QPointF(Hold(x), Hold(y) + ascent_), utf8);
    return;
  }
  // A label wholly outside the image costs nothing more.
  const long long ox = Hold(x), oy = Hold(y);
  const int iw = image_->width(), ih = image_->height();
  if (m.runs.empty() || ox + m.right < 0 || ox + m.left >= iw || oy + m.bottom < 0 || oy + m.top >= ih) return;
  const QRgb colour = qRgb(font_.red(), font_.green(), font_.blue());
  uchar* bits = image_->bits();
  const qsizetype stride = image_->bytesPerLine();
  for (const LabelMask::Run& r : m.runs) {
    const long long row = oy + r.dy;
    if (row < 0 || row >= ih) continue;
    const long long from = std::max<long long>(ox + r.x, 0);
    const long long to = std::min<long long>(ox + r.x + r.length, iw);
    auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
    for (long long i = from; i < to; ++i) line[i] = colour;
  }
}

}  // namespace zib
