#pragma once
// Fixed-column text fields of the published catalogues, read without
// depending on the C locale.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zib::textfield {

// Characters [pos, pos + width) of line; the part beyond a short line is absent.
inline std::string_view Column(std::string_view line, size_t pos, size_t width) {
  if (pos >= line.size()) return {};
  return line.substr(pos, width);
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

inline bool IsBlank(std::string_view s) { return Trim(s).empty(); }

// A number, with an optional leading sign; false for blank or malformed text
// (value then unchanged).
// One sign at most: the digits after it must not start with another.
inline bool TakeSign(std::string_view& s, bool& negative) {
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  return !s.empty() && s.front() != '+' && s.front() != '-';
}

// A finite number, with an optional leading sign; false for blank or
// malformed text, "nan" and "inf" (value then unchanged).
inline bool ParseDouble(std::string_view s, double& value) {
  s = Trim(s);
  bool negative = false;
  if (!TakeSign(s, negative)) return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

// A whole number in the range of long, with an optional leading sign.
inline bool ParseInt(std::string_view s, long& value) {
  s = Trim(s);
  bool negative = false;
  if (!TakeSign(s, negative)) return false;
  unsigned long magnitude = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  constexpr unsigned long kMax = static_cast<unsigned long>(std::numeric_limits<long>::max());
  if (magnitude > kMax + (negative ? 1u : 0u)) return false;
  if (!negative) value = static_cast<long>(magnitude);
  else value = magnitude == kMax + 1u ? std::numeric_limits<long>::min() : -static_cast<long>(magnitude);
  return true;
}

// A whole number that fits an int32_t; false for anything else, fractions
// included.
inline bool ParseInt32(std::string_view s, int32_t& value) {
  long v = 0;
  if (!ParseInt(s, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The number in a column; blank or malformed text gives fallback.
inline double Number(std::string_view line, size_t pos, size_t width, double fallback = 0) {
  double v = fallback;
  if (!ParseDouble(Column(line, pos, width), v)) return fallback;
  return v;
}

// One character of a column, a blank beyond the end of the line.
inline char Char(std::string_view line, size_t pos) { return pos < line.size() ? line[pos] : ' '; }

// A text column padded with blanks to its full width.
inline std::string Text(std::string_view line, size_t pos, size_t width) {
  std::string s(Column(line, pos, width));
  s.resize(width, ' ');
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  return s;
}

}  // namespace zib::textfield
