#include "mw/MSE/MseRand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

namespace {

// The reference: the standard engine loaded with the state of the two-step 69069 seeding.
std::mt19937 Reference(uint32_t seed) {
  std::ostringstream state;
  uint32_t x = seed;
  for (int i = 0; i < 624; ++i) {
    const uint32_t high = x & 0xFFFF0000u;
    x = x * 69069u + 1u;
    state << (high | (x >> 16)) << ' ';
    x = x * 69069u + 1u;
  }
  std::mt19937 engine;
  std::istringstream in(state.str());
  in >> engine;
  return engine;
}

// Exits 0 when the first draws of a fresh process follow the seed 4357.
void CheckUnseeded() {
  std::mt19937 reference = Reference(4357);
  for (int i = 0; i < 1000; ++i) {
    if (MseRand() != reference()) {
      std::exit(1);
    }
  }
  std::exit(0);
}

TEST(MseRandTest, UnseededDrawsSeedWith4357) {
  // A fresh process: other tests in this one may have seeded the generator already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckUnseeded(), testing::ExitedWithCode(0), "");
}

TEST(MseRandTest, SeedingRestartsTheSequence) {
  for (uint32_t seed : {4357u, 12345u, 0u}) {
    MseRandSeed(seed);
    std::mt19937 reference = Reference(seed);
    for (int i = 0; i < 700; ++i) {
      ASSERT_EQ(MseRand(), reference()) << seed << " " << i;
    }
  }
}

}  // namespace
