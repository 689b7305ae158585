// The Qt side of the chart under the offscreen platform: the QPainter
// canvas, the image files, and the two dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QButtonGroup>

#include "chart/forms/chart_image.h"
#include "chart/forms/form_obj_info.h"
#include "chart/forms/form_view_move.h"
#include "chart/forms/qt_canvas.h"
#include "common/vector_state.h"
#include "chart_fixture.h"

namespace zib::test {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_chart_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class QtChartTest : public ChartTest {
 protected:
  void SetUp() override {
    App();
    ChartTest::SetUp();
  }
};

bool Lit(const QImage& img, int x, int y, Rgb c) { return img.pixel(x, y) == qRgb(c.r, c.g, c.b); }

TEST(QtCanvasTest, KeepsTheRasterConventions) {
  App();
  QImage img(60, 60, QImage::Format_RGB32);
  const Rgb white = ColourOf(15), red = ColourOf(9), black = ColourOf(0);
  {
    QPainter p(&img);
    QtCanvas c(p, 60, 60);
    c.Fill(black);
    c.SetPen(white);
    c.MoveTo(2, 5);
    c.LineTo(10, 5);  // the end pixel is left out
    c.MoveTo(40, 2);
    c.LineTo(40, 12);
    c.SetBrush(white, true);
    c.Ellipse(20, 20, 21, 21);  // radius 0: one pixel
    c.SetPen(red);
    c.SetBrush(red, true);
    c.Ellipse(28, 28, 33, 33);  // radius 2 about (30, 30)
    c.SetPen(white);
    c.SetBrush(white, false);
    c.Rectangle(5, 40, 11, 46);  // the right and bottom edges are left out
  }
  for (int x = 2; x <= 9; ++x) EXPECT_TRUE(Lit(img, x, 5, white)) << x;
  EXPECT_TRUE(Lit(img, 10, 5, black));
  EXPECT_TRUE(Lit(img, 40, 11, white));
  EXPECT_TRUE(Lit(img, 40, 12, black));
  EXPECT_TRUE(Lit(img, 20, 20, white));
  EXPECT_TRUE(Lit(img, 21, 20, black) && Lit(img, 20, 21, black) && Lit(img, 19, 20, black));
  EXPECT_TRUE(Lit(img, 30, 30, red));
  EXPECT_TRUE(Lit(img, 28, 30, red) && Lit(img, 32, 30, red) && Lit(img, 30, 28, red) && Lit(img, 30, 32, red));
  EXPECT_TRUE(Lit(img, 33, 30, black) && Lit(img, 27, 30, black));
  EXPECT_TRUE(Lit(img, 5, 40, white) && Lit(img, 10, 45, white) && Lit(img, 5, 45, white));
  EXPECT_TRUE(Lit(img, 11, 40, black) && Lit(img, 5, 46, black));
  EXPECT_TRUE(Lit(img, 8, 43, black));  // clear brush
}

TEST(QtCanvasTest, TextHasItsTopLeftAtThePoint) {
  App();
  QImage img(80, 40, QImage::Format_RGB32);
  const Rgb yellow = ColourOf(11);
  {
    QPainter p(&img);
    QFont f;
    f.setPixelSize(12);
    p.setFont(f);
    QtCanvas c(p, 80, 40);
    c.Fill(ColourOf(0));
    c.SetFontColour(yellow);
    c.TextOut(20, 10, "MMM");
  }
  int top = 99, left = 99, lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if (qRed(img.pixel(x, y)) > 128 && qGreen(img.pixel(x, y)) > 128) {
        ++lit;
        top = std::min(top, y);
        left = std::min(left, x);
      }
  EXPECT_GT(lit, 10);
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 14);
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 23);
}

// Qt's raster code may leave the upper vector state dirty; each canvas call
// hands control back to the chart with it clean.
TEST(QtCanvasTest, HandsBackACleanUpperVectorState) {
  App();
  if (UpperVectorStateInUse() < 0) GTEST_SKIP() << "the processor does not report its upper vector state";
  QImage img(400, 300, QImage::Format_RGB32);
  QPainter p(&img);
  QtCanvas c(p, 400, 300);
  EXPECT_EQ(UpperVectorStateInUse(), 0) << "after the constructor";
  c.Fill(ColourOf(0));
  EXPECT_EQ(UpperVectorStateInUse(), 0) << "after Fill";
  for (int i = 0; i < 40; ++i) {
    c.SetPen(ColourOf(i % 16));
    c.MoveTo(i, 0);
    c.LineTo(399 - i, 299);
    EXPECT_EQ(UpperVectorStateInUse(), 0) << "after LineTo " << i;
    c.SetBrush(ColourOf(i % 16), i % 2 == 0);
    c.Ellipse(10 * i, 20, 10 * i + 9, 29);
    EXPECT_EQ(UpperVectorStateInUse(), 0) << "after Ellipse " << i;
    c.Rectangle(10 * i, 40, 10 * i + 7, 47);
    EXPECT_EQ(UpperVectorStateInUse(), 0) << "after Rectangle " << i;
    c.SetFontColour(ColourOf(15 - i % 16));
    c.TextOut(10 * i, 60 + i, i % 2 == 0 ? "NGC 1976" : "オリオン座");
    EXPECT_EQ(UpperVectorStateInUse(), 0) << "after TextOut " << i;
  }
}

// Labels drawn from their kept pixels (a plain image) against the same
// labels drawn by the painter (clipping to the whole image turns the kept
// pixels off): across every edge, far outside, ASCII and Japanese, first
// and later repaints.
TEST(QtCanvasTest, LabelsFromKeptPixelsMatchThePainter) {
  App();
  QtCanvas::ForgetLabels();
  const char* texts[] = {"BSC1234", "NGC 1976", "オリオン座", "M42", "12.3", "ベテルギウス", "Opps.", "W"};
  const int at[][2] = {{-20, -5}, {170, -6}, {-25, 90}, {185, 92}, {60, 40}, {-100000, -100000}, {3000, 50}, {0, 0}};
  auto draw = [&](bool clip) {
    QImage img(200, 100, QImage::Format_RGB32);
    QPainter p(&img);
    QFont f(QString::fromUtf8("Noto Sans CJK JP"));
    f.setPixelSize(12);
    p.setFont(f);
    if (clip) p.setClipRect(0, 0, 200, 100);
    QtCanvas c(p, 200, 100);
    c.Fill(ColourOf(4));
    for (int i = 0; i < 8; ++i) {
      c.SetFontColour(ColourOf(9 + i % 7));
      for (const auto& xy : at) c.TextOut(xy[0] + i * 3, xy[1] + i * 2, texts[i]);
    }
    p.end();
    return img;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const QImage painter = draw(true);
    EXPECT_TRUE(draw(false) == painter);
  }
}

TEST_F(QtChartTest, SiriusIsALitDiscInTheImage) {
  OpenBundled();
  opt.IsGrid = false;
  StarRecord sirius;
  files.ForEachStar(StarFile::kBstar, [&](const StarRecord& r) {
    if (r.number == 2491) sirius = r;
  });
  Equatorial(sirius.ra * kRadToDeg, sirius.dec * kRadToDeg, 3);
  QImage img(800, 600, QImage::Format_RGB32);
  {
    QPainter p(&img);
    QtCanvas c(p, 800, 600);
    PaintChart(ctx, view, opt, rt, src, c, nullptr);
  }
  const int cx = view.proj.centerX, cy = view.proj.centerY;
  for (int d = -5; d <= 5; ++d) EXPECT_TRUE(Lit(img, cx + d, cy, ColourOf(opt.StarCol))) << d;
  EXPECT_TRUE(Lit(img, cx + 8, cy, ColourOf(opt.BackCol)));
}

TEST_F(QtChartTest, ChartImagesAsEightBitBmpAndPng) {
  QImage img(64, 32, QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 128));
  for (int x = 0; x < 64; ++x) img.setPixel(x, 10, qRgb(255, 255, 0));
  img.setPixel(3, 3, qRgb(200, 100, 50));  // not a chart colour
  const QString bmp = QString::fromStdString((dir.path() / "chart.bmp").string());
  ASSERT_TRUE(SaveChartImage(img, bmp));
  QFile f(bmp);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray head = f.read(54);
  ASSERT_EQ(head.size(), 54);
  EXPECT_EQ(head.left(2), QByteArray("BM"));
  EXPECT_EQ(static_cast<unsigned char>(head[28]) | (static_cast<unsigned char>(head[29]) << 8), 8);
  const QImage back(bmp);
  ASSERT_EQ(back.size(), img.size());
  EXPECT_EQ(back.pixel(5, 5), qRgb(0, 0, 128));
  EXPECT_EQ(back.pixel(5, 10), qRgb(255, 255, 0));
  const QString png = QString::fromStdString((dir.path() / "chart.PNG").string());
  ASSERT_TRUE(SaveChartImage(img, png));
  const QImage pngBack(png, "PNG");
  ASSERT_FALSE(pngBack.isNull());
  EXPECT_EQ(pngBack.pixel(3, 3), qRgb(200, 100, 50));  // full colour
  EXPECT_FALSE(SaveChartImage(img, QString::fromStdString((dir.path() / "no" / "such.bmp").string())));
}

TEST(FormObjInfoTest, ShowsTheModelAndReportsTheButton) {
  App();
  TFormObjInfo form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Zib - 天体の情報"));
  ObjInfoModel m;
  PickCandidate c;
  c.name = "M31";
  c.mag = "3.4";
  c.size = "190.0'";
  c.type = "Gx";
  ObjInfoTexts t;
  t.ra = "00:42.74";
  t.dc = "+41:16.1";
  t.rise = " --- ";
  m.Show(c, t, kViewEquatorial, false, nullptr);
  form.FormShow(m);
  EXPECT_EQ(form.EditObjName->text(), "M31");
  EXPECT_EQ(form.EditSize->text(), "190.0'");
  EXPECT_EQ(form.EditRA->text(), "00:42.74");
  EXPECT_EQ(form.EditRisTim->text(), " --- ");
  EXPECT_TRUE(form.EditObjName->isReadOnly());
  EXPECT_TRUE(form.RadioEpochJ2000->isChecked());
  EXPECT_FALSE(form.RadioGroupEpoch->isEnabled());
  EXPECT_EQ(form.CheckBoxMoveCenter->text(), QString::fromUtf8("画面中央(&C)"));
  EXPECT_EQ(form.ButtonDeliver->text(), QString::fromUtf8("視野移動(&D)"));
  EXPECT_FALSE(form.ButtonDeliver->isEnabled());
  EXPECT_FALSE(form.ButtonAlign->isEnabled());
  EXPECT_FALSE(form.CheckBoxErrorMod->isEnabled());
  form.CheckBoxMoveCenter->click();
  EXPECT_TRUE(form.ButtonDeliver->isEnabled());
  EXPECT_TRUE(m.moveCenterChecked);

  QTimer::singleShot(0, &form, [&] { form.ButtonDeliver->click(); });
  EXPECT_EQ(form.Execute(m), ObjInfoResult::kDeliver);
  QTimer::singleShot(0, &form, [&] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
  });
  EXPECT_EQ(form.Execute(m), ObjInfoResult::kNext);
  QTimer::singleShot(0, &form, [&] { form.close(); });
  EXPECT_EQ(form.Execute(m), ObjInfoResult::kClosed);
  EXPECT_TRUE(form.CheckBoxMoveCenter->isChecked());  // kept from one showing to the next
  EXPECT_EQ(form.ButtonNext->text(), QString::fromUtf8("次候補(&N)"));
  EXPECT_EQ(form.ButtonAlign->text(), QString::fromUtf8("位置合せ(&A)"));
}

TEST(FormViewMoveTest, OneMoveOnOkNoneOnCancel) {
  App();
  TFormViewMove form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Zib - 視界移動"));
  ChartView v;
  v.viewMode = kViewEquatorial;
  v.ZoomTo(3);
  v.proj.alpha0 = 1.0;
  v.proj.delta0 = 0.2;
  QTimer::singleShot(0, &form, [&] {
    EXPECT_EQ(form.qty->checkedId(), 1);  // the zoom's own step: " 5 度"
    EXPECT_EQ(form.dir->checkedId(), kMoveNorth);
    form.qty->button(3)->click();
    form.dir->button(kMoveWest)->click();
    form.OKBtn->click();
  });
  EXPECT_TRUE(form.Execute(v));
  EXPECT_NEAR(v.proj.alpha0, 1.0 - 15 * kDeg, 1e-12);
  EXPECT_EQ(form.qty->button(3)->text(), QString::fromUtf8("15 度"));
  QTimer::singleShot(0, &form, [&] {
    form.dir->button(kMoveSouth)->click();
    form.CancelBtn->click();
  });
  EXPECT_FALSE(form.Execute(v));
  EXPECT_NEAR(v.proj.alpha0, 1.0 - 15 * kDeg, 1e-12);
  EXPECT_EQ(v.proj.delta0, 0.2);
}

}  // namespace
}  // namespace zib::test
