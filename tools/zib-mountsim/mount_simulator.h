#pragma once
// A simulated mount controller: an E-DAVE2 stepping-motor controller, an
// LX200-protocol mount or a Temma mount. Bytes go in through OnInput, the
// replies come out of TakeOutput; time is given by the caller (seconds on
// any steady scale), never read from a clock here. Faults (lost, garbled,
// split, late replies, silence, errors, refusals, an ignored stop, a
// hang-up, noise) are injected from a seeded generator, so a run repeats.
// Plain C++; the transport (pty, TCP) is SimServer's business.
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zib::mountsim {

enum class Kind { EDave2, Lx200, Temma };
enum class Mount { German, Fork, AltAz };

struct Faults {
  int dropEvery = 0;               // drop every Nth reply (0: none)
  double dropProbability = 0.0;    // drop a reply with this probability
  double garbleProbability = 0.0;  // corrupt one character of a reply with this probability
  bool split = false;              // send each reply in two bursts
  double splitGap = 0.05;          // seconds between the two parts
  double delay = 0.0;              // seconds before a reply goes out
  int silentAfter = -1;            // after this many commands, ignore everything (-1: never)
  double silentFor = 0.0;          // seconds the silence lasts (0: for good)
  std::string errorOn;             // commands beginning with this get an error reply
  bool errorOnlyWhileSlewing = false;
  std::string refuse;              // commands beginning with this are refused
  bool ignoreStop = false;         // the stop command is neither obeyed nor answered
  double hangupAfter = -1.0;       // seconds after connecting the link is dropped (< 0: never)
  std::size_t noiseBytes = 0;      // random bytes sent ahead of the first reply
  std::uint32_t seed = 1;
};

struct Options {
  Kind kind = Kind::EDave2;
  Mount mount = Mount::German;
  std::int32_t stepsRa = 506757;  // steps per turn until the program sets them
  std::int32_t stepsDc = 506757;
  bool old = false;               // an older E-DAVE2 without the version command
  int syncReplyLength = 33;       // LX200 ":CM#" reply: 29 or 33 characters
  double slewSpeedDeg[3] = {0.5, 2.0, 4.0};  // E-DAVE2 low, middle, high (degrees per second)
  double lx200SlewDeg = 4.0;      // LX200 and Temma slews (degrees per second and axis)
  // Mechanical pointing error of the mount, degrees: collimation, axes not
  // perpendicular, polar axis off in two directions (P1..P4).
  double pntErrDeg[4] = {0.0, 0.0, 0.0, 0.0};
  double pntNoiseArcsec = 0.0;  // random pointing scatter per slew (σ, seeded)
  bool pntWest = false;         // tube west of the pier (the error's sign)
  Faults faults;
};

// One axis of the E-DAVE2.
struct AxisState {
  double position = 0.0;  // steps, unwrapped
  enum class Motion { Idle, Slew, Manual } motion = Motion::Idle;
  int direction = 1;      // +1 forward ('F'), -1 reverse ('R')
  int speed = 2;          // speed digit of the slew or move
  double remaining = 0.0; // steps left of a slew
};

class MountSimulator {
 public:
  explicit MountSimulator(Options options, double now = 0.0);

  // A client connected (the hang-up fault counts from here).
  void Connected(double now);
  // Advances the mount to now, then takes the bytes.
  void OnInput(std::string_view bytes, double now);
  // Moves the mount on to now (slews, tracking, manual moves).
  void AdvanceTo(double now);
  // The reply bytes due by now, in order.
  std::string TakeOutput(double now);
  // When the next held-back reply falls due (a large value when none).
  double NextOutputTime() const;
  // True once the hang-up fault is due.
  bool HangupDue(double now) const;

  // Where the mount really is.
  // E-DAVE2 step counters as it reports them (wrapped into 0..steps-1).
  std::int32_t Counter(int axis) const;
  double RawPosition(int axis) const { return axes_[axis].position; }
  // Status letter of an axis: 'I' idle or tracking, 'B' slewing, 'M' manual move.
  char Status(int axis) const;
  bool Tracking() const { return tracking_; }
  std::int32_t StepsPerTurn(int axis) const { return axis == 0 ? stepsRa_ : stepsDc_; }
  std::int32_t TrackingRate() const { return trackRate_; }  // steps per day
  std::int32_t VbRate(int axis) const { return vb_[axis]; }
  int SlowDown(int axis) const { return slowDown_[axis]; }
  int HandSlowDown(int axis) const { return handSlowDown_[axis]; }
  std::int32_t Backlash() const { return backlash_; }
  // LX200 and Temma pointing.
  double RaHours() const { return raHours_; }
  double DecDegrees() const { return decDeg_; }
  double TargetRaHours() const { return targetRa_; }
  double TargetDecDegrees() const { return targetDec_; }
  bool Slewing() const;
  // Where the tube truly points (hours, degrees) when the axes stand at the
  // mechanical place (mechRaHours, mechDecDeg) at local sidereal time
  // lstHours: the place shifted by the mechanical error and this slew's
  // scatter. Equatorial mounts.
  void TruePointing(double mechRaHours, double mechDecDeg, double lstHours, double* raHours, double* decDeg) const;
  // LX200, Temma: where the tube truly points now.
  void TrueSky(double lstHours, double* raHours, double* decDeg) const {
    TruePointing(raHours_, decDeg_, lstHours, raHours, decDeg);
  }
  // LX200, Temma: put the mount somewhere (tests).
  void SetPointing(double raHours, double decDeg);
  // The next reply goes out with its character at `at` replaced by '~'
  // (a garbled reply where the test wants it; the terminator is never hit).
  void GarbleNextReply(std::size_t at) { garbleAt_ = at; }
  // Temma start-up lines seen, in order.
  const std::vector<std::string>& StartupLines() const { return startup_; }
  // Every command taken, in order (without its terminator).
  const std::vector<std::string>& Commands() const { return commands_; }
  const Options& options() const { return options_; }

  // Receives a line for each thing it does (verbose output).
  std::function<void(const std::string&)> log;

 private:
  void Command(const std::string& cmd, double now);
  std::string EDave2(const std::string& cmd, bool* answer);
  std::string Lx200(const std::string& cmd, bool* answer);
  std::string Temma(const std::string& cmd, bool* answer);
  std::string ErrorReply(const std::string& cmd) const;
  std::string RefuseReply(const std::string& cmd) const;
  void Reply(std::string text, double now);
  void Log(const std::string& text);
  double Uniform();
  double StepsPerSecond(int axis, int speed) const;
  void AdvanceAxis(int axis, double dt);
  void AdvancePointing(double dt);

  Options options_;
  std::mt19937 rng_;
  double now_;
  double connectedAt_;
  std::string pending_;  // input not yet ended by its terminator
  bool lxInCommand_ = false;
  struct Out {
    double due;
    std::string bytes;
  };
  std::deque<Out> out_;

  // E-DAVE2
  AxisState axes_[2];
  std::int32_t stepsRa_;
  std::int32_t stepsDc_;
  std::int32_t trackRate_;
  bool trackRateSet_ = false;
  bool tracking_ = false;
  int trackDirection_ = 1;
  std::int32_t vb_[2] = {0, 0};
  int slowDown_[2] = {0, 0};
  int handSlowDown_[2] = {0, 0};
  std::int32_t backlash_ = 0;

  // LX200, Temma
  double raHours_ = 0.0;
  double decDeg_ = 0.0;
  double targetRa_ = 0.0;
  double targetDec_ = 0.0;
  bool pointingSlew_ = false;
  // The pointing scatter of the current slew (degrees of RA and Dec) and its
  // own generator, so the fault sequence stays the same with or without it.
  void DrawPointingScatter();
  std::mt19937 pntRng_{options_.faults.seed ^ 0x9E3779B9u};
  double scatter_[2] = {0.0, 0.0};
  std::vector<std::string> startup_;

  // Faults
  int commandCount_ = 0;
  int replyCount_ = 0;
  double silentSince_ = -1.0;
  bool silenceOver_ = false;
  bool noiseSent_ = false;
  std::size_t garbleAt_ = static_cast<std::size_t>(-1);
  std::vector<std::string> commands_;
};

const char* KindName(Kind kind);

}  // namespace zib::mountsim
