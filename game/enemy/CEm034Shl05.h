#pragma once
// The gunner boss's launcher shot: flies straight for 120 frames and bursts on the first hit.
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl05 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl05* Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally);
};
