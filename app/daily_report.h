#pragma once
// The daily report: its lines, the number of slews recorded since its head
// was built, the head with the day's Sun and Moon, one line per slew, and
// writing it to a file.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace zib {

class TAaContext;

inline constexpr const char* kReportCaption = "テキスト内容";
inline constexpr const char* kMsgClearLog = "ログファイルを消去しますか？";
inline constexpr const char* kMsgOverwrite = "同名のファイルが存在します。上書きしますか？";
inline constexpr const char* kLogFilter = "ﾛｸﾞﾌｧｲﾙ(*.log)|*.log";
inline constexpr const char* kRemarkRefused = "    NG";

struct DailyReport {
  std::vector<std::string> lines;  // UTF-8
  int slewCount = 0;

  // Appends the head (the date, Julian day and Moon age at 21:00 zone time,
  // the Sun and Moon at 0h dynamical time with their rise, transit and set,
  // and the captions of the slew records) for the date of the context's
  // chart time, and restarts the slew count. The chart time is restored.
  void BuildHead(TAaContext& ctx, int precMode);
  // Empties the report and builds a new head.
  void Clear(TAaContext& ctx, int precMode);
  // Appends one slew record for the target (radians, in the chart's epoch)
  // with the clock's time; returns the name written (the position name for
  // the names whose third character is '*').
  std::string Record(const std::string& name, double ra, double dec, const std::string& remark,
                     const LocalDateTime& now);

  // Writes the lines in Shift-JIS, each ended by CR LF, replacing any file
  // of that name. False when the file could not be written whole.
  bool SaveTo(const std::filesystem::path& file) const;
};

// "Zib%d%02d%02d.txt" for a date.
std::string DatedReportName(const LocalDateTime& today);

// The name of a return or a relative move, built from its position:
// "%02d%03d%c%02d%02d" (hours, minutes in tenths, sign, degrees,
// arcminutes), left-aligned in 16 columns.
std::string PositionName(double ra, double dec);

// One slew record line.
std::string SlewRecordLine(int number, const LocalDateTime& now, const std::string& name, double ra, double dec,
                           const std::string& remark);

// The Sun's or the Moon's row of the head.
std::string BodyRow(const std::string& name, double ra, double dec, double rise, double transit, double set);

// A file name given without an extension gets ext (".log", ".rsv").
std::filesystem::path WithDefaultExtension(std::filesystem::path file, const char* ext);

}  // namespace zib
