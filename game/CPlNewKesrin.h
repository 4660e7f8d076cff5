#pragma once
// Player character type 3: what the weapons read of it.
#include <cstdint>

class CPlayer;

class CPlNewKesrin {
 public:
  // The sword-effect byte: 1 while the extra sword's glow should run.
  static uint8_t GetSwordEffect(const CPlayer* player);
};
