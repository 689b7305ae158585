#pragma once
// A TCP connection to a mount or a serial server, named "host:port". Line
// settings and DTR mean nothing here: Configure and SetDtr succeed without
// effect, Purge drops unread input. A peer that closes or resets the
// connection reads as Closed.
#include <memory>
#include <string>

#include "platform/transport.h"

namespace zib {

class TcpTransport final : public ILinkTransport {
 public:
  // Resolves and connects, giving up after timeoutMs. Null with a text in
  // *error when no address of the host answers.
  static std::unique_ptr<TcpTransport> Connect(const std::string& hostPort, std::string* error, int timeoutMs = 5000);
  ~TcpTransport() override;
  TcpTransport(const TcpTransport&) = delete;
  TcpTransport& operator=(const TcpTransport&) = delete;

  bool Configure(const LineSettings& s, std::string* error) override;
  void SetDtr(bool on) override;
  void Purge() override;
  WriteResult Write(const char* data, std::size_t n) override;
  std::uint32_t ErrorFlags() const override { return 0; }
  WaitResult WaitReadable(int timeoutMs) override;
  ReadResult Read(char* buf, std::size_t n) override;
  void Interrupt() override;
  void Close() override;
  std::string Name() const override { return name_; }

 private:
  TcpTransport(int fd, int efd, std::string name);

  int fd_;
  int efd_;
  std::string name_;
};

// Splits "host:port" ("[v6]:port" too); false when it is not of that form.
bool SplitHostPort(const std::string& text, std::string* host, std::string* port);

}  // namespace zib
