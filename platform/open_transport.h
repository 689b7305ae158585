#pragma once
// Opens the link the user named: a TCP connection for "host:port", a serial
// device otherwise. Matches TransportOpener.
#include <memory>
#include <string>

#include "platform/transport.h"

namespace zib {

std::unique_ptr<ILinkTransport> OpenTransport(const std::string& name, std::string* error);

}  // namespace zib
