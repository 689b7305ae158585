#include "control/receive_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zib {
namespace {

using namespace std::chrono_literals;

// A transport fed by the test: each Feed() makes one burst readable.
class ScriptedTransport final : public ILinkTransport {
 public:
  void Feed(std::string burst, std::uint32_t errors = 0) {
    std::lock_guard lk(mu_);
    pending_.push_back({std::move(burst), errors});
    cv_.notify_all();
  }
  void HangUp() {
    std::lock_guard lk(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  int reads() const {
    std::lock_guard lk(mu_);
    return reads_;
  }

  bool Configure(const LineSettings&, std::string*) override { return true; }
  void SetDtr(bool) override {}
  void Purge() override {}
  WriteResult Write(const char*, std::size_t) override { return WriteResult::Ok; }
  std::uint32_t ErrorFlags() const override { return 0; }
  WaitResult WaitReadable(int) override {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return interrupted_ || closed_ || !pending_.empty(); });
    if (interrupted_) return WaitResult::Interrupted;
    if (!pending_.empty()) return WaitResult::Readable;
    return WaitResult::Closed;
  }
  ReadResult Read(char* buf, std::size_t n) override {
    std::lock_guard lk(mu_);
    ++reads_;
    ReadResult r;
    if (pending_.empty()) {
      r.closed = closed_;
      return r;
    }
    auto& front = pending_.front();
    r.errors = front.errors;
    front.errors = 0;
    r.count = std::min(n, front.text.size());
    front.text.copy(buf, r.count);
    front.text.erase(0, r.count);
    if (front.text.empty()) pending_.pop_front();
    return r;
  }
  void Interrupt() override {
    std::lock_guard lk(mu_);
    interrupted_ = true;
    cv_.notify_all();
  }
  void Close() override {}
  std::string Name() const override { return "scripted"; }

 private:
  struct Burst {
    std::string text;
    std::uint32_t errors;
  };
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Burst> pending_;
  bool interrupted_ = false;
  bool closed_ = false;
  int reads_ = 0;
};

struct Collector {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> bursts;
  int lost = 0;
  bool WaitFor(std::size_t n, int lostCount = 0) {
    std::unique_lock lk(mu);
    return cv.wait_for(lk, 5s, [&] { return bursts.size() >= n && lost >= lostCount; });
  }
};

TEST(ReceiveThread, HandsOverEachBurstOnceReadingAtMostEightyAtATime) {
  ScriptedTransport t;
  Collector c;
  {
    ReceiveThread rx(
        t,
        [&](std::string_view b) {
          std::lock_guard lk(c.mu);
          c.bursts.emplace_back(b);
          c.cv.notify_all();
        },
        [&] {
          std::lock_guard lk(c.mu);
          ++c.lost;
          c.cv.notify_all();
        });
    std::string big(200, 'x');
    t.Feed(big);
    ASSERT_TRUE(c.WaitFor(1));
    t.Feed("IIF\r", 0x4);  // a framing error reported with the next bytes
    ASSERT_TRUE(c.WaitFor(2));
    rx.Stop();  // wakes the blocked wait
  }
  ASSERT_EQ(c.bursts.size(), 2u);
  EXPECT_EQ(c.bursts[0], std::string(200, 'x'));  // 80 + 80 + 40, joined
  EXPECT_EQ(c.bursts[1], "<CE-4>IIF\r");
  EXPECT_EQ(c.lost, 0);
  EXPECT_GE(t.reads(), 3 + 1 + 2);  // every block read until nothing is left
}

TEST(ReceiveThread, ReportsAHangUpOnceAndEnds) {
  ScriptedTransport t;
  Collector c;
  ReceiveThread rx(
      t,
      [&](std::string_view b) {
        std::lock_guard lk(c.mu);
        c.bursts.emplace_back(b);
        c.cv.notify_all();
      },
      [&] {
        std::lock_guard lk(c.mu);
        ++c.lost;
        c.cv.notify_all();
      });
  t.Feed("GP");
  t.HangUp();
  ASSERT_TRUE(c.WaitFor(1, 1));
  rx.Stop();
  EXPECT_EQ(c.bursts.front(), "GP");
  EXPECT_EQ(c.lost, 1);
}

TEST(ReceiveThread, StopWithoutInputReturnsPromptlyAndTwice) {
  ScriptedTransport t;
  ReceiveThread rx(t, [](std::string_view) {}, [] {});
  const auto start = std::chrono::steady_clock::now();
  rx.Stop();
  rx.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace zib
