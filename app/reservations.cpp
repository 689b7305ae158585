#include "app/reservations.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "common/sjis.h"

namespace zib {

RsvEntry ParseRsvLine(const std::string& line) {
  RsvEntry e;
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const size_t digits = i;
  long kind = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0) {
    if (kind < 1000) kind = kind * 10 + (line[i] - '0');
    ++i;
  }
  if (i == digits) return {0, line};
  e.kind = static_cast<int>(kind);
  if (i < line.size() && line[i] == ' ') ++i;
  e.id = line.substr(i);
  return e;
}

std::string RsvLine(int kind, const std::string& id) { return std::to_string(kind) + " " + id; }

void ReservationList::Add(const std::string& line) {
  entries.push_back(line);
  index = 0;
}

void ReservationList::Replace(std::vector<std::string> lines) {
  entries = std::move(lines);
  index = entries.empty() ? -1 : 0;
}

void ReservationList::Clear() {
  entries.clear();
  index = -1;
}

bool ReservationList::StepNext() {
  if (entries.empty()) return false;
  if (index >= size() - 1) {
    index = 0;
    return true;
  }
  ++index;
  return false;
}

bool LoadRsvFile(const std::filesystem::path& file, std::vector<std::string>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const std::string text = SjisToUtf8(bytes);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = last ? text.size() : end + 1;
  }
  out = std::move(lines);
  return true;
}

bool SaveRsvFile(const std::filesystem::path& file, const std::vector<std::string>& entries) {
  std::string text;
  for (const auto& e : entries) {
    text += e;
    text += "\r\n";
  }
  const std::string bytes = Utf8ToSjis(text);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace zib
