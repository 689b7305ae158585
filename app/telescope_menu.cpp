#include "app/telescope_menu.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "app/chart_clock.h"
#include "app/shell.h"
#include "control/mount_link.h"
#include "control/mount_link_sink.h"

namespace zib {

void PointingFromSettings(const Settings& s, PointingModel& m) {
  m.P1 = s.PntErrP1;
  m.P2 = s.PntErrP2;
  m.P3 = s.PntErrP3;
  m.P4 = s.PntErrP4;
}

void PointingToSettings(const PointingModel& m, Settings& s) {
  s.PntErrP1 = m.P1;
  s.PntErrP2 = m.P2;
  s.PntErrP3 = m.P3;
  s.PntErrP4 = m.P4;
}

std::optional<std::string> RegisterPointingParams(ISettingsStore& store, const std::array<double, 4>& p) {
  StoreReadResult r = store.Read();
  if (r.status == StoreReadResult::Failed) return r.detail;
  RegistryKey key = r.status == StoreReadResult::Opened ? r.key : RegistryKey{};
  const char* names[] = {"PntErrP1", "PntErrP2", "PntErrP3", "PntErrP4"};
  for (std::size_t i = 0; i < 4; ++i) key.WriteBinary8(names[i], p[i]);
  const StoreWriteResult w = store.Write(key);
  if (!w.ok) return w.detail;
  return std::nullopt;
}

namespace {

bool Connected(Shell& shell) { return shell.link() != nullptr && shell.link()->IsOpen(); }

}  // namespace

std::optional<SyncTexts> TelescopeMenu::SyncState() {
  std::lock_guard lock(shell_.Lock());
  if (!Connected(shell_)) return std::nullopt;
  const TelescopeState& s = shell_.link()->state();
  const double lst = shell_.context().LocalSidereal;
  double az = 0, alt = 0;
  HorizontalFromEquatorial(lst - s.refRA, s.refDC, shell_.context().gLat * std::numbers::pi / 180.0, az, alt);
  return SyncFormTexts(s.refRA, s.refDC, s.scopeRA, s.scopeDC, az, alt);
}

void TelescopeMenu::ApplySync(IMessageBox& box) {
  SyncResult r;
  {
    std::lock_guard lock(shell_.Lock());
    if (!Connected(shell_)) return;
    MountLink& link = *shell_.link();
    MountLinkSink sink(link);
    link.state().siteLatDeg = shell_.context().gLat;
    link.state().siteLongDeg = shell_.context().tLong;
    SyncClock clock;
    clock.lst = shell_.context().LocalSidereal;
    clock.nowJd = JdFromLocal(shell_.clock().Now(), shell_.context().TimeZone);
    r = zib::ApplySync(link.state(), shell_.pointing(), sink, clock);
    if (r.learn.fitted) {
      shell_.commands().SetChecked(Cmd::MenuLearnDrvErr, shell_.pointing().learning);
      if (r.learn.fit.ok) PointingToSettings(shell_.pointing(), shell_.settings());
    }
    for (const std::string& line : r.log) {
      if (line == kSyncLogLine) continue;  // the link's own log file line
      shell_.report().lines.push_back(line);
    }
  }
  if (r.learn.fitted) box.Show(kCaptionConfirm, r.learn.fit.message, MsgIcon::Information, MsgButtons::Ok);
}

void TelescopeMenu::ToggleLearning(IMessageBox& box) {
  bool learning = false;
  {
    std::lock_guard lock(shell_.Lock());
    learning = shell_.pointing().learning;
  }
  bool stop = false;
  if (learning) {
    stop = box.Show(kCaptionZib, kMsgLearnStopQuestion, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
  }
  LearnToggle t;
  {
    std::lock_guard lock(shell_.Lock());
    PointingModel& m = shell_.pointing();
    if (m.learning != learning) return;  // changed meanwhile
    if (Connected(shell_)) m.errorTestMode = shell_.link()->state().errorTestMode;
    t = zib::ToggleLearning(m, stop);
    shell_.commands().SetChecked(Cmd::MenuLearnDrvErr, m.learning);
  }
  if (!t.message.empty()) box.Show(kCaptionConfirm, t.message, MsgIcon::Information, MsgButtons::Ok);
}

std::array<double, 4> TelescopeMenu::PntErrState() {
  std::lock_guard lock(shell_.Lock());
  const PointingModel& m = shell_.pointing();
  return {m.P1, m.P2, m.P3, m.P4};
}

std::optional<std::string> TelescopeMenu::ApplyPntErr(const std::array<double, 4>& p, bool registerChecked) {
  std::lock_guard lock(shell_.Lock());
  PointingModel& m = shell_.pointing();
  m.P1 = p[0];
  m.P2 = p[1];
  m.P3 = p[2];
  m.P4 = p[3];
  PointingToSettings(m, shell_.settings());
  if (registerChecked) return RegisterPointingParams(shell_.store(), p);
  return std::nullopt;
}

std::optional<Ridid2Values> TelescopeMenu::Ridid2State(int32_t* cycleStepDC) {
  std::lock_guard lock(shell_.Lock());
  if (!Connected(shell_)) return std::nullopt;
  const TelescopeState& s = shell_.link()->state();
  if (s.ctl.TargetScope != kScopeEDave2 || !s.paramCommandShown) return std::nullopt;
  const Settings& st = shell_.settings();
  Ridid2Values v;
  v.arriveRA = s.SlowDownArrRA;
  v.arriveDC = s.SlowDownArrDC;
  v.handRA = st.SlowDownHandRA;
  v.handDC = st.SlowDownHandDC;
  v.backlashDC = st.BacklashDC;
  v.driveMode = st.DriveMode;
  v.driveRate100 = st.DriveRate100;
  if (cycleStepDC) *cycleStepDC = s.ctl.CycleStepDC;
  return v;
}

void TelescopeMenu::ApplyRidid2(const Ridid2Values& v) {
  std::lock_guard lock(shell_.Lock());
  if (!Connected(shell_)) return;
  MountLink& link = *shell_.link();
  TelescopeState& s = link.state();
  if (s.ctl.TargetScope != kScopeEDave2 || !s.paramCommandShown) return;
  Settings& st = shell_.settings();
  st.SlowDownRA = v.arriveRA;
  st.SlowDownDC = v.arriveDC;
  st.SlowDownHandRA = v.handRA;
  st.SlowDownHandDC = v.handDC;
  st.BacklashDC = v.backlashDC;
  st.DriveMode = v.driveMode;
  st.DriveRate100 = v.driveRate100;
  zib::ApplyRidid2(s, v);
  link.ClearReplies();
  link.StartParameterTransfer();
}

ManualCtrlView TelescopeMenu::ManualState() {
  std::lock_guard lock(shell_.Lock());
  if (!shell_.link()) return {};
  return ManualCtrlFormShow(shell_.link()->state());
}

void TelescopeMenu::ManualMove(int direction) {
  std::lock_guard lock(shell_.Lock());
  if (!Connected(shell_)) return;
  MountLinkSink sink(*shell_.link());
  ManualMoveStart(shell_.link()->state(), sink, direction);
}

void TelescopeMenu::ManualStop() {
  std::lock_guard lock(shell_.Lock());
  if (!Connected(shell_)) return;
  MountLinkSink sink(*shell_.link());
  ManualMoveStop(sink);
}

void TelescopeMenu::ManualChanged(const ManualCtrlView& v) {
  std::lock_guard lock(shell_.Lock());
  if (!shell_.link()) return;
  TelescopeState& s = shell_.link()->state();
  s.ManualSpeed = v.speed;
  s.ManualRevRA = v.revRA;
  s.ManualRevDC = v.revDC;
  s.ctl.ScopePos = v.scopePos;
  shell_.settings().ScopePos = v.scopePos;
}

KeyOutcome TelescopeMenu::KeyDown(MoveKey key, bool shift) {
  KeyOutcome o;
  {
    std::lock_guard lock(shell_.Lock());
    if (!shell_.link()) return o;
    TelescopeState& s = shell_.link()->state();
    MountLinkSink sink(*shell_.link());
    o = ManualKeyDown(s, sink, shell_.link()->IsOpen(), key, shift);
    if (o.repaint) shell_.settings().ScopeScale = s.ctl.ScopeScale;
  }
  if (o.abortSlew && abortSlew) abortSlew();
  return o;
}

KeyOutcome TelescopeMenu::KeyUp(MoveKey key) {
  std::lock_guard lock(shell_.Lock());
  if (!shell_.link()) return {};
  MountLinkSink sink(*shell_.link());
  return ManualKeyUp(shell_.link()->state(), sink, shell_.link()->IsOpen(), key);
}

}  // namespace zib
