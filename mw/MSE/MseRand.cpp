#include "mw/MSE/MseRand.h"

#include <cstdint>

namespace {

constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;

uint32_t gState[kN];
int gIndex = kN + 1;   // not seeded

}  // namespace

// Each word takes the high half of x and the high half of the next step of x; x advances
// by two steps of the 69069 generator per word.
void MseRandSeed(unsigned seed) {
  uint32_t x = seed;
  for (int i = 0; i < kN; ++i) {
    gState[i] = (x & 0xFFFF0000u) | ((x * 69069u + 1u) >> 16);
    x = x * 69069u * 69069u + 69070u;
  }
  gIndex = kN;
}

unsigned MseRand() {
  if (gIndex >= kN) {
    if (gIndex == kN + 1) {
      MseRandSeed(4357);
    }
    int k = 0;
    for (; k < kN - kM; ++k) {
      const uint32_t y = (gState[k] & kUpper) | (gState[k + 1] & kLower);
      gState[k] = gState[k + kM] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    for (; k < kN - 1; ++k) {
      const uint32_t y = (gState[k] & kUpper) | (gState[k + 1] & kLower);
      gState[k] = gState[k + (kM - kN)] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    const uint32_t y = (gState[kN - 1] & kUpper) | (gState[0] & kLower);
    gState[kN - 1] = gState[kM - 1] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    gIndex = 0;
  }
  uint32_t y = gState[gIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
