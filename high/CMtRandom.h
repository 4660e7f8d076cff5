#pragma once
// The global random-number generator.
#include <cstdint>

class CMtRandom {
 public:
  // The next tempered 32-bit word.
  uint32_t GetU32();
};

extern CMtRandom gMtRandom;
