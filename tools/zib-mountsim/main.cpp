// zib-mountsim: a simulated E-DAVE2, LX200 or Temma mount on a
// pseudo-terminal or a TCP port, for trying the program without hardware.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "mount_simulator.h"
#include "sim_args.h"
#include "sim_server.h"

int main(int argc, char** argv) {
  using namespace zib::mountsim;
  CommandLine cl;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), &cl, &error)) {
    std::fprintf(stderr, "zib-mountsim: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  // Signals are taken by sigwait below, not by the serving thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const auto start = std::chrono::steady_clock::now();
  auto now = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  MountSimulator sim(cl.options, now());
  if (cl.verbose) {
    sim.log = [&now](const std::string& line) { std::fprintf(stderr, "[%9.3f] %s\n", now(), line.c_str()); };
  }
  SimServer server(sim, now);
  const char* kind = KindName(cl.options.kind);
  if (cl.tcp) {
    int port = 0;
    if (!server.ListenTcp(cl.port, &port, &error)) {
      std::fprintf(stderr, "zib-mountsim: cannot listen on port %d: %s\n", cl.port, error.c_str());
      return 1;
    }
    std::printf("zib-mountsim: %s listening on 127.0.0.1:%d\n", kind, port);
  } else {
    std::string path;
    if (!server.OpenPty(&path, &error)) {
      std::fprintf(stderr, "zib-mountsim: cannot make a pseudo-terminal: %s\n", error.c_str());
      return 1;
    }
    std::printf("zib-mountsim: %s on %s\n", kind, path.c_str());
  }
  std::fflush(stdout);
  if (!server.Start()) {
    std::fprintf(stderr, "zib-mountsim: cannot start\n");
    return 1;
  }
  int sig = 0;
  sigwait(&signals, &sig);
  server.Stop();
  return 0;
}
