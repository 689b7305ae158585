#pragma once
// The logic of the dialog of the mount's mechanical errors ("架台の機械誤差",
// TFormPntErrParm): the four parameters shown and edited in degrees, reset,
// the ±5° check. Plain C++.
#include <array>
#include <string>

namespace zib {

inline constexpr const char* kPntErrParmCaption = "架台の機械誤差";
inline constexpr const char* kPntErrRegisterCaption = "システムに登録(&R)";
inline constexpr const char* kPntErrResetCaption = "リセット(&C)";
inline constexpr const char* kPntErrUnitCaption = "deg";
inline constexpr const char* kMsgParamError = "パラメタエラー";
inline constexpr double kPntErrLimitDeg = 5.0;

class PntErrParmModel {
 public:
  // P1..P4 in radians.
  void FormShow(const std::array<double, 4>& p);
  void Reset();
  // Reads the four edits in order. False: the status line and the edit to
  // focus (0..3) say why.
  bool ButtonOk(const std::array<std::string, 4>& texts);

  const std::array<std::string, 4>& Texts() const { return texts_; }
  const std::array<double, 4>& Values() const { return values_; }  // radians, after ButtonOk
  const std::string& Status() const { return status_; }
  int Focus() const { return focus_; }
  bool registerChecked = false;

 private:
  std::array<double, 4> values_{};
  std::array<std::string, 4> texts_;
  std::string status_;
  int focus_ = -1;
};

// A decimal number with an optional sign and surrounding blanks.
bool ParseDecimal(const std::string& text, double& out);

}  // namespace zib
