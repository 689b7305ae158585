#include "common/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zib {

#if defined(__x86_64__) || defined(__i386__)

namespace {

bool HasAvx() {
  // Checks CPUID and that the operating system saves the AVX state (XCR0).
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return has;
}

bool HasXinuse() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!HasAvx() || __get_cpuid_max(0, nullptr) < 0xD) return false;
    __cpuid_count(0xD, 1, a, b, c, d);
    return (a & (1u << 2)) != 0;  // XGETBV with ECX = 1
  }();
  return has;
}

}  // namespace

void ClearUpperVectorState() {
  if (HasAvx()) asm volatile("vzeroupper");
}

int UpperVectorStateInUse() {
  if (!HasXinuse()) return -1;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & (1u << 2)) != 0 ? 1 : 0;  // bit 2: the upper halves of YMM0..15
}

#else

void ClearUpperVectorState() {}
int UpperVectorStateInUse() { return -1; }

#endif

}  // namespace zib
