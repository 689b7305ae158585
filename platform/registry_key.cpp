#include "platform/registry_key.h"

#include <cstdio>
#include <cstring>

#include "common/binio.h"
#include "common/sjis.h"

namespace zib {

const RegValue* RegistryKey::Find(std::string_view name) const {
  for (const auto& v : values_)
    if (v.name == name) return &v;
  return nullptr;
}

RegRead RegistryKey::ReadDword(std::string_view name, int32_t& out) const {
  const RegValue* v = Find(name);
  if (!v) return RegRead::Missing;
  if (v->type != static_cast<uint32_t>(RegType::Dword) || v->data.size() != 4) return RegRead::WrongType;
  out = GetI32(reinterpret_cast<const unsigned char*>(v->data.data()));
  return RegRead::Ok;
}

RegRead RegistryKey::ReadBinary8(std::string_view name, double& out) const {
  const RegValue* v = Find(name);
  if (!v) return RegRead::Missing;
  if (v->type != static_cast<uint32_t>(RegType::Binary) || v->data.size() != 8) return RegRead::WrongType;
  out = GetF64(reinterpret_cast<const unsigned char*>(v->data.data()));
  return RegRead::Ok;
}

RegRead RegistryKey::ReadString(std::string_view name, std::string& out) const {
  const RegValue* v = Find(name);
  if (!v) return RegRead::Missing;
  if ((v->type != static_cast<uint32_t>(RegType::String) && v->type != static_cast<uint32_t>(RegType::ExpandString)) ||
      v->sjis)
    return RegRead::WrongType;
  out = v->data;
  return RegRead::Ok;
}

void RegistryKey::Set(RegValue nv) {
  for (auto& v : values_) {
    if (v.name == nv.name) {
      v = std::move(nv);
      return;
    }
  }
  values_.push_back(std::move(nv));
}

void RegistryKey::WriteDword(std::string_view name, int32_t x) {
  unsigned char b[4];
  PutLE<int32_t>(b, x);
  Set({std::string(name), static_cast<uint32_t>(RegType::Dword), std::string(reinterpret_cast<char*>(b), 4)});
}

void RegistryKey::WriteBinary8(std::string_view name, double x) {
  unsigned char b[8];
  PutLE<double>(b, x);
  Set({std::string(name), static_cast<uint32_t>(RegType::Binary), std::string(reinterpret_cast<char*>(b), 8)});
}

void RegistryKey::WriteString(std::string_view name, std::string_view utf8) {
  Set({std::string(name), static_cast<uint32_t>(RegType::String), std::string(utf8)});
}

bool RegistryKey::Remove(std::string_view name) {
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (it->name == name) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

bool FitsShiftJis(std::string_view utf8) { return SjisToUtf8(Utf8ToSjis(utf8)) == utf8; }

namespace {

bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsSjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length of the Shift-JIS character at s[i]: two for a lead byte followed by
// a trail byte, otherwise one (so a stray lead byte never swallows a quote).
size_t SjisCharLength(std::string_view s, size_t i) {
  if (i + 1 < s.size() && IsSjisLead(static_cast<unsigned char>(s[i])) &&
      IsSjisTrail(static_cast<unsigned char>(s[i + 1])))
    return 2;
  return 1;
}

// A quoted Shift-JIS text: '\' and '"' escaped where they stand as characters
// of their own, never the second byte of a double-byte character.
void AppendQuotedSjis(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const size_t n = SjisCharLength(s, i);
    if (n == 1 && (s[i] == '\\' || s[i] == '"')) out += '\\';
    out.append(s.substr(i, n));
    i += n;
  }
  out += '"';
}

void AppendHex(std::string& out, std::string_view bytes) {
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    if (i) out += ',';
    out += buf;
  }
}

bool HasControlCharacter(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string FormatRegistryFile(const RegistryKey& key) {
  std::string text = "REGEDIT4\r\n\r\n[";
  text += kZibKeyPath;
  text += "]\r\n";
  for (const auto& v : key.Values()) {
    AppendQuotedSjis(text, v.sjis ? v.name : Utf8ToSjis(v.name));
    text += '=';
    const bool isText =
        v.type == static_cast<uint32_t>(RegType::String) || v.type == static_cast<uint32_t>(RegType::ExpandString);
    const std::string sjisData = !isText ? std::string() : v.sjis ? v.data : Utf8ToSjis(v.data);
    if (v.type == static_cast<uint32_t>(RegType::String) && !HasControlCharacter(sjisData)) {
      AppendQuotedSjis(text, sjisData);
    } else if (v.type == static_cast<uint32_t>(RegType::Dword) && v.data.size() == 4) {
      char buf[20];
      std::snprintf(buf, sizeof buf, "dword:%08x",
                    static_cast<unsigned>(GetU32(reinterpret_cast<const unsigned char*>(v.data.data()))));
      text += buf;
    } else if (v.type == static_cast<uint32_t>(RegType::Binary)) {
      text += "hex:";
      AppendHex(text, v.data);
    } else {
      // Other types keep their bytes; text types are written in the file's
      // code page with the terminating zero, as the registry holds them.
      char buf[20];
      std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
      text += buf;
      if (isText) {
        std::string raw = sjisData;
        raw += '\0';
        AppendHex(text, raw);
      } else {
        AppendHex(text, v.data);
      }
    }
    text += "\r\n";
  }
  return text;
}

namespace {

struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool Eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool EatWord(std::string_view w) {
    if (s.substr(i, w.size()) == w) {
      i += w.size();
      return true;
    }
    return false;
  }
  bool AtEnd() const { return i >= s.size(); }
};

bool ParseQuoted(Cursor& c, std::string& out) {
  if (!c.Eat('"')) return false;
  out.clear();
  while (!c.AtEnd()) {
    char ch = c.s[c.i++];
    if (ch == '"') return true;
    if (ch == '\\') {
      if (c.AtEnd()) return false;
      char e = c.s[c.i++];
      if (e != '\\' && e != '"') return false;
      out += e;
    } else {
      out += ch;
    }
  }
  return false;
}

// A quoted text in the file's own bytes (a line that is not valid
// Shift-JIS), read with the rule AppendQuotedSjis writes by.
bool ParseQuotedSjis(Cursor& c, std::string& out) {
  if (!c.Eat('"')) return false;
  out.clear();
  while (!c.AtEnd()) {
    const size_t n = SjisCharLength(c.s, c.i);
    if (n == 2) {
      out.append(c.s.substr(c.i, 2));
      c.i += 2;
      continue;
    }
    char ch = c.s[c.i++];
    if (ch == '"') return true;
    if (ch == '\\') {
      if (c.AtEnd()) return false;
      char e = c.s[c.i++];
      if (e != '\\' && e != '"') return false;
      out += e;
    } else {
      out += ch;
    }
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexBytes(Cursor& c, std::string& out) {
  out.clear();
  if (c.AtEnd()) return true;
  for (;;) {
    if (c.s.size() - c.i < 2) return false;
    int hi = HexDigit(c.s[c.i]), lo = HexDigit(c.s[c.i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    c.i += 2;
    if (c.AtEnd()) return true;
    if (!c.Eat(',')) return false;
  }
}

// The value after "name"=: a quoted text (with quoted), dword, hex or
// hex(type). A text in hex form whose bytes are not valid Shift-JIS is kept
// as bytes (v.sjis). Returns the reason on failure.
const char* ParseValueBody(Cursor& c, RegValue& v, bool (*quoted)(Cursor&, std::string&)) {
  if (c.s.substr(c.i, 1) == "\"") {
    v.type = static_cast<uint32_t>(RegType::String);
    if (!quoted(c, v.data) || !c.AtEnd()) return "malformed text value";
    // A registry text ends at its first zero, in whichever form it is written.
    if (size_t z = v.data.find('\0'); z != std::string::npos) v.data.resize(z);
  } else if (c.EatWord("dword:")) {
    if (c.s.size() - c.i != 8) return "malformed dword value";
    uint32_t x = 0;
    for (int k = 0; k < 8; ++k) {
      int d = HexDigit(c.s[c.i + static_cast<size_t>(k)]);
      if (d < 0) return "malformed dword value";
      x = x * 16 + static_cast<uint32_t>(d);
    }
    unsigned char b[4];
    PutLE<uint32_t>(b, x);
    v.type = static_cast<uint32_t>(RegType::Dword);
    v.data.assign(reinterpret_cast<char*>(b), 4);
  } else if (c.EatWord("hex:")) {
    v.type = static_cast<uint32_t>(RegType::Binary);
    if (!ParseHexBytes(c, v.data)) return "malformed binary value";
  } else if (c.EatWord("hex(")) {
    uint32_t t = 0;
    int digits = 0;
    while (!c.AtEnd() && HexDigit(c.s[c.i]) >= 0 && digits < 8) {
      t = t * 16 + static_cast<uint32_t>(HexDigit(c.s[c.i++]));
      ++digits;
    }
    if (digits == 0 || !c.EatWord("):")) return "malformed typed value";
    v.type = t;
    if (!ParseHexBytes(c, v.data)) return "malformed typed value";
    if (t == static_cast<uint32_t>(RegType::String) || t == static_cast<uint32_t>(RegType::ExpandString)) {
      // Registry text in its raw form: code-page bytes ending in a zero.
      size_t z = v.data.find('\0');
      if (z != std::string::npos) v.data.resize(z);
      if (!v.sjis) {
        std::string utf8 = SjisToUtf8(v.data);
        if (Utf8ToSjis(utf8) == v.data) {
          v.data = std::move(utf8);
        } else {
          v.sjis = true;
          v.name = Utf8ToSjis(v.name);
        }
      }
    }
  } else {
    return "unknown value type";
  }
  return nullptr;
}

}  // namespace

std::optional<RegistryKey> ParseRegistryFile(std::string_view sjis, std::string* error) {
  RegistryKey key;
  bool sawHeader = false, inSection = false;
  size_t lineNo = 0, pos = 0;
  auto fail = [&](const char* why) -> std::optional<RegistryKey> {
    if (error) *error = std::string(why) + " (line " + std::to_string(lineNo) + ")";
    return std::nullopt;
  };
  while (pos < sjis.size()) {
    size_t end = sjis.find('\n', pos);
    if (end == std::string::npos) end = sjis.size();
    std::string_view raw(sjis.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Line by line, so that bytes another program wrote that are not valid
    // Shift-JIS stay confined to their own value.
    const std::string text = SjisToUtf8(raw);
    const bool exact = Utf8ToSjis(text) == raw;
    std::string_view line = text;
    if (!sawHeader) {
      if (line != "REGEDIT4") return fail("missing REGEDIT4 header");
      sawHeader = true;
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (inSection) return fail("a second key");
      if (line.size() != kZibKeyPath.size() + 2 || line.back() != ']' ||
          line.substr(1, kZibKeyPath.size()) != kZibKeyPath)
        return fail("unexpected key");
      inSection = true;
      continue;
    }
    if (!inSection) return fail("value outside the key");
    RegValue v;
    Cursor c{exact ? line : raw};
    const auto quoted = exact ? &ParseQuoted : &ParseQuotedSjis;
    v.sjis = !exact;
    if (!quoted(c, v.name) || !c.Eat('=')) return fail("malformed value name");
    if (const char* why = ParseValueBody(c, v, quoted)) return fail(why);
    if (v.sjis) {
      // Only a name or text that itself has no exact UTF-8 form stays in the
      // file's bytes (the bytes that spoilt the line may have been cut off
      // with the text at a zero).
      const bool isText = v.type == static_cast<uint32_t>(RegType::String) ||
                          v.type == static_cast<uint32_t>(RegType::ExpandString);
      std::string name8 = SjisToUtf8(v.name), data8 = isText ? SjisToUtf8(v.data) : std::string();
      if (Utf8ToSjis(name8) == v.name && (!isText || Utf8ToSjis(data8) == v.data)) {
        v.name = std::move(name8);
        if (isText) v.data = std::move(data8);
        v.sjis = false;
      }
    }
    if (key.Find(v.name)) return fail("value given twice");
    key.Set(std::move(v));
  }
  if (!sawHeader) {
    lineNo = 1;
    return fail("missing REGEDIT4 header");
  }
  if (!inSection) return fail("no key");
  return key;
}

}  // namespace zib
