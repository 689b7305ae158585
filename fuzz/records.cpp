// The fixed records of the star and deep-sky files, their labels and places;
// a decoded record encodes and decodes to the same record.
#include <cstdint>
#include <cstring>

#include "catalog/records.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StarRecord star;
  if (DecodeStarRecord(data, size, star)) {
    StarLabel(star);
    ToStarPlace(star);
    unsigned char buf[kStarRecordSize];
    EncodeStarRecord(star, buf);
    StarRecord back;
    if (!DecodeStarRecord(buf, sizeof buf, back)) fuzz::Violated("a whole star record does not decode");
    if (back.number != star.number || std::memcmp(&back.ra, &star.ra, sizeof star.ra) != 0 ||
        back.mag100 != star.mag100 || back.designation != star.designation)
      fuzz::Violated("a star record does not read back");
  }
  DeepSkyRecord ds;
  if (DecodeDeepSkyRecord(data, size, ds)) {
    ExpandDeepSkyDesignation(ds.designation);
    unsigned char buf[kDeepSkyRecordSize];
    EncodeDeepSkyRecord(ds, buf);
    DeepSkyRecord back;
    if (!DecodeDeepSkyRecord(buf, sizeof buf, back)) fuzz::Violated("a whole deep-sky record does not decode");
    if (back.designation != ds.designation || back.type != ds.type || back.mag10 != ds.mag10)
      fuzz::Violated("a deep-sky record does not read back");
  }
  return 0;
}
