// The asteroid converter: every record it writes is an orbit, the text and
// the record pass agree, and both lookups find what was written.
#include <cstdint>
#include <string>

#include "astro/orbit.h"
#include "catalog/convert/element_convert.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& dir = fuzz::Scratch();
  // The first byte picks the dialog's option; the rest is the source.
  AstorbRequest req;
  req.option = data[0] % 4;
  req.mode = kAstorbNew;
  if (req.option == kAstorbUnnumbered) req.id1 = "1995";
  fuzz::Write(dir / kAstorbFile, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const ConvertResult r = ConvertAstorb(dir.string(), req);
  if (!r.ok) fuzz::Violated("the asteroid conversion failed on a readable source");
  const std::string bin = fuzz::Read(dir / kAsterBinFile);
  if (bin.size() != static_cast<size_t>(r.count) * kOrbitRecordBytes) fuzz::Violated("record count differs");
  if (fuzz::Lines(fuzz::Read(dir / kAsterTextFile)).size() != static_cast<size_t>(r.count))
    fuzz::Violated("text and record passes differ");
  int seen = 0;
  ForEachOrbitRecord((dir / kAsterBinFile).string(), [&](const OrbitElements& el) {
    if (!OrbitIsValid(el)) fuzz::Violated("a record without an orbit");
    OrbitElements found;
    if (!FindAsteroidInRecords(el.Name, (dir / kAsterBinFile).string(), found))
      fuzz::Violated("a written record is not found by its name", el.Name);
    ++seen;
    return true;
  });
  if (seen != r.count) fuzz::Violated("records read back differ from the count");
  return 0;
}
