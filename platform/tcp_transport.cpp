#include "platform/tcp_transport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fd_io.h"

namespace zib {

namespace {

constexpr int kWriteTimeoutMs = 1000;

// Connects one address within timeoutMs; the socket on success, else -1
// with errno set.
int ConnectOne(const addrinfo& ai, int timeoutMs) {
  const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return -1;
  int err = 0;
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      err = errno;
    } else {
      pollfd p{fd, POLLOUT, 0};
      int r;
      do {
        r = ::poll(&p, 1, timeoutMs);
      } while (r < 0 && errno == EINTR);
      if (r == 0) {
        err = ETIMEDOUT;
      } else if (r < 0) {
        err = errno;
      } else {
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

bool SplitHostPort(const std::string& text, std::string* host, std::string* port) {
  std::string h;
  std::string p;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    h = text.substr(1, close - 1);
    p = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
    if (h.find(':') != std::string::npos) return false;
  }
  if (h.empty() || p.empty() || p.size() > 5 || h.find('/') != std::string::npos) return false;
  long value = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  for (char c : h)
    if (c == ' ' || c == '\t') return false;
  if (host != nullptr) *host = h;
  if (port != nullptr) *port = p;
  return true;
}

std::unique_ptr<TcpTransport> TcpTransport::Connect(const std::string& hostPort, std::string* error, int timeoutMs) {
  std::string host;
  std::string port;
  if (!SplitHostPort(hostPort, &host, &port)) {
    if (error != nullptr) *error = std::strerror(EINVAL);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int gai = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (gai != 0) {
    if (error != nullptr) *error = ::gai_strerror(gai);
    return nullptr;
  }
  int fd = -1;
  int lastErr = ECONNREFUSED;
  for (const addrinfo* ai = list; ai != nullptr && fd < 0; ai = ai->ai_next) {
    fd = ConnectOne(*ai, timeoutMs);
    if (fd < 0) lastErr = errno;
  }
  ::freeaddrinfo(list);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(lastErr);
    return nullptr;
  }
  const int efd = fdio::MakeInterruptFd();
  if (efd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TcpTransport>(new TcpTransport(fd, efd, hostPort));
}

TcpTransport::TcpTransport(int fd, int efd, std::string name) : fd_(fd), efd_(efd), name_(std::move(name)) {}

TcpTransport::~TcpTransport() {
  Close();
  fdio::CloseFd(efd_);
}

bool TcpTransport::Configure(const LineSettings&, std::string*) { return true; }

void TcpTransport::SetDtr(bool) {}

void TcpTransport::Purge() {
  if (fd_ < 0) return;
  char sink[512];
  // Unread input only; what was sent is on its way.
  while (::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
}

WriteResult TcpTransport::Write(const char* data, std::size_t n) {
  return fdio::WriteAll(fd_, data, n, kWriteTimeoutMs, true);
}

WaitResult TcpTransport::WaitReadable(int timeoutMs) { return fdio::Wait(fd_, efd_, timeoutMs); }

ReadResult TcpTransport::Read(char* buf, std::size_t n) {
  ReadResult r;
  if (fd_ < 0) {
    r.closed = true;
    return r;
  }
  for (;;) {
    const ssize_t got = ::recv(fd_, buf, n, MSG_DONTWAIT);
    if (got > 0) {
      r.count = static_cast<std::size_t>(got);
    } else if (got == 0) {
      r.closed = n > 0;  // orderly shutdown by the peer
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      r.closed = true;  // reset, unreachable
    }
    break;
  }
  return r;
}

void TcpTransport::Interrupt() { fdio::SignalInterrupt(efd_); }

void TcpTransport::Close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  fdio::CloseFd(fd_);
}

}  // namespace zib
