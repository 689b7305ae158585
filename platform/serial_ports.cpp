#include "platform/serial_ports.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/tcp_transport.h"

namespace zib {

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a built-in port has a UART behind it: the kernel reports the UART
// type in sysfs (0 when nothing answers); without sysfs, ask the device.
bool BuiltInPortPresent(const fs::path& root, const std::string& name, const fs::path& device) {
  std::ifstream type(root / "sys/class/tty" / name / "type");
  if (type) {
    int value = 0;
    type >> value;
    return static_cast<bool>(type) && value != 0;
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return present;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ei = i;
      std::size_t ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Compare the numbers by value: drop leading zeros, then length, then digits.
      std::size_t si = i;
      std::size_t sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

std::vector<std::string> ListSerialPortsUnder(const std::string& rootText) {
  const fs::path root = rootText.empty() ? fs::path("/") : fs::path(rootText);
  std::vector<std::string> result;
  std::set<fs::path> covered;  // devices already listed by a stable name
  std::error_code ec;

  std::vector<std::string> stable;
  for (const auto& e : fs::directory_iterator(root / "dev/serial/by-id", ec)) {
    std::error_code ec2;
    const fs::path target = fs::canonical(e.path(), ec2);
    if (ec2) continue;  // a dangling link: the device is gone
    covered.insert(target);
    stable.push_back(e.path().string());
  }
  std::sort(stable.begin(), stable.end(), NaturalLess);
  result.insert(result.end(), stable.begin(), stable.end());

  const char* const groups[] = {"ttyUSB", "ttyACM", "ttyS"};
  for (const char* prefix : groups) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(root / "dev", ec)) {
      const std::string name = e.path().filename().string();
      const std::string p(prefix);
      if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0) continue;
      if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(p.size()), name.end(), IsDigit)) continue;
      std::error_code ec2;
      const fs::path target = fs::canonical(e.path(), ec2);
      if (!ec2 && covered.count(target) != 0) continue;
      if (p == "ttyS" && !BuiltInPortPresent(root, name, e.path())) continue;
      found.push_back(e.path().string());
    }
    std::sort(found.begin(), found.end(), NaturalLess);
    result.insert(result.end(), found.begin(), found.end());
  }
  return result;
}

std::vector<std::string> ListSerialPorts() { return ListSerialPortsUnder("/"); }

bool IsTcpAddress(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  return SplitHostPort(name, nullptr, nullptr);
}

}  // namespace zib
