#include "platform/tcp_transport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/open_transport.h"

namespace zib {
namespace {

using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 with an ephemeral port; Accept gives the
// connection that stands for the mount.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 1) == 0) {
      socklen_t len = sizeof a;
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
  }
  ~Listener() {
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Accept() {
    peer_ = ::accept(fd_, nullptr, nullptr);
    return peer_ >= 0;
  }
  void Send(const std::string& s) { ASSERT_EQ(::send(peer_, s.data(), s.size(), 0), static_cast<ssize_t>(s.size())); }
  std::string Receive(std::size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      char buf[256];
      const ssize_t r = ::recv(peer_, buf, sizeof buf, 0);
      if (r <= 0) break;
      got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
  }
  void ClosePeer() {
    ::close(peer_);
    peer_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

std::unique_ptr<ILinkTransport> Connect(Listener& l) {
  std::string error;
  auto t = OpenTransport(l.address(), &error);
  EXPECT_NE(t, nullptr) << error;
  EXPECT_TRUE(l.Accept());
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

TEST(TcpTransport, CarriesBytesBothWaysAndIgnoresLineSettings) {
  Listener l;
  auto t = Connect(l);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name(), l.address());
  std::string error;
  EXPECT_TRUE(t->Configure(LineSettings{19200, 7, Parity::Even, StopBits::Two, FlowControl::Hardware}, &error));
  t->SetDtr(true);
  EXPECT_EQ(t->Write("#:GR#", 5), WriteResult::Ok);
  EXPECT_EQ(l.Receive(5), "#:GR#");
  l.Send("05:34.5#");
  EXPECT_EQ(ReadAll(*t, 8), "05:34.5#");
  EXPECT_EQ(t->ErrorFlags(), 0u);
}

TEST(TcpTransport, WaitWakesOnInputAndOnInterrupt) {
  Listener l;
  auto t = Connect(l);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->WaitReadable(50), WaitResult::Timeout);
  std::thread mount([&] {
    std::this_thread::sleep_for(50ms);
    l.Send("1");
  });
  EXPECT_EQ(t->WaitReadable(-1), WaitResult::Readable);
  mount.join();
  EXPECT_EQ(ReadAll(*t, 1), "1");

  WaitResult result = WaitResult::Readable;
  std::thread waiter([&] { result = t->WaitReadable(-1); });
  std::this_thread::sleep_for(30ms);
  t->Interrupt();
  waiter.join();
  EXPECT_EQ(result, WaitResult::Interrupted);
}

TEST(TcpTransport, PurgeDropsUnreadInput) {
  Listener l;
  auto t = Connect(l);
  ASSERT_NE(t, nullptr);
  l.Send("stale");
  ASSERT_EQ(t->WaitReadable(1000), WaitResult::Readable);
  t->Purge();
  EXPECT_EQ(t->WaitReadable(50), WaitResult::Timeout);
}

TEST(TcpTransport, PeerGoneReadsAsClosed) {
  Listener l;
  auto t = Connect(l);
  ASSERT_NE(t, nullptr);
  l.Send("R0\r\n");
  l.ClosePeer();
  // What was sent before the close is still delivered, then the close.
  EXPECT_EQ(ReadAll(*t, 4), "R0\r\n");
  ASSERT_EQ(t->WaitReadable(1000), WaitResult::Readable);
  char buf[8];
  const ReadResult r = t->Read(buf, sizeof buf);
  EXPECT_EQ(r.count, 0u);
  EXPECT_TRUE(r.closed);
  t->Close();
  EXPECT_EQ(t->Write("E\r\n", 3), WriteResult::Refused);
}

TEST(TcpTransport, ConnectFailures) {
  std::string error;
  EXPECT_EQ(TcpTransport::Connect("127.0.0.1:1", &error), nullptr);
  EXPECT_EQ(error, std::strerror(ECONNREFUSED));
  error.clear();
  EXPECT_EQ(TcpTransport::Connect("not an address", &error), nullptr);
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_EQ(TcpTransport::Connect("no-such-host.invalid:4030", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zib
