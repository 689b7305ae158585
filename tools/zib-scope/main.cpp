// zib-scope: the mount link from the command line. The one-second cycle
// runs on the program's CycleTimer with the real clock.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cycle_timer.h"
#include "platform/open_transport.h"
#include "scope_cli.h"

namespace {

// The cycle on the steady one-second timer; AwaitCycle returns after the
// next tick has run.
class TimerDriver final : public zib::scope::ICycleDriver {
 public:
  void Start(std::function<void()> tick) override {
    tick_ = std::move(tick);
    started_ = timer_.Start([this] {
      tick_();
      std::lock_guard lk(mu_);
      ++ticks_;
      cv_.notify_all();
    });
  }
  void Stop() override { timer_.Stop(); }
  void AwaitCycle() override {
    if (!started_) {
      // No timer thread: the cycle runs here, once a second.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      tick_();
      return;
    }
    std::unique_lock lk(mu_);
    const long seen = ticks_;
    cv_.wait(lk, [&] { return ticks_ != seen; });
  }

 private:
  zib::CycleTimer timer_;
  std::function<void()> tick_;
  bool started_ = false;
  std::mutex mu_;
  std::condition_variable cv_;
  long ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace zib::scope;
  Args args;
  std::string error;
  if (!ParseArgs(std::vector<std::string>(argv + 1, argv + argc), &args, &error)) {
    std::fprintf(stderr, "zib-scope: %s\n%s", error.c_str(), Usage().c_str());
    return 2;
  }
  if (args.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  Environment env;
  env.nowJdUT = [] {
    const auto now = std::chrono::system_clock::now();
    return 2440587.5 + std::chrono::duration<double>(now.time_since_epoch()).count() / 86400.0;
  };
  env.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  env.opener = zib::OpenTransport;
  env.workDir = std::filesystem::current_path().string();
  TimerDriver driver;
  Session session(args, env, driver, std::cout, std::cerr);
  return session.Run();
}
