#include "platform/serial_transport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fd_io.h"
#include "platform/serial_baud.h"

namespace zib {

namespace {

// Speeds the termios table holds; any other goes through SetCustomBaud.
speed_t StandardSpeed(int baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return B0;
  }
}

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

void SetFraming(termios& t, const LineSettings& s) {
  t.c_cflag &= ~kFramingBits;
  t.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF | IXANY);
  t.c_cflag |= s.dataBits == 7 ? CS7 : CS8;
  switch (s.parity) {
    case Parity::None: break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  if (s.parity != Parity::None) t.c_iflag |= INPCK;
  // Linux has no one and a half stop bits: it sends two.
  if (s.stopBits != StopBits::One) t.c_cflag |= CSTOPB;
  switch (s.flow) {
    case FlowControl::Hardware: t.c_cflag |= CRTSCTS; break;
    case FlowControl::XonXoff:
      t.c_iflag |= IXON | IXOFF;
      t.c_cc[VSTART] = 17;
      t.c_cc[VSTOP] = 19;
      break;
    case FlowControl::None: break;
  }
}

// The framing the device took, as far as Configure asked for it.
bool FramingTaken(int fd, const termios& wanted) {
  termios got{};
  if (::tcgetattr(fd, &got) != 0) return false;
  return (got.c_cflag & kFramingBits) == (wanted.c_cflag & kFramingBits) &&
         (got.c_iflag & (IXON | IXOFF | INPCK)) == (wanted.c_iflag & (IXON | IXOFF | INPCK));
}

void ModemBits(int fd, int bits, bool on) {
  if (fd < 0) return;
  // A pseudo-terminal has no modem lines; the refusal is of no consequence.
  [[maybe_unused]] const int r = ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

}  // namespace

bool IsPseudoTerminalFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned major = ::major(st.st_rdev);
  // Unix98 pty slaves (136..143) and the old BSD-style ones (3).
  return (major >= 136 && major <= 143) || major == 3;
}

std::unique_ptr<SerialTransport> SerialTransport::Open(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (error != nullptr) *error = std::strerror(errno == EWOULDBLOCK ? EBUSY : errno);
    ::close(fd);
    return nullptr;
  }
  if (::isatty(fd) != 0) {
    // Further opens are refused while we hold it (root excepted).
    [[maybe_unused]] const int r = ::ioctl(fd, TIOCEXCL);
  }
  return Adopt(fd, path, error);
}

std::unique_ptr<SerialTransport> SerialTransport::Adopt(int fd, const std::string& name, std::string* error) {
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(EBADF);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  const int efd = fdio::MakeInterruptFd();
  if (efd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SerialTransport>(new SerialTransport(fd, efd, name, IsPseudoTerminalFd(fd)));
}

SerialTransport::SerialTransport(int fd, int efd, std::string name, bool pty)
    : fd_(fd), efd_(efd), name_(std::move(name)), pty_(pty) {
  serial_icounter_struct c{};
  if (::ioctl(fd_, TIOCGICOUNT, &c) == 0) {
    haveCounts_ = true;
    lastCounts_[0] = c.overrun;
    lastCounts_[1] = c.parity;
    lastCounts_[2] = c.frame;
    lastCounts_[3] = c.brk;
    lastCounts_[4] = c.buf_overrun;
  }
}

SerialTransport::~SerialTransport() {
  Close();
  fdio::CloseFd(efd_);
}

bool SerialTransport::Configure(const LineSettings& s, std::string* error) {
  auto fail = [&](int err) {
    if (error != nullptr) *error = std::strerror(err);
    return false;
  };
  if (fd_ < 0) return fail(EBADF);
  if (s.baud <= 0 || (s.dataBits != 7 && s.dataBits != 8)) return fail(EINVAL);
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return fail(errno);
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // With VMIN 1 a non-blocking read of nothing fails with EAGAIN, so a
  // read of 0 bytes means the line has hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const speed_t standard = StandardSpeed(s.baud);
  // A speed outside the table is set after the rest, through termios2.
  const speed_t table = standard != B0 ? standard : B38400;
  ::cfsetispeed(&t, table);
  ::cfsetospeed(&t, table);
  SetFraming(t, s);
  framingIgnored_ = false;
  // tcsetattr succeeds when any part was applied, so the framing is read back.
  int err = ::tcsetattr(fd_, TCSANOW, &t) != 0 ? errno : 0;
  if (err == 0 && !FramingTaken(fd_, t)) err = EINVAL;
  if (err != 0) {
    if (!pty_) return fail(err);
    // A pty moves bytes only: keep raw mode and speed, leave the framing.
    t.c_cflag &= ~kFramingBits;
    t.c_cflag |= CS8;
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(errno);
    framingIgnored_ = true;
  }
  if (standard == B0) {
    const int r = SetCustomBaud(fd_, s.baud);
    if (r != 0 && !pty_) return fail(r);
  }
  if (s.flow != FlowControl::Hardware) ModemBits(fd_, TIOCM_RTS, true);
  errorFlags_ = 0;
  return true;
}

void SerialTransport::SetDtr(bool on) { ModemBits(fd_, TIOCM_DTR, on); }

void SerialTransport::SetRts(bool on) { ModemBits(fd_, TIOCM_RTS, on); }

void SerialTransport::Purge() {
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

WriteResult SerialTransport::Write(const char* data, std::size_t n) {
  const WriteResult r = fdio::WriteAll(fd_, data, n, writeTimeoutMs_, false);
  errorFlags_ = r == WriteResult::Ok ? 0 : TakeLineErrors();
  return r;
}

WaitResult SerialTransport::WaitReadable(int timeoutMs) { return fdio::Wait(fd_, efd_, timeoutMs); }

ReadResult SerialTransport::Read(char* buf, std::size_t n) {
  ReadResult r;
  if (fd_ < 0) {
    r.closed = true;
    return r;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got > 0) {
      r.count = static_cast<std::size_t>(got);
    } else if (got == 0) {
      // End of file on a terminal: it has hung up.
      r.closed = n > 0;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      // EIO: the other side of a pty closed, or the adapter was unplugged.
      r.closed = true;
    }
    break;
  }
  r.errors = TakeLineErrors();
  return r;
}

std::uint32_t SerialTransport::TakeLineErrors() {
  if (!haveCounts_ || fd_ < 0) return 0;
  serial_icounter_struct c{};
  if (::ioctl(fd_, TIOCGICOUNT, &c) != 0) return 0;
  const int now[5] = {c.overrun, c.parity, c.frame, c.brk, c.buf_overrun};
  const std::uint32_t bits[5] = {kLineErrorOverrun, kLineErrorParity, kLineErrorFraming, kLineErrorBreak,
                                 kLineErrorInputOverflow};
  std::uint32_t flags = 0;
  for (int i = 0; i < 5; ++i) {
    if (now[i] != lastCounts_[i]) flags |= bits[i];
    lastCounts_[i] = now[i];
  }
  return flags;
}

void SerialTransport::Interrupt() { fdio::SignalInterrupt(efd_); }

void SerialTransport::Close() {
  if (fd_ < 0) return;
  ModemBits(fd_, TIOCM_DTR, false);
  ::tcflush(fd_, TCIOFLUSH);
  ::flock(fd_, LOCK_UN);
  fdio::CloseFd(fd_);
}

}  // namespace zib
