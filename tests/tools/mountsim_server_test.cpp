#include "sim_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "control/receive_thread.h"
#include "platform/serial_transport.h"
#include "platform/tcp_transport.h"
#include "sim_link.h"

namespace zib::mountsim {
namespace {

using namespace std::chrono_literals;

// Reads from the transport until n bytes came or nothing more arrives.
std::string Receive(ILinkTransport& link, std::size_t n, int waitMs = 2000) {
  std::string got;
  char buf[80];
  while (got.size() < n && link.WaitReadable(waitMs) == WaitResult::Readable) {
    const ReadResult r = link.Read(buf, sizeof buf);
    got.append(buf, r.count);
    if (r.closed) break;
  }
  return got;
}

std::string Ask(ILinkTransport& link, const std::string& cmd, std::size_t replyLength) {
  EXPECT_EQ(link.Write(cmd.data(), cmd.size()), WriteResult::Ok);
  return Receive(link, replyLength);
}

TEST(MountSimServer, EDave2OverAPtyWithSteppedTime) {
  Options o;
  o.stepsRa = o.stepsDc = 506757;
  PtyMount m(o);
  ASSERT_NE(m.link, nullptr);
  EXPECT_EQ(Ask(*m.link, "GP\r", 22), "GP#00000000#00000000#\r");
  EXPECT_EQ(Ask(*m.link, "DVRAF1\r", 3), "OK\r");
  m.Step(3600.0);  // an hour of simulated time, no wall-clock wait
  EXPECT_EQ(Ask(*m.link, "GP\r", 22), "GP#0000527A#00000000#\r");  // 21114 steps
  EXPECT_EQ(m.server.WithSim([](MountSimulator& s) { return s.Counter(0); }), 21114);
}

TEST(MountSimServer, SplitReplyArrivesInTwoBurstsAsTimeMoves) {
  Options o;
  o.faults.split = true;
  PtyMount m(o);
  ASSERT_NE(m.link, nullptr);
  EXPECT_EQ(Ask(*m.link, "ST\r", 5), "STI##");
  EXPECT_EQ(m.link->WaitReadable(100), WaitResult::Timeout);
  m.Step(0.05);
  EXPECT_EQ(Receive(*m.link, 5), "I###\r");
}

TEST(MountSimServer, HangUpClosesTheLink) {
  Options o;
  o.faults.hangupAfter = 30.0;
  PtyMount m(o);
  ASSERT_NE(m.link, nullptr);
  EXPECT_EQ(Ask(*m.link, "SP1\r", 3), "OK\r");
  m.Step(30.0);
  bool closed = false;
  char buf[80];
  for (int i = 0; i < 3 && !closed; ++i) {
    const WaitResult w = m.link->WaitReadable(2000);
    ASSERT_NE(w, WaitResult::Timeout);
    closed = w == WaitResult::Closed || m.link->Read(buf, sizeof buf).closed;
  }
  EXPECT_TRUE(closed);
  EXPECT_TRUE(m.server.HungUp());
}

TEST(MountSimServer, TcpServesEachKind) {
  struct Case {
    Kind kind;
    std::string cmd;
    std::string reply;
  };
  const Case cases[] = {
      {Kind::EDave2, "VR\r", "VR#EDAVE2-V2.1#\r"},
      {Kind::Lx200, "#:GD#", "+00\xDF" "00#"},
      {Kind::Temma, "E\r\n", "E00000+00000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    ManualClock clock;
    Options o;
    o.kind = c.kind;
    MountSimulator sim(o);
    SimServer server(sim, clock.source());
    int port = 0;
    std::string error;
    ASSERT_TRUE(server.ListenTcp(0, &port, &error)) << error;
    ASSERT_TRUE(server.Start());
    auto link = TcpTransport::Connect("127.0.0.1:" + std::to_string(port), &error);
    ASSERT_NE(link, nullptr) << error;
    EXPECT_EQ(Ask(*link, c.cmd, c.reply.size()), c.reply);
    server.HangUp();
    char buf[8];
    ASSERT_EQ(link->WaitReadable(2000), WaitResult::Readable);
    EXPECT_TRUE(link->Read(buf, sizeof buf).closed);
  }
}

// The program disconnects and connects again: the simulator serves the new connection.
TEST(MountSimServer, TcpServesTheNextConnection) {
  ManualClock clock;
  MountSimulator sim(Options{});
  SimServer server(sim, clock.source());
  int port = 0;
  std::string error;
  ASSERT_TRUE(server.ListenTcp(0, &port, &error)) << error;
  ASSERT_TRUE(server.Start());
  const std::string address = "127.0.0.1:" + std::to_string(port);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto link = TcpTransport::Connect(address, &error);
    ASSERT_NE(link, nullptr) << error;
    EXPECT_EQ(Ask(*link, "ST\r", 10), "STI##I###\r");
    link->Close();
  }
  EXPECT_FALSE(server.HungUp());
}

// The receive thread over the real pty link: what waits is handed over in
// one call, and the mount going away is reported once, without spinning.
TEST(MountSimServer, ReceiveThreadOverAPty) {
  Options o;
  o.stepsRa = o.stepsDc = 506757;
  PtyMount m(o);
  ASSERT_NE(m.link, nullptr);
  // Ten replies wait before the thread starts: one burst of 10 x 3 + 22 characters.
  const std::string cmds = "SP1\rSP1\rSP1\rSP1\rSP1\rSP1\rSP1\rSP1\rSP1\rSP1\rGP\r";
  ASSERT_EQ(m.link->Write(cmds.data(), cmds.size()), WriteResult::Ok);
  const std::string expected = std::string(30, ' ').replace(0, 30, "OK\rOK\rOK\rOK\rOK\rOK\rOK\rOK\rOK\rOK\r") +
                               "GP#00000000#00000000#\r";
  ASSERT_EQ(m.link->WaitReadable(2000), WaitResult::Readable);
  std::this_thread::sleep_for(100ms);  // let all of it arrive

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> bursts;
  int lost = 0;
  ReceiveThread thread(
      *m.link,
      [&](std::string_view b) {
        std::lock_guard lk(mu);
        bursts.emplace_back(b);
        cv.notify_all();
      },
      [&] {
        std::lock_guard lk(mu);
        ++lost;
        cv.notify_all();
      });
  {
    std::unique_lock lk(mu);
    ASSERT_TRUE(cv.wait_for(lk, 2s, [&] { return !bursts.empty(); }));
    EXPECT_EQ(bursts, std::vector<std::string>{expected});
  }
  const auto cpuBefore = std::clock();
  m.server.HangUp();
  {
    std::unique_lock lk(mu);
    ASSERT_TRUE(cv.wait_for(lk, 2s, [&] { return lost > 0; }));
  }
  std::this_thread::sleep_for(200ms);
  {
    std::lock_guard lk(mu);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(bursts.size(), 1u);
  }
  // Well under the 200 ms the test slept: the thread ended instead of spinning.
  EXPECT_LT(static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC, 0.1);
  thread.Stop();
}

// A megabyte of random bytes from the mount goes through the pty and the
// receive thread whole, in hand-overs no larger than the thread's bound,
// and the link answers normally afterwards.
TEST(MountSimServer, MegabyteOfNoiseOverAPty) {
  Options o;
  o.faults.noiseBytes = 1 << 20;
  o.faults.seed = 11;
  PtyMount m(o);
  ASSERT_NE(m.link, nullptr);
  std::mutex mu;
  std::condition_variable cv;
  std::string all;
  std::size_t largest = 0;
  ReceiveThread thread(
      *m.link,
      [&](std::string_view b) {
        std::lock_guard lk(mu);
        all += b;
        largest = std::max(largest, b.size());
        cv.notify_all();
      },
      [] {});
  ASSERT_EQ(m.link->Write("SP1\r", 4), WriteResult::Ok);
  {
    std::unique_lock lk(mu);
    ASSERT_TRUE(cv.wait_for(lk, 20s, [&] { return all.size() >= (1u << 20) + 3; }));
    EXPECT_EQ(all.size(), (1u << 20) + 3);
    EXPECT_EQ(all.substr(1 << 20), "OK\r");
    EXPECT_LE(largest, 1024u);
    all.clear();
  }
  ASSERT_EQ(m.link->Write("ST\r", 3), WriteResult::Ok);
  std::unique_lock lk(mu);
  ASSERT_TRUE(cv.wait_for(lk, 2s, [&] { return all.size() >= 10; }));
  EXPECT_EQ(all, "STI##I###\r");
}

}  // namespace
}  // namespace zib::mountsim
