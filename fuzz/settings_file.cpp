// The settings file: whatever parses, formats to a file that parses to the
// same key, and formatting that again changes nothing.
#include <cstdint>
#include <string>

#include "platform/registry_key.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto key = ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!key) return 0;
  const std::string text = FormatRegistryFile(*key);
  auto back = ParseRegistryFile(text);
  if (!back) fuzz::Violated("a written store does not parse", text);
  const auto& a = key->Values();
  const auto& b = back->Values();
  if (a.size() != b.size()) fuzz::Violated("values lost or added", text);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data || a[i].sjis != b[i].sjis)
      fuzz::Violated("a value does not read back", text);
  }
  if (FormatRegistryFile(*back) != text) fuzz::Violated("the written store drifts", text);
  return 0;
}
