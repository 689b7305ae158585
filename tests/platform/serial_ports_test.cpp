#include "platform/serial_ports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace zib {
namespace {

namespace fs = std::filesystem;

TEST(SerialPorts, IsTcpAddress) {
  struct Case {
    const char* text;
    bool tcp;
  };
  const Case cases[] = {
      {"127.0.0.1:4030", true},        {"localhost:1", true},         {"mount.local:65535", true},
      {"[::1]:4030", true},            {"host:0", false},             {"host:65536", false},
      {"host:", false},                {":4030", false},              {"/dev/ttyUSB0", false},
      {"COM3", false},                 {"host:12a", false},           {"a:b:1", false},
      {"/dev/serial/by-id/x:1", false}, {"", false},                  {"[::1]4030", false},
      {"host:004030", false},          {"my host:4030", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTcpAddress(c.text), c.tcp) << c.text;
}

TEST(SerialPorts, NaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const Case cases[] = {
      {"ttyUSB2", "ttyUSB10", true}, {"ttyUSB10", "ttyUSB2", false}, {"ttyS9", "ttyS10", true},
      {"ttyS1", "ttyS1", false},     {"ttyS01", "ttyS2", true},      {"ttyACM0", "ttyS0", true},
      {"a", "a1", true},             {"usb-A-port1", "usb-A-port10", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// A machine with two adapters under stable names, a third without one, a
// modem, and built-in ports of which only some have a UART behind them.
TEST(SerialPorts, ListsStableNamesFirstThenLiveDevicesInNaturalOrder) {
  test::TempDir root;
  const fs::path dev = root.path() / "dev";
  fs::create_directories(dev / "serial/by-id");
  for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS1", "ttyS2",
                           "ttyS10", "ttySX", "ttyUSB", "tty0", "console"})
    test::WriteFile(dev / name, "");
  fs::create_symlink("../../ttyUSB1", dev / "serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
  fs::create_symlink("../../ttyUSB0", dev / "serial/by-id/usb-Prolific_PL2303-if00-port0");
  fs::create_symlink("../../ttyUSB7", dev / "serial/by-id/usb-unplugged-if00-port0");
  const fs::path tty = root.path() / "sys/class/tty";
  for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS2", "4"}, {"ttyS10", "4"}}) {
    fs::create_directories(tty / name);
    test::WriteFile(tty / name / "type", std::string(type) + "\n");
  }
  const std::string d = dev.string();
  const std::vector<std::string> expected = {
      d + "/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
      d + "/serial/by-id/usb-Prolific_PL2303-if00-port0",
      d + "/ttyUSB2",
      d + "/ttyUSB10",
      d + "/ttyACM0",
      d + "/ttyS0",
      d + "/ttyS2",
      d + "/ttyS10",
  };
  EXPECT_EQ(ListSerialPortsUnder(root.path().string()), expected);
}

TEST(SerialPorts, EmptyMachineListsNothing) {
  test::TempDir root;
  EXPECT_TRUE(ListSerialPortsUnder(root.path().string()).empty());
}

}  // namespace
}  // namespace zib
