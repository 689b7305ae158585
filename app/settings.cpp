#include "app/settings.h"

#include <cstdio>
#include <numbers>
#include <type_traits>

namespace zib {

namespace {

template <class T>
constexpr StoreType StoreTypeOf() {
  if constexpr (std::is_same_v<T, double>) return StoreType::Float;
  else if constexpr (std::is_same_v<T, int32_t>) return StoreType::Integer;
  else if constexpr (std::is_same_v<T, bool>) return StoreType::Flag;
  else {
    static_assert(std::is_same_v<T, std::string>);
    return StoreType::Text;
  }
}

// Fills the single "%s" of a message with a name.
std::string Format1(std::string_view fmt, std::string_view name) {
  std::string out(fmt);
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, name);
  return out;
}

enum class ValueRead { Ok, Missing, WrongType, TooLong };

// Reads one value with the reader of its type into member; member is left
// alone unless the value was read.
template <class T>
ValueRead ReadValue(const RegistryKey& key, std::string_view name, T& member) {
  RegRead st = RegRead::Ok;
  if constexpr (std::is_same_v<T, double>) {
    double v = 0;
    st = key.ReadBinary8(name, v);
    if (st == RegRead::Ok) member = v;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    int32_t v = 0;
    st = key.ReadDword(name, v);
    if (st == RegRead::Ok) member = v;
  } else if constexpr (std::is_same_v<T, bool>) {
    int32_t v = 0;
    st = key.ReadDword(name, v);
    if (st == RegRead::Ok) member = v != 0;
  } else {
    static_assert(std::is_same_v<T, std::string>);
    std::string v;
    st = key.ReadString(name, v);
    // The field holds 127 characters; a longer text cannot be taken whole,
    // and a cut folder name would point elsewhere.
    if (st == RegRead::Ok && Utf8Length(v) > kSettingTextMax) return ValueRead::TooLong;
    if (st == RegRead::Ok) member = std::move(v);
  }
  switch (st) {
    case RegRead::Ok: return ValueRead::Ok;
    case RegRead::Missing: return ValueRead::Missing;
    case RegRead::WrongType: break;
  }
  return ValueRead::WrongType;
}

// Writes one value with the writer of its type; false for a text that the
// store cannot hold unchanged.
template <class T>
bool WriteValue(RegistryKey& key, std::string_view name, const T& member) {
  if constexpr (std::is_same_v<T, double>) {
    key.WriteBinary8(name, member);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    key.WriteDword(name, member);
  } else if constexpr (std::is_same_v<T, bool>) {
    key.WriteDword(name, member ? 1 : 0);
  } else {
    static_assert(std::is_same_v<T, std::string>);
    // A NUL byte would end the text in the store; line feeds and other
    // control characters are kept (the store writes them in hex form).
    if (Utf8Length(member) > kSettingTextMax || !FitsShiftJis(member) || member.find('\0') != std::string::npos) {
      return false;
    }
    key.WriteString(name, member);
  }
  return true;
}

}  // namespace

const std::array<SettingInfo, kSettingCount>& SettingList() {
  static const std::array<SettingInfo, kSettingCount> list = [] {
    std::array<SettingInfo, kSettingCount> a{};
    size_t i = 0;
    Settings s;
    VisitSettings(s, [&](std::string_view name, auto& member) {
      a.at(i++) = {name, StoreTypeOf<std::decay_t<decltype(member)>>()};
    });
    return a;
  }();
  return list;
}

const ColorEntry& ColorOf(int32_t index) {
  if (index < 0) index = 0;
  if (index > 15) index = 15;
  return kColorTable[static_cast<size_t>(index)];
}

SettingsDerived DeriveFromSettings(const Settings& s) {
  constexpr double kArcminToRad = (1.0 / 60.0) * (std::numbers::pi / 180.0);
  SettingsDerived d;
  d.shiftStepEW = s.CcdSizeH * kArcminToRad;
  d.shiftStepNS = s.CcdSizeV * kArcminToRad;
  d.slowDownRA = s.SlowDownRA;
  d.slowDownDC = s.SlowDownDC;
  return d;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string MsgReadFailed(std::string_view name) { return Format1("'%s' の取得に失敗しました", name); }
std::string MsgWrongType(std::string_view name) { return Format1("'%s' のデータ型が不正です", name); }
std::string MsgWriteFailed(std::string_view name) { return Format1("'%s' の設定に失敗しました", name); }

LoadSettingsResult LoadSettings(ISettingsStore& store, Settings& s) {
  LoadSettingsResult r;
  StoreReadResult rd = store.Read();
  switch (rd.status) {
    case StoreReadResult::Absent:
      return r;
    case StoreReadResult::Damaged:
      r.errors.push_back(Format1("設定の保存ファイルが壊れているため標準値を使います（ファイルは '%s' に残しました）",
                                 rd.detail));
      return r;
    case StoreReadResult::Failed:
      r.errors.push_back(MsgReadFailed(store.Location()));
      return r;
    case StoreReadResult::Opened:
      break;
  }
  r.keyFound = true;
  const RegistryKey& key = rd.key;
  bool stopped = false;
  auto fail = [&](std::string_view name, ValueRead st) {
    r.errors.push_back(st == ValueRead::WrongType ? MsgWrongType(name) : MsgReadFailed(name));
    stopped = true;
  };
  VisitSettings(s, [&](std::string_view name, auto& member) {
    if (stopped) return;
    const ValueRead st = ReadValue(key, name, member);
    if (st == ValueRead::Ok) return;
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) {
      if (st == ValueRead::Missing) {
        member.clear();  // a missing text is the empty text
        return;
      }
    }
    fail(name, st);
  });
  // Values added later: a store from before them simply lacks them.
  VisitAddedSettings(s, [&](std::string_view name, auto& member) {
    if (stopped) return;
    const ValueRead st = ReadValue(key, name, member);
    if (st != ValueRead::Ok && st != ValueRead::Missing) fail(name, st);
  });
  r.complete = !stopped;
  return r;
}

std::optional<std::string> SaveSettings(ISettingsStore& store, const Settings& s) {
  RegistryKey existing;
  if (StoreReadResult rd = store.Read(); rd.status == StoreReadResult::Opened) existing = std::move(rd.key);

  RegistryKey key;
  std::optional<std::string> err;
  auto write = [&](std::string_view name, const auto& member) {
    if (!err && !WriteValue(key, name, member)) err = MsgWriteFailed(name);
  };
  VisitSettings(s, write);
  VisitAddedSettings(s, write);
  if (err) return err;  // nothing written: the store stays as it was
  // Values of others in the same key are kept, after ours.
  for (const auto& v : existing.Values())
    if (!key.Find(v.name)) key.Set(v);
  StoreWriteResult w = store.Write(key);
  if (!w.ok) return MsgWriteFailed(store.Location());
  return std::nullopt;
}

std::string DeleteSettings(ISettingsStore& store) {
  switch (store.Delete()) {
    case StoreDeleteResult::Deleted: return kMsgDeleted;
    case StoreDeleteResult::Absent: return kMsgNothingToDelete;
    case StoreDeleteResult::Failed: break;
  }
  return kMsgDeleteFailed;
}

}  // namespace zib
