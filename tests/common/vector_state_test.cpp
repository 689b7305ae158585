#include "common/vector_state.h"

#include <gtest/gtest.h>

namespace zib {
namespace {

#if defined(__x86_64__)
// A 256-bit instruction with a non-zero result: the upper state becomes dirty.
void DirtyUpperState() { asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1"); }
#endif

TEST(VectorStateTest, ClearingLeavesTheUpperStateClean) {
  if (UpperVectorStateInUse() < 0) GTEST_SKIP() << "the processor does not report its upper vector state";
#if defined(__x86_64__)
  DirtyUpperState();
  ASSERT_EQ(UpperVectorStateInUse(), 1);
  ClearUpperVectorState();
  EXPECT_EQ(UpperVectorStateInUse(), 0);
#endif
}

}  // namespace
}  // namespace zib
