// Every text parser of the dialogs and the catalogue text fields.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "astro/textfmt.h"
#include "catalog/text_fields.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double v = 0;
  if (ParseDate(text, v) && !std::isfinite(v)) fuzz::Violated("ParseDate gave a non-finite day", text);
  if (ParseClock(text, v) && !(v >= 0 && v < 1)) fuzz::Violated("ParseClock outside the day", text);
  if (ParseRaHm(text, v)) {
    if (!(v >= 0 && v < 2 * M_PI)) fuzz::Violated("ParseRaHm outside 0..2pi", text);
    double again = -1;
    if (!ParseRaHm(FormatRaHm(v), again) || std::fabs(again - v) > 1e-4) fuzz::Violated("FormatRaHm does not read back");
  }
  if (ParseDecDm(text, v)) {
    if (!(std::fabs(v) <= M_PI / 2 + 1e-12)) fuzz::Violated("ParseDecDm beyond the poles", text);
    double again = 9;
    if (!ParseDecDm(FormatDecDm(v), again) || std::fabs(again - v) > 1e-4) fuzz::Violated("FormatDecDm does not read back");
  }
  ParseLongitude(text, v);
  ParseLatitude(text, v);
  ParseReal(text, v);

  long n = 0;
  if (textfield::ParseInt(text, n)) {
    long back = 0;
    if (!textfield::ParseInt(std::to_string(n), back) || back != n) fuzz::Violated("ParseInt does not read back", text);
  }
  if (textfield::ParseDouble(text, v) && !std::isfinite(v)) fuzz::Violated("ParseDouble gave a non-finite number");
  int32_t i32 = 0;
  textfield::ParseInt32(text, i32);
  return 0;
}
