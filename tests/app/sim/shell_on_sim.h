#pragma once
// The program's shell against a simulated mount over a pseudo-terminal, for
// end-to-end tests: the computer's clock is a fake the test steps one second
// per cycle together with the simulator's, and the replies to what was sent
// are read at once (waiting on the wall clock only for replies that do
// come). For tests that link zib_app, zib_mountsim_core and zib_platform.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>

#include "app/link_settings.h"
#include "app/shell.h"
#include "../fakes.h"
#include "sim_link.h"

namespace zib::test {

// Steps per turn of both axes of the simulated E-DAVE2.
inline constexpr int32_t kSimSteps = 506757;

// a − b, in −π..π.
inline double AngleDiff(double a, double b) { return std::remainder(a - b, 2 * std::numbers::pi); }

// The shell, its clock and store, the simulated mount and the sink the
// cycle reports to. A test class that holds more the shell uses (a document
// opener, say) resets shell in its own destructor, before those go.
template <class SinkT>
class ShellOnSim {
 public:
  explicit ShellOnSim(mountsim::Options o) : m(std::move(o)) {}
  ~ShellOnSim() { shell.reset(); }

  // The shell over folder, at the time the clock was set to, opening the
  // simulator's pty whatever port it is given.
  void MakeShell(const std::filesystem::path& folder) {
    shell = std::make_unique<Shell>(store, clock, folder);
    shell->Create();
    shell->pause = [](int) {};
    shell->SetTransportOpener(
        [this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> { return std::move(m.link); });
  }
  // The usual request: an E-DAVE2 on a German mount, the stored settings
  // otherwise, hardware flow control off.
  ConnectRequest EDave2German() {
    ConnectRequest r;
    r.conn.flowIndex = 2;
    r.ctl = ControllerSettingsFrom(shell->settings());
    r.ctl.TargetScope = kScopeEDave2;
    r.ctl.MountId = kMountGermanEq;
    r.ctl.CycleStepRA = r.ctl.CycleStepDC = kSimSteps;
    r.ctl.MotorSpeed = 2;
    return r;
  }
  // Connects on the simulator's pty and runs the cycle through the
  // handshake (at most handshakeSeconds).
  bool Connect(ConnectRequest r, int handshakeSeconds) {
    r.conn.port = m.path;
    const bool ok = shell->Connect(r, sink);
    Settle();
    for (int i = 0; i < handshakeSeconds && Handshake(); ++i) Second();
    return ok;
  }
  bool Handshake() {
    std::lock_guard lock(shell->Lock());
    MountLink* link = shell->link();
    return link != nullptr && link->IsOpen() && link->state().handshake;
  }
  // The replies to what was sent are read (the receive thread hands them
  // over; the program reads them on its next pass, here at once), or the
  // link is closed or about to be.
  void Settle(int maxMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;) {
      {
        std::lock_guard lock(shell->Lock());
        MountLink* link = shell->link();
        if (link == nullptr || !link->IsOpen() || link->LostPending()) return;
        link->ProcessReplies();
        if (link->QueuedReplies() == 0) return;
      }
      if (std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // One second of the computer's clock and one cycle; the simulator was
  // stepped already.
  void Tick() {
    clock.Set(ZoneTimeFromUtc(clock.Now(), 1.0 / 3600));
    shell->Tick(sink);
    Settle();
  }
  // One second of the simulator's clock and the computer's, and one cycle.
  void Second() {
    m.Step(1.0);
    Tick();
  }
  template <typename P>
  bool RunUntil(P pred, int seconds) {
    for (int i = 0; i < seconds; ++i) {
      if (pred()) return true;
      Second();
    }
    return pred();
  }

  SinkT sink;
  mountsim::PtyMount m;
  FakeClock clock;
  MemoryStore store;
  std::unique_ptr<Shell> shell;
};

}  // namespace zib::test
