#pragma once
// The final boss's orb companion: an enemy object of its own that follows the boss's matrix.
#include "game/enemy/CNonPlayer.h"
#include "low/Vu0.h"

class CEm037;

class CEm037Ball : public CNonPlayer {
 public:
  // Pooled create in the enemy work list, bound to its boss and the boss's body matrix; null when
  // the pool is exhausted.
  static CEm037Ball* Create(CEm037* boss, const FMATRIX* bodyMatrix);
};
