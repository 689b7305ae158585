// The fixed records of the star and deep-sky files, their labels and places.
// Any bytes decode to a record; once through the encoder (which normalises
// texts to Shift-JIS), a record encodes and decodes to itself.
#include <cstdint>
#include <cstring>

#include "catalog/records.h"
#include "fuzz_support.h"

using namespace zib;

namespace {

StarRecord StarRoundTrip(const StarRecord& in) {
  unsigned char buf[kStarRecordSize];
  EncodeStarRecord(in, buf);
  StarRecord out;
  if (!DecodeStarRecord(buf, sizeof buf, out)) fuzz::Violated("a whole star record does not decode");
  return out;
}

DeepSkyRecord DeepSkyRoundTrip(const DeepSkyRecord& in) {
  unsigned char buf[kDeepSkyRecordSize];
  EncodeDeepSkyRecord(in, buf);
  DeepSkyRecord out;
  if (!DecodeDeepSkyRecord(buf, sizeof buf, out)) fuzz::Violated("a whole deep-sky record does not decode");
  return out;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StarRecord star;
  if (DecodeStarRecord(data, size, star)) {
    StarLabel(star);
    ToStarPlace(star);
    const StarRecord once = StarRoundTrip(star);
    const StarRecord twice = StarRoundTrip(once);
    if (twice.number != once.number || !SameBits(twice.ra, once.ra) || !SameBits(twice.dec, once.dec) ||
        twice.mag100 != once.mag100 || twice.designation != once.designation ||
        twice.constellation != once.constellation || twice.lineFlag != once.lineFlag)
      fuzz::Violated("a star record does not read back");
  }
  DeepSkyRecord ds;
  if (DecodeDeepSkyRecord(data, size, ds)) {
    ExpandDeepSkyDesignation(ds.designation);
    const DeepSkyRecord once = DeepSkyRoundTrip(ds);
    const DeepSkyRecord twice = DeepSkyRoundTrip(once);
    if (twice.designation != once.designation || twice.type != once.type || twice.mag10 != once.mag10 ||
        twice.size10 != once.size10 || !SameBits(twice.ra, once.ra) || !SameBits(twice.dec, once.dec))
      fuzz::Violated("a deep-sky record does not read back");
  }
  return 0;
}
