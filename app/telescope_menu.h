#pragma once
// The main window's telescope commands that need no slew: sync, learning
// on/off, the mechanical-error and E-DAVE2 parameter dialogs, manual moves
// and the arrow keys. Each takes the program lock for its own work and
// never holds it while a dialog or message box waits for the user: the
// form asks (dialog, question) between the calls. Plain C++.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/settings.h"
#include "control/manual_motion.h"
#include "control/pointing_model.h"
#include "control/ridid2.h"
#include "control/sync.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

namespace zib {

class Shell;

// The model's parameters from the running settings and back.
void PointingFromSettings(const Settings& s, PointingModel& m);
void PointingToSettings(const PointingModel& m, Settings& s);

// "システムに登録(&R)": the four values written at once into the store's key
// (the other values of the key stay as stored). The store's error, if any.
std::optional<std::string> RegisterPointingParams(ISettingsStore& store, const std::array<double, 4>& p);

class TelescopeMenu {
 public:
  explicit TelescopeMenu(Shell& shell) : shell_(shell) {}

  // Sync: the dialog's texts (nothing when no link is open), then on "同 期"
  // the sync itself; messages of the fit go to box afterwards.
  std::optional<SyncTexts> SyncState();
  void ApplySync(IMessageBox& box);

  // Learning on/off with its question and message.
  void ToggleLearning(IMessageBox& box);

  // The mechanical-error dialog: what it shows; on OK the values into the
  // model and the settings, and into the store when registration was ticked.
  std::array<double, 4> PntErrState();
  std::optional<std::string> ApplyPntErr(const std::array<double, 4>& p, bool registerChecked);

  // The E-DAVE2 parameter dialog: nothing when the command is not
  // available; on OK the values into the settings and the state, and the
  // transfer 16 → 17 → 18 → 19 started.
  std::optional<Ridid2Values> Ridid2State(int32_t* cycleStepDC);
  void ApplyRidid2(const Ridid2Values& v);

  // Manual motion.
  ManualCtrlView ManualState();
  void ManualMove(int direction);
  void ManualStop();
  void ManualChanged(const ManualCtrlView& v);

  // The arrow keys and Esc. abort is the control cycle's abort of a slew.
  KeyOutcome KeyDown(MoveKey key, bool shift);
  KeyOutcome KeyUp(MoveKey key);
  std::function<void()> abortSlew;

 private:
  Shell& shell_;
};

}  // namespace zib
