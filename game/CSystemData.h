#pragma once
// The game-wide record.
#include <cstdint>

class CSystemData {
 public:
  // Frames per second of the game (byte 2461): 60, or 50.
  uint8_t GetFrameRate() const;
};

extern CSystemData gSystemData;
