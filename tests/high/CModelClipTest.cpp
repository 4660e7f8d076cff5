/*
 * Checks that degrees become 16-bit units, 65536 to a turn, dropping the fraction and wrapping:
 * 359.99 gives 65534.18, hence -2.
 */
#include "high/CModelClip.h"

#include <gtest/gtest.h>

namespace {

TEST(CModelClipTest, PlacementAnglesAreQuantisedToSixteenBitTurns) {
  struct Case {
    float degrees;
    int16_t units;
  };
  const Case cases[] = {
      {0.0f, 0}, {90.0f, 16384}, {-90.0f, -16384}, {180.0f, -32768}, {359.99f, -2}, {360.0f, 0}, {0.004f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CModelClip::AngleToUnits(c.degrees), c.units) << c.degrees;
    EXPECT_EQ(CModelClip::QuantiseAngle(c.degrees), c.units * 0.00009587381f) << c.degrees;
  }
}

}  // namespace
