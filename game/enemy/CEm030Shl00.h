#pragma once
// The homing shell of the pendulum-weight boss's burst: it starts at a bone of the boss's third
// model, drifts toward the player while the boss charges, is released with a delay by its index,
// flies at the player's body and bursts on contact.
#include "game/world/CShell.h"

class CBone;
class CEm030;

class CEm030Shl00 : public CShell {
 public:
  // Pooled, in the shell list; null when memory runs out.
  static CEm030Shl00* Create(CBone* spawnBone, int index, CEm030* boss);
};
