/*
 * Checks how the shared work rates combine and how long they last. A mask picks the rates to
 * multiply, Update takes over the requests in mPending for a single frame, and Reset puts rates
 * and requests back to 1.0. Both tests write to the global gWorkRate directly, so each calls
 * HighInitStatics before it.
 */
#include "high/work/CWorkRate.h"

#include <gtest/gtest.h>

#include "high/work/HighStatics.h"

namespace {

TEST(CWorkRateTest, RateOfAMaskIsTheProductOfItsSelectableRates) {
  HighInitStatics();
  // Entries 8 to 15 hold 7.0, so a mask bit above 7 that took part would show in the product. Mask
  // 0x97 picks rates 0, 1, 2, 4 and 7: 1 x 0.5 x 1 x 0.25 x 1 = 0.125.
  const float rates[16] = {1.0f, 0.5f, 1.0f, 3.0f, 0.25f, 1.0f, 1.0f, 1.0f,
                           7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
  for (int i = 0; i < 16; ++i) gWorkRate.mRate[i] = rates[i];
  struct Case {
    const char* name;
    uint32_t mask;
    float expected;
  } cases[] = {
      {"empty", 0x00, 1.0f},       {"default group", 0x87, 0.5f},
      {"player side", 0x8F, 1.5f}, {"enemy side", 0x97, 0.125f},
      {"bits above 7 ignored", 0xFF00, 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(gWorkRate.GetRate(c.mask), c.expected) << c.name;
}

TEST(CWorkRateTest, PendingRatesLastOneFrame) {
  HighInitStatics();
  gWorkRate.mPending[3] = CWorkRate::Pending{0.5f, 1};
  gWorkRate.mPending[7] = CWorkRate::Pending{0.5f, 1};  // only rates 3 to 6 take requests
  gWorkRate.Update();
  EXPECT_EQ(gWorkRate.mRate[3], 0.5f);
  EXPECT_EQ(gWorkRate.mPending[3].set, 0);
  EXPECT_EQ(gWorkRate.mRate[7], 1.0f);
  gWorkRate.Update();
  EXPECT_EQ(gWorkRate.mRate[3], 1.0f);

  // Rate 4 is put back as a per-frame rate, while rate 2 keeps its 0.0.
  gWorkRate.mRate[4] = 0.0f;
  gWorkRate.mRate[2] = 0.0f;
  gWorkRate.ResetFrameRates();
  EXPECT_EQ(gWorkRate.mRate[4], 1.0f);
  EXPECT_EQ(gWorkRate.mRate[2], 0.0f);

  gWorkRate.mPending[5] = CWorkRate::Pending{0.1f, 1};
  gWorkRate.Reset();
  for (int i = 0; i < WORK_RATE_KIND_MAXNUM; ++i) {
    EXPECT_EQ(gWorkRate.mRate[i], 1.0f) << i;  // the tests run at 60 frames per second
    EXPECT_EQ(gWorkRate.mPending[i].set, 0) << i;
    EXPECT_EQ(gWorkRate.mPending[i].value, 1.0f) << i;
  }
}

}  // namespace
