// MT19937 with the seeding routine published with it in 1998.
#include "high/work/CMtRandom.h"

// Constant initialisation means constructors of other globals can already draw from it.
constinit CMtRandom gMtRandom;

namespace {
constexpr int M = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void CMtRandom::SetSeed(uint32_t seed) {
  uint32_t x = seed;
  for (int i = 0; i < N; ++i) {
    uint32_t word = x & 0xFFFF0000u;
    x = 69069u * x + 1u;
    word |= (x & 0xFFFF0000u) >> 16;
    x = 69069u * x + 1u;
    // With seed 4357 the first step gives x = 300933634, so mState[0] is 0 | 4591.
    mState[i] = word;
  }
  mIndex = N;
}

uint32_t CMtRandom::GetU32() {
  static constexpr uint32_t kMag01[2] = {0u, kMatrixA};
  if (mIndex >= N) {
    if (mIndex == N + 1) SetSeed(DEFAULT_SEED);
    int k = 0;
    for (; k < N - M; ++k) {
      const uint32_t y = (mState[k] & kUpperMask) | (mState[k + 1] & kLowerMask);
      mState[k] = mState[k + M] ^ (y >> 1) ^ kMag01[y & 1u];
    }
    // M - N is -227, so from k = 227 on the partner word is one already renewed in this pass.
    for (; k < N - 1; ++k) {
      const uint32_t y = (mState[k] & kUpperMask) | (mState[k + 1] & kLowerMask);
      mState[k] = mState[k + (M - N)] ^ (y >> 1) ^ kMag01[y & 1u];
    }
    const uint32_t y = (mState[N - 1] & kUpperMask) | (mState[0] & kLowerMask);
    mState[N - 1] = mState[M - 1] ^ (y >> 1) ^ kMag01[y & 1u];
    mIndex = 0;
  }
  uint32_t y = mState[mIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

void CMtRandom::SetState(const uint32_t (&state)[N], int index) {
  for (int i = 0; i < N; ++i) mState[i] = state[i];
  // Capping at N keeps a restored state from being taken for unseeded and overwritten by the
  // default seed.
  mIndex = index < 0 ? 0 : index > N ? N : index;
}

float CMtRandom::GetFloat() {
  // Draws from 0xFFFFFF80 up round to 1.0.
  return static_cast<float>(static_cast<double>(GetU32()) * 2.3283064365386963e-10);
}
