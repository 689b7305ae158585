#include "control/pnt_err_parm.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zib {
namespace {

constexpr double kDegPerRad = 57.29577951308232;

std::string Shown(double rad) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%+.4lf", rad * kDegPerRad);
  return buf;
}

}  // namespace

bool ParseDecimal(const std::string& text, double& out) {
  std::size_t b = text.find_first_not_of(" \t");
  std::size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  std::string_view v(text.data() + b, e - b + 1);
  bool neg = false;
  if (v.front() == '+' || v.front() == '-') {
    neg = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty() || v.front() == '+' || v.front() == '-') return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  double d = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) return false;
  out = neg ? -d : d;
  return true;
}

void PntErrParmModel::FormShow(const std::array<double, 4>& p) {
  values_ = p;
  for (std::size_t i = 0; i < 4; ++i) texts_[i] = Shown(p[i]);
  status_.clear();
  focus_ = -1;
}

void PntErrParmModel::Reset() { FormShow({0, 0, 0, 0}); }

bool PntErrParmModel::ButtonOk(const std::array<std::string, 4>& texts) {
  texts_ = texts;
  std::array<double, 4> deg{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!ParseDecimal(texts[i], deg[i]) || std::fabs(deg[i]) > kPntErrLimitDeg) {
      status_ = kMsgParamError;
      focus_ = static_cast<int>(i);
      return false;
    }
  }
  for (std::size_t i = 0; i < 4; ++i) values_[i] = deg[i] / kDegPerRad;
  status_.clear();
  focus_ = -1;
  return true;
}

}  // namespace zib
