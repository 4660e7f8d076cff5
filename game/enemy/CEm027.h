#pragma once
// The invisible controller of a pair of CEm026 (enemy id 45): the factory gives it its two parts.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"

class CEm027 : public CNonPlayer {
 public:
  // Pooled create in the enemy work list (the factory passes 0); null when the pool is exhausted.
  static CEm027* Create(SEnemyCreateData* record, void* package, int mode);

  int16_t mPartNum[2] = {};
  CNonPlayer* mpPart[2] = {};
};
