#pragma once
// The gunner boss's large shot: a model with its own vitality that homes on the player and
// explodes (radius 300) on contact, near the player or when its homing time ends.
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl02 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl02* Create(const FVECTOR& position, const FVECTOR& direction, const CEmItems& items, uint8_t ally);
};
