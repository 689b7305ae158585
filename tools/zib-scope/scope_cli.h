#pragma once
// zib-scope: connects to a mount through the program's own link (the same
// command builders, reply queue and parsers, the same connect and
// disconnect sequences), runs the commands of the command line in order and
// prints each result as text or as one JSON object per line.
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "control/control_cycle.h"
#include "control/link_types.h"
#include "control/mount_link.h"
#include "platform/transport.h"

namespace zib::scope {

struct Step {
  std::string name;  // position, sync, goto, stop, wait, disconnect
  double raHours = 0, decDeg = 0;  // sync, goto
};

struct Args {
  ConnectRequest req;
  double lon = 135.0, lat = 35.0, height = 0.0, tz = 9.0;
  bool json = false;
  bool help = false;
  int replyCycles = 10;  // cycles a command waits for its replies
  // The meridian question of a German mount's slew (E-DAVE2): unanswered
  // (the slew is refused), Yes (a reverse slew) or No (no flip).
  enum class Flip { Ask, Yes, No } flip = Flip::Ask;
  int slewSeconds = 600;  // cycles a goto may take
  std::vector<Step> steps;
};

// False with a message in *error for a missing port, an unknown option or
// command, or a bad value.
bool ParseArgs(const std::vector<std::string>& args, Args* out, std::string* error);
std::string Usage();

// "05:35:17.3" or "5.588" (hours); "-05:23:28" or "-5.39" (degrees).
bool ParseHours(const std::string& text, double* hours);
bool ParseDegrees(const std::string& text, double* deg);

// What runs the link's cycle: the program's one-second timer, or a test
// that steps time by hand.
class ICycleDriver {
 public:
  virtual ~ICycleDriver() = default;
  // Starts calling tick once a cycle (tick takes the session's lock).
  virtual void Start(std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  // Returns after the next cycle has run.
  virtual void AwaitCycle() = 0;
};

// What the session needs of the world: the instant and a pause.
struct Environment {
  std::function<double()> nowJdUT;
  std::function<void(int ms)> pause;
  TransportOpener opener;
  std::string workDir = ".";  // where "Zib.log" goes
};

class Session {
 public:
  Session(const Args& args, Environment env, ICycleDriver& driver, std::ostream& out, std::ostream& err);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connects, runs every step, disconnects if still connected. The exit
  // status: 0 done, 1 a refused command, a parser failure, a lost link or a
  // connection that could not be made.
  int Run();

  // For the tests: the link.
  MountLink& link() { return *link_; }

 private:
  class Host;
  class Sink;

  bool Connect();
  bool RunStep(const Step& s);
  bool Position();
  bool Sync(const Step& s);
  bool Goto(const Step& s);
  bool Stop();
  bool Wait();
  bool Disconnect();
  // Sends the codes and waits until their replies are in; false (with the
  // program's message printed) on a refusal, a parser failure, silence or
  // a lost link.
  bool SendAndAwait(const std::vector<int>& codes, const char* what);
  bool AwaitIdle(int cycles);
  // The first failure text shown on the panel since `from`, or empty.
  std::string FailureSince(std::size_t from);
  void Emit(const std::string& command, bool ok, const std::string& text, const std::string& jsonFields);
  bool Fail(const std::string& command, const std::string& text);

  Args args_;
  Environment env_;
  ICycleDriver& driver_;
  std::ostream& out_;
  std::ostream& err_;
  std::mutex mu_;  // the program lock: the cycle and the commands
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<MountLink> link_;
  // The slew state machine, run by the cycle while a goto is under way.
  std::unique_ptr<ControlCycle> cycle_;
  bool slewing_ = false;
  double lastCycleJd_ = -1;  // the instant the control cycle last ran
};

}  // namespace zib::scope
