// A GSC region file's header and its packed stars; GSC identifiers; the
// "Gsc.tmp" record (what is encoded decodes to the same values).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "catalog/gsc.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int region = 0, number = 0;
  ParseGscId(text, region, number);
  GscRegionHeader h;
  if (!ParseGscRegionHeader(text, h)) return 0;
  for (size_t at = 0; at + kGscStarSize <= size; at += kGscStarSize) {
    GscStar s;
    DecodeGscStar(data + at, h, s);
    unsigned char buf[kGscTmpRecordSize];
    EncodeGscTmp(s, buf);
    GscStar back;
    if (!DecodeGscTmp(buf, sizeof buf, back)) fuzz::Violated("a whole Gsc.tmp record does not decode");
    if (std::memcmp(&back.ra, &s.ra, sizeof s.ra) != 0 || std::memcmp(&back.dec, &s.dec, sizeof s.dec) != 0 ||
        back.number != s.number || back.region != s.region)
      fuzz::Violated("Gsc.tmp record does not read back");
    GscToStarRecord(s);
  }
  return 0;
}
