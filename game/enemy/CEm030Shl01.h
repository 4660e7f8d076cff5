#pragma once
// The pendulum weight the boss drops: it hangs on a chain high above the arena, falls, stands,
// and flies when struck; a flying weight breaks on what it hits.
#include <cstdint>

#include "game/world/CShell.h"

class CEm030;

class CEm030Shl01 : public CShell {
 public:
  // Pooled, in list 3 at the position, with the boss's package items (broken model, intact model,
  // chain, textures, broken motion) and the delay before it falls; null when memory runs out.
  static CEm030Shl01* Create(const FVECTOR* position, void* broken, void* intact, void* chain, void* textures,
                             void* motion, CEm030* boss, float delay);

  uint8_t mStruckByPlayer = 0;
  uint8_t mStruckByBoss = 0;
};
