// The progress window under the offscreen platform.
#include "control/forms/form_disp_trking.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace zib {
namespace {

QApplication& TrkApp() {
  static int argc = 1;
  static char name[] = "test_control_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *static_cast<QApplication*>(QApplication::instance());
}

std::string T(const QString& s) { return s.toStdString(); }

TEST(FormDispTrking, ShowsTheTextsAndClosesAsTheCycleOrTheButtonSays) {
  TrkApp();
  enum class How { CycleOk, Button, CycleCancel };
  struct Case {
    How how;
    bool result;
  };
  const Case cases[] = {{How::CycleOk, true}, {How::Button, false}, {How::CycleCancel, false}};
  for (const Case& c : cases) {
    TFormDispTrking f;
    const ProgressTexts t = GotoProgressTexts("M42", 1.0, -0.1, LocalDateTime{2026, 1, 1, 20, 1, 2, 0});
    std::string title, name, button, ra;
    QTimer::singleShot(0, &f, [&] {
      title = T(f.windowTitle());
      name = T(f.LabelName->text());
      button = T(f.Button->text());
      ra = T(f.LabelRA->text());
      switch (c.how) {
        case How::CycleOk: f.Finish(true); break;
        case How::Button: f.Button->click(); break;
        case How::CycleCancel: f.Finish(false); break;
      }
    });
    EXPECT_EQ(f.Execute(t), c.result);
    EXPECT_EQ(title, "自動導入中");
    EXPECT_EQ(name, "M42");
    EXPECT_EQ(button, "取り消し");
    EXPECT_EQ(ra, t.ra);
  }
}

TEST(FormDispTrking, AFinishBeforeTheWindowCameUpClosesItAtOnce) {
  TrkApp();
  TFormDispTrking f;
  f.Finish(true);
  const ProgressTexts t = TrackingProgressTexts(MoveObjKind::Moon, "", 1.0, 0.1, LocalDateTime{});
  EXPECT_TRUE(f.Execute(t));
  EXPECT_EQ(T(f.windowTitle()), "月追尾中");
  EXPECT_EQ(T(f.Button->text()), "恒星時運転に戻る");
}

}  // namespace
}  // namespace zib
