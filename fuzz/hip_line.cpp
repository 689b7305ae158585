// One line of "hip_main.dat": parsing, the "Hip.tmp" record (what is
// encoded decodes to the same values) and the star record.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "catalog/hipparcos.h"
#include "fuzz_support.h"

using namespace zib;

namespace {
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  HipRecord r;
  if (!ParseHipLine(line, r)) return 0;
  unsigned char buf[kHipTmpRecordSize];
  EncodeHipTmp(r, buf);
  HipRecord back;
  if (!DecodeHipTmp(buf, sizeof buf, back)) fuzz::Violated("a whole record does not decode");
  if (back.hip != r.hip || back.hd != r.hd || !Same(back.ra, r.ra) || !Same(back.dec, r.dec) ||
      !Same(back.vmag, r.vmag) || !Same(back.parallax, r.parallax) || !Same(back.pmRaCosDec, r.pmRaCosDec) ||
      !Same(back.pmDec, r.pmDec) || back.flag15 != r.flag15 || back.flag388 != r.flag388)
    fuzz::Violated("Hip.tmp record does not read back", line);
  HipToStarRecord(r);
  return 0;
}
