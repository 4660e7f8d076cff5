#include "high/demo/CModelClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TEST(CModelClipTest, PlacementAnglesAreQuantisedToSixteenBitTurns) {
  struct Case {
    float degrees;
    int16_t units;
  };
  const Case cases[] = {
      {0.0f, 0}, {90.0f, 16384}, {-90.0f, -16384}, {180.0f, -32768}, {359.99f, -2}, {360.0f, 0}, {0.004f, 0},
      // Whole turns fall away: 1e9 degrees are 280 (50,972 units), -1e9 are -280.
      {450.0f, 16384}, {1.0e9f, 50972 - 65536}, {-1.0e9f, 65536 - 50972},
      // Values that are not finite ("Rot 1e40" reads as infinity) turn nothing.
      {std::strtof("1e40", nullptr), 0}, {-INFINITY, 0}, {NAN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CModelClip::AngleToUnits(c.degrees), c.units) << c.degrees;
    EXPECT_EQ(CModelClip::QuantiseAngle(c.degrees), c.units * 0.00009587381f) << c.degrees;
  }
}

}  // namespace
