#pragma once
// The global random-number generator: MT19937 with the 1998 seeding routine.
#include <cstdint>

class CMtRandom {
 public:
  static constexpr int N = 624;
  static constexpr uint32_t DEFAULT_SEED = 4357;

  // Unseeded: the first draw seeds with 4357.
  constexpr CMtRandom() : mState{}, mIndex(N + 1) {}

  // The upper halves of two steps of x := 69069 x + 1 form each state word.
  void SetSeed(uint32_t seed);
  // The next tempered 32-bit word.
  uint32_t GetU32();
  // The next word times 2^-32, stored as a float (the rounding to float may give 1.0).
  float GetFloat();
  // Puts back a state taken earlier (the words and the index of the next draw, 0 .. N).
  void SetState(const uint32_t (&state)[N], int index);

 private:
  uint32_t mState[N];
  int mIndex;
};

extern CMtRandom gMtRandom;
