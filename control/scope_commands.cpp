#include "control/scope_commands.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

namespace zib {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[64];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

unsigned Hex32(int64_t v) {
  if (v < 0) v = -v;
  if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  return static_cast<unsigned>(v);
}

ReplyEntry Fixed(int code, int length) { return {code, length, ReplyFraming::Fixed, 0}; }

// '2' + speed index: '1' tracking rate, '2' low, '3' middle, '4' high.
char SpeedDigit(int speedIndex) { return static_cast<char>('2' + speedIndex); }

char Flip(char c) { return c == 'F' ? 'R' : 'F'; }
char Flip01(char c) { return c == '0' ? '1' : '0'; }

// An E-DAVE2 text of one or more commands, each ended by CR, each answered
// by one reply of `length` characters.
BuiltCommand EDave2(int code, const std::string& text, int length) {
  BuiltCommand b;
  b.text = text;
  for (char c : text) {
    if (c != '\r') continue;
    if (!b.replies.empty()) b.replies.back().last = false;
    b.replies.push_back(Fixed(code, length));
  }
  return b;
}

}  // namespace

double Normalize2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

std::string SlowDownHex(int64_t arcmin, int64_t stepsPerTurn) {
  const int64_t n = arcmin * stepsPerTurn / 21600 / 256;
  if (n > 255) return "FF";
  if (n < 0) return "00";
  return Format("%02X", static_cast<unsigned>(n));
}

int64_t BacklashSteps(int64_t stepsPerTurn, double arcmin) {
  return static_cast<int64_t>(static_cast<double>(stepsPerTurn) * arcmin / 21600.0);
}

int64_t TrackingRate(int32_t driveMode, int64_t cycleStepRA, int64_t driveRate100) {
  switch (driveMode) {
    case 1: return static_cast<int64_t>(static_cast<double>(cycleStepRA) * 0.9997);
    case 2: return cycleStepRA * driveRate100 / 100;
    default: return cycleStepRA;
  }
}

std::string Lx200RaText(double raRad) {
  const double hours = Normalize2Pi(raRad) * 12.0 / kPi;
  // Tenths of a minute, rounded once: 59.95 minutes carry into the hour.
  long long tenths = std::llround(hours * 600.0) % (24 * 600);
  const int hh = static_cast<int>(tenths / 600);
  const int rem = static_cast<int>(tenths % 600);
  return Format("%02d:%02d.%d", hh, rem / 10, rem % 10);
}

std::string Lx200DecText(double decRad) {
  const double deg = std::fabs(decRad) * 180.0 / kPi;
  int d = static_cast<int>(std::floor(deg));
  // Truncated, but a whole minute that came back through radians as
  // 22.9999999… stays 23.
  const double m = (deg - d) * 60.0 + 1e-7;
  int mm = static_cast<int>(std::floor(m));
  if (m >= 59.95) {
    ++d;
    mm = 0;
  }
  return Format("%c%02d\xDF%02d", decRad < 0 && (d != 0 || mm != 0) ? '-' : '+', d, mm);
}

std::string TemmaCoordText(double raRad, double decRad) {
  const double hours = Normalize2Pi(raRad) * 12.0 / kPi;
  int hh = static_cast<int>(std::floor(hours));
  int m10 = static_cast<int>(std::floor((hours - hh) * 600.0 + 0.5));
  if (m10 >= 600) {
    m10 -= 600;
    ++hh;
  }
  hh %= 24;
  const double deg = std::fabs(decRad) * 180.0 / kPi;
  int d = static_cast<int>(std::floor(deg));
  int mm = static_cast<int>(std::floor((deg - d) * 60.0 + 0.5));
  if (mm >= 60) {
    mm -= 60;
    ++d;
  }
  const char sign = (d == 0 && mm == 0) ? ' ' : (decRad < 0 ? '-' : '+');
  return Format("%02d%03d%c%02d%02d", hh, m10, sign, d, mm);
}

namespace {
// Whole degrees and rounded minutes of |deg|, the minutes carried.
void DegMin(double deg, int& d, int& m) {
  deg = std::fabs(deg);
  d = static_cast<int>(std::floor(deg));
  m = static_cast<int>(std::floor((deg - d) * 60.0 + 0.5));
  if (m >= 60) {
    m -= 60;
    ++d;
  }
}
}  // namespace

std::string TemmaLongitudeLine(double longDeg) {
  int d = 0, m = 0;
  DegMin(longDeg, d, m);
  if (longDeg < 0 && (d || m)) return Format("K-%03d%02d\r\n", d, m);
  return Format("K%03d%02d\r\n", d, m);
}

std::string TemmaLatitudeLine(double latDeg) {
  int d = 0, m = 0;
  DegMin(latDeg, d, m);
  if (latDeg < 0 && (d || m)) return Format("I-%02d%02d\r\n", d, m);
  return Format("I%02d%02d\r\n", d, m);
}

BuiltCommand BuildEDave2(const TelescopeState& s, int code) {
  const ControllerSettings& c = s.ctl;
  const bool altaz = c.MountId == kMountAltAz;
  switch (code) {
    case kCmdPosition: return EDave2(code, "GP\r", 22);
    case kCmdGoto: {
      const char speed = s.trackMoveObj ? '2' : SpeedDigit(c.MotorSpeed);
      return EDave2(code,
                    Format("DVRA%c%c#%08X\r", s.gotoDirRA, speed, Hex32(s.gotoStepsRA)) +
                        Format("DVDC%c%c#%08X\r", s.gotoDirDC, speed, Hex32(s.gotoStepsDC)),
                    3);
    }
    case kCmdResume: return EDave2(code, "SP1\r", 3);
    case kCmdStatus: return EDave2(code, "ST\r", 10);
    case kCmdReadSteps: return EDave2(code, "RD\r", 22);
    case kCmdManualMove: {
      const bool east = c.ScopePos == 0;
      const char* axis = "DVRA";
      char dir = 'F';
      switch (s.ManualDir) {
        case 0: axis = "DVDC"; dir = east ? 'F' : 'R'; break;
        case 1: axis = "DVRA"; dir = 'F'; break;
        case 2: axis = "DVDC"; dir = east ? 'R' : 'F'; break;
        default: axis = "DVRA"; dir = 'R'; break;
      }
      const bool dec = axis[2] == 'D';
      if (dec ? s.ManualRevDC : s.ManualRevRA) dir = Flip(dir);
      return EDave2(code, Format("%s%c%c\r", axis, dir, SpeedDigit(s.ManualSpeed)), 3);
    }
    case kCmdSetSteps:
      return EDave2(code, Format("RD#%08X#%08X\r", Hex32(c.CycleStepRA), Hex32(c.CycleStepDC)), 3);
    case kCmdStop: return EDave2(code, altaz ? "VB#00000000#00000000\rSP0\r" : "SP0\r", 3);
    case kCmdAltAzRates: {
      BuiltCommand b;
      const double altDeg = s.curAlt * 180.0 / kPi;
      if (!s.positionValid || altDeg > c.AltAlarm) {
        b = EDave2(code, "VB#00000000#00000000\rSP0\r", 3);
        b.zenithStop = true;
        b.zenithAltDeg = static_cast<int>(altDeg);
        return b;
      }
      const double phi = s.siteLatDeg * kPi / 180.0;
      const double a = s.curAz, h = s.curAlt;
      const double azRate =
          std::trunc((std::sin(phi) + std::cos(a + kPi) * std::cos(phi) * std::tan(h)) * c.CycleStepRA);
      const double altRate = std::trunc(std::sin(a + kPi) * std::cos(phi) * c.CycleStepDC);
      char azDir = azRate < 0 ? '1' : '0';
      char altDir = altRate < 0 ? '1' : '0';
      if (a > kPi / 2 && a < 3 * kPi / 2) altDir = Flip01(altDir);
      if (c.MotorRevDrvRA) azDir = Flip01(azDir);
      if (c.MotorRevDrvDC) altDir = Flip01(altDir);
      auto mag = [](double r) {
        const double v = std::fabs(r);
        return static_cast<unsigned>(v > 0xFFFFFFF ? 0xFFFFFFF : v);
      };
      std::string text = s.altAzTrackingStarted ? "" : "SP1\r";
      text += Format("VB#%c%07X#%c%07X\r", azDir, mag(azRate), altDir, mag(altRate));
      return EDave2(code, text, 3);
    }
    case kCmdReadSlowDown: return EDave2(code, "PA\r", 10);
    case kCmdSetSlowDown:
      return EDave2(code,
                    "PA#" + SlowDownHex(s.SlowDownWorkRA, c.CycleStepRA) + "#" +
                        SlowDownHex(s.SlowDownWorkDC, c.CycleStepDC) + "\r",
                    3);
    case kCmdVersion: return EDave2(code, "VR\r", 16);
    case kCmdParamSlowDown:
      return EDave2(code,
                    "PA#" + SlowDownHex(s.SlowDownArrRA, c.CycleStepRA) + "#" +
                        SlowDownHex(s.SlowDownArrDC, c.CycleStepDC) + "\r",
                    3);
    case kCmdParamHandSlowDown:
      return EDave2(code,
                    "SL#" + SlowDownHex(s.SlowDownHandRA, c.CycleStepRA) + "#" +
                        SlowDownHex(s.SlowDownHandDC, c.CycleStepDC) + "\r",
                    3);
    case kCmdParamBacklash:
      return EDave2(code, Format("BL#00000000#%08X\r", Hex32(BacklashSteps(c.CycleStepDC, s.BacklashDC))), 3);
    case kCmdParamRate:
      return EDave2(code,
                    Format("RD&%08lld\r", static_cast<long long>(TrackingRate(s.DriveMode, c.CycleStepRA,
                                                                              s.DriveRate100))),
                    3);
    default: return {};  // 1, 2, 3, 5: nothing is sent
  }
}

BuiltCommand BuildLx200(const TelescopeState& s, int code) {
  BuiltCommand b;
  switch (code) {
    case kCmdPosition:
      b.text = "#:GR#";
      b.replies.push_back(Fixed(code, 8));
      break;
    case kCmdPosition2:
      b.text = "#:GD#";
      b.replies.push_back(Fixed(code, 7));
      break;
    case kCmdSendRA:
      b.text = "#:Sr" + Lx200RaText(s.targetRA - s.corrRA) + "#";
      b.replies.push_back(Fixed(code, 1));
      break;
    case kCmdSendDC:
      b.text = "#:Sd" + Lx200DecText(s.targetDC + s.corrDC) + "#";
      b.replies.push_back(Fixed(code, 1));
      break;
    case kCmdGoto:
      b.text = "#:MS#";
      b.replies.push_back({code, kLx200MoveReplyMax, ReplyFraming::MoveResult, '#'});
      break;
    case kCmdSync:
      b.text = "#:CM#";
      b.replies.push_back({code, kLx200SyncReplyMax, ReplyFraming::Terminated, '#'});
      break;
    default: break;
  }
  return b;
}

BuiltCommand BuildTemma(const TelescopeState& s, int code) {
  BuiltCommand b;
  switch (code) {
    case kCmdPosition:
      b.text = "E\r\n";
      b.replies.push_back(Fixed(code, 14));
      break;
    case kCmdGoto:
      b.text = "P" + TemmaCoordText(s.targetRA - s.corrRA, s.targetDC + s.corrDC) + "\r\n";
      b.replies.push_back(Fixed(code, 4));
      break;
    case kCmdSync:
      b.text = "D" + TemmaCoordText(s.targetRA, s.targetDC) + "\r\n";
      b.replies.push_back(Fixed(code, 4));
      break;
    default: break;
  }
  return b;
}

BuiltCommand BuildCommand(const TelescopeState& s, int code) {
  switch (s.ctl.TargetScope) {
    case kScopeLx200: return BuildLx200(s, code);
    case kScopeTemma: return BuildTemma(s, code);
    default: return BuildEDave2(s, code);
  }
}

Frame FrameReply(int targetScope, const ReplyEntry& e, std::string_view waiting) {
  const std::size_t len = static_cast<std::size_t>(e.length);
  auto until = [&](char term, std::size_t max) -> Frame {
    const std::size_t n = waiting.size() < max ? waiting.size() : max;
    const std::size_t at = waiting.substr(0, n).find(term);
    if (at != std::string_view::npos) return {FrameStatus::Complete, at + 1};
    if (waiting.size() >= max) return {FrameStatus::Complete, max};  // never ended: taken as it is
    return {};
  };
  if (targetScope == kScopeEDave2 && !waiting.empty() && (waiting[0] == '!' || waiting[0] == '?'))
    return until('\r', kEDave2ErrorReplyMax);
  switch (e.framing) {
    case ReplyFraming::Terminated: return until(e.terminator, len);
    case ReplyFraming::MoveResult:
      if (waiting.empty()) return {};
      if (waiting[0] == '1' || waiting[0] == '2') return until(e.terminator, len);
      return {FrameStatus::Complete, 1};
    case ReplyFraming::Fixed: break;
  }
  if (waiting.size() < len) return {};
  return {FrameStatus::Complete, len};
}

}  // namespace zib
