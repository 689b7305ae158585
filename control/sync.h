#pragma once
// The sync ("架台と同期"): the texts of its dialog and what it does to the
// telescope state, the learning samples and the controller. Plain C++.
#include <string>
#include <vector>

#include "control/command_sink.h"
#include "control/pointing_model.h"
#include "control/telescope_state.h"

namespace zib {

inline constexpr const char* kSyncCaption = "架台と同期";
inline constexpr const char* kSyncOkCaption = "同 期";
inline constexpr const char* kSyncLogLine = "CmdSYNC issued..\n";

// The dialog's fields.
struct SyncTexts {
  std::string ra;    // "%02d:%05.2lf" hours and decimal minutes
  std::string dec;   // "%c%02d:%04.1lf" degrees and decimal arcminutes
  std::string dRA;   // scope − target, minutes of time "%+.2lf"
  std::string dDec;  // scope − target, arcminutes "%+.1lf"
  std::string az;    // "%dﾟ%2d'"
  std::string alt;
  bool operator==(const SyncTexts&) const = default;
};
SyncTexts SyncFormTexts(double targetRA, double targetDC, double scopeRA, double scopeDC, double az, double alt);

// The pieces of the field texts, shared with the other dialogs.
std::string HoursMinutesText(double raRad);      // "%02d:%05.2lf"
std::string DegreesMinutesText(double decRad);   // "%c%02d:%04.1lf"
std::string DegreesWholeMinutesText(double rad);  // "%dﾟ%2d'"

struct SyncClock {
  double lst = 0;    // local sidereal time, radians
  double nowJd = 0;  // Julian day (UT)
};

struct SyncResult {
  std::vector<std::string> log;  // lines for the log window
  SampleOutcome learn;           // the fit, when the second sample was taken
};

// After "同 期": the telescope points at the reference position.
SyncResult ApplySync(TelescopeState& s, PointingModel& m, ScopeCommandSink& link, const SyncClock& clock);

}  // namespace zib
