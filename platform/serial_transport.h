#pragma once
// A serial port on Linux (termios): a USB adapter, a built-in port or a
// pseudo-terminal. Opened non-blocking, without becoming the controlling
// terminal, and exclusively (TIOCEXCL and an advisory lock), so two
// programs never share one mount.
//
// Pseudo-terminals carry bytes, not bits: the Linux pty driver refuses
// parity and 7 data bits. On a pty, framing the device cannot take (data
// bits, parity, stop bits, hardware flow) is ignored and Configure succeeds;
// only raw mode, speed and software flow matter there. On any other device
// a refused setting fails with the system's own text.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/transport.h"

namespace zib {

// Line error flags reported by Read and ErrorFlags (the values a Windows
// driver gives its comm errors, so the "<CE-%u>" texts read the same).
inline constexpr std::uint32_t kLineErrorInputOverflow = 0x01;
inline constexpr std::uint32_t kLineErrorOverrun = 0x02;
inline constexpr std::uint32_t kLineErrorParity = 0x04;
inline constexpr std::uint32_t kLineErrorFraming = 0x08;
inline constexpr std::uint32_t kLineErrorBreak = 0x10;

class SerialTransport final : public ILinkTransport {
 public:
  // Opens a device path. Null with the system's text in *error when it
  // cannot be opened or another program holds it.
  static std::unique_ptr<SerialTransport> Open(const std::string& path, std::string* error);
  // Takes over an open descriptor (made non-blocking here); for devices
  // opened elsewhere, e.g. a pty pair.
  static std::unique_ptr<SerialTransport> Adopt(int fd, const std::string& name, std::string* error);
  ~SerialTransport() override;
  SerialTransport(const SerialTransport&) = delete;
  SerialTransport& operator=(const SerialTransport&) = delete;

  bool Configure(const LineSettings& s, std::string* error) override;
  void SetDtr(bool on) override;
  void SetRts(bool on);
  void Purge() override;
  WriteResult Write(const char* data, std::size_t n) override;
  std::uint32_t ErrorFlags() const override { return errorFlags_; }
  WaitResult WaitReadable(int timeoutMs) override;
  ReadResult Read(char* buf, std::size_t n) override;
  void Interrupt() override;
  void Close() override;
  std::string Name() const override { return name_; }

  // How long Write waits for the device in all (1000 ms unless changed).
  void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = ms; }

  // True when the device is a pseudo-terminal.
  bool IsPseudoTerminal() const { return pty_; }
  // True when the last Configure left framing out because the device is a
  // pseudo-terminal that cannot take it.
  bool FramingIgnored() const { return framingIgnored_; }

 private:
  SerialTransport(int fd, int efd, std::string name, bool pty);
  std::uint32_t TakeLineErrors();

  int fd_;
  int efd_;
  std::string name_;
  bool pty_;
  bool framingIgnored_ = false;
  bool haveCounts_ = false;
  int lastCounts_[5] = {0, 0, 0, 0, 0};  // overrun, parity, frame, brk, buf_overrun
  std::uint32_t errorFlags_ = 0;
  int writeTimeoutMs_ = 1000;
};

// True for a pseudo-terminal (by its device number).
bool IsPseudoTerminalFd(int fd);

}  // namespace zib
