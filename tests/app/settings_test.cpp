#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "chart/canvas.h"
#include "platform/file_settings_store.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

using test::MemoryStore;


// A record in which every value differs from its default, floats chosen for
// awkward bit patterns.
Settings Distinct() {
  Settings s;
  int n = 0;
  VisitSettings(s, [&](std::string_view name, auto& m) {
    using T = std::decay_t<decltype(m)>;
    ++n;
    if constexpr (std::is_same_v<T, double>) {
      m = n % 3 == 0 ? -0.0 : (n % 3 == 1 ? 0.1 * n + 1e-300 : std::nextafter(1.0 / 3.0, 1.0) * n);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      m = n % 2 ? -n * 1000003 : std::numeric_limits<int32_t>::max() - n;
    } else if constexpr (std::is_same_v<T, bool>) {
      m = !m;
    } else {
      m = std::string("/data/") + std::string(name) + "/星表";
    }
  });
  s.tLong = 139.74135;  // a real-looking site
  s.gLat = -35.6581;
  return s;
}

// Bitwise comparison of every value; reports the first that differs.
std::string FirstDifference(const Settings& a, const Settings& b) {
  std::vector<std::string> bits;
  VisitSettings(a, [&](std::string_view, const auto& m) {
    using T = std::decay_t<decltype(m)>;
    if constexpr (std::is_same_v<T, std::string>) bits.push_back(m);
    else bits.emplace_back(reinterpret_cast<const char*>(&m), sizeof m);
  });
  size_t i = 0;
  std::string diff;
  VisitSettings(b, [&](std::string_view name, const auto& m) {
    using T = std::decay_t<decltype(m)>;
    std::string mine;
    if constexpr (std::is_same_v<T, std::string>) mine = m;
    else mine.assign(reinterpret_cast<const char*>(&m), sizeof m);
    if (diff.empty() && mine != bits[i]) diff = std::string(name);
    ++i;
  });
  return diff;
}

TEST(SettingsList, HasTheValuesInStoreOrderWithTheirTypes) {
  const auto& list = SettingList();
  EXPECT_EQ(list.front().name, "tLong");
  EXPECT_EQ(list[16].name, "TargetScope");
  EXPECT_EQ(list[48].name, "HipCat");
  EXPECT_EQ(list[48].type, StoreType::Text);
  EXPECT_EQ(list[75].name, "IsFstar");
  EXPECT_EQ(list.back().name, "LangMode");
  int floats = 0, ints = 0, flags = 0, texts = 0;
  for (const auto& s : list) {
    floats += s.type == StoreType::Float;
    ints += s.type == StoreType::Integer;
    flags += s.type == StoreType::Flag;
    texts += s.type == StoreType::Text;
  }
  // 4 site + BacklashDC + preRA/preDC/preHA + 4 pointing parameters
  EXPECT_EQ(floats, 12);
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(flags, 25);
  EXPECT_EQ(ints, 38);
}

TEST(LoadSettings, FirstRunKeepsEveryDefaultAndWritesNothing) {
  MemoryStore store;
  Settings s;
  LoadSettingsResult r = LoadSettings(store, s);
  EXPECT_FALSE(r.keyFound);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(s, Settings{});
  // The defaults as the program documents them.
  EXPECT_EQ(s.Hobs, 220.0);
  EXPECT_EQ(s.TimeZone, 9.0);
  EXPECT_GT(s.tLong, 122.0);  // a site in Japan: east longitude, north latitude
  EXPECT_LT(s.tLong, 154.0);
  EXPECT_GT(s.gLat, 20.0);
  EXPECT_LT(s.gLat, 46.0);
  EXPECT_EQ(s.CcdSizeH, 24);
  EXPECT_EQ(s.CcdSizeV, 18);
  EXPECT_EQ(s.TargetScope, 2);
  EXPECT_EQ(s.MountId, 0);
  EXPECT_EQ(s.CycleStepRA, 506757);
  EXPECT_EQ(s.DriveRate100, 70);
  EXPECT_EQ(s.EtcMag, 18);
  EXPECT_EQ(s.HscaleIdx, 5);
  EXPECT_TRUE(s.IsPlanet && s.IsGx && s.IsNb && s.IsPl && s.IsOc && s.IsGb && s.IsConLine && s.IsGrid && s.IsScale);
  EXPECT_FALSE(s.IsFstar || s.IsHorizLine || s.IsComet || s.PrecMode || s.EpochMode);
  EXPECT_TRUE(s.HipCat.empty());
}

TEST(SaveSettings, RoundTripThroughTheFileRestoresEveryValueBitForBit) {
  test::TempDir dir;
  FileSettingsStore store(dir.path() / "cfg" / "Zib.reg");
  const Settings saved = Distinct();
  ASSERT_EQ(SaveSettings(store, saved), std::nullopt);
  Settings loaded;
  LoadSettingsResult r = LoadSettings(store, loaded);
  EXPECT_TRUE(r.keyFound);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(FirstDifference(saved, loaded), "");
  EXPECT_TRUE(std::signbit(loaded.gLat));
}

TEST(SaveSettings, WritesTheValuesInStoreOrderWithTheirStorageTypes) {
  MemoryStore store;
  Settings s;
  s.IsPlanet = true;
  ASSERT_EQ(SaveSettings(store, s), std::nullopt);
  ASSERT_TRUE(store.key);
  const auto& values = store.key->Values();
  ASSERT_EQ(values.size(), static_cast<size_t>(kSettingCount + kAddedSettingCount));
  // The values added later come after the 77.
  EXPECT_EQ(values.back().name, "CommPortName");
  EXPECT_EQ(values.back().type, static_cast<uint32_t>(RegType::String));
  for (size_t i = 0; i < static_cast<size_t>(kSettingCount); ++i) {
    const auto& info = SettingList()[i];
    EXPECT_EQ(values[i].name, info.name);
    switch (info.type) {
      case StoreType::Float:
        EXPECT_EQ(values[i].type, static_cast<uint32_t>(RegType::Binary)) << info.name;
        EXPECT_EQ(values[i].data.size(), 8u) << info.name;
        break;
      case StoreType::Integer:
      case StoreType::Flag:
        EXPECT_EQ(values[i].type, static_cast<uint32_t>(RegType::Dword)) << info.name;
        break;
      case StoreType::Text:
        EXPECT_EQ(values[i].type, static_cast<uint32_t>(RegType::String)) << info.name;
        break;
    }
  }
  int32_t planet = 0;
  ASSERT_EQ(store.key->ReadDword("IsPlanet", planet), RegRead::Ok);
  EXPECT_EQ(planet, 1);
}

TEST(LoadSettings, StopsAtAMissingValueAndKeepsDefaultsFromThereOn) {
  MemoryStore store;
  Settings stored = Distinct();
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  ASSERT_TRUE(store.key->Remove("IsFstar"));

  Settings s;
  LoadSettingsResult r = LoadSettings(store, s);
  EXPECT_TRUE(r.keyFound);
  EXPECT_FALSE(r.complete);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "'IsFstar' の取得に失敗しました");
  // Everything up to IsHorizLine came from the store...
  Settings expected = stored;
  expected.IsFstar = Settings{}.IsFstar;
  expected.LangMode = Settings{}.LangMode;
  EXPECT_EQ(FirstDifference(expected, s), "");
  EXPECT_EQ(s.IsHorizLine, stored.IsHorizLine);
  EXPECT_NE(s.IsHorizLine, Settings{}.IsHorizLine);
  // ...IsFstar and LangMode kept their defaults.
  EXPECT_EQ(s.IsFstar, false);
  EXPECT_EQ(s.LangMode, 0);
}

TEST(LoadSettings, AMissingTextIsEmptyAndTheLoadGoesOn) {
  MemoryStore store;
  Settings stored = Distinct();
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  ASSERT_TRUE(store.key->Remove("HipCat"));
  Settings s;
  s.HipCat = "/left/over";
  LoadSettingsResult r = LoadSettings(store, s);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(s.HipCat, "");
  EXPECT_EQ(s.GscCat, stored.GscCat);
  EXPECT_EQ(s.LangMode, stored.LangMode);
}

TEST(LoadSettings, AValueOfTheWrongTypeStopsTheLoad) {
  struct Case {
    const char* what;
    RegValue bad;
  };
  const Case cases[] = {
      {"float stored as an integer", {"Hobs", static_cast<uint32_t>(RegType::Dword), std::string(4, '\0')}},
      {"float of four bytes", {"Hobs", static_cast<uint32_t>(RegType::Binary), std::string(4, '\1')}},
      {"integer stored as binary", {"CcdSizeH", static_cast<uint32_t>(RegType::Binary), "12345678"}},
      {"flag stored as text", {"IsGrid", static_cast<uint32_t>(RegType::String), "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    const Settings stored = Distinct();
    ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
    store.key->Set(c.bad);
    Settings s;
    LoadSettingsResult r = LoadSettings(store, s);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "'" + c.bad.name + "' のデータ型が不正です");
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(s.LangMode, Settings{}.LangMode);  // after the bad value: defaults
    EXPECT_EQ(s.tLong, stored.tLong);            // before it: from the store
  }
}

TEST(LoadSettings, AcceptsAnExpandableTextAndRejectsATextOfAnotherType) {
  MemoryStore store;
  ASSERT_EQ(SaveSettings(store, Distinct()), std::nullopt);
  store.key->Set({"HipCat", static_cast<uint32_t>(RegType::ExpandString), "/hip/"});
  Settings s;
  EXPECT_TRUE(LoadSettings(store, s).complete);
  EXPECT_EQ(s.HipCat, "/hip/");

  store.key->Set({"GscCat", static_cast<uint32_t>(RegType::Dword), std::string(4, '\0')});
  Settings t;
  LoadSettingsResult r = LoadSettings(store, t);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "'GscCat' のデータ型が不正です");
}

TEST(SaveSettings, TextsOf127CharactersRoundTripAndLongerOnesAreRefused) {
  test::TempDir dir;
  FileSettingsStore store(dir.path() / "Zib.reg");
  Settings s;
  s.HipCat = "/" + std::string(126, 'h');
  std::string kana;
  for (int i = 0; i < 127; ++i) kana += "星";
  s.GscCat = kana;
  ASSERT_EQ(SaveSettings(store, s), std::nullopt);
  Settings back;
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(back.HipCat, s.HipCat);
  EXPECT_EQ(back.HipCat.size(), 127u);
  EXPECT_EQ(back.GscCat, kana);

  // One character more cannot be held: the save is refused and the store
  // keeps what it had.
  Settings longer = s;
  longer.HipCat += "x";
  longer.LangMode = 2;
  EXPECT_EQ(SaveSettings(store, longer), "'HipCat' の設定に失敗しました");
  Settings again;
  ASSERT_TRUE(LoadSettings(store, again).complete);
  EXPECT_EQ(again.HipCat, s.HipCat);
  EXPECT_EQ(again.LangMode, 0);
}

TEST(SaveSettings, RefusesATextThatTheStoreCannotHoldUnchanged) {
  MemoryStore store;
  Settings s;
  s.GscCat = "/données/gsc/";  // é has no Shift-JIS form
  EXPECT_EQ(SaveSettings(store, s), "'GscCat' の設定に失敗しました");
  EXPECT_EQ(store.writes, 0);
}

TEST(LoadSettings, AStoredTextLongerThanTheFieldIsAReadFailure) {
  MemoryStore store;
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  store.key->WriteString("HipCat", std::string(128, 'a'));
  Settings s;
  LoadSettingsResult r = LoadSettings(store, s);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "'HipCat' の取得に失敗しました");
  EXPECT_EQ(s.HipCat, "");
}

TEST(LoadSettings, TakesValuesOutsideTheDialogRangesAsStored) {
  MemoryStore store;
  Settings stored;
  stored.EtcMag = 99;
  stored.StarCol = 42;
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  Settings s;
  ASSERT_TRUE(LoadSettings(store, s).complete);
  EXPECT_EQ(s.EtcMag, 99);
  EXPECT_EQ(s.StarCol, 42);
  // and such a colour index is held at the end of the table, never read past it
  EXPECT_STREQ(ColorOf(s.StarCol).label, "白");
  EXPECT_STREQ(ColorOf(-3).label, "黒");
  EXPECT_STREQ(ColorOf(11).label, "黄");
}

TEST(LoadSettings, AFlagIsTrueForAnyNonZeroInteger) {
  MemoryStore store;
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  store.key->WriteDword("IsFstar", -7);
  store.key->WriteDword("IsPlanet", 0);
  Settings s;
  ASSERT_TRUE(LoadSettings(store, s).complete);
  EXPECT_TRUE(s.IsFstar);
  EXPECT_FALSE(s.IsPlanet);
}

TEST(LoadSettings, ADamagedFileIsReportedKeptAsideAndDefaultsAreUsed) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zib]\r\n\"tLong\"=hex:00,00,00,00,00,e0,60,40\r\n"
           "\"Hobs\"=dword:0000";  // cut off in the middle, as a crash would
  }
  FileSettingsStore store(file);
  Settings s;
  LoadSettingsResult r = LoadSettings(store, s);
  EXPECT_FALSE(r.keyFound);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("Zib.reg.damaged"), std::string::npos) << r.errors[0];
  EXPECT_EQ(s, Settings{});
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Zib.reg.damaged"));

  // The next save writes a fresh, complete store.
  Settings changed;
  changed.Hobs = 1234.5;
  ASSERT_EQ(SaveSettings(store, changed), std::nullopt);
  Settings back;
  EXPECT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(back.Hobs, 1234.5);
}

TEST(SaveSettings, KeepsOtherValuesOfTheKey) {
  MemoryStore store;
  store.key = RegistryKey{};
  store.key->WriteString("Other", "kept");
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  std::string v;
  EXPECT_EQ(store.key->ReadString("Other", v), RegRead::Ok);
  EXPECT_EQ(v, "kept");
  EXPECT_EQ(store.key->Values().front().name, "tLong");
}

TEST(SaveSettings, AFailedWriteNamesTheStoreAndLeavesItAsItWas) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  Settings first;
  first.Hobs = 10;
  ASSERT_EQ(SaveSettings(store, first), std::nullopt);
  const auto before = std::filesystem::file_size(file);

  // A disk that fills up part way: the file-size limit cuts the write short.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Settings second;
  second.Hobs = 20;
  auto err = SaveSettings(store, second);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "'" + file.string() + "' の設定に失敗しました");
  EXPECT_EQ(std::filesystem::file_size(file), before);
  Settings back;
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(back.Hobs, 10);
  // no temporary file is left behind
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(DeleteSettings, ReportsWhetherThereWasAStoreAndLeavesTheRecordAlone) {
  test::TempDir dir;
  FileSettingsStore store(dir.path() / "Zib.reg");
  EXPECT_EQ(DeleteSettings(store), "システムにZibの情報はありませんでした");
  Settings s = Distinct();
  ASSERT_EQ(SaveSettings(store, s), std::nullopt);
  EXPECT_EQ(DeleteSettings(store), "システムからZibの情報を削除しました");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Zib.reg"));
  EXPECT_EQ(s, Distinct());
  EXPECT_EQ(DeleteSettings(store), "システムにZibの情報はありませんでした");
}

TEST(ColorTable, LabelsAndColoursMatchTheChartsTable) {
  for (int i = 0; i < 16; ++i) {
    const ColorEntry& e = ColorOf(i);
    EXPECT_EQ((Rgb{e.r, e.g, e.b}), ColourOf(i)) << e.label;
  }
  EXPECT_STREQ(kColorTable[4].label, "濃紺");
  EXPECT_EQ(kColorTable[4].b, 0x80);
}

TEST(DeriveFromSettings, FieldShiftStepsComeFromTheCcdField) {
  Settings s;
  SettingsDerived d = DeriveFromSettings(s);
  EXPECT_DOUBLE_EQ(d.shiftStepEW, 24.0 / 60.0 * std::numbers::pi / 180.0);
  EXPECT_DOUBLE_EQ(d.shiftStepNS, 18.0 / 60.0 * std::numbers::pi / 180.0);
  EXPECT_EQ(d.slowDownRA, 10);
  EXPECT_EQ(d.slowDownDC, 10);
}


TEST(SaveSettings, TextsWithLineEndsAndControlCharactersReadBackAndANulIsRefused) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  struct Case {
    std::string text;
    bool saved;
  } cases[] = {
      {"/data/星表\nhip", true},      {"/data/cr\r", true},          {"\r\n", true},
      {"tab\there\x1f\x7f", true},    {"/a\"b\\c\n", true},           {"C:\\ソ表\\\n", true},
      {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases) {
    Settings s = Distinct();
    s.HipCat = c.text;
    s.GscCat = c.text + "2";
    if (!c.saved) {
      EXPECT_EQ(SaveSettings(store, s), "'HipCat' の設定に失敗しました");
      continue;
    }
    ASSERT_EQ(SaveSettings(store, s), std::nullopt) << c.text;
    Settings back;
    const LoadSettingsResult r = LoadSettings(store, back);
    EXPECT_TRUE(r.complete) << c.text;
    EXPECT_TRUE(r.errors.empty()) << c.text;
    EXPECT_EQ(FirstDifference(s, back), "") << c.text;
  }
}

TEST(SaveSettings, AnotherProgramsBytesThatAreNotShiftJisNeverBlockASaveAndStayAsTheyWere) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  // Values another program added: a stray lead byte before the closing quote,
  // bytes that are no Shift-JIS at all (in a text, a name and a hex(1) text),
  // and a double-byte character whose second byte is a backslash.
  const std::string foreign[] = {
      "\"Other1\"=\"abc\x81\"\r\n",
      "\"Other2\"=\"\xff\xfe\\\\x\"\r\n",
      "\"Na\xffme\"=dword:00000007\r\n",
      "\"Other3\"=hex(1):61,81,20,00\r\n",
      "\"Other4\"=\"\x83\x5c\xff\"\r\n",
  };
  std::string added;
  for (const std::string& line : foreign) added += line;
  {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << added;
  }
  Settings loaded;
  ASSERT_TRUE(LoadSettings(store, loaded).complete);

  Settings changed = Distinct();
  ASSERT_EQ(SaveSettings(store, changed), std::nullopt);
  Settings back;
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(FirstDifference(changed, back), "");
  const std::string text = test::ReadFile(file);
  for (const std::string& line : foreign) {
    if (line.find("hex(1)") != std::string::npos) continue;  // written back as a quoted text, below
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_NE(text.find("\"Other3\"=\"a\x81 \"\r\n"), std::string::npos);

  // Saved again, the file is the same: nothing drifts.
  ASSERT_EQ(SaveSettings(store, changed), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), text);
}

TEST(LoadSettings, AnOwnTextThatIsNotShiftJisStopsTheLoadAndTheNextSaveReplacesIt) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  std::string text = test::ReadFile(file);
  const std::string own = "\"HipCat\"=\"\"";
  ASSERT_NE(text.find(own), std::string::npos);
  text.replace(text.find(own), own.size(), "\"HipCat\"=\"/\xff\"");
  test::WriteFile(file, text);
  Settings s;
  const LoadSettingsResult r = LoadSettings(store, s);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "'HipCat' のデータ型が不正です");
  ASSERT_EQ(SaveSettings(store, Distinct()), std::nullopt);
  Settings back;
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(FirstDifference(Distinct(), back), "");
}

TEST(SaveSettings, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  FileSettingsStore store(file);
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  const std::string before = test::ReadFile(file);
  // The save runs in a child with the signal at its default action, as in a
  // program that never touched it.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    Settings s = Distinct();
    const auto err = SaveSettings(store, s);
    _exit(err && *err == "'" + file.string() + "' の設定に失敗しました" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadFile(file), before);
}

TEST(SaveSettings, RemovesTemporaryFilesAnEarlierSaveLeftBehind) {
  test::TempDir dir;
  const auto file = dir.path() / "Zib.reg";
  for (const char* name : {"Zib.reg.tmp-a1B2c3", "Zib.reg.tmp-XXXXXX", "Zib.reg.tmp-longer1", "Zib.reg.tmp-",
                           "Other.reg.tmp-a1B2c3", "Zib.reg.damaged"})
    test::WriteFile(dir.path() / name, "x");
  FileSettingsStore store(file);
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Other.reg.tmp-a1B2c3", "Zib.reg", "Zib.reg.damaged",
                                            "Zib.reg.tmp-", "Zib.reg.tmp-longer1"}));
}

}  // namespace
}  // namespace zib
