#include "platform/serial_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <termios.h>
#include <thread>

#include "platform/open_transport.h"
#include "platform/serial_baud.h"
#include "pty_pair.h"
#include "temp_dir.h"

namespace zib {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::unique_ptr<SerialTransport> OpenPty(const test::PtyPair& pty, const LineSettings& s = {}) {
  std::string error;
  auto t = SerialTransport::Open(pty.slave(), &error);
  EXPECT_NE(t, nullptr) << error;
  if (t != nullptr) {
    EXPECT_TRUE(t->Configure(s, &error)) << error;
  }
  return t;
}

std::string ReadAll(ILinkTransport& t, std::size_t n) {
  std::string got;
  char buf[80];
  while (got.size() < n && t.WaitReadable(2000) == WaitResult::Readable) {
    const ReadResult r = t.Read(buf, sizeof buf);
    got.append(buf, r.count);
    if (r.closed) break;
  }
  return got;
}

TEST(SerialTransport, CarriesBytesBothWaysOnAPty) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsPseudoTerminal());
  EXPECT_EQ(t->Name(), pty.slave());
  const std::string cmd = "DVRAF4#0000ABCD\rDVDCR4#00001234\r";
  EXPECT_EQ(t->Write(cmd.data(), cmd.size()), WriteResult::Ok);
  EXPECT_EQ(pty.Receive(cmd.size()), cmd);
  // Raw mode: CR, DEL and the interrupt character pass unchanged, nothing is echoed.
  const std::string reply = std::string("GP#0000ABCD#FFFFFFFF#\r\x03\x7f\n\x11\x13", 27);
  pty.Send(reply);
  EXPECT_EQ(ReadAll(*t, reply.size()), reply);
  EXPECT_EQ(pty.Receive(1, 50), "");
}

// On a pty only raw mode and speed matter: framing the pty driver refuses
// is left out and the link still opens; 8N1 is taken as it is.
TEST(SerialTransport, PtyTakesEveryFramingButAppliesOnlyWhatItCan) {
  struct Case {
    const char* what;
    LineSettings s;
    bool framingIgnored;
  };
  const Case cases[] = {
      {"8N1 9600", {9600, 8, Parity::None, StopBits::One, FlowControl::None}, false},
      {"Temma 8E1 19200", {19200, 8, Parity::Even, StopBits::One, FlowControl::None}, true},
      {"7 data bits", {9600, 7, Parity::None, StopBits::One, FlowControl::None}, true},
      {"odd parity", {9600, 8, Parity::Odd, StopBits::Two, FlowControl::None}, true},
      {"mark parity", {9600, 8, Parity::Mark, StopBits::One, FlowControl::None}, true},
      {"space parity", {9600, 8, Parity::Space, StopBits::OneAndHalf, FlowControl::None}, true},
      {"xon/xoff", {9600, 8, Parity::None, StopBits::One, FlowControl::XonXoff}, false},
      {"hardware flow, 2 stop bits", {38400, 8, Parity::None, StopBits::Two, FlowControl::Hardware}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto t = SerialTransport::Open(pty.slave(), &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_TRUE(t->Configure(c.s, &error)) << error;
    EXPECT_EQ(t->FramingIgnored(), c.framingIgnored);
    EXPECT_EQ(ReadBaud(pty.master()), c.s.baud);
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.s.flow == FlowControl::Hardware);
    if (!c.framingIgnored) {
      EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.s.stopBits != StopBits::One);
    }
    if (c.s.flow == FlowControl::XonXoff) {
      EXPECT_NE(tio.c_iflag & IXON, 0u);
      EXPECT_EQ(tio.c_cc[VSTART], 17);
      EXPECT_EQ(tio.c_cc[VSTOP], 19);
    }
  }
}

// Rates outside the termios table (14.4k, 56k, 128k, 256k of the dialog) are set exactly.
TEST(SerialTransport, SetsNonStandardSpeeds) {
  for (const int baud : {110, 14400, 56000, 128000, 256000, 115200}) {
    SCOPED_TRACE(baud);
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    auto t = OpenPty(pty, LineSettings{baud, 8, Parity::None, StopBits::One, FlowControl::None});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ReadBaud(pty.master()), baud);
  }
}

// A device that is not a pty keeps the strict path: a refusal fails with the system's text.
TEST(SerialTransport, RefusalOnADeviceThatIsNotAPtyGivesTheSystemText) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "plain", "");
  for (const std::string& path : {std::string("/dev/null"), (dir.path() / "plain").string()}) {
    SCOPED_TRACE(path);
    std::string error;
    auto t = SerialTransport::Open(path, &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_FALSE(t->IsPseudoTerminal());
    error.clear();
    EXPECT_FALSE(t->Configure(LineSettings{19200, 8, Parity::Even, StopBits::One, FlowControl::None}, &error));
    EXPECT_EQ(error, std::strerror(ENOTTY));
    EXPECT_FALSE(t->FramingIgnored());
  }
  LineSettings bad;
  bad.dataBits = 6;
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto t = SerialTransport::Open(pty.slave(), &error);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->Configure(bad, &error));
  EXPECT_EQ(error, std::strerror(EINVAL));
}

TEST(SerialTransport, OpenFailsWithTheSystemTextAndHoldsTheDeviceAlone) {
  std::string error;
  EXPECT_EQ(SerialTransport::Open("/dev/zib-no-such-port", &error), nullptr);
  EXPECT_EQ(error, std::strerror(ENOENT));
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto first = OpenPty(pty);
  ASSERT_NE(first, nullptr);
  error.clear();
  EXPECT_EQ(SerialTransport::Open(pty.slave(), &error), nullptr);
  EXPECT_EQ(error, std::strerror(EBUSY));
  first->Close();
  // Once closed, it can be opened again.
  auto again = SerialTransport::Open(pty.slave(), &error);
  EXPECT_NE(again, nullptr) << error;
}

TEST(SerialTransport, WaitTimesOutWithoutInputAndWakesWhenItArrives) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  auto start = Clock::now();
  EXPECT_EQ(t->WaitReadable(100), WaitResult::Timeout);
  EXPECT_GE(Clock::now() - start, 90ms);
  char buf[8];
  const ReadResult empty = t->Read(buf, sizeof buf);
  EXPECT_EQ(empty.count, 0u);
  EXPECT_FALSE(empty.closed);

  std::thread mount([&] {
    std::this_thread::sleep_for(100ms);
    pty.Send("OK\r");
  });
  start = Clock::now();
  EXPECT_EQ(t->WaitReadable(-1), WaitResult::Readable);
  EXPECT_GE(Clock::now() - start, 50ms);
  mount.join();
  EXPECT_EQ(ReadAll(*t, 3), "OK\r");
}

TEST(SerialTransport, InterruptWakesABlockedWaitAndLaterWaits) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  std::atomic<bool> woke{false};
  WaitResult result = WaitResult::Readable;
  std::thread waiter([&] {
    result = t->WaitReadable(-1);
    woke = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(woke);
  t->Interrupt();
  waiter.join();
  EXPECT_EQ(result, WaitResult::Interrupted);
  EXPECT_EQ(t->WaitReadable(-1), WaitResult::Interrupted);
}

// The mount side going away (pty master closed, adapter unplugged) ends in
// Closed, not in an endless run of empty wake-ups.
TEST(SerialTransport, HangUpReadsAsClosed) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  pty.Send("OK\r");
  ASSERT_EQ(ReadAll(*t, 3), "OK\r");
  pty.CloseMaster();
  bool closed = false;
  char buf[80];
  for (int i = 0; i < 2 && !closed; ++i) {
    const WaitResult w = t->WaitReadable(1000);
    ASSERT_NE(w, WaitResult::Timeout);
    if (w == WaitResult::Closed) closed = true;
    else if (w == WaitResult::Readable) closed = t->Read(buf, sizeof buf).closed;
  }
  EXPECT_TRUE(closed);
  const std::string cmd = "GP\r";
  EXPECT_NE(t->Write(cmd.data(), cmd.size()), WriteResult::Ok);
}

TEST(SerialTransport, PurgeDropsUnreadInputAndCloseRefusesWrites) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  pty.Send("stale reply\r");
  ASSERT_EQ(t->WaitReadable(1000), WaitResult::Readable);
  t->Purge();
  EXPECT_EQ(t->WaitReadable(50), WaitResult::Timeout);
  pty.Send("GP#00000001#00000002#\r");
  EXPECT_EQ(ReadAll(*t, 22), "GP#00000001#00000002#\r");
  t->SetDtr(true);
  t->SetDtr(false);
  t->Close();
  EXPECT_EQ(t->Write("SP0\r", 4), WriteResult::Refused);
  char buf[4];
  EXPECT_TRUE(t->Read(buf, sizeof buf).closed);
  EXPECT_EQ(t->WaitReadable(10), WaitResult::Closed);
}

// A device that takes nothing more (flow stopped, the other side not
// reading) ends the write after the time-out instead of blocking.
TEST(SerialTransport, WriteGivesUpAfterItsTimeOut) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  auto t = OpenPty(pty);
  ASSERT_NE(t, nullptr);
  t->SetWriteTimeoutMs(100);
  const std::string big(1 << 20, 'x');
  const auto start = Clock::now();
  EXPECT_EQ(t->Write(big.data(), big.size()), WriteResult::Failed);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 90ms);
  EXPECT_LT(took, 1000ms);
  EXPECT_EQ(t->ErrorFlags(), 0u);
  // Part of it did go out.
  EXPECT_EQ(pty.Receive(16, 500).substr(0, 16), std::string(16, 'x'));
}

TEST(OpenTransport, ChoosesTheDeviceOrTheNetworkByName) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto serial = OpenTransport(pty.slave(), &error);
  ASSERT_NE(serial, nullptr) << error;
  EXPECT_NE(dynamic_cast<SerialTransport*>(serial.get()), nullptr);
  // Nothing listens on port 1 of this machine.
  EXPECT_EQ(OpenTransport("127.0.0.1:1", &error), nullptr);
  EXPECT_EQ(error, std::strerror(ECONNREFUSED));
}

}  // namespace
}  // namespace zib
