// The chart in the main window under the offscreen platform: drawing,
// the view commands, picking through the information dialog, saving the
// chart image, and the converters of the data menu.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <gtest/gtest.h>

#include "app/forms/main_form.h"
#include "catalog/forms/form_astorb.h"
#include "chart/forms/form_obj_info.h"
#include "chart/forms/form_view_move.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

namespace fs = std::filesystem;

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app_chart_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string T(const QString& s) { return s.toStdString(); }

LocalDateTime At(int y, int mo, int d, int h, int mi, int s) {
  LocalDateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

// Acts on a modal dialog each time it is showing, one step per showing, from
// inside its own event loop. A showing beyond the steps is a failure and is
// closed, so that the test cannot hang.
class DialogScript {
 public:
  DialogScript(QDialog* d, std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, d] {
      if (!d->isVisible()) return;
      if (next_ < steps_.size()) {
        steps_[next_++]();
      } else {
        ADD_FAILURE() << "the dialog was shown once more than expected";
      }
      if (d->isVisible()) d->reject();
    });
    timer_.start();
  }
  size_t Done() const { return next_; }

 private:
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

// The colour found most often in an image, and how many pixels differ from it.
std::pair<QRgb, long> Background(const QImage& img) {
  std::map<QRgb, long> count;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++count[img.pixel(x, y) & 0xFFFFFF];
  auto best = count.begin();
  for (auto it = count.begin(); it != count.end(); ++it)
    if (it->second > best->second) best = it;
  return {best->first, static_cast<long>(img.width()) * img.height() - best->second};
}

// A click: the left button pressed and released without moving (the pick
// comes with the release, as a press may start a drag).
void Press(QWidget* w, QPoint p) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
  QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &r);
}

// Pressed at one point, moved with the left button held to another in a few
// steps, released there.
void Drag(QWidget* w, QPoint from, QPoint to) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(from), w->mapToGlobal(QPointF(from)), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
  for (int k = 1; k <= 4; ++k) {
    const QPoint p = from + (to - from) * k / 4;
    QMouseEvent m(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &m);
  }
  QMouseEvent r(QEvent::MouseButtonRelease, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &r);
}

void Wheel(QWidget* w, QPoint p, int angleDelta) {
  QWheelEvent e(QPointF(p), w->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void Move(QWidget* w, QPoint p) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

constexpr double kSiriusRa = 101.2871553 * kDegToRad;  // J2000
constexpr double kSiriusDec = -16.7161159 * kDegToRad;

// Columns of the published element lists.
void Put(std::string& line, size_t col, const std::string& text) {
  if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
  line.replace(col, text.size(), text);
}

std::string AstorbLine(const char* number, const char* name, const char* a) {
  std::string l(266, ' ');
  Put(l, 0, number);
  Put(l, 7, name);
  Put(l, 42, " 3.33");
  Put(l, 48, " 0.12");
  Put(l, 106, "20220809");
  Put(l, 115, "334.327170");
  Put(l, 126, " 73.531625");
  Put(l, 137, " 80.266436");
  Put(l, 148, "10.586795");
  Put(l, 158, "0.07863576");
  Put(l, 169, a);
  return l + "\r\n";
}

class ChartFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    clock.Set(At(2025, 1, 15, 21, 0, 0));
    const fs::path data = fs::path(ZIB_SOURCE_DIR) / "data";
    for (const char* f : {"Bstar.dat", "Fstar.dat", "ConLine.dat", "StarName.dat", "NonStell.dat", "Vsop.trm"})
      fs::copy_file(data / f, dir.path() / f);
  }
  std::unique_ptr<TMainForm> Make(Settings stored = {}) {
    EXPECT_EQ(SaveSettings(store, stored), std::nullopt);
    auto f = std::make_unique<TMainForm>(store, clock, box, dir.path());
    f->CreateDialogs();
    f->show();
    QApplication::processEvents();
    return f;
  }
  static QImage Grab(TMainForm& f) { return f.ChartArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The equatorial chart centred on Sirius at the 30° field.
  static void CentreOnSirius(TMainForm& f) {
    f.Action(Cmd::SpeedButtonPolar)->trigger();
    {
      std::lock_guard lock(f.shell().Lock());
      f.shell().chartView().proj.alpha0 = kSiriusRa;
      f.shell().chartView().proj.delta0 = kSiriusDec;
      f.shell().chartView().zoomIndex = 3;
    }
    f.Repaint();
  }
  // The centre of the star-coloured (yellow) filled disc of radius 6 in an
  // area: where a disc of radius 5 around the point is yellow throughout
  // (constellation lines, one pixel wide, never fill it).
  static QPoint DiscIn(const QImage& img, QRect area) {
    area = area.intersected(img.rect().adjusted(6, 6, -6, -6));
    long sx = 0, sy = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        bool full = true;
        for (int dy = -5; dy <= 5 && full; ++dy)
          for (int dx = -5; dx <= 5 && full; ++dx)
            if (dx * dx + dy * dy <= 25 && (img.pixel(x + dx, y + dy) & 0xFFFFFF) != 0xFFFF00) full = false;
        if (full) sx += x, sy += y, ++n;
      }
    EXPECT_GT(n, 0) << "no disc of radius 6";
    return n ? QPoint(static_cast<int>((sx + n / 2) / n),
                      static_cast<int>((sy + n / 2) / n))
             : QPoint(-100, -100);
  }
  static QPoint StarNearCentre(const QImage& img) {
    const QPoint c(img.width() / 2, img.height() / 2);
    return DiscIn(img, QRect(c - QPoint(25, 25), c + QPoint(25, 25)));
  }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
};

TEST_F(ChartFormsTest, TheWindowPaintsTheChartOnItsBackgroundColour) {
  Settings s;
  s.BackCol = 4;  // navy
  auto f = Make(s);
  const QImage img = Grab(*f);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), f->ChartArea()->size());
  auto [back, drawn] = Background(img);
  EXPECT_EQ(back, qRgb(0, 0, 128) & 0xFFFFFF);
  EXPECT_GT(drawn, 2000) << "grid, stars and constellation lines";
  EXPECT_EQ(T(f->PanelText(0)).rfind("地平図(北) 月齢(", 0), 0u) << T(f->PanelText(0));
  EXPECT_FALSE(f->Action(Cmd::MenuDeliver)->isEnabled());
  EXPECT_TRUE(box.shown.empty());

  {
    std::lock_guard lock(f->shell().Lock());
    f->shell().settings().BackCol = 12;  // blue, as the environment dialog sets it
  }
  f->Repaint();
  EXPECT_EQ(Background(Grab(*f)).first, qRgb(0, 0, 255) & 0xFFFFFF);
  EXPECT_EQ(f->ChartArea()->palette().color(QPalette::Window), QColor(0, 0, 255));
}

TEST_F(ChartFormsTest, ZoomButtonsChangeTheStoredFieldAndRepaint) {
  auto f = Make();
  EXPECT_FALSE(f->Action(Cmd::SpeedButtonZoomIn)->isEnabled());  // horizon map
  f->Action(Cmd::SpeedButtonPolar)->trigger();
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonZoomIn)->isEnabled());
  const QImage before = Grab(*f);
  EXPECT_TRUE(f->Action(Cmd::MenuDeliver)->isEnabled());
  f->Action(Cmd::SpeedButtonZoomIn)->trigger();
  EXPECT_EQ(f->shell().SelObjState().settings.HscaleIdx, 4);
  const QImage zoomed = Grab(*f);
  EXPECT_NE(zoomed, before);
  f->Action(Cmd::SpeedButtonZoomOut)->trigger();
  f->Action(Cmd::SpeedButtonZoomOut)->trigger();
  EXPECT_EQ(f->shell().SelObjState().settings.HscaleIdx, 6);
  EXPECT_NE(Grab(*f), zoomed);
}

TEST_F(ChartFormsTest, ALayerButtonCopiesItsStateIntoItsSwitchAndRepaints) {
  auto f = Make();
  QAction* conLine = f->Action(Cmd::SpeedButtonIsConLine);
  ASSERT_TRUE(conLine->isChecked());
  const QImage with = Grab(*f);
  conLine->trigger();
  EXPECT_FALSE(conLine->isChecked());
  EXPECT_FALSE(f->shell().ParmState().IsConLine);
  const QImage without = Grab(*f);
  EXPECT_LT(Background(without).second, Background(with).second);
  f->Action(Cmd::SpeedButtonIsConName)->trigger();
  EXPECT_TRUE(f->shell().ParmState().IsConName);
  EXPECT_NE(Grab(*f), without);
}

TEST_F(ChartFormsTest, AClickOnSiriusShowsItInTheInformationDialog) {
  auto f = Make();
  CentreOnSirius(*f);
  const QPoint sirius = StarNearCentre(Grab(*f));
  TFormObjInfo* d = f->FormObjInfo();
  ASSERT_NE(d, nullptr);
  std::string shown;
  {
    DialogScript script(d, {[&] {
                              shown = T(d->EditObjName->text());
                              EXPECT_EQ(T(d->windowTitle()), "Zib - 天体の情報");
                              EXPECT_EQ(T(d->CheckBoxMoveCenter->text()), "画面中央(&C)");
                              EXPECT_EQ(T(d->ButtonDeliver->text()), "視野移動(&D)");
                              EXPECT_FALSE(d->ButtonDeliver->isEnabled());
                              EXPECT_FALSE(d->ButtonAlign->isEnabled());
                              d->ButtonNext->click();
                            }});
    f->SetStatusPanel(3, "old text");
    Press(f->ChartArea(), sirius);
    EXPECT_EQ(script.Done(), 1u);
  }
  EXPECT_EQ(shown.rfind("BSC2491", 0), 0u) << shown;
  EXPECT_EQ(T(f->PanelText(3)), "検索失敗 !!");

  // Moved off the centre, then "視野移動" brings Sirius back to it.
  {
    std::lock_guard lock(f->shell().Lock());
    f->shell().chartView().proj.alpha0 += 3 * kDegToRad;
  }
  f->Repaint();
  const QImage moved = Grab(*f);
  // The centre 3° further east (east is to the left): Sirius is now to the right.
  const QPoint off = DiscIn(moved, QRect(sirius.x() + 20, sirius.y() - 10, moved.width(), 21));
  ASSERT_GE(off.x(), 0);
  {
    DialogScript script(d, {[&] {
      EXPECT_EQ(T(d->EditObjName->text()), shown);
      d->CheckBoxMoveCenter->click();
      EXPECT_TRUE(d->ButtonDeliver->isEnabled());
      d->ButtonDeliver->click();
    }});
    Press(f->ChartArea(), off);
    EXPECT_EQ(script.Done(), 1u);
  }
  EXPECT_EQ(T(f->PanelText(3)), "");
  const auto picked = f->shell().Picked();
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->catalogueId, "BSC2491");
  EXPECT_NEAR(f->shell().ViewState().proj.alpha0, picked->ra, 1e-12);
  EXPECT_LE((StarNearCentre(Grab(*f)) - sirius).manhattanLength(), 2);
}

TEST_F(ChartFormsTest, TheWheelZoomsAndALeftDragPansWithoutAPick) {
  auto f = Make();
  CentreOnSirius(*f);
  const QPoint sirius = StarNearCentre(Grab(*f));
  // One notch forward over Sirius: the next finer field, Sirius where it was.
  Wheel(f->ChartArea(), sirius, 120);
  EXPECT_EQ(f->shell().ViewState().zoomIndex, 2);
  EXPECT_EQ(f->shell().settings().HscaleIdx, 2);
  const QPoint zoomed = DiscIn(Grab(*f), QRect(sirius - QPoint(8, 8), sirius + QPoint(8, 8)));
  EXPECT_LE((zoomed - sirius).manhattanLength(), 3);
  // Dragged 80 pixels left: Sirius comes along, and nothing is picked.
  f->SetStatusPanel(3, "unchanged");
  Drag(f->ChartArea(), sirius, sirius - QPoint(80, 0));
  EXPECT_EQ(T(f->PanelText(3)), "unchanged");
  EXPECT_FALSE(f->FormObjInfo()->isVisible());
  const QImage panned = Grab(*f);
  const QPoint now = DiscIn(panned, QRect(sirius - QPoint(92, 12), sirius - QPoint(68, -12)));
  EXPECT_LE((now - (sirius - QPoint(80, 0))).manhattanLength(), 3);
  // One notch back: the 30° field again.
  Wheel(f->ChartArea(), QPoint(10, 10), -120);
  EXPECT_EQ(f->shell().ViewState().zoomIndex, 3);
}

TEST_F(ChartFormsTest, ThePointersSkyPositionIsShownOnTheEquatorialChartOnly) {
  auto f = Make();
  const QString horizon = f->PanelText(0);
  Move(f->ChartArea(), QPoint(100, 100));
  EXPECT_EQ(f->PanelText(0), horizon);
  CentreOnSirius(*f);
  Grab(*f);
  const QSize size = f->ChartArea()->size();
  Move(f->ChartArea(), QPoint((size.width() - 1) / 2, (size.height() - 1) / 2));
  EXPECT_TRUE(QRegularExpression("^RA 06:45\\.\\d\\d, DC-16:4\\d\\.\\d$").match(f->PanelText(0)).hasMatch())
      << T(f->PanelText(0));
}

TEST_F(ChartFormsTest, TheViewMoveDialogMovesTheChartOnce) {
  auto f = Make();
  EXPECT_FALSE(f->Action(Cmd::MenuViewMove)->isEnabled());
  f->Action(Cmd::SpeedButtonPolar)->trigger();
  ASSERT_TRUE(f->Action(Cmd::MenuViewMove)->isEnabled());
  const double ra = f->shell().ViewState().proj.alpha0;
  TFormViewMove* d = f->FormViewMove();
  DialogScript script(d, {[&] {
    d->qty->button(1)->click();  // " 5 度"
    d->dir->button(kMoveEast)->click();
    d->OKBtn->click();
  }});
  const QImage before = Grab(*f);
  f->Action(Cmd::MenuViewMove)->trigger();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_NEAR(f->shell().ViewState().proj.alpha0, ra + 5 * kDegToRad, 1e-12);
  EXPECT_NE(Grab(*f), before);
}

TEST_F(ChartFormsTest, HidingTheStatusBarGivesTheChartItsRoom) {
  auto f = Make();
  const int before = Grab(*f).height();
  f->Action(Cmd::PopupStsBarHide)->trigger();
  QApplication::processEvents();
  const QImage img = Grab(*f);
  EXPECT_GT(img.height(), before);
  EXPECT_EQ(f->shell().ViewState().proj.bottom, img.height() - 1);
}

TEST_F(ChartFormsTest, SaveScreenWritesAnEightBitBitmapAfterTheNextRepaint) {
  auto f = Make();
  const fs::path file = dir.path() / "chart.bmp";
  f->chooseSaveFile = [&] { return QString::fromStdString(file.string()); };
  f->Action(Cmd::MenuSaveScr)->trigger();
  EXPECT_FALSE(fs::exists(file)) << "written at the end of the repaint";
  Grab(*f);
  ASSERT_TRUE(fs::exists(file));
  {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[30] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(h[28] | h[29] << 8, 8) << "bits per pixel";
  }
  const QImage saved(QString::fromStdString(file.string()));
  EXPECT_EQ(saved.size(), f->ChartArea()->size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), f->ChartImage().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(box.shown.empty());

  // An existing file is replaced only after Yes.
  std::ofstream(file, std::ios::binary) << "x";
  box.answers = {MsgAnswer::No};
  f->Action(Cmd::MenuSaveScr)->trigger();
  Grab(*f);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "Zib");
  EXPECT_EQ(box.shown[0].text, "同名のファイルが存在します。上書きしますか？");
  EXPECT_EQ(box.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(fs::file_size(file), 1u);
  box.answers = {MsgAnswer::Yes};
  f->Action(Cmd::MenuSaveScr)->trigger();
  f->ChartArea()->repaint();
  EXPECT_GT(fs::file_size(file), 1000u);

  // A file that cannot be written is reported.
  const fs::path bad = dir.path() / "no-such-folder" / "chart.bmp";
  f->chooseSaveFile = [&] { return QString::fromStdString(bad.string()); };
  f->Action(Cmd::MenuSaveScr)->trigger();
  Grab(*f);
  QApplication::processEvents();
  ASSERT_EQ(box.shown.size(), 3u);
  EXPECT_EQ(box.shown[2].text, "'" + bad.string() + "' に書き込めませんでした");
  EXPECT_EQ(box.shown[2].icon, MsgIcon::Error);
}

TEST_F(ChartFormsTest, TheConverterItemsRunTheirConverters) {
  std::string comet(128, ' ');
  Put(comet, 0, "1P/Halley");
  Put(comet, 45, "1986 02  5.8953");
  Put(comet, 60, " 0.585978");
  Put(comet, 71, "0.967143");
  Put(comet, 81, "111.3325");
  Put(comet, 91, " 58.4201");
  Put(comet, 101, "162.2627");
  Put(comet, 111, " 5.5");
  Put(comet, 117, "13.6");
  std::ofstream(dir.path() / "Soft06Cmt.txt", std::ios::binary) << comet << "\r\n";
  fs::create_directory(dir.path() / "RulThnks");
  std::ofstream(dir.path() / "RulThnks" / "interest.txt", std::ios::binary)
      << "ISS (ZARYA)\r\n"
         "1 25544U 98067A   04005.51955591  .00019728  00000-0  19085-3 0  9701\r\n"
         "2 25544  51.6297  78.4979 0006431 344.6528 119.5204 15.66405366292649\r\n";
  std::ofstream(dir.path() / "Astorb.dat", std::ios::binary)
      << AstorbLine("     1", "Ceres", "  2.76661904") << AstorbLine("   433", "Eros", "  1.45815054")
      << AstorbLine("  2412", "Wil", "  2.67923386");
  auto f = Make();
  for (Cmd c : {Cmd::MenuCvtComet, Cmd::MenuCvtAsat, Cmd::MenuCvtAstorb}) ASSERT_TRUE(f->Action(c)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuTraceObj)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuTraceAsat)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuPlotAstorb)->isVisible());

  f->Action(Cmd::MenuCvtComet)->trigger();
  EXPECT_EQ(T(f->PanelText(3)), "変換完了");
  {
    std::ifstream in(dir.path() / "Comet.elm", std::ios::binary);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("1P              1986 02 05.89530  0.5859780 0.9671430", 0), 0u) << line;
  }
  EXPECT_TRUE(f->Action(Cmd::MenuTraceObj)->isVisible());

  f->Action(Cmd::MenuCvtAsat)->trigger();
  EXPECT_EQ(T(f->PanelText(3)), "");
  {
    std::ifstream in(dir.path() / "Asat.elm", std::ios::binary);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("ISS                     2004 01 05.51955591", 0), 0u) << line;
  }
  EXPECT_TRUE(f->Action(Cmd::MenuTraceAsat)->isVisible());

  TFormAstorb* d = f->FormAstorb();
  ASSERT_NE(d, nullptr);
  DialogScript script(d, {[&] {
    EXPECT_EQ(T(d->windowTitle()), "Zib - Astorb変換");
    EXPECT_FALSE(d->RadioGroupTarg->isVisible());
    EXPECT_TRUE(d->optGroup->button(kAstorbNumbered)->isChecked());
    EXPECT_EQ(T(d->LabelId1->text()), "最小番号");
    d->optGroup->button(kAstorbUnnumbered)->click();
    EXPECT_EQ(T(d->LabelId1->text()), "発見年");
    d->EditId1->setText("95");
    d->ButtonConv->click();
    EXPECT_EQ(T(d->StatusBar->text()), "変換条件エラー!!");
    d->optGroup->button(kAstorbNumbered)->click();
    d->EditId1->setText("1");
    d->EditId2->setText("433");
    d->ButtonConv->click();
    EXPECT_EQ(T(d->StatusBar->text()), "変換成功 (2)件");
    EXPECT_EQ(d->ProgressBar->value(), d->ProgressBar->maximum());
    d->ButtonOk->click();
  }});
  f->Action(Cmd::MenuCvtAstorb)->trigger();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(fs::file_size(dir.path() / "Aster.bin"), 2u * 112u);
  EXPECT_TRUE(f->Action(Cmd::MenuPlotAstorb)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuPlotAstorb)->isEnabled());  // horizon map
  f->Action(Cmd::SpeedButtonPolar)->trigger();
  Grab(*f);
  EXPECT_TRUE(f->Action(Cmd::MenuPlotAstorb)->isEnabled());
  f->Action(Cmd::MenuPlotAstorb)->trigger();
  EXPECT_TRUE(f->Action(Cmd::MenuPlotAstorb)->isChecked());
  Grab(*f);
  EXPECT_EQ(T(f->PanelText(3)), "完了");  // the asteroid pass ran
}

TEST_F(ChartFormsTest, TheCycleRepaintsTheChartInRealTime) {
  auto f = Make();
  f->Action(Cmd::SpeedButtonRealTime)->trigger();
  {
    std::lock_guard lock(f->shell().Lock());
    f->shell().clockState().windowLimit = 1;
  }
  // Let the window settle (the panels' new texts may resize the bars).
  for (int i = 0; i < 30; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  const QImage before = Grab(*f);
  clock.Set(At(2025, 1, 16, 1, 0, 0));  // four hours later, at the start of a ten-second window
  bool repainted = false;
  for (int i = 0; i < 400 && !repainted; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    repainted = T(f->PanelText(1)) == "現在 2025/01/16 01:00:00" && f->ChartImage().size() == before.size() &&
                f->ChartImage() != before;
    if (!repainted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(repainted) << T(f->PanelText(1));
}

}  // namespace
}  // namespace zib
