#include "control/mount_link.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "common/sjis.h"

namespace zib {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWatchDays = 5.0 / 86400.0;

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool StatusLetter(char c) { return c >= 'A' && c <= 'Z'; }
int Num(char c) { return c - '0'; }

// Eight hexadecimal digits at `at` as a signed 32-bit counter (two's complement).
bool Hex8(std::string_view s, std::size_t at, int32_t& out) {
  if (at + 8 > s.size()) return false;
  uint32_t v = 0;
  for (std::size_t i = at; i < at + 8; ++i) {
    const char c = s[i];
    if (!HexDigit(c)) return false;
    const uint32_t d = static_cast<uint32_t>(Digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    v = (v << 4) | d;
  }
  out = static_cast<int32_t>(v);
  return true;
}

std::string CeText(std::uint32_t flags) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[CE-%u]", static_cast<unsigned>(flags));
  return buf;
}

}  // namespace

MountLink::MountLink(IUiSink& sink, ILinkHost& host, TransportOpener opener, std::filesystem::path programDir)
    : sink_(sink), host_(host), opener_(std::move(opener)), programDir_(std::move(programDir)) {}

MountLink::~MountLink() {
  if (receiver_) receiver_->Stop();
  receiver_.reset();
  if (transport_) {
    transport_->SetDtr(false);
    transport_->Purge();
    transport_->Close();
  }
  CloseLog();
}

// --- the communication log

void MountLink::Log(std::string_view text) {
  if (!log_) return;
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  std::fwrite(out.data(), 1, out.size(), log_);
  std::fflush(log_);
}

void MountLink::Note(std::string_view text) {
  std::lock_guard lock(mu_);
  Log(text);
}

void MountLink::CloseLog() {
  if (log_) std::fclose(log_);
  log_ = nullptr;
}

// --- buffers and the write path

void MountLink::AppendReceived(std::string_view burst) {
  std::lock_guard lock(mu_);
  rx_.Append(burst);
}

void MountLink::ClearReplies() {
  std::lock_guard lock(mu_);
  ClearLocked();
}

void MountLink::ClearLocked() {
  rx_.Clear();
  queue_.Clear();
}

std::string MountLink::WaitingText() {
  std::lock_guard lock(mu_);
  return std::string(rx_.Waiting());
}

int MountLink::QueuedReplies() {
  std::lock_guard lock(mu_);
  return queue_.Size();
}

std::uint64_t MountLink::SentCount() {
  std::lock_guard lock(mu_);
  return sent_;
}

std::size_t MountLink::DroppedCharacters() {
  std::lock_guard lock(mu_);
  return rx_.Dropped();
}

bool MountLink::WriteLocked(const std::string& text) {
  if (!transport_) return false;
  switch (transport_->Write(text.data(), text.size())) {
    case WriteResult::Ok: return true;
    case WriteResult::Failed: Panel(CeText(transport_->ErrorFlags())); return true;
    case WriteResult::Refused: {
      const std::uint32_t flags = transport_->ErrorFlags();
      if (flags != 0) Panel(CeText(flags));
      return false;
    }
  }
  return false;
}

bool MountLink::SendScopeCommand(int code) {
  std::lock_guard lock(mu_);
  return SendLocked(code);
}

bool MountLink::SendLocked(int code) {
  if (!transport_) return false;
  TelescopeState& s = state_;
  const bool dave = s.ctl.TargetScope == kScopeEDave2;
  if (dave && code == kCmdSync) Log("CmdSYNC issued..\n");
  const BuiltCommand b = BuildCommand(s, code);
  if (b.text.empty()) return false;
  if (!queue_.Room(static_cast<int>(b.replies.size()))) return false;
  if (dave && code == kCmdGoto) Log("CmdGOTO issued..\n");
  Log("Send: " + b.text + "\n");
  if (!WriteLocked(b.text)) return false;
  ++sent_;
  for (const ReplyEntry& e : b.replies) queue_.Push(e);

  if (dave) {
    switch (code) {
      case kCmdGoto:
        if (s.ctl.MountId == kMountAltAz) {
          if (!s.errorTestMode) {
            // The axes turned from the current place plus its own
            // correction (where they really stood) to the target plus the
            // target's; this base plus the counted turn is the target.
            s.curAz -= s.corrRA - s.corrStartRA;
            s.curAlt -= s.corrDC - s.corrStartDC;
          }
        } else {
          s.startRA = s.preRA;
          s.startDC = s.preDC;
          if (!s.errorTestMode) {
            // The axes turned from the previous place less its own
            // correction (where they really stood) to the target less the
            // target's; this start plus the counted turn is the target.
            s.startRA += s.corrRA - s.corrStartRA;
            s.startDC -= s.corrDC - s.corrStartDC;
          }
        }
        s.statusRA = s.statusDC = ' ';
        s.gotoBusy = true;
        s.gotoDone = false;
        s.stopPending = false;  // a new slew takes the place of an unanswered stop
        break;
      case kCmdManualMove:
        if (!s.handshake) s.manualMove = true;
        s.stopPending = false;
        break;
      case kCmdAltAzRates:
        if (b.zenithStop) {
          s.altAzTrackingStarted = false;
          char buf[96];
          std::snprintf(buf, sizeof buf, "天頂付近(h=%dﾟ)、運転停止中！！", b.zenithAltDeg);
          Panel(buf);
        } else if (!s.altAzTrackingStarted) {
          s.altAzTrackingStarted = true;
          sink_.Repaint();
        }
        break;
      default: break;
    }
  } else if (s.ctl.TargetScope == kScopeLx200) {
    if (code == kCmdSendRA) s.cmdRA = Normalize2Pi(s.targetRA - s.corrRA);
    if (code == kCmdSendDC) s.cmdDC = s.targetDC + s.corrDC;
  } else if (code == kCmdGoto) {
    s.cmdRA = Normalize2Pi(s.targetRA - s.corrRA);
    s.cmdDC = s.targetDC + s.corrDC;
  }
  return true;
}

// The drive at the tracking rate, westward: "DVRAF1", or "DVRAR1" with the
// right-ascension motor reversed (the position model counts tracking the
// other way then).
void MountLink::StartTracking() {
  const int32_t dir = state_.ManualDir, speed = state_.ManualSpeed;
  const bool rev = state_.ManualRevRA;
  state_.ManualDir = 1;
  state_.ManualSpeed = -1;
  state_.ManualRevRA = state_.ctl.MotorRevDrvRA;
  SendLocked(kCmdManualMove);
  state_.ManualDir = dir;
  state_.ManualSpeed = speed;
  state_.ManualRevRA = rev;
}

void MountLink::StartParameterTransfer() {
  std::lock_guard lock(mu_);
  if (!transport_) return;
  state_.transfer = true;
  state_.transferStamp = host_.NowJdUT();
  SendLocked(kCmdParamSlowDown);
}

void MountLink::TemmaStartup() {
  const LocalDateTime now = host_.LocalNow();
  const int yy = now.year < 2000 ? now.year - 1900 : (now.year - 2000) % 100;
  char n[32], j[32];
  std::snprintf(n, sizeof n, "N%02d%02d%02d\r\n", yy, now.month, now.day);
  std::snprintf(j, sizeof j, "J%02d%02d%02d\r\n", now.hour, now.minute, now.second);
  const std::pair<std::string, int> lines[] = {
      {TemmaLongitudeLine(state_.siteLongDeg), 80}, {TemmaLatitudeLine(state_.siteLatDeg), 80},
      {n, 100}, {j, 100}, {"Z\r\n", 0}};
  for (const auto& [text, pause] : lines) {
    {
      std::lock_guard lock(mu_);
      Log("Send: " + text + "\n");
      WriteLocked(text);
    }
    if (pause > 0) host_.Pause(pause);
  }
}

// --- connect

bool MountLink::OpenLink(const ConnectRequest& req) {
  if (transport_) return false;
  TelescopeState& s = state_;
  s.ctl = req.ctl;
  if (s.ctl.MountId != kMountGermanEq) s.ctl.ScopePos = 0;
  s.ManualSpeed = s.ctl.MotorSpeed;
  s.SlowDownArrRA = s.SlowDownWorkRA = s.ctl.SlowDownRA;
  s.SlowDownArrDC = s.SlowDownWorkDC = s.ctl.SlowDownDC;
  s.errorTestMode = req.errorTestMode;
  s.logging = req.logging;

  host_.WaitCursor(true);
  Panel(kMsgConnecting);
  auto fail = [&] {
    host_.WaitCursor(false);
    Panel("");
    return false;
  };
  std::string error;
  std::unique_ptr<ILinkTransport> t = opener_ ? opener_(req.conn.port, &error) : nullptr;
  if (!t) {
    Message(kCaptionConfirm, kMsgCannotOpen);
    return fail();
  }
  if (s.logging) {
    log_ = std::fopen((programDir_ / kLogFileName).string().c_str(), "wb");
    if (!log_) {
      Panel(kMsgLogOpenFailed);
      s.logging = false;
    } else {
      Log("Zib logging start..\n");
    }
  }
  t->Purge();
  error.clear();
  if (!t->Configure(ToLineSettings(req.conn), &error)) {
    sink_.ShowMessage(kCaptionLastError, error, MsgIcon::Information);
    t->Close();
    CloseLog();
    s.logging = false;
    Message(kCaptionConfirm, kMsgCannotInit);
    return fail();
  }
  t->SetDtr(true);
  {
    std::lock_guard lock(mu_);
    transport_ = std::move(t);
    ClearLocked();
  }
  lost_ = false;
  receiver_ = std::make_unique<ReceiveThread>(
      *transport_, [this](std::string_view burst) { AppendReceived(burst); }, [this] { lost_ = true; });

  s.positionValid = false;
  s.closing = s.handshake = s.versionQuery = s.transfer = false;
  s.paramCommandShown = false;
  s.temmaMode = false;
  s.stopPending = false;

  // The initial position.
  const double lst = host_.LocalSidereal();
  const bool cont = s.ctl.ScopeDir == 1;
  if (cont) {
    s.scopeRA = Normalize2Pi(lst - s.preHA);
  } else {
    s.scopeRA = lst;
    s.preRA = lst;
    s.preHA = 0;
  }
  const double lat = s.siteLatDeg * kPi / 180.0;
  switch (s.ctl.TargetScope) {
    case kScopeLx200: s.scopeDC = cont ? s.preDC : 0.0; break;
    case kScopeTemma:
      s.scopeDC = cont ? s.preDC : lat;
      s.temmaMode = true;
      TemmaStartup();
      break;
    default: {
      s.scopeDC = cont ? s.preDC : lat;
      // From the zenith the slews start at the latitude, not at the
      // declination where the tube was left last time.
      if (!cont) s.preDC = lat;
      if (cont) {
        s.refRA = s.scopeRA;
        s.refDC = s.scopeDC;
        s.positionValid = true;
      }
      s.startRA = s.preRA;
      s.startDC = s.preDC;
      s.handshakeStamp = host_.NowJdUT();
      s.handshake = true;
      s.gotoBusy = false;
      s.manualMove = false;
      s.gotoDone = true;
      s.revPhase = s.revRequest = false;
      s.altAzTrackingStarted = false;
      std::lock_guard lock(mu_);
      SendLocked(kCmdSetSteps);
      if (s.ctl.MountId == kMountAltAz) {
        host_.Horizontal(s.scopeRA, s.scopeDC, s.curAz, s.curAlt);
        if (cont) SendLocked(kCmdResume);
      }
      break;
    }
  }
  s.targetRA = s.scopeRA;
  s.targetDC = s.scopeDC;
  host_.LinkOpened(s);
  Panel(kMsgConnected);
  host_.WaitCursor(false);
  sink_.Repaint();
  return true;
}

// --- reply processing

void MountLink::Cycle() {
  if (!transport_) return;
  if (lost_) {
    HandleLost();
    return;
  }
  ProcessReplies();
}

void MountLink::ProcessReplies() {
  {
    std::lock_guard lock(mu_);
    if (!transport_) return;
    TelescopeState& s = state_;
    inProcess_ = true;
    const bool dave = s.ctl.TargetScope == kScopeEDave2;
    bool stop = false;
    if (dave) {
      const double now = host_.NowJdUT();
      if (s.handshake && now - s.handshakeStamp > kWatchDays) {
        stop = true;
        if (!s.versionQuery) {
          s.handshake = false;
          Message(kCaptionConfirm, kMsgNoCommunication);
          host_.WaitCursor(false);
          closeRequested_ = true;
        } else {
          s.versionQuery = false;
          s.handshakeStamp = now;
          ClearLocked();
          StartTracking();
          s.paramCommandShown = false;
          host_.ParameterCommand(false);
        }
      } else if (s.transfer && now - s.transferStamp > kWatchDays) {
        stop = true;
        Message(kCaptionConfirm, kMsgTransferFailed);
        s.transfer = false;
        ClearLocked();
      }
    }
    while (!stop && !queue_.Empty() && !closeRequested_) {
      const ReplyEntry e = queue_.Head();
      const std::string_view waiting = rx_.Waiting();
      const Frame f = FrameReply(s.ctl.TargetScope, e, waiting);
      if (f.status == FrameStatus::Incomplete) break;
      Log("Rcv: " + std::string(waiting) + "\n");
      const std::string reply(waiting.substr(0, f.length));
      Parse r = Parse::Fail;
      switch (s.ctl.TargetScope) {
        case kScopeLx200: r = ParseLx200(e, reply); break;
        case kScopeTemma: r = ParseTemma(e, reply); break;
        default: r = ParseEDave2(e, reply); break;
      }
      if (r == Parse::Fail) {
        Panel(kMsgParserFailure);
        ClearLocked();
        break;
      }
      if (r != Parse::Ok && r != Parse::Last) break;
      rx_.Consume(f.length);
      queue_.Pop();
      if (r == Parse::Last) break;
      // Each step that moves a chain on starts its 5-second watch again.
      const double now = dave ? host_.NowJdUT() : 0.0;
      if (dave && s.handshake) s.handshakeStamp = now;
      if (dave && s.transfer) s.transferStamp = now;
    }
    inProcess_ = false;
  }
  if (closeRequested_) {
    closeRequested_ = false;
    CloseLink();
  }
}

MountLink::Parse MountLink::ParseEDave2(const ReplyEntry& e, std::string_view reply) {
  TelescopeState& s = state_;
  const bool altaz = s.ctl.MountId == kMountAltAz;
  if (reply[0] == '!') {
    std::string shown = "!";
    for (std::size_t i = 1; i < reply.size() && i < 3 && reply[i] != '\r'; ++i) shown += reply[i];
    Panel("エラー発生(" + SjisToUtf8(shown) + ")");
    if (s.gotoBusy || !s.gotoDone) {
      s.gotoBusy = false;
      s.gotoDone = true;
      s.revPhase = s.revRequest = false;
      s.manualMove = false;
      s.trackMoveObj = false;
      host_.GotoAbandoned();
      ClearLocked();
      SendLocked(kCmdResume);
      s.stopPending = true;  // sent again by the cycle until it is answered
      return Parse::Stop;
    }
    // Nothing to abandon: the error reply is taken, so that it is shown once.
    return Parse::Last;
  }
  if (reply[0] == '?') {
    switch (e.code) {
      case kCmdVersion:
        s.versionQuery = false;
        StartTracking();
        s.paramCommandShown = false;
        host_.ParameterCommand(false);
        return Parse::Ok;
      case kCmdParamRate:
        Message(kCaptionConfirm, kMsgTransferDone);
        s.transfer = false;
        return Parse::Ok;
      default:
        Panel(kMsgCommandError);
        ClearLocked();
        return Parse::Stop;
    }
  }
  // The first of several commands in one text: nothing to move on.
  if (!e.last) return Parse::Ok;
  switch (e.code) {
    case kCmdPosition: {
      const std::size_t at = reply.find("GP");
      int32_t ra = 0, dc = 0;
      if (at == std::string_view::npos || !Hex8(reply, at + 3, ra) || !Hex8(reply, at + 12, dc)) return Parse::Fail;
      s.countRA = ra;
      s.countDC = dc;
      s.countTime = host_.NowJdUT();
      if (s.handshake) {
        host_.WaitCursor(false);
        if (s.ctl.CycleStepRA == 0 || s.ctl.CycleStepDC == 0) {
          Panel(kMsgCommFailed);
          s.handshake = false;
          closeRequested_ = true;
          return Parse::Closed;
        }
        s.baseRA = ra;
        s.baseDC = dc;
        s.countTimeBase = s.countTime;
        if (s.paramCommandShown) sink_.ShowMessage("Zib", kMsgParamHint, MsgIcon::Warning);
        s.handshake = false;
        Log("Connection completed!!\n");
        if (altaz && s.ctl.ScopeDir == 1) SendLocked(kCmdAltAzRates);
      } else {
        host_.PositionReply();
      }
      return Parse::Ok;
    }
    case kCmdGoto:
    case kCmdSync:
    case kCmdReadSlowDown: return Parse::Ok;
    case kCmdParamRate:
      // The controller took the tracking rate: the transfer is complete.
      if (s.transfer) {
        Message(kCaptionConfirm, kMsgTransferDone);
        s.transfer = false;
      }
      return Parse::Ok;
    case kCmdResume:
      s.manualMove = false;
      // Only a whole reply line answers the stop: the head of a late poll
      // reply read in its place does not.
      if (reply.size() == 3 && reply[2] == '\r') s.stopPending = false;
      return Parse::Ok;
    case kCmdStatus: {
      if (reply.size() < 6 || !StatusLetter(reply[2]) || !StatusLetter(reply[5])) return Parse::Fail;
      s.statusRA = reply[2];
      s.statusDC = reply[5];
      if (s.handshake) {
        if (s.statusRA == 'I' && s.statusDC == 'I') {
          if (altaz) {
            SendLocked(kCmdAltAzRates);
          } else {
            SendLocked(kCmdVersion);
            s.versionQuery = true;
          }
        } else {
          Message(kCaptionConfirm, kMsgNotIdle);
          host_.WaitCursor(false);
          s.handshake = false;
          closeRequested_ = true;
          return Parse::Closed;
        }
      }
      return Parse::Ok;
    }
    case kCmdReadSteps: {
      int32_t ra = 0, dc = 0;
      if (!Hex8(reply, 3, ra) || !Hex8(reply, 12, dc)) return Parse::Fail;
      s.ctl.CycleStepRA = ra;
      s.ctl.CycleStepDC = dc;
      return Parse::Ok;
    }
    case kCmdManualMove:
    case kCmdAltAzRates:
      if (s.handshake) SendLocked(kCmdPosition);
      return Parse::Ok;
    case kCmdSetSteps: SendLocked(altaz ? kCmdStatus : kCmdSetSlowDown); return Parse::Ok;
    case kCmdStop:
      if (s.closing) {
        closeRequested_ = true;
        return Parse::Closed;
      }
      return Parse::Ok;
    case kCmdSetSlowDown:
      if (!altaz) SendLocked(kCmdStatus);
      return Parse::Ok;
    case kCmdVersion:
      s.versionQuery = false;
      StartTracking();
      s.paramCommandShown = true;
      host_.ParameterCommand(true);
      return Parse::Ok;
    case kCmdParamSlowDown: SendLocked(kCmdParamHandSlowDown); return Parse::Ok;
    case kCmdParamHandSlowDown: SendLocked(kCmdParamBacklash); return Parse::Ok;
    case kCmdParamBacklash: SendLocked(kCmdParamRate); return Parse::Ok;
    default: return Parse::Ok;
  }
}

MountLink::Parse MountLink::ParseLx200(const ReplyEntry& e, std::string_view r) {
  TelescopeState& s = state_;
  // A refused command: its message on the panel, the replies cleared.
  auto refused = [&](const char* text) {
    Panel(text);
    ClearLocked();
    return Parse::Stop;
  };
  switch (e.code) {
    case kCmdPosition:
      if (r.size() != 8 || r[7] != '#' || !Digit(r[0]) || !Digit(r[1]) || !Digit(r[3]) || !Digit(r[4]) ||
          !Digit(r[6]))
        return Parse::Fail;
      s.scopeRA = (Num(r[0]) * 10 + Num(r[1]) + (Num(r[3]) * 10 + Num(r[4]) + Num(r[6]) / 10.0) / 60.0) * kPi / 12.0;
      return Parse::Ok;
    case kCmdPosition2: {
      if (r.size() != 7 || r[6] != '#' || !Digit(r[1]) || !Digit(r[2]) || !Digit(r[4]) || !Digit(r[5]))
        return Parse::Fail;
      const double deg = Num(r[1]) * 10 + Num(r[2]) + (Num(r[4]) * 10 + Num(r[5])) / 60.0;
      s.scopeDC = (r[0] == '-' ? -deg : deg) * kPi / 180.0;
      return Parse::Ok;
    }
    case kCmdSendRA: return r == "1" ? Parse::Ok : refused("SendRA error !!");
    case kCmdSendDC: return r == "1" ? Parse::Ok : refused("SendDC error !!");
    case kCmdGoto: return r == "0" ? Parse::Ok : refused("GOTO error !!");
    case kCmdSync:
      if (r.empty() || r.back() != '#') return refused("SYNC error !!");
      Panel(SjisToUtf8(r));
      return Parse::Ok;
    default: return Parse::Fail;
  }
}

MountLink::Parse MountLink::ParseTemma(const ReplyEntry& e, std::string_view r) {
  TelescopeState& s = state_;
  auto refused = [&](const char* text) {
    Panel(text);
    ClearLocked();
    return Parse::Stop;
  };
  switch (e.code) {
    case kCmdPosition: {
      if (r.size() < 14 || r[0] != 'E' || r[12] != '\r') return Parse::Fail;
      for (std::size_t i : {1, 2, 3, 4, 5, 7, 8, 9, 10})
        if (!Digit(r[i])) return Parse::Fail;
      s.scopeRA = (Num(r[1]) * 10 + Num(r[2]) + (Num(r[3]) * 10 + Num(r[4]) + Num(r[5]) / 10.0) / 60.0) * kPi / 12.0;
      const double deg = Num(r[7]) * 10 + Num(r[8]) + (Num(r[9]) * 10 + Num(r[10])) / 60.0;
      s.scopeDC = (r[6] == '-' ? -deg : deg) * kPi / 180.0;
      return Parse::Ok;
    }
    case kCmdGoto: return r.substr(0, 2) == "R0" ? Parse::Ok : refused("GOTO error !!");
    case kCmdSync: return r.substr(0, 2) == "R0" ? Parse::Ok : refused("SYNC error !!");
    default: return Parse::Fail;
  }
}

// --- disconnect

void MountLink::RecordPosition() {
  TelescopeState& s = state_;
  s.preRA = s.scopeRA;
  s.preDC = s.scopeDC;
  s.preHA = Normalize2Pi(host_.LocalSidereal() - s.preRA);
}

void MountLink::MenuDisconnectClick() {
  if (!transport_) return;
  RecordPosition();
  host_.SaveSettings(state_);
  state_.closing = true;
  if (state_.ctl.TargetScope == kScopeEDave2) {
    std::lock_guard lock(mu_);
    // A poll reply that never came would sit before the stop's reply.
    ClearLocked();
    SendLocked(kCmdStop);
    return;
  }
  CloseLink();
}

void MountLink::HandleLost() {
  RecordPosition();
  host_.SaveSettings(state_);
  state_.closing = true;
  CloseLink();
  Panel(kMsgDeviceLost);
}

void MountLink::CloseLink() {
  if (!transport_) return;
  if (inProcess_) {
    closeRequested_ = true;
    return;
  }
  CloseLog();
  if (receiver_) receiver_->Stop();
  receiver_.reset();
  std::unique_ptr<ILinkTransport> t;
  {
    std::lock_guard lock(mu_);
    ClearLocked();
    t = std::move(transport_);
  }
  t->SetDtr(false);
  t->Purge();
  t->Close();
  t.reset();
  lost_ = false;
  TelescopeState& s = state_;
  s.positionValid = false;
  s.temmaMode = false;
  s.closing = s.handshake = s.versionQuery = s.transfer = false;
  s.trackMoveObj = false;
  s.paramCommandShown = false;
  s.stopPending = false;
  s.logging = false;
  host_.LinkClosed(s);
  Panel(kMsgDisconnected);
  sink_.Repaint();
}

}  // namespace zib
