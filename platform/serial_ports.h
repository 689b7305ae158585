#pragma once
// The serial ports of this machine, for the connection dialog's port list:
// stable names under /dev/serial/by-id first (where they exist), then
// /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* that answer as serial devices, each
// group in natural order. Plain C++.
#include <string>
#include <vector>

namespace zib {

std::vector<std::string> ListSerialPorts();

// True for a text of the form host:port (port 1..65535), which the program
// opens as a TCP connection instead of a device.
bool IsTcpAddress(const std::string& name);

// The list as ListSerialPorts makes it, for a file tree rooted at root
// ("/" for the machine itself; tests pass a folder of their own).
std::vector<std::string> ListSerialPortsUnder(const std::string& root);

// Natural order: digit runs compare by value ("ttyUSB2" before "ttyUSB10").
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace zib
