#pragma once
// The manual-motion dialog ("マニュアル移動"): press a direction button to
// move, release to resume the drive. The main window hands in what to do on
// a move, a stop and a change of the settings (each takes effect at once).
#include <QDialog>
#include <functional>

#include "control/manual_motion.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace zib {

class TFormManualCtrl : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<void(int direction)> moveStart;  // 0 north, 1 west, 2 south, 3 east
    std::function<void()> moveStop;
    std::function<void(const ManualCtrlView&)> changed;
  };
  explicit TFormManualCtrl(QWidget* parent = nullptr);
  void SetHooks(Hooks h) { hooks_ = std::move(h); }
  void FormShow(const ManualCtrlView& v);
  // Modal; the settings as they were left.
  ManualCtrlView Run(const ManualCtrlView& v);

  void SpeedButtonMoveNorthMouseDown() { Move(kManualNorth); }
  void SpeedButtonMoveWestMouseDown() { Move(kManualWest); }
  void SpeedButtonMoveSouthMouseDown() { Move(kManualSouth); }
  void SpeedButtonMoveEastMouseDown() { Move(kManualEast); }
  void SpeedButtonMoveNorthMouseUp() { Stop(); }
  void SpeedButtonMoveWestMouseUp() { Stop(); }
  void SpeedButtonMoveSouthMouseUp() { Stop(); }
  void SpeedButtonMoveEastMouseUp() { Stop(); }
  void SpeedButtonStopClick() { Stop(); }
  void RadioGroupSpeedClick(int id);
  void RadioGroupScopePosClick(int id);
  void CheckBoxRevRAClick(bool on);
  void CheckBoxRevDCClick(bool on);
  const ManualCtrlView& view() const { return view_; }

  QPushButton* SpeedButtonMoveNorth = nullptr;
  QPushButton* SpeedButtonMoveWest = nullptr;
  QPushButton* SpeedButtonMoveSouth = nullptr;
  QPushButton* SpeedButtonMoveEast = nullptr;
  QPushButton* SpeedButtonStop = nullptr;
  QGroupBox* RadioGroupSpeed = nullptr;
  QButtonGroup* speed = nullptr;
  QGroupBox* RadioGroupScopePos = nullptr;
  QButtonGroup* scopePos = nullptr;
  QCheckBox* CheckBoxRevRA = nullptr;
  QCheckBox* CheckBoxRevDC = nullptr;
  QPushButton* CloseBtn = nullptr;

 private:
  void Move(int direction);
  void Stop();
  void Changed();
  Hooks hooks_;
  ManualCtrlView view_;
};

}  // namespace zib
