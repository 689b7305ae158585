#include "platform/open_transport.h"

#include "platform/serial_ports.h"
#include "platform/serial_transport.h"
#include "platform/tcp_transport.h"

namespace zib {

std::unique_ptr<ILinkTransport> OpenTransport(const std::string& name, std::string* error) {
  if (IsTcpAddress(name)) return TcpTransport::Connect(name, error);
  return SerialTransport::Open(name, error);
}

}  // namespace zib
