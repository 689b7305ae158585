#pragma once
// The logic of the E-DAVE2 parameter dialog ("E-DAVE2パラメタの設定",
// TFormRIDID2): slow-downs, declination backlash, tracking mode and rate,
// with the checks of "設定" and the rate spin. Plain C++.
#include <array>
#include <string>

#include "control/telescope_state.h"

namespace zib {

inline constexpr const char* kRidid2Caption = "E-DAVE2パラメタの設定";
inline constexpr const char* kRidid2OkCaption = "設定";
inline constexpr std::array<const char*, 3> kDriveModeCaptions = {"標準恒星時", "キングスレート", "星景モード　　→"};
inline constexpr int kDriveRateMin = 50, kDriveRateMax = 90, kDriveRateStep = 10;
inline constexpr int kBacklashMaxLen = 5;

struct Ridid2Values {
  int32_t arriveRA = 10, arriveDC = 10;  // arcminutes
  int32_t handRA = 15, handDC = 15;
  double backlashDC = 0;  // arcminutes
  int32_t driveMode = 0;
  int32_t driveRate100 = 70;
  bool operator==(const Ridid2Values&) const = default;
};

enum class Ridid2Field { None, ArriveRA, ArriveDC, HandRA, HandDC, Backlash };

struct Ridid2Texts {
  std::string arriveRA, arriveDC, handRA, handDC, backlash, rate;
  bool operator==(const Ridid2Texts&) const = default;
};

class Ridid2Model {
 public:
  // cycleStepDC bounds the backlash (value ÷ 32).
  void FormShow(const Ridid2Values& v, int32_t cycleStepDC);
  void SpinUp();
  void SpinDown();
  // Checks the edits in order; on success Values() holds the result.
  bool ButtonOk(const Ridid2Texts& texts, int32_t driveMode);

  const Ridid2Texts& Texts() const { return texts_; }
  const Ridid2Values& Values() const { return values_; }
  const std::string& Status() const { return status_; }
  Ridid2Field Focus() const { return focus_; }

 private:
  Ridid2Values values_;
  Ridid2Texts texts_;
  int32_t cycleStepDC_ = 0;
  std::string status_;
  Ridid2Field focus_ = Ridid2Field::None;
};

// "0.%d" of rate ÷ 10.
std::string DriveRateText(int32_t rate100);

// The dialog's values into the running state: both arrival pairs, the hand
// pair, backlash, mode and rate.
void ApplyRidid2(TelescopeState& s, const Ridid2Values& v);

}  // namespace zib
