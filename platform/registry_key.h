#pragma once
// An in-memory registry key: named, typed values in the order they were
// added, and the REGEDIT4 text form in which the per-user store keeps them
// on disk (Shift-JIS, CR LF).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib {

// Value types, numbered as the registry numbers them.
enum class RegType : uint32_t {
  None = 0,
  String = 1,        // text (held as UTF-8)
  ExpandString = 2,  // text with environment references; read like String
  Binary = 3,        // raw bytes
  Dword = 4,         // 32-bit integer, little-endian
};

struct RegValue {
  std::string name;
  uint32_t type = 0;
  std::string data;  // text types: UTF-8 without terminator; others: raw bytes
  // Set for a value another program wrote whose name or text has no exact
  // UTF-8 form (bytes that are not valid Shift-JIS): name and text data then
  // hold the file's own bytes and are written back unchanged.
  bool sjis = false;
};

// Outcome of reading one typed value.
enum class RegRead { Ok, Missing, WrongType };

class RegistryKey {
 public:
  const std::vector<RegValue>& Values() const { return values_; }
  bool Empty() const { return values_.empty(); }
  const RegValue* Find(std::string_view name) const;

  // Readers: Missing when there is no such value, WrongType when the value
  // has another type (or a binary value is not exactly 8 bytes, or a text
  // is not valid Shift-JIS).
  RegRead ReadDword(std::string_view name, int32_t& out) const;
  RegRead ReadBinary8(std::string_view name, double& out) const;
  RegRead ReadString(std::string_view name, std::string& out) const;

  // Writers overwrite a value of the same name in place or append a new one.
  void WriteDword(std::string_view name, int32_t v);
  void WriteBinary8(std::string_view name, double v);
  void WriteString(std::string_view name, std::string_view utf8);
  void Set(RegValue v);
  bool Remove(std::string_view name);

 private:
  std::vector<RegValue> values_;
};

// The section that holds the program's values.
inline constexpr std::string_view kZibKeyPath = "HKEY_CURRENT_USER\\Software\\Zib";

// True when every character of the text has a Shift-JIS form, so that it
// survives the store's file unchanged.
bool FitsShiftJis(std::string_view utf8);

// REGEDIT4 text of a key: "REGEDIT4", the section line, one line per value,
// CR LF line ends, Shift-JIS. Text values must satisfy FitsShiftJis and hold
// no NUL; a text with other control characters (a line feed in a folder
// name) is written in its hex(1) form so that it reads back unchanged.
std::string FormatRegistryFile(const RegistryKey& key);

// Parses the text written by FormatRegistryFile (LF line ends are accepted
// too). On failure returns nothing and puts a short reason and the line
// number into error.
std::optional<RegistryKey> ParseRegistryFile(std::string_view sjis, std::string* error = nullptr);

}  // namespace zib
