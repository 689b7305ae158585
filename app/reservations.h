#pragma once
// The reservation list: targets held as text lines "kind identifier"
// (kind 1..10 in the numbering of the slew dialog's object kinds), a
// current index, and the ".rsv" files (Shift-JIS, CR LF).
#include <filesystem>
#include <string>
#include <vector>

namespace zib {

inline constexpr const char* kRsvFilter = "予約ﾌｧｲﾙ(*.rsv)|*.rsv";
inline constexpr const char* kMsgBackToFirst = "先頭位置へ戻ります！！";
inline constexpr const char* kMsgUpdateRsv = "予約データを更新しますか？";
inline constexpr const char* kMsgClearRsv = "予約データを消去しますか？";

// A reservation line split into its kind (the leading number; 0 when the
// line does not start with one) and its identifier (the rest after the
// number and its blank).
struct RsvEntry {
  int kind = 0;
  std::string id;
};
RsvEntry ParseRsvLine(const std::string& line);
// "%d %s".
std::string RsvLine(int kind, const std::string& id);

struct ReservationList {
  std::vector<std::string> entries;  // UTF-8
  int index = -1;                    // the selected entry, −1 for none

  // Appends an entry and selects the first.
  void Add(const std::string& line);
  // Replaces the entries and selects the first (none when empty).
  void Replace(std::vector<std::string> lines);
  void Clear();
  // "予次" step 1: the next entry, or the first one when the selection is
  // the last entry or beyond (true: the list wrapped, the caller says so).
  bool StepNext();
  int size() const { return static_cast<int>(entries.size()); }
};

// Every line of the file in order (an empty line is an empty entry; a last
// line without CR LF counts as well). False when the file cannot be read.
bool LoadRsvFile(const std::filesystem::path& file, std::vector<std::string>& out);
// The entries in Shift-JIS, each ended by CR LF. False when the file could
// not be written whole.
bool SaveRsvFile(const std::filesystem::path& file, const std::vector<std::string>& entries);

}  // namespace zib
