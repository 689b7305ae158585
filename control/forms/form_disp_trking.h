#pragma once
// The progress window of a slew or of moving-object following: modal, so
// the user-interface thread waits in its loop while the one-second cycle
// runs on. The cycle closes it with OK when the slew finished; its button
// closes it without (the caller then abandons the slew).
#include <QDialog>

#include "control/control_cycle.h"

class QLabel;
class QPushButton;

namespace zib {

class TFormDispTrking : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDispTrking(QWidget* parent = nullptr);

  // Shows the texts and waits; true when closed by Finish(true). A Finish
  // that came before the window was shown closes it at once.
  bool Execute(const ProgressTexts& texts);
  // The cycle's close (on the user-interface thread).
  void Finish(bool ok);
  // The button: "取り消し" or "恒星時運転に戻る".
  void ButtonClick();

  QLabel* LabelName = nullptr;
  QLabel* LabelStart = nullptr;
  QLabel* LabelRA = nullptr;
  QLabel* LabelDC = nullptr;
  QPushButton* Button = nullptr;

 private:
  bool running_ = false;
  bool pendingFinish_ = false;
  bool pendingOk_ = false;
};

}  // namespace zib
