#include "app/shell.h"


#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/chart_options_from_settings.h"
#include "app/link_settings.h"
#include "app/rs232_setup_settings.h"
#include "app/telescope_menu.h"
#include "astro/moon.h"
#include "astro/orbit.h"
#include "astro/planets.h"
#include "common/vector_state.h"

namespace zib {

std::string ChartModeText(int viewMode) {
  switch (viewMode) {
    case 0: return "地平図(北)";
    case 1: return "索引図（北）";
    default: return "";
  }
}

// What the telescope link asks of the program. Runs under the program lock.
class Shell::LinkHost final : public ILinkHost {
 public:
  LinkHost(Shell& shell, IUiSink& sink) : shell_(shell), sink_(sink) {}

  double NowJdUT() override { return JdFromLocal(shell_.clock_.Now(), shell_.ctx_->TimeZone); }
  double LocalSidereal() override { return shell_.ctx_->LocalSidereal; }
  LocalDateTime LocalNow() override { return shell_.clock_.Now(); }
  void Pause(int ms) override {
    if (shell_.pause) {
      shell_.pause(ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
  // Geometric horizontal place at the current sidereal time (azimuth from
  // north through east).
  void Horizontal(double ra, double dec, double& az, double& alt) override {
    const double phi = shell_.ctx_->gLat * kDegToRad;
    const double h = shell_.ctx_->LocalSidereal - ra;
    alt = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h));
    az = std::atan2(-std::cos(dec) * std::sin(h), std::sin(dec) * std::cos(phi) - std::cos(dec) * std::sin(phi) * std::cos(h));
    if (az < 0) az += 2 * kPi;
  }
  void SaveSettings(const TelescopeState& s) override {
    StoreTelescopeState(s, shell_.settings_);
    if (auto error = zib::SaveSettings(shell_.store_, shell_.settings_))
      sink_.ShowMessage(kCaptionZib, *error, MsgIcon::Error);
  }
  void LinkOpened(const TelescopeState& s) override {
    shell_.commands_.LinkOpened(s.ctl.TargetScope, s.ctl.MountId);
    shell_.commands_.SetPositionKnown(s.positionValid);
    shell_.clockState_.realTime = true;
    shell_.windowCount_ = 0;
    // The LX200 works with the English labels of the chart.
    if (s.ctl.TargetScope == kScopeLx200) shell_.settings_.LangMode = 1;
    sink_.RefreshCommands();
  }
  void LinkClosed(const TelescopeState&) override {
    shell_.commands_.LinkClosed();
    // Learning ends with the link.
    shell_.pointing_.learning = false;
    shell_.commands_.SetChecked(Cmd::MenuLearnDrvErr, false);
    shell_.clockState_.realTime = false;
    shell_.AutoDriveLinkClosed(sink_);
    sink_.RefreshCommands();
  }
  void ParameterCommand(bool shown) override {
    shell_.commands_.SetControllerAnswered(shown);
    sink_.RefreshCommands();
  }
  void WaitCursor(bool) override {}  // the form shows the wait cursor around Connect
  void GotoAbandoned() override {
    shell_.commands_.SetChecked(Cmd::MenuTrkMoveObj, false);
    sink_.RefreshCommands();
    if (shell_.cycle_) shell_.cycle_->OnGotoAbandoned();
  }
  void PositionReply() override {
    if (shell_.cycle_) shell_.cycle_->OnPositionReply();
  }

 private:
  Shell& shell_;
  IUiSink& sink_;
};

// What the control cycle asks of the program. Runs under the program lock.
class Shell::CycleHost final : public ICycleHost {
 public:
  CycleHost(Shell& shell, IUiSink& sink) : shell_(shell), sink_(sink) {}

  double NowJdUT() override { return shell_.linkHost_->NowJdUT(); }
  double LocalSidereal() override { return shell_.ctx_->LocalSidereal; }
  void Horizontal(double ra, double dec, double& az, double& alt) override {
    shell_.linkHost_->Horizontal(ra, dec, az, alt);
  }
  void Equatorial(double az, double alt, double& ra, double& dec) override {
    const double phi = shell_.ctx_->gLat * kDegToRad;
    dec = std::asin(std::sin(phi) * std::sin(alt) + std::cos(phi) * std::cos(alt) * std::cos(az));
    const double h = std::atan2(-std::cos(alt) * std::sin(az),
                                std::sin(alt) * std::cos(phi) - std::cos(alt) * std::sin(phi) * std::cos(az));
    ra = std::fmod(shell_.ctx_->LocalSidereal - h + 4 * kPi, 2 * kPi);
  }
  bool MovingObjectPlace(bool moon, double& ra, double& dec) override {
    TAaContext& ctx = *shell_.ctx_;
    const int prec = shell_.settings_.PrecMode;
    EquPos pos;
    if (moon) {
      ApparentMoon(ctx, pos, kOutputEquatorial, false, prec, 1);
    } else {
      if (!shell_.trackedElements_) return false;
      Vec3 q;
      EquPos ecl;
      if (!OrbitHeliocentric(ctx, *shell_.trackedElements_, ctx.JdTT, q, ecl)) return false;
      const OrbitElements* before = ctx.CurrentElements;
      ctx.CurrentElements = &*shell_.trackedElements_;
      ApparentPlanet(ctx, pos, kMinorBody, false, prec, 1, kOutputEquatorial, ctx.EarthHelio, q);
      ctx.CurrentElements = before;
    }
    ra = pos.ra;
    dec = pos.dec;
    return true;
  }
  // The mechanical-error model at a place, for the mount's side and the
  // kind of slew.
  void PointingCorrection(double ra, double dec, double& dra, double& ddec) override {
    const TelescopeState& s = shell_.link_->state();
    PointingGeometry g;
    g.mountId = s.ctl.MountId;
    g.scopePos = s.ctl.ScopePos;
    g.lst = shell_.ctx_->LocalSidereal;
    g.latitude = shell_.ctx_->gLat * kDegToRad;
    g.reverseSlew = s.revRequest || s.revPhase;
    const zib::PointingCorrection c = ApplyPointingModel(shell_.pointing_, ra, dec, g);
    dra = c.d1;
    ddec = c.d2;
  }
  bool LearningChecked() override { return shell_.commands_.State(Cmd::MenuLearnDrvErr).checked; }
  void UncheckLearning() override {
    shell_.pointing_.learning = false;
    shell_.commands_.SetChecked(Cmd::MenuLearnDrvErr, false);
    sink_.RefreshCommands();
  }
  void SaveSettings(const TelescopeState& s) override { shell_.linkHost_->SaveSettings(s); }
  // The marker and field circle are drawn by the chart's repaint; it is
  // asked for when the position moved by more than half an arcminute.
  void DrawMarker(double ra, double dec) override {
    constexpr double kMove = 0.5 / 60 * kDegToRad;
    if (std::fabs(ra - shell_.markerRA_) * std::cos(dec) < kMove && std::fabs(dec - shell_.markerDC_) < kMove) return;
    shell_.markerRA_ = ra;
    shell_.markerDC_ = dec;
    sink_.Repaint();
  }
  void TrackingUnchecked() override {
    shell_.commands_.SetChecked(Cmd::MenuTrkMoveObj, false);
    sink_.RefreshCommands();
  }
  void Log(const std::string& text) override { shell_.link_->Note(text); }

 private:
  Shell& shell_;
  IUiSink& sink_;
};

// The telescope as a pick on the chart and the slew dialog see it. Called
// under the program lock; a slew waits in pendingGoto_ for RunPendingGoto.
class Shell::ScopeLink final : public ITelescopeLink {
 public:
  explicit ScopeLink(Shell& shell) : shell_(shell) {}
  bool Connected() const override { return shell_.link_ && shell_.link_->IsOpen(); }
  bool Synchronised() const override { return Connected() && shell_.link_->state().positionValid; }
  bool ErrorTestMode() const override { return shell_.link_ && shell_.link_->state().errorTestMode; }
  bool LearningChecked() const override { return shell_.commands_.State(Cmd::MenuLearnDrvErr).checked; }
  bool TrackingChecked() const override { return shell_.commands_.State(Cmd::MenuTrkMoveObj).checked; }
  void StartSlew(const PickedObject& target, bool errorCorrection) override {
    if (!Connected()) return;
    TelescopeState& s = shell_.link_->state();
    s.targetRA = s.refRA = target.ra;
    s.targetDC = s.refDC = target.dec;
    s.useCorrection = errorCorrection;
    if (target.elements) shell_.trackedElements_ = target.elements;
    std::string name = target.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    shell_.pendingGoto_ = PendingGoto{name};
  }
  void SlewRefused() override {}
  // The object becomes the reference position; the pointing model's sync
  // takes it from there.
  void Align(const PickedObject& object, double, double) override {
    if (!Connected()) return;
    TelescopeState& s = shell_.link_->state();
    s.refRA = object.ra;
    s.refDC = object.dec;
  }

 private:
  Shell& shell_;
};

Shell::Shell(ISettingsStore& store, IClock& clock, std::filesystem::path workDir)
    : store_(store), clock_(clock), workDir_(std::move(workDir)) {}

Shell::~Shell() {
  // The cycle must be gone before anything it uses is torn down.
  StopCycle();
  link_.reset();  // the port is closed with DTR dropped
  files_.Close();
}

void Shell::SetTransportOpener(TransportOpener opener) {
  std::lock_guard lock(mu_);
  opener_ = std::move(opener);
}

bool Shell::Connect(const ConnectRequest& req, IUiSink& sink) {
  std::lock_guard lock(mu_);
  if (link_ && link_->IsOpen()) return false;
  if (!link_) {
    linkHost_ = std::make_unique<LinkHost>(*this, sink);
    link_ = std::make_unique<MountLink>(
        sink, *linkHost_,
        [this](const std::string& name, std::string* error) -> std::unique_ptr<ILinkTransport> {
          if (!opener_) {
            if (error) *error = "no transport";
            return nullptr;
          }
          return opener_(name, error);
        },
        workDir_);
    stopController = [this] {
      if (link_) link_->SendScopeCommand(kCmdStop);
    };
    cycleHost_ = std::make_unique<CycleHost>(*this, sink);
    cycle_ = std::make_unique<ControlCycle>(*link_, sink, *cycleHost_);
    scopeLink_ = std::make_unique<ScopeLink>(*this);
    telescopeLink = scopeLink_.get();
  }
  ApplyConnectRequest(req, settings_);
  // The connect starts from the current instant.
  ctx_->SetTime(false, JdFromLocal(clock_.Now(), ctx_->TimeZone));
  LoadTelescopeState(settings_, link_->state());
  return link_->OpenLink(req);
}

void Shell::Disconnect() {
  std::lock_guard lock(mu_);
  if (link_) link_->MenuDisconnectClick();
}

bool Shell::LinkOpen() {
  std::lock_guard lock(mu_);
  return link_ && link_->IsOpen();
}

void Shell::ApplySiteToContext() {
  ctx_->tLong = settings_.tLong;
  ctx_->gLat = settings_.gLat;
  ctx_->Hobs = settings_.Hobs;
  ctx_->TimeZone = settings_.TimeZone;
  ctx_->InitSite();
}

std::vector<std::string> Shell::Create() {
  std::lock_guard lock(mu_);
  // 2. chart defaults and the field-shift steps from the default CCD field
  settings_ = Settings{};
  derived_ = DeriveFromSettings(settings_);
  // 3. the data files
  files_.Open(workDir_);
  // 4. the site and time object (it assigns the site defaults), with the
  // planetary terms and, when present, the tabulated solar ephemeris
  ctx_ = std::make_unique<TAaContext>();
  ctx_->OpenPlanetTerms((workDir_ / "Vsop.trm").string());
  ctx_->Sun.Open((workDir_ / "RulThnks" / "Sun.rit").string());
  // 6. controller defaults, then the store. The derived site and the
  // field-shift steps follow the values in use, also after a load that
  // stopped on an error.
  LoadSettingsResult loaded = LoadSettings(store_, settings_);
  PointingFromSettings(settings_, pointing_);
  ApplySiteToContext();
  derived_ = DeriveFromSettings(settings_);
  // The chart's zoom index is the stored field of view.
  view_ = ChartView{};
  view_.zoomIndex = std::clamp(settings_.HscaleIdx, 0, 6);
  // 7. the chart time is now
  Clock().Reset(SiteNow());
  // 8. no slews recorded yet; the Hipparcos and GSC access
  report_.slewCount = 0;
  hip_.reset();
  SetCatalogFolders();
  return loaded.errors;
}

void Shell::SetCatalogFolders() {
  // The Hipparcos zone index belongs to the catalogue in its folder: a new
  // folder reads its own.
  if (!hip_ || hip_->Folder() != settings_.HipCat) {
    hip_ = std::make_unique<HipCatalog>(settings_.HipCat, workDir_);
    hip_->LoadHipIndex();
  }
  if (!gsc_) gsc_ = std::make_unique<GscCatalog>(settings_.GscCat, workDir_);
  gsc_->SetFolder(settings_.GscCat);
}

ChartSources Shell::Sources() {
  ChartSources src;
  src.files = &files_;
  src.hip = hip_.get();
  src.gsc = gsc_.get();
  src.satellites = &satellites_;
  src.folder = workDir_;
  src.caches = &chartCaches_;
  return src;
}

bool Shell::StartCycle(IUiSink& sink) {
  return timer_.Start([this, &sink] { Tick(sink); });
}

void Shell::StopCycle() { timer_.Stop(); }

void Shell::Tick(IUiSink& sink) {
  ClearUpperVectorState();
  std::lock_guard lock(mu_);
  const LocalDateTime utc = clock_.NowUtc();
  const LocalDateTime now = ZoneTimeFromUtc(utc, ctx_->TimeZone);  // the site's time
  if (!clockState_.realTime) {
    sink.SetStatusPanel(2, ClockText(now));
    return;
  }
  ctx_->SetTime(false, JdFromLocal(utc, 0.0));
  sink.SetStatusPanel(1, zib::ChartTimeText(ctx_->JdUT, ctx_->TimeZone, true));
  if (telescopeCycle) telescopeCycle(now);
  if (cycle_) {
    cycle_->Run(now);
    // The commands that need a known position follow it (a slew sets it,
    // the altazimuth zenith stop clears it).
    const bool known = link_->IsOpen() && link_->state().positionValid;
    if (link_->IsOpen() && known != commands_.PositionKnown()) {
      commands_.SetPositionKnown(known);
      sink.RefreshCommands();
    }
  } else if (link_) {
    link_->Cycle();
  }
  sink.SetStatusPanel(2, SiderealText(ctx_->LocalSidereal));
  // Redraw once every windowLimit ten-second windows; a window is counted at
  // the first tick whose seconds end in 0, 1 or 2.
  const long window = (static_cast<long>(now.hour) * 60 + now.minute) * 6 + now.second / 10;
  if (now.second % 10 <= 2 && window != lastWindow_) {
    lastWindow_ = window;
    AutoDriveWindow(sink);
    if (++windowCount_ >= clockState_.windowLimit) {
      windowCount_ = 0;
      sink.Repaint();
    }
  }
}

void Shell::FirstShow() {
  std::lock_guard lock(mu_);
  commands_.ApplyInputFiles([this](const char* file) {
    std::error_code ec;
    return std::filesystem::exists(workDir_ / file, ec);
  });
  commands_.SetViewMode(view_.viewMode, !view_.indexNorth);
  SyncLayerButtons();
  if (report_.lines.empty()) report_.BuildHead(*ctx_, settings_.PrecMode ? 1 : 0);
}

void Shell::SyncLayerButtons() {
  const std::pair<Cmd, bool> layers[] = {
      {Cmd::SpeedButtonIsConLine, settings_.IsConLine}, {Cmd::SpeedButtonIsConName, settings_.IsConName},
      {Cmd::SpeedButtonIsStarName, settings_.IsStarName}, {Cmd::SpeedButtonIsStarAlg, settings_.IsStarAlg},
      {Cmd::SpeedButtonIsBscNo, settings_.IsBscNo},     {Cmd::SpeedButtonIsFstar, settings_.IsFstar},
      {Cmd::SpeedButtonIsPlanet, settings_.IsPlanet},   {Cmd::SpeedButtonIsComet, settings_.IsComet},
      {Cmd::SpeedButtonIsM, settings_.IsM},             {Cmd::SpeedButtonIsNgc, settings_.IsNgc},
      {Cmd::SpeedButtonIsIc, settings_.IsIc},           {Cmd::SpeedButtonIsUgc, settings_.IsUgc},
      {Cmd::SpeedButtonIsHorizLine, settings_.IsHorizLine},
  };
  for (auto [cmd, on] : layers) commands_.SetChecked(cmd, on);
}

bool Shell::SelectViewMode(int mode) {
  std::lock_guard lock(mu_);
  bool changed = false;
  switch (mode) {
    case kViewHorizon: changed = view_.SelectHorizonMap(); break;
    case kViewIndex: changed = view_.SelectIndexChart(); break;
    // The telescope's position joins here once the link is part of the shell.
    case kViewEquatorial: changed = view_.SelectEquatorialChart(false, 0, 0); break;
    default: return false;
  }
  commands_.SetViewMode(view_.viewMode, !view_.indexNorth);
  return changed;
}

void Shell::SetChartRect(int width, int height) {
  std::lock_guard lock(mu_);
  view_.proj.SetChartRect(width, height);
}

ChartPaintResult Shell::PaintChart(Canvas& canvas, IChartFeedback* feedback) {
  std::lock_guard lock(mu_);
  const ChartOptions opt = ChartOptionsFromSettings(settings_);
  ChartRuntime rt = ChartRuntimeFor(commands_, clockState_, picked_);
  if (link_ && link_->IsOpen()) {
    rt.connected = true;
    const TelescopeState& s = link_->state();
    if (s.positionValid) rt.telescope = TelescopePosition{s.scopeRA, s.scopeDC};
  }
  ChartSources src = Sources();
  const ChartPaintResult r = zib::PaintChart(*ctx_, view_, opt, rt, src, canvas, feedback);
  ApplyPaintResult(r, commands_);
  return r;
}

bool Shell::ZoomIn() {
  std::lock_guard lock(mu_);
  if (!view_.ZoomIn()) return false;
  settings_.HscaleIdx = view_.zoomIndex;
  return true;
}

bool Shell::ZoomOut() {
  std::lock_guard lock(mu_);
  if (!view_.ZoomOut()) return false;
  settings_.HscaleIdx = view_.zoomIndex;
  return true;
}

bool Shell::Pan(int direction) {
  std::lock_guard lock(mu_);
  bool repaint = false;
  switch (direction) {
    case kMoveNorth: repaint = view_.MoveNorth(); break;
    case kMoveSouth: repaint = view_.MoveSouth(); break;
    case kMoveEast: repaint = view_.MoveEast(); break;
    case kMoveWest: repaint = view_.MoveWest(); break;
    default: return false;
  }
  // The index chart may have changed hemisphere.
  commands_.SetViewMode(view_.viewMode, !view_.indexNorth);
  return repaint;
}

ChartView Shell::ViewState() {
  std::lock_guard lock(mu_);
  return view_;
}

void Shell::ApplyViewMove(int stepIndex, int direction) {
  std::lock_guard lock(mu_);
  view_.ApplyViewMove(stepIndex, direction);
}

bool Shell::MouseWheel(int angleDelta, int x, int y) {
  std::lock_guard lock(mu_);
  if (!view_.Wheel(angleDelta, x, y)) return false;
  settings_.HscaleIdx = view_.zoomIndex;
  return true;
}

void Shell::MousePress(int x, int y) {
  std::lock_guard lock(mu_);
  view_.Press(x, y);
}

bool Shell::MouseDrag(int x, int y) {
  std::lock_guard lock(mu_);
  return view_.DragTo(x, y);
}

bool Shell::MouseRelease() {
  std::lock_guard lock(mu_);
  return view_.Release();
}

std::string Shell::MouseReadout(int x, int y) {
  std::lock_guard lock(mu_);
  return view_.MouseReadout(x, y);
}

PickOutcome Shell::Pick(int x, int y, ObjInfoModel& model, const ShowObjInfo& show, const AskYesNo& ask) {
  std::unique_lock lock(mu_);
  // The projection of the chart on screen.
  view_.PrepareRepaint();
  const ChartOptions opt = ChartOptionsFromSettings(settings_);
  ChartSources src = Sources();
  PickSearch search(*ctx_, view_, opt, src, x, y);
  // Nobody waits for the user while holding the lock.
  const ShowObjInfo unlockedShow = [&](ObjInfoModel& m) {
    lock.unlock();
    const ObjInfoResult r = show(m);
    lock.lock();
    return r;
  };
  const AskYesNo unlockedAsk = [&](const std::string& question) {
    lock.unlock();
    const bool yes = ask(question);
    lock.lock();
    return yes;
  };
  const PickOutcome out = RunPick(search, model, view_, nullptr, unlockedShow, unlockedAsk);
  ApplyPickOutcome(out, view_, picked_, commands_);
  if (out.picked) movingFromDialog_ = false;
  return out;
}

std::optional<PickedObject> Shell::Picked() {
  std::lock_guard lock(mu_);
  return picked_;
}

void Shell::ToggleCheck(Cmd c) {
  std::lock_guard lock(mu_);
  commands_.SetChecked(c, !commands_.State(c).checked);
}

ConvertResult Shell::ConvertComets(const StatusFn& status) {
  std::lock_guard lock(mu_);
  files_.CloseCometElm();
  ConvertResult r = zib::ConvertComets(workDir_.string(), status);
  files_.ReopenCometElm();
  // The comet file is there now: its trace can be chosen.
  if (files_.CometElm()) commands_.ShowFileItem(Cmd::MenuTraceObj);
  return r;
}

ConvertResult Shell::ConvertSatellites() {
  std::lock_guard lock(mu_);
  satellites_.Close();
  ConvertResult r = zib::ConvertSatellites(workDir_.string());
  // Once the files were opened the trace item is offered, also after a
  // format error (the sets before it were written).
  if (r.status != kMsgSatSourceOpenFailed && r.status != kMsgSatOutputOpenFailed)
    commands_.ShowFileItem(Cmd::MenuTraceAsat);
  return r;
}

void Shell::AsteroidsConverted() {
  std::lock_guard lock(mu_);
  std::error_code ec;
  if (std::filesystem::is_regular_file(workDir_ / kAsterBinFile, ec)) commands_.ShowFileItem(Cmd::MenuPlotAstorb);
}

Settings Shell::ParmState() {
  std::lock_guard lock(mu_);
  return settings_;
}

std::optional<std::string> Shell::ApplyParm(const ParmResult& r) {
  std::lock_guard lock(mu_);
  zib::ApplyParm(r, settings_);
  // The site's derived quantities, and the sidereal time at the chart time
  // for the new longitude; the temperature and pressure stay as they are.
  ApplySiteToContext();
  if (clockState_.timeSystem == kDynamicalTime) ctx_->SetTime(true, ctx_->JdTT);
  else ctx_->SetTime(false, ctx_->JdUT);
  // The field shift follows the new CCD field.
  const SettingsDerived d = DeriveFromSettings(settings_);
  derived_.shiftStepEW = d.shiftStepEW;
  derived_.shiftStepNS = d.shiftStepNS;
  SetCatalogFolders();
  if (r.regist) return SaveSettings(store_, settings_);
  return std::nullopt;
}

SelObjInput Shell::SelObjState() {
  std::lock_guard lock(mu_);
  return {settings_, view_.viewMode, clockState_.realTime};
}

void Shell::ApplyChartContent(const ChartContentResult& r) {
  std::lock_guard lock(mu_);
  zib::ApplyChartContent(r, settings_, view_);
  commands_.SetViewMode(view_.viewMode, !view_.indexNorth);
  SyncLayerButtons();
}

void Shell::ToggleLayer(Cmd button, bool down) {
  std::lock_guard lock(mu_);
  bool* flag = nullptr;
  switch (button) {
    case Cmd::SpeedButtonIsConLine: flag = &settings_.IsConLine; break;
    case Cmd::SpeedButtonIsConName: flag = &settings_.IsConName; break;
    case Cmd::SpeedButtonIsStarName: flag = &settings_.IsStarName; break;
    case Cmd::SpeedButtonIsStarAlg: flag = &settings_.IsStarAlg; break;
    case Cmd::SpeedButtonIsBscNo: flag = &settings_.IsBscNo; break;
    case Cmd::SpeedButtonIsFstar: flag = &settings_.IsFstar; break;
    case Cmd::SpeedButtonIsPlanet: flag = &settings_.IsPlanet; break;
    case Cmd::SpeedButtonIsComet: flag = &settings_.IsComet; break;
    case Cmd::SpeedButtonIsM: flag = &settings_.IsM; break;
    case Cmd::SpeedButtonIsNgc: flag = &settings_.IsNgc; break;
    case Cmd::SpeedButtonIsIc: flag = &settings_.IsIc; break;
    case Cmd::SpeedButtonIsUgc: flag = &settings_.IsUgc; break;
    case Cmd::SpeedButtonIsHorizLine: flag = &settings_.IsHorizLine; break;
    default: return;
  }
  *flag = down;
  commands_.SetChecked(button, down);
}

void Shell::StepForward() {
  std::lock_guard lock(mu_);
  Clock().StepForward(settings_.PrecMode, settings_.EpochMode);
}

void Shell::StepBack() {
  std::lock_guard lock(mu_);
  Clock().StepBack(settings_.PrecMode, settings_.EpochMode);
}

void Shell::ResetTime() {
  std::lock_guard lock(mu_);
  Clock().Reset(SiteNow());
}

void Shell::SetRealTime(bool on) {
  std::lock_guard lock(mu_);
  clockState_.realTime = on;
  commands_.SetRealTime(on);
  if (on) {
    ctx_->SetTime(false, JdFromLocal(clock_.NowUtc(), 0.0));
    windowCount_ = 0;
  }
}

TimeParmInput Shell::TimeParmState() {
  std::lock_guard lock(mu_);
  return {clockState_, ctx_->JdUT, ctx_->JdTT, ctx_->TimeZone, commands_.LinkOpen()};
}

void Shell::ApplyTimeParm(const TimeParmResult& r) {
  std::lock_guard lock(mu_);
  clockState_ = r.clock;
  ctx_->SetTime(clockState_.timeSystem == kDynamicalTime, r.jd);
  commands_.SetRealTime(clockState_.realTime);
}

std::string Shell::ChartTimeText() {
  std::lock_guard lock(mu_);
  return Clock().PanelText();
}

bool Shell::CloseQuery(IMessageBox& box) {
  {
    std::lock_guard lock(mu_);
    if (commands_.LinkOpen() && settings_.TargetScope == kScopeDave && stopController) stopController();
  }
  if (report_.slewCount <= 0) return true;
  switch (box.Show(kCaptionZib, kMsgSaveLog, MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Cancel: return false;
    case MsgAnswer::No: return true;
    default: break;
  }
  const auto file = workDir_ / DatedReportName(SiteNow());
  if (report_.SaveTo(file)) return true;
  // Closing now would lose the report: say so and stay open.
  box.Show(kAppTitle, "'" + file.string() + "' に書き込めませんでした", MsgIcon::Error, MsgButtons::Ok);
  return false;
}

std::optional<std::string> Shell::Save() {
  std::lock_guard lock(mu_);
  return SaveSettings(store_, settings_);
}

void Shell::DeleteStore(IMessageBox& box) {
  box.Show(kCaptionZib, DeleteSettings(store_), MsgIcon::Warning, MsgButtons::Ok);
}

// ------------------------------------------------ slews and reservations

MoveParmInput Shell::DeliverState() {
  std::lock_guard lock(mu_);
  MoveParmInput in;
  in.ccdSizeH = settings_.CcdSizeH;
  in.ccdSizeV = settings_.CcdSizeV;
  in.epochApparent = settings_.EpochMode;
  in.linkOpen = commands_.LinkOpen();
  in.positionKnown = commands_.PositionKnown();
  in.telescopeRa = slew_.targetRa;
  in.telescopeDec = slew_.targetDec;
  in.jdUT = ctx_->JdUT;
  in.timeZone = ctx_->TimeZone;
  in.direction = lastDirection_;
  in.repeat = lastRepeat_;
  in.moveCenter = lastMoveCenter_;
  return in;
}

SearchSources Shell::UnlockedSources(std::unique_lock<std::mutex>& lock) {
  // The window is served while the lock is let go.
  SearchSources src{&files_, hip_.get(), gsc_.get(), workDir_, {}, {}};
  if (busy) {
    src.busy = [this, &lock](bool on) {
      lock.unlock();
      busy(on);
      lock.lock();
    };
  }
  if (tick) {
    src.tick = [this, &lock] {
      lock.unlock();
      tick();
      lock.lock();
    };
  }
  return src;
}

bool Shell::DeliverSet(MoveParmModel& model) {
  std::unique_lock lock(mu_);
  SearchSources src = UnlockedSources(lock);
  const bool ok = model.ButtonSetClick(*ctx_, src, rsv_, settings_.PrecMode ? 1 : 0, settings_.LangMode);
  // Every successful search names the selected object.
  if (ok && !model.Result().catalogueId.empty()) slew_.catalogueId = model.Result().catalogueId;
  return ok;
}

DeliverEnv MakeDeliverEnv(const Settings& s, const CommandModel& c, int viewMode, TAaContext& ctx,
                          ITelescopeLink* link, const AskYesNo& ask) {
  DeliverEnv env;
  env.link = c.LinkOpen() ? link : nullptr;
  env.targetScope = s.TargetScope;
  env.mountId = s.MountId;
  env.altAlarm = s.AltAlarm;
  env.dcAlarm = s.DCAlarm;
  env.learningChecked = c.Checked(Cmd::MenuLearnDrvErr);
  env.viewMode = viewMode;
  const bool apparent = s.EpochMode;
  const int prec = s.PrecMode ? 1 : 0;
  env.altitude = [&ctx, apparent, prec](double ra, double dec) { return AltitudeOf(ctx, ra, dec, apparent, prec); };
  env.ask = ask;
  return env;
}

DeliverOutcome Shell::ApplyDeliver(const MoveParmResult& r, const AskYesNo& ask) {
  std::unique_lock lock(mu_);
  // Nobody waits for the user while holding the lock.
  const AskYesNo unlockedAsk = [&](const std::string& q) {
    lock.unlock();
    const bool yes = ask(q);
    lock.lock();
    return yes;
  };
  const DeliverEnv env = MakeDeliverEnv(settings_, commands_, view_.viewMode, *ctx_, telescopeLink, unlockedAsk);
  const DeliverOutcome out = zib::ApplyDeliver(r, rsv_.size(), env, slew_, report_, clock_.Now());
  lastDirection_ = r.direction;
  lastRepeat_ = r.repeat;
  lastMoveCenter_ = r.moveCenter;
  if (out.epochApparent) settings_.EpochMode = *out.epochApparent;
  commands_.SetReservationCount(rsv_.size());
  commands_.SetMovingObjectChosen(slew_.movingObject);
  movingFromDialog_ = slew_.movingObject;
  if (out.trkMoveObjEnabled) commands_.SetChecked(Cmd::MenuTrkMoveObj, false);
  if (out.centreChart) {
    view_.proj.alpha0 = slew_.targetRa;
    view_.proj.delta0 = slew_.targetDec;
  }
  return out;
}

DeliverOutcome Shell::ShiftField(const std::function<void(const std::string&)>& tell, const AskYesNo& ask) {
  std::unique_lock lock(mu_);
  const AskYesNo unlockedAsk = [&](const std::string& q) {
    lock.unlock();
    const bool yes = ask(q);
    lock.lock();
    return yes;
  };
  const auto unlockedTell = [&](const std::string& m) {
    lock.unlock();
    if (tell) tell(m);
    lock.lock();
  };
  const DeliverEnv env = MakeDeliverEnv(settings_, commands_, view_.viewMode, *ctx_, telescopeLink, unlockedAsk);
  // The coordinate that does not step stays where the telescope is.
  double curRa = slew_.targetRa, curDec = slew_.targetDec;
  if (link_ && link_->IsOpen()) {
    curRa = link_->state().scopeRA;
    curDec = link_->state().scopeDC;
  }
  return zib::ShiftField(env, slew_, report_, clock_.Now(), curRa, curDec, unlockedTell);
}

DeliverOutcome Shell::ReturnToReference(const AskYesNo& ask) {
  std::unique_lock lock(mu_);
  const AskYesNo unlockedAsk = [&](const std::string& q) {
    lock.unlock();
    const bool yes = ask(q);
    lock.lock();
    return yes;
  };
  const DeliverEnv env = MakeDeliverEnv(settings_, commands_, view_.viewMode, *ctx_, telescopeLink, unlockedAsk);
  const DeliverOutcome out = zib::ReturnToReference(env, slew_, report_, clock_.Now());
  if (out.centreChart) {
    view_.proj.alpha0 = slew_.targetRa;
    view_.proj.delta0 = slew_.targetDec;
  }
  return out;
}

NextRsvOutcome Shell::RsvNext(const std::function<void(const std::string&)>& tell, const AskYesNo& ask) {
  std::unique_lock lock(mu_);
  const AskYesNo unlockedAsk = [&](const std::string& q) {
    lock.unlock();
    const bool yes = ask(q);
    lock.lock();
    return yes;
  };
  const auto unlockedTell = [&](const std::string& m) {
    lock.unlock();
    if (tell) tell(m);
    lock.lock();
  };
  const DeliverEnv env = MakeDeliverEnv(settings_, commands_, view_.viewMode, *ctx_, telescopeLink, unlockedAsk);
  SearchSources src = UnlockedSources(lock);
  const NextRsvOutcome out = NextReservation(rsv_, *ctx_, src, settings_.EpochMode, settings_.PrecMode ? 1 : 0,
                                             settings_.LangMode, env, slew_, report_, clock_.Now(), unlockedTell);
  if (out.searched) {
    commands_.SetMovingObjectChosen(slew_.movingObject);
    movingFromDialog_ = slew_.movingObject;
  }
  return out;
}

void Shell::ReservationsChanged() {
  std::lock_guard lock(mu_);
  commands_.SetReservationCount(rsv_.size());
}

void Shell::BuildReportHead() {
  std::lock_guard lock(mu_);
  report_.BuildHead(*ctx_, settings_.PrecMode ? 1 : 0);
}

void Shell::ClearReport() {
  std::lock_guard lock(mu_);
  report_.Clear(*ctx_, settings_.PrecMode ? 1 : 0);
}

}  // namespace zib

namespace zib {

void Shell::ShowProgress(std::unique_lock<std::mutex>& lock, const GotoStart& g, const GotoUi& ui) {
  if (!g.showProgress || !cycle_) return;
  bool ok = true;
  if (ui.showProgress) {
    lock.unlock();
    ok = ui.showProgress(g.progress);
    lock.lock();
  }
  if (cycle_) cycle_->ProgressClosed(ok);
}

void Shell::RunGoto(std::unique_lock<std::mutex>& lock, const std::string& name, const GotoUi& ui) {
  if (!cycle_ || !link_->IsOpen()) return;
  GotoStart g = cycle_->StartGoto(GotoAnswer::None, name, clock_.Now());
  if (g.needQuestion) {
    // Asked with the lock let go; the cycle runs on meanwhile.
    MsgAnswer a = MsgAnswer::Cancel;
    if (ui.askYesNoCancel) {
      lock.unlock();
      a = ui.askYesNoCancel(kMsgMeridianQuestion);
      lock.lock();
    }
    if (!link_->IsOpen()) return;
    const GotoAnswer answer = a == MsgAnswer::Yes ? GotoAnswer::Yes : a == MsgAnswer::No ? GotoAnswer::No : GotoAnswer::Cancel;
    g = cycle_->StartGoto(answer, name, clock_.Now());
  }
  commands_.SetPositionKnown(link_->state().positionValid);
  ShowProgress(lock, g, ui);
}

void Shell::RunPendingGoto(const GotoUi& ui) {
  std::unique_lock lock(mu_);
  if (!pendingGoto_) return;
  const std::string name = pendingGoto_->name;
  pendingGoto_.reset();
  RunGoto(lock, name, ui);
}

void Shell::Goto(double ra, double dec, const std::string& name, const GotoUi& ui) {
  std::unique_lock lock(mu_);
  if (!link_ || !link_->IsOpen()) return;
  TelescopeState& s = link_->state();
  s.targetRA = s.refRA = ra;
  s.targetDC = s.refDC = dec;
  RunGoto(lock, name, ui);
}

void Shell::ReversePosition(const GotoUi& ui) {
  std::unique_lock lock(mu_);
  if (!cycle_ || !link_->IsOpen()) return;
  const GotoStart g = cycle_->MenuRevPosClick(clock_.Now());
  ShowProgress(lock, g, ui);
}

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

Shell::MovingChoiceFull Shell::MovingChoiceLocked() const {
  MovingChoiceFull c;
  if (movingFromDialog_ && slew_.elements) {
    c.kind = slew_.elements->Kind == 1 ? MoveObjKind::Asteroid : MoveObjKind::Comet;
    c.name = TrimRight(slew_.recordName);
    c.elements = slew_.elements;
  } else if (picked_ && picked_->kind != PickKind::kMoon) {
    c.kind = picked_->isComet ? MoveObjKind::Comet : MoveObjKind::Asteroid;
    c.name = TrimRight(picked_->name);
    c.elements = picked_->elements;
  }
  return c;
}

Shell::MovingObjectChoice Shell::MovingObject() {
  std::lock_guard lock(mu_);
  const MovingChoiceFull c = MovingChoiceLocked();
  return {c.kind, c.name};
}

void Shell::TrackMovingObject(MoveObjKind kind, const std::string& name, const GotoUi& ui) {
  std::unique_lock lock(mu_);
  if (!cycle_ || !link_->IsOpen() || link_->state().ctl.TargetScope != kScopeEDave2) return;
  if (kind != MoveObjKind::Moon) {
    const MovingChoiceFull c = MovingChoiceLocked();
    if (c.elements) trackedElements_ = c.elements;
  }
  commands_.SetChecked(Cmd::MenuTrkMoveObj, true);
  const ProgressTexts texts = cycle_->MenuTrkMoveObjClick(kind, name, clock_.Now());
  if (ui.showProgress) {
    lock.unlock();
    ui.showProgress(texts);
    lock.lock();
  }
  if (cycle_) cycle_->TrackingClosed();
  commands_.SetChecked(Cmd::MenuTrkMoveObj, false);
}

void Shell::AbortSlew() {
  std::lock_guard lock(mu_);
  if (cycle_ && link_->IsOpen()) cycle_->Abort();
}

std::string Shell::ScopePositionPanel() {
  std::lock_guard lock(mu_);
  if (!link_ || !link_->IsOpen() || !link_->state().positionValid) return "";
  return ScopePositionText(link_->state().scopeRA, link_->state().scopeDC);
}

}  // namespace zib
