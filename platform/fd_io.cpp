#include "platform/fd_io.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zib::fdio {

int MakeInterruptFd() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void SignalInterrupt(int efd) {
  if (efd < 0) return;
  const std::uint64_t one = 1;
  // The counter only grows; a full counter (EAGAIN) is still readable.
  [[maybe_unused]] const ssize_t n = ::write(efd, &one, sizeof one);
}

WaitResult Wait(int fd, int efd, int timeoutMs) {
  if (fd < 0) return WaitResult::Closed;
  pollfd fds[2] = {{fd, POLLIN, 0}, {efd, POLLIN, 0}};
  const nfds_t count = efd >= 0 ? 2 : 1;
  for (;;) {
    const int r = ::poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Closed;
    }
    if (r == 0) return WaitResult::Timeout;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) return WaitResult::Interrupted;
    if ((fds[0].revents & POLLIN) != 0) return WaitResult::Readable;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return WaitResult::Closed;
    return WaitResult::Timeout;
  }
}

WriteResult WriteAll(int fd, const char* data, std::size_t n, int timeoutMs, bool socket) {
  if (fd < 0) return WriteResult::Refused;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = socket ? ::send(fd, data + done, n - done, MSG_NOSIGNAL) : ::write(fd, data + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WriteResult::Failed;
      pollfd p{fd, POLLOUT, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno != EINTR) return WriteResult::Failed;
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (p.revents & POLLOUT) == 0)
        return done == 0 ? WriteResult::Refused : WriteResult::Failed;
      continue;
    }
    return done == 0 ? WriteResult::Refused : WriteResult::Failed;
  }
  return WriteResult::Ok;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace zib::fdio
