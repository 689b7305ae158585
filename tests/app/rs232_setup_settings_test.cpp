// The stored port of the connection dialog, and the mapping between the
// settings record and the dialog's controller settings.
#include "app/rs232_setup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes.h"
#include "platform/file_settings_store.h"
#include "temp_dir.h"

namespace zib {
namespace {

using test::MemoryStore;

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A record whose controller values all differ from their defaults.
Settings ControllerValues() {
  Settings s;
  s.TargetScope = 1;
  s.MountId = 1;
  s.MotorSpeed = 0;
  s.ScopePos = 1;
  s.ScopeDir = 1;
  s.CycleStepRA = 1234567;
  s.CycleStepDC = 7654321;
  s.SlowDownRA = 21;
  s.SlowDownDC = 22;
  s.MotorRevDrvRA = true;
  s.MotorRevDrvDC = true;
  s.ScopeScale = 120;
  s.DCAlarm = 70;
  s.AltAlarm = 81;
  s.SafeStopHA = 15;
  s.SafeStopAlt = -15;
  s.CorrDrvSpd = 0;
  s.IsPassZenith = true;
  s.CommPortNo = 4;
  s.CommPortName = "/dev/ttyACM0";
  return s;
}

TEST(CommPortName, AStoreFileWrittenBeforeItLoadsEveryValueWithoutAnError) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  Settings saved = ControllerValues();
  saved.LangMode = 2;  // the last of the 77
  ASSERT_EQ(SaveSettings(store, saved), std::nullopt);

  // The same file as a version without the port name writes it.
  std::string text = ReadFile(file);
  const size_t at = text.find("\"CommPortName\"");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find('\n', at);
  ASSERT_NE(end, std::string::npos);
  text.erase(at, end + 1 - at);
  ASSERT_EQ(text.find("CommPortName"), std::string::npos);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  Settings loaded;
  const LoadSettingsResult r = LoadSettings(store, loaded);
  EXPECT_TRUE(r.keyFound);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(loaded.CommPortName, "");
  Settings expected = saved;
  expected.CommPortName.clear();
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(loaded.CommPortNo, 4);
}

TEST(CommPortName, SaveAndLoadKeepItBesideThePortNumber) {
  const char* names[] = {"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
                         "mount.example.org:4030", "/dev/ttyS0", ""};
  for (const char* name : names) {
    test::TempDir dir;
    FileSettingsStore store(dir.path() / "Zib.reg");
    Settings saved = ControllerValues();
    saved.CommPortName = name;
    ASSERT_EQ(SaveSettings(store, saved), std::nullopt);
    Settings loaded;
    loaded.CommPortName = "/left/over";
    const LoadSettingsResult r = LoadSettings(store, loaded);
    EXPECT_TRUE(r.complete) << name;
    EXPECT_TRUE(r.errors.empty()) << name;
    EXPECT_EQ(loaded.CommPortName, name);
    EXPECT_EQ(loaded.CommPortNo, 4);
    EXPECT_EQ(loaded, saved) << name;
  }
}

TEST(CommPortName, AStoredValueOfTheWrongKindOrTooLongIsAnError) {
  struct Case {
    const char* what;
    RegValue value;
    const char* error;
  };
  RegistryKey dword;
  dword.WriteDword("CommPortName", 3);
  RegistryKey longText;
  longText.WriteString("CommPortName", std::string(128, 'p'));
  const Case cases[] = {
      {"a number", dword.Values().front(), "'CommPortName' のデータ型が不正です"},
      {"128 characters", longText.Values().front(), "'CommPortName' の取得に失敗しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    ASSERT_EQ(SaveSettings(store, ControllerValues()), std::nullopt);
    store.key->Set(c.value);
    Settings s;
    const LoadSettingsResult r = LoadSettings(store, s);
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], c.error);
    EXPECT_EQ(s.CommPortName, "");
    EXPECT_EQ(s.LangMode, ControllerValues().LangMode);  // the 77 were read
  }
}

TEST(CommPortName, ANameTheStoreCannotHoldIsNotWritten) {
  MemoryStore store;
  Settings s;
  s.CommPortName = std::string(128, 'x');
  EXPECT_EQ(SaveSettings(store, s), "'CommPortName' の設定に失敗しました");
  EXPECT_EQ(store.writes, 0);
}

TEST(Rs232SetupSettings, TheDialogSeesTheStoredControllerValuesAndPort) {
  const Settings s = ControllerValues();
  const Rs232SetupInput in = Rs232SetupInputOf(s);
  const ControllerSettings& c = in.ctl;
  EXPECT_EQ(c.TargetScope, 1);
  EXPECT_EQ(c.MountId, 1);
  EXPECT_EQ(c.MotorSpeed, 0);
  EXPECT_EQ(c.ScopePos, 1);
  EXPECT_EQ(c.ScopeDir, 1);
  EXPECT_EQ(c.CycleStepRA, 1234567);
  EXPECT_EQ(c.CycleStepDC, 7654321);
  EXPECT_EQ(c.SlowDownRA, 21);
  EXPECT_EQ(c.SlowDownDC, 22);
  EXPECT_TRUE(c.MotorRevDrvRA);
  EXPECT_TRUE(c.MotorRevDrvDC);
  EXPECT_EQ(c.ScopeScale, 120);
  EXPECT_EQ(c.DCAlarm, 70);
  EXPECT_EQ(c.AltAlarm, 81);
  EXPECT_EQ(c.SafeStopHA, 15);
  EXPECT_EQ(c.SafeStopAlt, -15);
  EXPECT_EQ(c.CorrDrvSpd, 0);
  EXPECT_TRUE(c.IsPassZenith);
  EXPECT_EQ(in.portName, "/dev/ttyACM0");
}

TEST(Rs232SetupSettings, OkWritesTheControllerValuesAndThePortIntoTheSettings) {
  // The request carries every value of ControllerValues() on a record of
  // defaults: afterwards they equal, and nothing else changed.
  Settings target = ControllerValues();
  target.ScopePos = 0;  // a fork mount: the tube is east
  ConnectRequest r;
  r.ctl = Rs232SetupInputOf(target).ctl;
  r.ctl.ScopePos = 1;
  r.conn.port = "10.0.0.7:23";
  r.conn.baudIndex = 8;
  r.logging = true;
  Settings s;
  s.CommPortNo = 9;
  s.Hobs = 12.5;
  ApplyConnectRequest(r, s);
  Settings expected = target;
  expected.CommPortNo = 9;
  expected.CommPortName = "10.0.0.7:23";
  expected.Hobs = 12.5;
  EXPECT_EQ(s, expected);

  // German mount: the tube position is taken as chosen.
  r.ctl.MountId = kMountGermanEq;
  ApplyConnectRequest(r, s);
  EXPECT_EQ(s.ScopePos, 1);
  EXPECT_EQ(s.MountId, kMountGermanEq);
}

}  // namespace
}  // namespace zib
