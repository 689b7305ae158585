#pragma once
// Serves a MountSimulator over a pseudo-terminal (the program opens its
// slave device) or a TCP socket on 127.0.0.1, on a thread of its own. Time
// comes from the given source, so tests can step it by hand (and call Wake
// after each step); the program uses the steady clock. Linux only.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mount_simulator.h"

namespace zib::mountsim {

class SimServer {
 public:
  using TimeSource = std::function<double()>;

  SimServer(MountSimulator& sim, TimeSource now);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Makes a pseudo-terminal; *slavePath is the device to connect to.
  bool OpenPty(std::string* slavePath, std::string* error);
  // Listens on 127.0.0.1:port (0: any free port); *boundPort is the port.
  bool ListenTcp(int port, int* boundPort, std::string* error);
  bool Start();
  void Stop();
  // The time source moved: look at the simulator again now.
  void Wake();
  // Drops the link at once, as the hang-up fault does.
  void HangUp();
  bool HungUp() const { return hungUp_; }

  // Runs f on the simulator under the server's lock.
  template <typename F>
  auto WithSim(F f) {
    std::lock_guard lock(mu_);
    return f(sim_);
  }

 private:
  void Run();
  void DropLink();
  void Serve(int fd, bool socket);

  MountSimulator& sim_;
  TimeSource now_;
  std::mutex mu_;
  int master_ = -1;  // pty master
  int slave_ = -1;   // kept open so the master never sees a hang-up between clients
  int listen_ = -1;
  int client_ = -1;
  int wake_ = -1;
  std::string unsent_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hangUpNow_{false};
  std::atomic<bool> hungUp_{false};
  std::thread thread_;
};

}  // namespace zib::mountsim
