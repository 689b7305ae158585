#pragma once
// The byte stream to a mount controller: a serial port (a USB adapter, a
// built-in port, a pseudo-terminal) or a TCP connection to a mount or a
// serial server ("host:port"). Plain C++; the logic and its tests drive it
// through this interface and never touch a device.
//
// Threads: the receive thread calls WaitReadable and Read; writers call
// Write under the link's lock; Interrupt may be called from any thread and
// makes a WaitReadable in progress return at once. Every other call comes
// from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zib {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { Hardware, XonXoff, None };

// Line settings of a serial link (ignored by a TCP link).
struct LineSettings {
  int baud = 9600;  // bit/s; non-standard rates allowed where the device takes them
  int dataBits = 8;  // 7 or 8
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  FlowControl flow = FlowControl::None;
};

enum class WaitResult {
  Readable,     // input is waiting
  Interrupted,  // Interrupt() was called
  Timeout,      // nothing within the time-out
  Closed,       // the device or peer is gone (hang-up, unplugged, reset)
};

struct ReadResult {
  std::size_t count = 0;     // bytes read into the buffer
  std::uint32_t errors = 0;  // line error flags (overrun, parity, framing, break), 0 when none
  bool closed = false;       // the device or peer is gone
};

enum class WriteResult {
  Ok,       // every byte was handed to the device within the time-out
  Failed,   // the write started but did not complete (time-out, error)
  Refused,  // the device refused the write at once; nothing was sent
};

class ILinkTransport {
 public:
  virtual ~ILinkTransport() = default;
  // Applies the line settings. False with the system's own text in *error
  // when the device refuses them.
  virtual bool Configure(const LineSettings& s, std::string* error) = 0;
  virtual void SetDtr(bool on) = 0;
  // Drops unsent output and unread input.
  virtual void Purge() = 0;
  // Writes the bytes, waiting at most about a second for the device.
  virtual WriteResult Write(const char* data, std::size_t n) = 0;
  // Error flags of the last failed operation (0 when none).
  virtual std::uint32_t ErrorFlags() const = 0;
  // Blocks until input is waiting, the link is gone, Interrupt() is called
  // or timeoutMs passes (timeoutMs < 0: no time-out). Never spins.
  virtual WaitResult WaitReadable(int timeoutMs) = 0;
  // Reads what is waiting, at most n bytes, without blocking.
  virtual ReadResult Read(char* buf, std::size_t n) = 0;
  // Wakes a WaitReadable in progress (from any thread); later waits return
  // Interrupted until the transport is closed.
  virtual void Interrupt() = 0;
  // Closes the device (DTR dropped, output purged for a serial port).
  virtual void Close() = 0;
  // The name it was opened by.
  virtual std::string Name() const = 0;
};

// Opens a device path, a port name or "host:port". Null with a text in
// *error when it cannot be opened.
using TransportOpener = std::function<std::unique_ptr<ILinkTransport>(const std::string& name, std::string* error)>;

}  // namespace zib
