/*
 * Covers rounding a value up to a power of two and setting up the manager that memory frames
 * allocate from. Init stores a rounded start and an end taken from the original start, so a
 * misaligned area loses room.
 */
#include "low/KernelCMemMgr.h"

#include <gtest/gtest.h>

#include "tests/support/AssertRecorder.h"

namespace {

TEST(KernelAlignUp, RoundsUpAndTellsWhetherItWasAligned) {
  struct Case {
    unsigned value;
    int shift;
    unsigned expected;
    bool wasAligned;
  };
  // The shift is the power of two: 6 means steps of 64, so 65 becomes 128. Shift 0 means steps of
  // 1, where any value is aligned.
  const Case cases[] = {
      {0, 6, 0, true}, {64, 6, 64, true}, {65, 6, 128, false}, {1, 4, 16, false}, {7, 0, 7, true},
  };
  for (const Case& c : cases) {
    unsigned v = c.value;
    EXPECT_EQ(KernelAlignUp(&v, c.shift), c.wasAligned) << c.value;
    EXPECT_EQ(v, c.expected) << c.value;
  }
}

TEST(CMemMgr, InitRoundsAMisalignedTopAndReports) {
  alignas(64) static uint8_t area[256];
  AssertRecorder asserts;
  CMemMgr mgr;
  EXPECT_TRUE(mgr.Init(area, 256, 6));
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(mgr.current, reinterpret_cast<uintptr_t>(area));
  EXPECT_EQ(mgr.end, reinterpret_cast<uintptr_t>(area) + 256);

  // Offset 8 rounds up to 64 while the end stays at 8 + 200 = 208, which leaves 144 usable bytes.
  EXPECT_TRUE(mgr.Init(area + 8, 200, 6));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(mgr.current, reinterpret_cast<uintptr_t>(area) + 64);
  EXPECT_EQ(mgr.end, reinterpret_cast<uintptr_t>(area) + 208) << "end from the unrounded top";

  EXPECT_TRUE(mgr.Init(nullptr, 100, 4));
  EXPECT_EQ(asserts.reports.back().expr, "pTop");
  // Equal start and end leave no room at all.
  EXPECT_EQ(mgr.current, mgr.end);
  EXPECT_TRUE(mgr.CheckReleased());
}

}  // namespace
