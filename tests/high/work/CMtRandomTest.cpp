#include "high/work/CMtRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>

#include "high/work/HighStatics.h"

namespace {

// The 1998 seeding routine written out on its own: two linear-congruential steps per word,
// keeping the upper 16 bits of each.
std::vector<uint32_t> ReferenceSeedState(uint32_t seed) {
  std::vector<uint32_t> state;
  uint64_t x = seed;
  while (state.size() < 624) {
    const uint64_t first = x;
    const uint64_t second = (69069u * first + 1u) & 0xFFFFFFFFu;
    state.push_back(static_cast<uint32_t>((first >> 16) << 16 | (second >> 16)));
    x = (69069u * second + 1u) & 0xFFFFFFFFu;
  }
  return state;
}

// The standard library's MT19937 started from the given 624 state words: the stream form
// of the engine is its state words, after which the next draw regenerates the block.
std::mt19937 ReferenceEngine(const std::vector<uint32_t>& state) {
  std::stringstream text;
  for (uint32_t word : state) text << word << ' ';
  text << 624;
  std::mt19937 engine;
  text >> engine;
  return engine;
}

TEST(CMtRandomTest, SeededSequenceMatchesTheReferenceGenerator) {
  CMtRandom random;
  random.SetSeed(4357);
  std::mt19937 reference = ReferenceEngine(ReferenceSeedState(4357));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(random.GetU32(), reference()) << "draw " << i;
  // The first words of this seeding (independently derived).
  random.SetSeed(4357);
  EXPECT_EQ(random.GetU32(), 2867219139u);
  EXPECT_EQ(random.GetU32(), 1585203162u);
  EXPECT_EQ(random.GetU32(), 3113124129u);
}

TEST(CMtRandomTest, UnseededGeneratorAndReseedingRestartTheSequence) {
  CMtRandom unseeded;
  CMtRandom seeded;
  seeded.SetSeed(CMtRandom::DEFAULT_SEED);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(unseeded.GetU32(), seeded.GetU32());

  seeded.SetSeed(12345);
  std::mt19937 reference = ReferenceEngine(ReferenceSeedState(12345));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(seeded.GetU32(), reference());

  HighInitStatics();
  CMtRandom fresh;
  EXPECT_EQ(gMtRandom.GetU32(), fresh.GetU32());
}

TEST(CMtRandomTest, FloatIsTheWordScaledByTwoToTheMinus32) {
  CMtRandom a, b;
  for (int i = 0; i < 100; ++i) {
    const uint32_t word = a.GetU32();
    const float f = b.GetFloat();
    EXPECT_EQ(f, static_cast<float>(word / 4294967296.0));
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
}

}  // namespace
