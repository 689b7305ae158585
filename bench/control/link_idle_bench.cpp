// What an open link costs: the receive thread on a real pseudo-terminal
// with no traffic (it must sleep in poll, not spin), and the hand-over of
// one reply burst from the device to the receiving code.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "control/receive_thread.h"
#include "platform/serial_transport.h"
#include "pty_pair.h"

namespace {

using namespace zib;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Process CPU time over wall time while a link is open and idle for 2 s.
void BM_IdleOpenLinkCpu(benchmark::State& state) {
  test::PtyPair pty;
  std::string error;
  auto link = SerialTransport::Open(pty.slave(), &error);
  if (link == nullptr || !link->Configure(LineSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReceiveThread thread(*link, [](std::string_view) {}, [] {});
  double share = 0.0;
  for (auto _ : state) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.SetIterationTime(wall);
    share = cpu / wall;
  }
  state.counters["cpu_percent_of_a_core"] = 100.0 * share;
  thread.Stop();
}
BENCHMARK(BM_IdleOpenLinkCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One 22-character reply written by the mount until the receive thread has
// handed it over: wake-up, reads of 80 and the one hand-over call.
void BM_BurstHandOver(benchmark::State& state) {
  test::PtyPair pty;
  std::string error;
  auto link = SerialTransport::Open(pty.slave(), &error);
  if (link == nullptr || !link->Configure(LineSettings{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::mutex mu;
  std::condition_variable cv;
  std::size_t received = 0;
  ReceiveThread thread(
      *link,
      [&](std::string_view burst) {
        std::lock_guard lk(mu);
        received += burst.size();
        cv.notify_all();
      },
      [] {});
  const std::string reply = "GP#0000527A#00000000#\r";
  std::size_t expected = 0;
  for (auto _ : state) {
    expected += reply.size();
    pty.Send(reply);
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return received >= expected; });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(expected));
  thread.Stop();
}
BENCHMARK(BM_BurstHandOver)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
