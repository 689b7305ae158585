// Automatic operation in the main window: the commands held while the
// parameter dialog is open and through the run, the start checks, the pause,
// the steps from field to field at the ten-second windows of the one-second
// cycle, the camera batches, and the end of the run (by the user, by itself
// at the end of the pattern or the list, or because a slew could not be made
// or the link closed).
#include "app/shell.h"

namespace zib {

void Shell::SetDocumentOpener(IDocumentOpener* opener) {
  std::lock_guard lock(mu_);
  documentOpener_ = opener;
}

AutoDriveParams Shell::AutoDriveBegin() {
  std::lock_guard lock(mu_);
  commands_.SetAutoDrive(AutoDriveHold::Dialog);
  return autoParams_;
}

void Shell::AutoDriveCancel() {
  std::lock_guard lock(mu_);
  GiveBackCommands();
}

void Shell::GiveBackCommands() { commands_.SetAutoDrive(AutoDriveHold::Off); }

AutoDriveHold Shell::AutoDriveState() {
  std::lock_guard lock(mu_);
  return commands_.AutoDrive();
}

AutoDriveParams Shell::AutoDriveParameters() {
  std::lock_guard lock(mu_);
  return autoParams_;
}

int Shell::AutoDriveCounter() {
  std::lock_guard lock(mu_);
  return autoClock_.counter();
}

bool Shell::AutoDriveStart(const AutoDrvFields& f, IUiSink& sink) {
  // The desktop is asked without the lock: its answer comes from another
  // program.
  IDocumentOpener* opener = nullptr;
  {
    std::lock_guard lock(mu_);
    opener = documentOpener_;
  }
  const bool registered = f.ccdCntl && opener && opener->HasApplication(workDir_ / kGetImageBatch);
  std::lock_guard lock(mu_);
  AutoDriveParams& p = autoParams_;
  // 4. The mode and the camera; a camera program that is not installed only
  // unlinks the camera.
  p.mode = f.mode;
  p.cameraLinked = f.ccdCntl;
  p.testMode = f.testMode;
  if (p.cameraLinked && !registered) {
    sink.ShowMessage(kCaptionConfirm, kMsgNoCameraControl, MsgIcon::Warning);
    p.cameraLinked = false;
  }
  // 5. The times, in ten-second windows.
  p.exposure = f.expSec / 10;
  p.transfer = f.trnSec / 10;
  p.slew = f.drvSec / 10;
  autoClock_.Start(p.exposure, p.transfer, p.slew);
  auto refuse = [&](const char* message) {
    sink.ShowMessage(kCaptionConfirm, message, MsgIcon::Information);
    GiveBackCommands();
    sink.RefreshCommands();
    return false;
  };
  if (!link_ || !link_->IsOpen()) return refuse(kMsgAutoDriveLinkLost);
  if (p.mode == kAutoReservation) {
    // 6. At least two entries: the run steps from one to the next.
    if (rsv_.size() < 2) return refuse(kMsgNoReservations);
    autoRsvSteps_ = 0;
    report_.lines.push_back(kReportAutoDriveStart);
    sink.SetStatusPanel(3, kPanelAutoDriveReservation);
  } else {
    // 7. The mosaic lies around the reference position.
    if (!link_->state().positionValid) return refuse(kMsgNoReferencePoint);
    p.passes1 = f.path1Index + 1;
    p.passes2 = f.path2Index + 1;
    p.ra2dir = f.ra2dir;
    p.dc2dir = f.dc2dir;
    p.moves2 = f.shft2Max;
    autoCounters_ = FieldShiftCounters{};
    for (int& n : slew_.shiftCounters) n = 1;
    report_.lines.push_back(kReportAutoDriveStart);
    sink.SetStatusPanel(3, kPanelAutoDriveMosaic);
  }
  // 8.
  commands_.SetAutoDrive(AutoDriveHold::Running);
  sink.RefreshCommands();
  // The telescope is on the first field: its exposure starts now.
  AutoDriveCamera(CameraBatch::GetImage, sink);
  return true;
}

void Shell::AutoDriveStop(IUiSink& sink) {
  std::lock_guard lock(mu_);
  if (commands_.AutoDrive() != AutoDriveHold::Running) return;
  AutoDriveEnd(sink, nullptr);
}

void Shell::AutoDrivePause(IUiSink& sink) {
  std::lock_guard lock(mu_);
  switch (commands_.AutoDrive()) {
    case AutoDriveHold::Running:
      commands_.SetAutoDrive(AutoDriveHold::Paused);
      sink.SetStatusPanel(3, kPanelAutoDrivePaused);
      break;
    case AutoDriveHold::Paused:
      commands_.SetAutoDrive(AutoDriveHold::Running);
      sink.SetStatusPanel(3, kPanelAutoDriveRunning);
      break;
    default: return;
  }
  sink.RefreshCommands();
}

std::string Shell::CameraCommand(CameraBatch which) {
  std::lock_guard lock(mu_);
  return LaunchCameraBatch(documentOpener_, workDir_, which);
}

void Shell::AutoDriveEnd(IUiSink& sink, const char* reason) {
  GiveBackCommands();
  // Learning and following come back unticked.
  pointing_.learning = false;
  commands_.SetChecked(Cmd::MenuLearnDrvErr, false);
  commands_.SetChecked(Cmd::MenuTrkMoveObj, false);
  if (reason) report_.lines.push_back(reason);
  report_.lines.push_back(kReportAutoDriveEnd);
  sink.SetStatusPanel(3, "");
  sink.ShowMessage(kCaptionConfirm, reason ? reason : kMsgAutoDriveEnds,
                   reason ? MsgIcon::Warning : MsgIcon::Information);
  sink.RefreshCommands();
}

void Shell::AutoDriveLinkClosed(IUiSink& sink) {
  const AutoDriveHold h = commands_.AutoDrive();
  if (h == AutoDriveHold::Running || h == AutoDriveHold::Paused) AutoDriveEnd(sink, kMsgAutoDriveLinkLost);
}

void Shell::AutoDriveCamera(CameraBatch which, IUiSink& sink) {
  if (!autoParams_.cameraLinked || autoParams_.testMode) return;
  const std::string message = LaunchCameraBatch(documentOpener_, workDir_, which);
  if (!message.empty()) sink.ShowMessage(kCaptionConfirm, message, MsgIcon::Warning);
}

void Shell::AutoDriveWindow(IUiSink& sink) {
  if (commands_.AutoDrive() != AutoDriveHold::Running) return;
  switch (autoClock_.Window()) {
    case AutoDriveEvent::GetImage: AutoDriveCamera(CameraBatch::GetImage, sink); break;
    case AutoDriveEvent::SaveImage: AutoDriveCamera(CameraBatch::SaveImage, sink); break;
    case AutoDriveEvent::Step: AutoDriveStep(sink); break;
    case AutoDriveEvent::None: break;
  }
}

void Shell::AutoDriveStep(IUiSink& sink) {
  if (!link_ || !link_->IsOpen()) {
    AutoDriveEnd(sink, kMsgAutoDriveLinkLost);
    return;
  }
  // Nobody is there to answer: a slew that would ask an altitude question
  // is not made.
  const AskYesNo refuse = [](const std::string&) { return false; };
  const DeliverEnv env = MakeDeliverEnv(settings_, commands_, view_.viewMode, *ctx_, telescopeLink, refuse);
  const LocalDateTime now = clock_.Now();
  bool started = false;
  if (autoParams_.mode == kAutoMosaic) {
    MosaicPattern p;
    p.direction = slew_.direction;
    p.stepEW = slew_.stepEW;
    p.stepNS = slew_.stepNS;
    p.count = slew_.repeat;
    p.passes1 = autoParams_.passes1;
    p.passes2 = autoParams_.passes2;
    p.moves2 = autoParams_.moves2;
    p.ra2dir = autoParams_.ra2dir;
    p.dc2dir = autoParams_.dc2dir;
    p.refRa = slew_.refRa;
    p.refDec = slew_.refDec;
    const MosaicField f = NextMosaicField(autoCounters_, p);
    if (f.complete) {
      AutoDriveEnd(sink, nullptr);
      return;
    }
    slew_.shiftCounters[0] = autoCounters_.k;
    slew_.shiftCounters[1] = autoCounters_.r;
    slew_.shiftCounters[2] = autoCounters_.s;
    slew_.shiftCounters[3] = autoCounters_.t;
    slew_.targetRa = f.ra;
    slew_.targetDec = f.dec;
    slew_.recordName = f.recordName;
    started = SlewAndRecord(env, slew_, report_, now).slewStarted;
  } else {
    // Every entry once, from the one the telescope is on: size − 1 steps of
    // "予次" (going on from the first after the last, without its message).
    // An entry without a search or whose object is not found is passed over.
    NextRsvOutcome out;
    for (;;) {
      if (autoRsvSteps_ >= rsv_.size() - 1) {
        AutoDriveEnd(sink, nullptr);
        return;
      }
      ++autoRsvSteps_;
      SearchSources src{&files_, hip_.get(), gsc_.get(), workDir_, {}, {}};
      out = NextReservation(rsv_, *ctx_, src, settings_.EpochMode, settings_.PrecMode ? 1 : 0, settings_.LangMode,
                            env, slew_, report_, now, {});
      if (out.searched) break;
    }
    commands_.SetMovingObjectChosen(slew_.movingObject);
    started = out.slewStarted;
  }
  if (!started || !AutoDriveSlew()) {
    AutoDriveEnd(sink, kMsgAutoDriveSlewFailed);
    return;
  }
  sink.Repaint();
}

bool Shell::AutoDriveSlew() {
  if (!pendingGoto_) return false;
  const std::string name = pendingGoto_->name;
  pendingGoto_.reset();
  if (!cycle_ || !link_->IsOpen()) return false;
  // A target across the meridian is reached by turning the tube over; no
  // progress window is shown (the fourth panel tells how the slew goes).
  GotoStart g = cycle_->StartGoto(GotoAnswer::None, name, clock_.Now());
  if (g.needQuestion) g = cycle_->StartGoto(GotoAnswer::Yes, name, clock_.Now());
  commands_.SetPositionKnown(link_->state().positionValid);
  if (g.showProgress) cycle_->ProgressClosed(true);
  return g.started;
}

}  // namespace zib
