/*
 * Runs a parameter-to-integer conversion over ordinary values, both ends of the int32 range and
 * non-finite input.
 */
#include "game/player/ParamToInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(ParamToInt, TruncatesTowardZeroAndGivesZeroForWhatNoDataFileCanMean) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    // A double, because 2147483647.9 has no exact float form and must arrive still below 2^31 to
    // truncate into range.
    double value;
    int32_t expected;
  } cases[] = {
      {3.7, 3},
      {-3.7, -3},
      {0.0, 0},
      {2147483520.0f, 2147483520},    // the largest float below 2^31
      {-2147483648.0f, INT32_MIN},
      {2147483647.9, 2147483647},
      {2147483648.0f, 0},
      {-2147483904.0f, 0},            // the first float below -2^31
      {1e20f, 0},
      {inf, 0},
      {-inf, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParamToInt(c.value), c.expected) << c.value;
}

}  // namespace
