#pragma once
// The logic of the two time dialogs: the chart time dialog (TFormTimeParm)
// and the computer clock dialog (TFormSetTime). The forms show what these
// hold and pass the texts the user typed.
#include <array>
#include <string>
#include <string_view>

#include "app/chart_clock.h"
#include "platform/clock.h"

namespace zib {

// Which field gets the focus after a failed check.
enum class TimeField { None, Date, Time };

inline constexpr const char* kMsgDateError = "日付エラー！！";
inline constexpr const char* kMsgTimeError = "時刻エラー！！";
inline constexpr const char* kMsgCometLine = "彗星ではこの機能は使えません！！";
inline constexpr const char* kMsgClockRefused = "時計を合わせる権限がありません";
inline constexpr const char* kMsgClockFailed = "時計を合わせられませんでした";

// What the main window hands over when the chart time dialog is shown.
struct TimeParmInput {
  ChartClockState clock;
  double jdUT = 0;
  double jdTT = 0;
  double timeZone = 9.0;
  bool linkOpen = false;
};

// What the main window takes over on OK.
struct TimeParmResult {
  ChartClockState clock;
  double jd = 0;  // chart time in the chosen time system
};

class TimeParmModel {
 public:
  // Radio group indices.
  enum SunChoice { kCalcTime = 0, kSunrise = 1, kSunset = 2 };  // "計算時刻", "日出時刻", "日入時刻"
  static constexpr int kDayUnit = 3;                             // "日"

  void Show(const TimeParmInput& in);

  // The dialog's own time (local, in the chosen time system) as shown.
  std::string DateText() const { return zib::DateText(SplitJd(time_)); }
  std::string TimeText() const { return zib::TimeText(SplitJd(time_)); }
  double Time() const { return time_; }

  void SpinUp() { time_ += Step(); }
  void SpinDown() { time_ -= Step(); }
  double Step() const { return kStepQuantities[static_cast<size_t>(qty_)] * kStepUnits[static_cast<size_t>(unit_)]; }

  void SetQuantity(int index);  // RadioGroupIntvQty
  void SetUnit(int index);      // RadioGroupIntvUnit
  int Quantity() const { return qty_; }
  int Unit() const { return unit_; }
  bool SunRiseSetEnabled() const { return unit_ == kDayUnit; }
  void SetSunChoice(int index) { sun_ = index; }
  int SunChoice() const { return sun_; }

  void SetTimeOption(int system);  // RadioGroupTimeOpt: ΔT added or taken off
  int TimeOption() const { return timeOpt_; }
  double DeltaTDays() const { return deltaT_; }

  // "現時刻(&N)": the universal time now, shown as the site's time.
  void SetNow(const LocalDateTime& nowUtc);

  void SetUpdateMode(int mode) { updMode_ = mode; }  // RadioGroupTimeUpdMode: 0 manual, 1 real time
  int UpdateMode() const { return updMode_; }
  bool UpdateModeEnabled() const { return updModeEnabled_; }

  void TraceCountUp() { traceCount_ = traceCount_ < 99 ? traceCount_ + 1 : 99; }
  void TraceCountDown() { traceCount_ = traceCount_ > 1 ? traceCount_ - 1 : 1; }
  int TraceCount() const { return traceCount_; }
  std::array<bool, kTraceObjectCount>& TraceObjects() { return traceObjects_; }
  bool& TraceLine() { return traceLine_; }
  int& WindowLimit() { return windowLimit_; }

  // "設定": checks the texts; on failure the status line and the field to
  // focus are set and false is returned (the dialog stays open).
  bool Ok(std::string_view dateText, std::string_view timeText);
  const std::string& Status() const { return status_; }
  TimeField Focus() const { return focus_; }

  // What the main window takes over after OK.
  TimeParmResult Result() const;

 private:
  ChartClockState base_;
  double time_ = 0;
  double deltaT_ = 0;
  double timeZone_ = 9.0;
  int qty_ = 0, unit_ = 2, sun_ = kCalcTime;
  int timeOpt_ = kStandardTime;
  int updMode_ = 0;
  bool updModeEnabled_ = true;
  int traceCount_ = 10;
  std::array<bool, kTraceObjectCount> traceObjects_{};
  bool traceLine_ = false;
  int windowLimit_ = 3;
  std::string status_;
  TimeField focus_ = TimeField::None;
};

// The computer clock dialog.
class SetTimeModel {
 public:
  void Show(const LocalDateTime& now);
  const std::string& DateText() const { return date_; }
  const std::string& TimeText() const { return time_; }

  // The spins step one field and wrap within 0..59 without carrying. They
  // start from the time text as it stands when it reads as a time.
  void SecondsUp(std::string_view current) { Spin(current, 2, +1); }
  void SecondsDown(std::string_view current) { Spin(current, 2, -1); }
  void MinutesUp(std::string_view current) { Spin(current, 1, +1); }
  void MinutesDown(std::string_view current) { Spin(current, 1, -1); }
  void ZeroSeconds(std::string_view current);  // "正分"

  // "設定": checks both texts, then sets the computer's clock. False keeps
  // the dialog open with the reason on the status line (also when the
  // system refuses to set its clock).
  bool Ok(std::string_view dateText, std::string_view timeText, IClock& clock);
  const std::string& Status() const { return status_; }
  TimeField Focus() const { return focus_; }

 private:
  void Take(std::string_view current);
  void Spin(std::string_view current, int field, int delta);
  void Rewrite();

  std::string date_, time_, status_;
  int hms_[3] = {0, 0, 0};
  TimeField focus_ = TimeField::None;
};

}  // namespace zib
