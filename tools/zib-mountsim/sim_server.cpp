#include "sim_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace zib::mountsim {

namespace {

// Longest sleep of the serving thread: replies held back by a delay or a
// split go out at most this late.
constexpr int kTickMs = 10;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

SimServer::SimServer(MountSimulator& sim, TimeSource now) : sim_(sim), now_(std::move(now)) {
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SimServer::~SimServer() {
  Stop();
  CloseFd(master_);
  CloseFd(slave_);
  CloseFd(listen_);
  CloseFd(client_);
  CloseFd(wake_);
}

bool SimServer::OpenPty(std::string* slavePath, std::string* error) {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  // No echo, no line editing until the program sets its own modes.
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  SetNonBlocking(master_);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  if (slavePath != nullptr) *slavePath = name;
  return true;
}

bool SimServer::ListenTcp(int port, int* boundPort, std::string* error) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_ < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  const int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 1) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    CloseFd(listen_);
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  if (boundPort != nullptr) *boundPort = ntohs(addr.sin_port);
  return true;
}

bool SimServer::Start() {
  if (thread_.joinable() || (master_ < 0 && listen_ < 0) || wake_ < 0) return false;
  stop_ = false;
  {
    std::lock_guard lock(mu_);
    sim_.Connected(now_());
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SimServer::Stop() {
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
}

void SimServer::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void SimServer::HangUp() {
  hangUpNow_ = true;
  Wake();
}

void SimServer::DropLink() {
  hungUp_ = true;
  unsent_.clear();
  if (master_ >= 0) {
    // Closing both ends of the pty hangs up every open slave.
    CloseFd(master_);
    CloseFd(slave_);
  }
  CloseFd(client_);
}

void SimServer::Serve(int fd, bool socket) {
  char buf[512];
  for (;;) {
    const ssize_t n = socket ? ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) : ::read(fd, buf, sizeof buf);
    if (n > 0) {
      std::lock_guard lock(mu_);
      sim_.OnInput(std::string_view(buf, static_cast<std::size_t>(n)), now_());
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (socket && (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))) {
      CloseFd(client_);  // the program went away (closed or reset); wait for the next one
      unsent_.clear();
    }
    break;
  }
}

void SimServer::Run() {
  while (!stop_) {
    if (hangUpNow_.exchange(false)) DropLink();
    {
      std::lock_guard lock(mu_);
      const double now = now_();
      if (!hungUp_ && sim_.HangupDue(now)) {
        DropLink();
      } else {
        unsent_ += sim_.TakeOutput(now);
      }
    }
    const int io = master_ >= 0 ? master_ : client_;
    if (io >= 0 && !unsent_.empty()) {
      const ssize_t w = io == client_ ? ::send(io, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                                      : ::write(io, unsent_.data(), unsent_.size());
      if (w > 0) unsent_.erase(0, static_cast<std::size_t>(w));
    } else if (io < 0) {
      unsent_.clear();
    }
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {wake_, POLLIN, 0};
    if (io >= 0) fds[count++] = {io, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
    if (listen_ >= 0 && client_ < 0) fds[count++] = {listen_, POLLIN, 0};
    if (::poll(fds, count, kTickMs) <= 0) continue;
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t v = 0;
      [[maybe_unused]] const ssize_t n = ::read(wake_, &v, sizeof v);
    }
    for (nfds_t i = 1; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == listen_) {
        client_ = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client_ >= 0) {
          std::lock_guard lock(mu_);
          sim_.Connected(now_());
          hungUp_ = false;
        }
      } else if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        Serve(fds[i].fd, fds[i].fd == client_);
      }
    }
  }
}

}  // namespace zib::mountsim
