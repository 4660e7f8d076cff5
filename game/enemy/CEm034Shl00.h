#pragma once
// A bullet of the gunner boss's hand guns and machine gun: flies straight for 120 frames,
// ends on the first hit; a player's attack parries it.
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl00 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl00* Create(const FVECTOR& position, const FVECTOR& velocity, uint8_t ally);
};
