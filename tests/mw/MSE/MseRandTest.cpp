#include "mw/MSE/MseRand.h"

#include <gtest/gtest.h>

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

TEST(MseRandTest, UnseededDrawsSeedWith4357AndSeedsRestart) {
  std::mt19937 reference = Reference(4357);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(MseRand(), reference()) << i;
  }
  MseRandSeed(12345);
  reference = Reference(12345);
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(MseRand(), reference()) << i;
  }
}

}  // namespace
