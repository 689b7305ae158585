#pragma once
// The computer's date and time (universal and in its own local zone), behind
// an interface so that logic and tests never read the wall clock themselves.
#include <string>

namespace zib {

struct LocalDateTime {
  int year = 2000;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  int millisecond = 0;
};

enum class SetClockStatus {
  Ok,
  NotPermitted,  // the system refused: setting the clock needs privileges
  Invalid,       // no such local date and time
  Failed,        // any other refusal
};

struct SetClockResult {
  SetClockStatus status = SetClockStatus::Failed;
  std::string detail;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // The computer's own local date and time (its time zone, not the site's).
  virtual LocalDateTime Now() const = 0;
  // The same instant in universal time (UTC). "Now" for the sky is this; the
  // site's time is UTC plus the site's zone, whatever the computer's zone.
  virtual LocalDateTime NowUtc() const = 0;
  // Sets the computer's clock to a local date and time (hundredths 0).
  virtual SetClockResult SetLocal(const LocalDateTime& t) = 0;
};

// The system clock in the local time zone.
class SystemClock final : public IClock {
 public:
  LocalDateTime Now() const override;
  LocalDateTime NowUtc() const override;
  SetClockResult SetLocal(const LocalDateTime& t) override;
};

}  // namespace zib
