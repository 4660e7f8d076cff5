#pragma once
// The mission event object: flags, variables, signals, items and the palace state.
#include <cstdint>

class CEventMission {
 public:
  // The palace mode's stage counter, 0..9999.
  int16_t GetPalaceCounter() const;

  uint8_t mSceneActive = 0;  // 1 while an in-game scene plays: attacks are not resolved
};
