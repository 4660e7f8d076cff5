#pragma once
// The game-settings block.
#include <cstdint>

class CConfigData {
 public:
  // The default button of the first slot that holds the button; 0 when none does.
  uint16_t GetDefaultKey(uint16_t button) const;

  int8_t vibration = 1;  // requests pass only while 1
};

extern CConfigData gConfigData;

// CConfigData::GetDefaultKey on the global instance.
uint16_t ConfigGetDefaultKey(uint16_t button);
