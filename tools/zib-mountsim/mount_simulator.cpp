#include "mount_simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace zib::mountsim {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Input longer than this without its terminator is thrown away.
constexpr std::size_t kMaxCommand = 256;
// Characters a garbled reply may carry: none is a digit, a hex digit, a
// status letter or a terminator, so a garbled reply never reads as a good one.
constexpr char kGarble[] = "~^`|{}$%";

bool StartsWith(const std::string& s, const std::string& prefix) {
  return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

bool IsDigits(const std::string& s, std::size_t pos, std::size_t n) {
  if (pos + n > s.size()) return false;
  for (std::size_t i = pos; i < pos + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Digits(const std::string& s, std::size_t pos, std::size_t n) {
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

bool Hex(const std::string& s, std::size_t pos, std::size_t n, std::uint32_t* out) {
  if (pos + n > s.size()) return false;
  std::uint32_t v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    const char c = s[i];
    std::uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    v = v * 16 + d;
  }
  *out = v;
  return true;
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[96];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return std::string(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// Moves value toward target by at most step; true when it got there.
bool Approach(double& value, double target, double step) {
  if (std::fabs(target - value) <= step) {
    value = target;
    return true;
  }
  value += target > value ? step : -step;
  return false;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::EDave2: return "E-DAVE2";
    case Kind::Lx200: return "LX200";
    case Kind::Temma: return "Temma";
  }
  return "";
}

MountSimulator::MountSimulator(Options options, double now)
    : options_(std::move(options)),
      rng_(options_.faults.seed),
      now_(now),
      connectedAt_(now),
      stepsRa_(std::max<std::int32_t>(1, options_.stepsRa)),
      stepsDc_(std::max<std::int32_t>(1, options_.stepsDc)),
      trackRate_(stepsRa_) {}

void MountSimulator::Connected(double now) {
  AdvanceTo(now);
  connectedAt_ = now;
}

bool MountSimulator::HangupDue(double now) const {
  return options_.faults.hangupAfter >= 0.0 && now >= connectedAt_ + options_.faults.hangupAfter;
}

void MountSimulator::DrawPointingScatter() {
  if (options_.pntNoiseArcsec <= 0.0) return;
  std::normal_distribution<double> n(0.0, options_.pntNoiseArcsec / 3600.0);
  scatter_[0] = n(pntRng_);
  scatter_[1] = n(pntRng_);
}

void MountSimulator::TruePointing(double mechRaHours, double mechDecDeg, double lstHours, double* raHours,
                                  double* decDeg) const {
  // The error terms are taken at the true place; a few rounds of iteration
  // settle them (the errors are small).
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double* p = options_.pntErrDeg;
  const double sign = options_.pntWest ? -1.0 : 1.0;
  double ra = mechRaHours * 15.0, dec = mechDecDeg;  // degrees
  for (int i = 0; i < 6; ++i) {
    const double h = (lstHours * 15.0 - ra) * kRad;
    const double d = std::clamp(dec, -89.9, 89.9) * kRad;
    const double t = std::tan(d);
    const double dRa = p[0] / std::cos(d) + p[1] * t - p[2] * std::cos(h) * t + p[3] * std::sin(h) * t;
    const double dDec = p[2] * std::sin(h) + p[3] * std::cos(h);
    ra = mechRaHours * 15.0 + sign * dRa;
    dec = mechDecDeg - sign * dDec;
  }
  ra += scatter_[0] / std::cos(std::clamp(dec, -89.9, 89.9) * kRad);
  dec += scatter_[1];
  *raHours = std::fmod(ra / 15.0 + 48.0, 24.0);
  *decDeg = std::clamp(dec, -90.0, 90.0);
}

double MountSimulator::Uniform() { return static_cast<double>(rng_()) / 4294967296.0; }

void MountSimulator::Log(const std::string& text) {
  if (log) log(text);
}

void MountSimulator::OnInput(std::string_view bytes, double now) {
  AdvanceTo(now);
  for (const char c : bytes) {
    if (options_.kind == Kind::Lx200) {
      // ':' opens a command; inside one it is data (as in "Sr05:34.5").
      if (c == ':' && !lxInCommand_) {
        pending_.clear();
        lxInCommand_ = true;
      } else if (c == '#') {
        if (lxInCommand_) Command(pending_, now);
        lxInCommand_ = false;
        pending_.clear();
      } else if (c == '\x06' && !lxInCommand_) {
        // The alignment query: polar for an equatorial mount.
        Reply(options_.mount == Mount::AltAz ? "A" : "P", now);
      } else if (lxInCommand_) {
        if (pending_.size() < kMaxCommand) {
          pending_ += c;
        } else {
          pending_.clear();
          lxInCommand_ = false;
        }
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (!pending_.empty()) Command(pending_, now);
      pending_.clear();
    } else if (pending_.size() < kMaxCommand) {
      pending_ += c;
    } else {
      pending_.clear();
    }
  }
}

void MountSimulator::Command(const std::string& cmd, double now) {
  commands_.push_back(cmd);
  ++commandCount_;
  const Faults& f = options_.faults;
  if (silentSince_ < 0.0 && !silenceOver_ && f.silentAfter >= 0 && commandCount_ > f.silentAfter) {
    silentSince_ = now;
    Log("goes silent");
  }
  if (silentSince_ >= 0.0) {
    if (f.silentFor > 0.0 && now >= silentSince_ + f.silentFor) {
      silentSince_ = -1.0;
      silenceOver_ = true;
      Log("speaks again");
    } else {
      Log("silent, ignores \"" + cmd + "\"");
      return;
    }
  }
  const bool stop = (options_.kind == Kind::EDave2 && cmd == "SP0") || (options_.kind == Kind::Lx200 && cmd == "Q") ||
                    (options_.kind == Kind::Temma && cmd == "PS");
  if (stop && f.ignoreStop) {
    Log("ignores the stop \"" + cmd + "\"");
    return;
  }
  if (StartsWith(cmd, f.errorOn) && (!f.errorOnlyWhileSlewing || Slewing())) {
    Log("error for \"" + cmd + "\"");
    Reply(ErrorReply(cmd), now);
    return;
  }
  if (StartsWith(cmd, f.refuse)) {
    Log("refuses \"" + cmd + "\"");
    Reply(RefuseReply(cmd), now);
    return;
  }
  bool answer = true;
  std::string reply;
  switch (options_.kind) {
    case Kind::EDave2: reply = EDave2(cmd, &answer); break;
    case Kind::Lx200: reply = Lx200(cmd, &answer); break;
    case Kind::Temma: reply = Temma(cmd, &answer); break;
  }
  if (answer) Reply(std::move(reply), now);
}

std::string MountSimulator::ErrorReply(const std::string& cmd) const {
  switch (options_.kind) {
    case Kind::EDave2: return "!E1\r";
    case Kind::Lx200: return cmd == "MS" ? "1Object Below Horizon#" : "0";
    case Kind::Temma: return "R1\r\n";
  }
  return "";
}

std::string MountSimulator::RefuseReply(const std::string& cmd) const {
  switch (options_.kind) {
    case Kind::EDave2: return "?\r";
    case Kind::Lx200: return cmd == "MS" ? "2Object Below Higher#" : "0";
    case Kind::Temma: return "R4\r\n";
  }
  return "";
}

void MountSimulator::Reply(std::string text, double now) {
  const Faults& f = options_.faults;
  ++replyCount_;
  if (f.dropEvery > 0 && replyCount_ % f.dropEvery == 0) {
    Log("drops a reply");
    return;
  }
  if (f.dropProbability > 0.0 && Uniform() < f.dropProbability) {
    Log("drops a reply");
    return;
  }
  if (f.garbleProbability > 0.0 && text.size() > 1 && Uniform() < f.garbleProbability) {
    // The last character (the terminator) stays, so the framing holds.
    const std::size_t pos = rng_() % (text.size() - 1);
    text[pos] = kGarble[rng_() % (sizeof kGarble - 1)];
    Log("garbles a reply");
  }
  if (garbleAt_ != static_cast<std::size_t>(-1) && garbleAt_ + 1 < text.size()) {
    text[garbleAt_] = '~';
    Log("garbles a reply");
  }
  garbleAt_ = static_cast<std::size_t>(-1);
  const double due = now + f.delay;
  if (!noiseSent_ && f.noiseBytes > 0) {
    std::string noise(f.noiseBytes, '\0');
    for (char& c : noise) c = static_cast<char>(rng_() & 0xFF);
    out_.push_back({due, std::move(noise)});
    noiseSent_ = true;
    Log("sends " + std::to_string(f.noiseBytes) + " random bytes");
  }
  if (f.split && text.size() > 1) {
    const std::size_t half = text.size() / 2;
    out_.push_back({due, text.substr(0, half)});
    out_.push_back({due + f.splitGap, text.substr(half)});
  } else {
    out_.push_back({due, std::move(text)});
  }
}

std::string MountSimulator::TakeOutput(double now) {
  AdvanceTo(now);
  std::string bytes;
  while (!out_.empty() && out_.front().due <= now) {
    bytes += out_.front().bytes;
    out_.pop_front();
  }
  return bytes;
}

double MountSimulator::NextOutputTime() const {
  return out_.empty() ? std::numeric_limits<double>::max() : out_.front().due;
}

// ---- E-DAVE2 ---------------------------------------------------------------

double MountSimulator::StepsPerSecond(int axis, int speed) const {
  const double steps = axis == 0 ? stepsRa_ : stepsDc_;
  if (speed <= 1) return (axis == 0 ? static_cast<double>(trackRate_) : steps) / kSecondsPerDay;
  return options_.slewSpeedDeg[std::min(speed, 4) - 2] * steps / 360.0;
}

void MountSimulator::AdvanceAxis(int axis, double dt) {
  AxisState& a = axes_[axis];
  if (tracking_) {
    double rate = 0.0;
    if (options_.mount == Mount::AltAz)
      rate = vb_[axis] / kSecondsPerDay;
    else if (axis == 0)
      rate = trackDirection_ * static_cast<double>(trackRate_) / kSecondsPerDay;
    a.position += rate * dt;
  }
  if (a.motion == AxisState::Motion::Manual) {
    a.position += a.direction * StepsPerSecond(axis, a.speed) * dt;
  } else if (a.motion == AxisState::Motion::Slew) {
    const double slowDown = slowDown_[axis] * 256.0;
    const double low = StepsPerSecond(axis, 2);
    double t = dt;
    while (t > 0.0 && a.remaining > 0.0) {
      const bool beforeSlowDown = a.remaining > slowDown;
      const double v = beforeSlowDown ? StepsPerSecond(axis, a.speed) : std::min(StepsPerSecond(axis, a.speed), low);
      const double span = beforeSlowDown ? a.remaining - slowDown : a.remaining;
      const double need = span / v;
      const double moved = t >= need ? span : v * t;
      t -= std::min(t, need);
      a.position += a.direction * moved;
      a.remaining -= moved;
    }
    if (a.remaining <= 1e-9) {
      a.remaining = 0.0;
      a.motion = AxisState::Motion::Idle;
    }
  }
}

void MountSimulator::AdvancePointing(double dt) {
  if (!pointingSlew_) return;
  const double stepDeg = options_.lx200SlewDeg * dt;
  double dRa = targetRa_ - raHours_;
  if (dRa > 12.0) dRa -= 24.0;
  if (dRa < -12.0) dRa += 24.0;
  double ra = 0.0;
  const bool raThere = Approach(ra, dRa, stepDeg / 15.0);
  raHours_ = std::fmod(raHours_ + ra + 24.0, 24.0);
  if (raThere) raHours_ = targetRa_;
  const bool decThere = Approach(decDeg_, targetDec_, stepDeg);
  if (raThere && decThere) {
    pointingSlew_ = false;
    Log("arrived");
  }
}

void MountSimulator::AdvanceTo(double now) {
  const double dt = now - now_;
  if (dt <= 0.0) return;
  now_ = now;
  if (options_.kind == Kind::EDave2) {
    AdvanceAxis(0, dt);
    AdvanceAxis(1, dt);
  } else {
    AdvancePointing(dt);
  }
}

std::int32_t MountSimulator::Counter(int axis) const {
  const double steps = axis == 0 ? stepsRa_ : stepsDc_;
  double c = std::fmod(std::floor(axes_[axis].position + 1e-6), steps);
  if (c < 0) c += steps;
  return static_cast<std::int32_t>(c);
}

char MountSimulator::Status(int axis) const {
  switch (axes_[axis].motion) {
    case AxisState::Motion::Slew: return 'B';
    case AxisState::Motion::Manual: return 'M';
    case AxisState::Motion::Idle: break;
  }
  return 'I';
}

bool MountSimulator::Slewing() const {
  if (options_.kind == Kind::EDave2)
    return axes_[0].motion == AxisState::Motion::Slew || axes_[1].motion == AxisState::Motion::Slew;
  return pointingSlew_;
}

std::string MountSimulator::EDave2(const std::string& cmd, bool* answer) {
  *answer = true;
  const std::string ok = "OK\r";
  const std::string refused = "?\r";
  if (cmd == "GP") return Format("GP#%08X#%08X#\r", static_cast<unsigned>(Counter(0)), static_cast<unsigned>(Counter(1)));
  if (cmd == "RD")
    return Format("RD#%08X#%08X#\r", static_cast<unsigned>(stepsRa_), static_cast<unsigned>(stepsDc_));
  if (cmd == "ST") return Format("ST%c##%c###\r", Status(0), Status(1));
  if (cmd == "PA") return Format("PA#%02X#%02X#\r", slowDown_[0], slowDown_[1]);
  if (cmd == "VR") return options_.old ? refused : "VR#EDAVE2-V2.1#\r";
  if (cmd == "SP0") {
    for (AxisState& a : axes_) a.motion = AxisState::Motion::Idle;
    tracking_ = false;
    Log("stops, tracking off");
    return ok;
  }
  if (cmd == "SP1") {
    for (AxisState& a : axes_) a.motion = AxisState::Motion::Idle;
    tracking_ = true;
    Log("stops moving, tracks");
    return ok;
  }
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  if (cmd.size() == 20 && StartsWith(cmd, "RD#") && cmd[11] == '#' && Hex(cmd, 3, 8, &a) && Hex(cmd, 12, 8, &b)) {
    if (a == 0 || b == 0 || a > 0x7FFFFFFFu || b > 0x7FFFFFFFu) return refused;
    stepsRa_ = static_cast<std::int32_t>(a);
    stepsDc_ = static_cast<std::int32_t>(b);
    if (!trackRateSet_) trackRate_ = stepsRa_;
    Log(Format("steps per turn %d, %d", stepsRa_, stepsDc_));
    return ok;
  }
  if (cmd.size() == 11 && StartsWith(cmd, "RD&") && IsDigits(cmd, 3, 8)) {
    trackRate_ = static_cast<std::int32_t>(std::stol(cmd.substr(3)));
    trackRateSet_ = true;
    Log(Format("tracking rate %d steps a day", trackRate_));
    return ok;
  }
  const bool pa = StartsWith(cmd, "PA#");
  const bool sl = StartsWith(cmd, "SL#");
  if ((pa || sl) && cmd.size() == 8 && cmd[5] == '#' && Hex(cmd, 3, 2, &a) && Hex(cmd, 6, 2, &b)) {
    int* target = pa ? slowDown_ : handSlowDown_;
    target[0] = static_cast<int>(a);
    target[1] = static_cast<int>(b);
    Log(Format("%s slow-down %d, %d", pa ? "slew" : "hand", target[0], target[1]));
    return ok;
  }
  if (cmd.size() == 20 && StartsWith(cmd, "BL#") && cmd[11] == '#' && Hex(cmd, 3, 8, &a) && Hex(cmd, 12, 8, &b)) {
    backlash_ = static_cast<std::int32_t>(b & 0x7FFFFFFFu);
    Log(Format("backlash %d", backlash_));
    return ok;
  }
  if (cmd.size() == 20 && StartsWith(cmd, "VB#") && cmd[11] == '#' && (cmd[3] == '0' || cmd[3] == '1') &&
      (cmd[12] == '0' || cmd[12] == '1') && Hex(cmd, 4, 7, &a) && Hex(cmd, 13, 7, &b)) {
    vb_[0] = cmd[3] == '1' ? -static_cast<std::int32_t>(a) : static_cast<std::int32_t>(a);
    vb_[1] = cmd[12] == '1' ? -static_cast<std::int32_t>(b) : static_cast<std::int32_t>(b);
    Log(Format("altazimuth rates %d, %d", vb_[0], vb_[1]));
    return ok;
  }
  const bool ra = StartsWith(cmd, "DVRA");
  if ((ra || StartsWith(cmd, "DVDC")) && cmd.size() >= 6 && (cmd[4] == 'F' || cmd[4] == 'R') && cmd[5] >= '1' &&
      cmd[5] <= '4') {
    const int axis = ra ? 0 : 1;
    AxisState& ax = axes_[axis];
    const int direction = cmd[4] == 'F' ? 1 : -1;
    const int speed = cmd[5] - '0';
    if (cmd.size() == 6) {
      if (axis == 0 && speed == 1) {
        // The drive at the tracking rate.
        if (ax.motion == AxisState::Motion::Manual) ax.motion = AxisState::Motion::Idle;
        tracking_ = true;
        trackDirection_ = direction;
        Log(direction > 0 ? "tracks forward" : "tracks in reverse");
      } else {
        ax.motion = AxisState::Motion::Manual;
        ax.direction = direction;
        ax.speed = speed;
        Log(Format("moves %s %c at speed %d", ra ? "RA" : "DC", cmd[4], speed));
      }
      return ok;
    }
    if (cmd.size() == 15 && cmd[6] == '#' && Hex(cmd, 7, 8, &a)) {
      ax.direction = direction;
      ax.speed = speed;
      ax.remaining = static_cast<double>(a);
      ax.motion = a == 0 ? AxisState::Motion::Idle : AxisState::Motion::Slew;
      Log(Format("slews %s %c %u steps at speed %d", ra ? "RA" : "DC", cmd[4], a, speed));
      return ok;
    }
  }
  Log("does not know \"" + cmd + "\"");
  return refused;
}

// ---- LX200 -----------------------------------------------------------------

void MountSimulator::SetPointing(double raHours, double decDeg) {
  raHours_ = targetRa_ = raHours;
  decDeg_ = targetDec_ = decDeg;
  pointingSlew_ = false;
}

std::string MountSimulator::Lx200(const std::string& cmd, bool* answer) {
  *answer = true;
  if (cmd == "GR") {
    const long tenths = std::lround(raHours_ * 600.0) % (24 * 600);
    return Format("%02ld:%02ld.%01ld#", tenths / 600, tenths % 600 / 10, tenths % 10);
  }
  if (cmd == "GD") {
    const long minutes = std::lround(std::fabs(decDeg_) * 60.0);
    return Format("%c%02ld\xDF%02ld#", decDeg_ < 0 ? '-' : '+', minutes / 60, minutes % 60);
  }
  if (StartsWith(cmd, "Sr")) {
    // HH:MM.T or HH:MM:SS
    const std::string v = cmd.substr(2);
    double hours = -1.0;
    if (v.size() == 7 && IsDigits(v, 0, 2) && v[2] == ':' && IsDigits(v, 3, 2) && v[5] == '.' && IsDigits(v, 6, 1))
      hours = Digits(v, 0, 2) + (Digits(v, 3, 2) + Digits(v, 6, 1) / 10.0) / 60.0;
    else if (v.size() == 8 && IsDigits(v, 0, 2) && v[2] == ':' && IsDigits(v, 3, 2) && v[5] == ':' && IsDigits(v, 6, 2))
      hours = Digits(v, 0, 2) + Digits(v, 3, 2) / 60.0 + Digits(v, 6, 2) / 3600.0;
    if (hours < 0.0 || Digits(v, 0, 2) > 23 || Digits(v, 3, 2) > 59) return "0";
    targetRa_ = hours;
    Log(Format("target RA %.4f h", hours));
    return "1";
  }
  if (StartsWith(cmd, "Sd")) {
    // sDD<deg>MM or sDD<deg>MM:SS, <deg> being 0xDF, '*' or ':'
    const std::string v = cmd.substr(2);
    const bool sep = v.size() >= 6 && (v[3] == '\xDF' || v[3] == '*' || v[3] == ':');
    if (!sep || (v[0] != '+' && v[0] != '-') || !IsDigits(v, 1, 2) || !IsDigits(v, 4, 2)) return "0";
    double deg = Digits(v, 1, 2) + Digits(v, 4, 2) / 60.0;
    if (v.size() == 9 && v[6] == ':' && IsDigits(v, 7, 2))
      deg += Digits(v, 7, 2) / 3600.0;
    else if (v.size() != 6)
      return "0";
    if (Digits(v, 4, 2) > 59 || deg > 90.0) return "0";
    targetDec_ = v[0] == '-' ? -deg : deg;
    Log(Format("target Dec %.4f deg", targetDec_));
    return "1";
  }
  if (cmd == "MS") {
    pointingSlew_ = true;
    DrawPointingScatter();
    Log("slews");
    return "0";
  }
  if (cmd == "CM") {
    raHours_ = targetRa_;
    decDeg_ = targetDec_;
    pointingSlew_ = false;
    Log("synchronised");
    return options_.syncReplyLength == 29 ? " M31 EX GAL MAG 3.5 SZ178.0'#" : "Coordinates     matched.        #";
  }
  if (cmd == "Q" || (cmd.size() == 2 && cmd[0] == 'Q')) {
    pointingSlew_ = false;
    Log("stops");
  } else {
    Log("does not know \"" + cmd + "\"");
  }
  *answer = false;
  return "";
}

// ---- Temma -----------------------------------------------------------------

std::string MountSimulator::Temma(const std::string& cmd, bool* answer) {
  *answer = true;
  if (cmd == "E") {
    const long ra = std::lround(raHours_ * 600.0) % (24 * 600);
    const long dec = std::lround(std::fabs(decDeg_) * 600.0);
    // The last character is the tenths of the declination's arcminutes.
    return Format("E%02ld%02ld%01ld%c%02ld%02ld%01ld\r\n", ra / 600, ra % 600 / 10, ra % 10, decDeg_ < 0 ? '-' : '+',
                  dec / 600, dec % 600 / 10, dec % 10);
  }
  if (cmd == "PS") {
    pointingSlew_ = false;
    Log("stops");
    *answer = false;
    return "";
  }
  if ((cmd[0] == 'P' || cmd[0] == 'D') && cmd.size() >= 2 && IsDigits(cmd, 1, 1)) {
    // HHMMT then sign DDMM
    if (cmd.size() != 11 || !IsDigits(cmd, 1, 5) || Digits(cmd, 1, 2) > 23 || Digits(cmd, 3, 3) > 599) return "R1\r\n";
    const char sign = cmd[6];
    if ((sign != '+' && sign != '-' && sign != ' ') || !IsDigits(cmd, 7, 4) || Digits(cmd, 9, 2) > 59) return "R2\r\n";
    const double dec = Digits(cmd, 7, 2) + Digits(cmd, 9, 2) / 60.0;
    if (dec > 90.0) return "R2\r\n";
    targetRa_ = Digits(cmd, 1, 2) + Digits(cmd, 3, 3) / 600.0;
    targetDec_ = sign == '-' ? -dec : dec;
    if (cmd[0] == 'P') {
      pointingSlew_ = true;
      DrawPointingScatter();
      Log(Format("slews to %.4f h %.4f deg", targetRa_, targetDec_));
    } else {
      raHours_ = targetRa_;
      decDeg_ = targetDec_;
      pointingSlew_ = false;
      Log(Format("synchronised at %.4f h %.4f deg", targetRa_, targetDec_));
    }
    return "R0\r\n";
  }
  if (cmd[0] == 'K' || cmd[0] == 'I' || cmd[0] == 'N' || cmd[0] == 'J' || cmd[0] == 'Z') {
    startup_.push_back(cmd);
    Log("start-up line \"" + cmd + "\"");
  } else {
    Log("does not know \"" + cmd + "\"");
  }
  *answer = false;
  return "";
}

}  // namespace zib::mountsim
