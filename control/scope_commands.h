#pragma once
// The command texts of the three controllers and the framing of their
// replies: E-DAVE2 (codes 0..19, each command ended by CR), LX200 (codes
// 0..5, a subset of the published command set) and Temma (codes 0, 4, 5,
// each ended by CR LF). Texts are bytes as sent on the line (the LX200
// degree sign is the single byte 0xDF). Plain functions over the state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/link_buffers.h"
#include "control/telescope_state.h"

namespace zib {

struct BuiltCommand {
  std::string text;                  // empty: the controller has no such command
  std::vector<ReplyEntry> replies;   // one per command written
  // Code 12 only: the drive is stopped near the zenith (altitude in whole degrees).
  bool zenithStop = false;
  int zenithAltDeg = 0;
};

BuiltCommand BuildCommand(const TelescopeState& s, int code);
BuiltCommand BuildEDave2(const TelescopeState& s, int code);
BuiltCommand BuildLx200(const TelescopeState& s, int code);
BuiltCommand BuildTemma(const TelescopeState& s, int code);

// Longest ':MS#' error reply and ':CM#' reply taken.
inline constexpr int kLx200MoveReplyMax = 40;
inline constexpr int kLx200SyncReplyMax = 33;
// An E-DAVE2 '!' or '?' reply is framed by its CR within this many characters.
inline constexpr int kEDave2ErrorReplyMax = 4;

enum class FrameStatus { Incomplete, Complete };
struct Frame {
  FrameStatus status = FrameStatus::Incomplete;
  std::size_t length = 0;  // characters of the reply, when complete
};
// The extent of the reply to entry e at the start of waiting text.
Frame FrameReply(int targetScope, const ReplyEntry& e, std::string_view waiting);

// --- values and texts shared with the tests and the control cycle

// Slow-down of one axis for the controller: arcminutes × steps ÷ 21600 ÷ 256
// (64-bit), "%02X", "FF" above 255.
std::string SlowDownHex(int64_t arcmin, int64_t stepsPerTurn);
// Backlash steps of the declination axis.
int64_t BacklashSteps(int64_t stepsPerTurn, double arcmin);
// Tracking rate sent by code 19.
int64_t TrackingRate(int32_t driveMode, int64_t cycleStepRA, int64_t driveRate100);

// LX200 target texts (without the command letters).
std::string Lx200RaText(double raRad);   // "%02d:%02d.%d", hours and decimal minutes
std::string Lx200DecText(double decRad);  // sign, degrees, 0xDF, whole minutes
// Temma coordinate text of goto and sync.
std::string TemmaCoordText(double raRad, double decRad);
// Temma start-up lines, CR LF included.
std::string TemmaLongitudeLine(double longDeg);
std::string TemmaLatitudeLine(double latDeg);

// Angles into 0..2π.
double Normalize2Pi(double a);

}  // namespace zib
