#pragma once
// A homing missile of the gunner boss: it first chases the arena's check points along its ring,
// and locks on to the player only after three of them.
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl01 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl01* Create(const FVECTOR& position, uint8_t ringDirection, uint8_t ring, CEm034* owner);
};
