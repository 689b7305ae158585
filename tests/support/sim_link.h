#pragma once
// A simulated mount on a pseudo-terminal with the program's serial link
// opened on it, and a clock the test steps by hand (no wall-clock waits).
// For tests that link zib_mountsim_core and zib_platform.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/serial_transport.h"
#include "sim_server.h"

namespace zib::mountsim {

// A clock the test steps by hand; the server reads it on its own thread.
struct ManualClock {
  std::atomic<double> t{0.0};
  SimServer::TimeSource source() {
    return [this] { return t.load(); };
  }
};

// The simulator serves on a pty; link is the program's end, configured 9600 8N1.
struct PtyMount {
  explicit PtyMount(Options o) : sim(std::move(o)), server(sim, clock.source()) {
    std::string error;
    EXPECT_TRUE(server.OpenPty(&path, &error)) << error;
    EXPECT_TRUE(server.Start());
    link = SerialTransport::Open(path, &error);
    EXPECT_NE(link, nullptr) << error;
    if (link != nullptr) {
      EXPECT_TRUE(link->Configure(LineSettings{}, &error)) << error;
    }
  }
  void Step(double seconds) {
    clock.t = clock.t.load() + seconds;
    server.Wake();
  }
  ManualClock clock;
  MountSimulator sim;
  SimServer server;
  std::string path;
  std::unique_ptr<SerialTransport> link;
};

}  // namespace zib::mountsim
