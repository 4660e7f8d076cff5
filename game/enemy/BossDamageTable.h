#pragma once
// The damage record several bosses carry per fight or part: rates by attack kind and hit type
// (percent), vitality, the two reaction gauges, the feedback factors and the style experience of
// the defeat.
#include <cstddef>

#include "game/enemy/CNonPlayer.h"

struct SBossDamageTable {
  float kindRate[8];  // +0: by the attack record's attack kind
  float typeRate[2];  // +32: close, ranged
  float spare0;       // +40
  float hp;           // +44
  float gauge1;       // +48
  float gauge2;       // +52
  float spare1;       // +56
  float factor[2];    // +60
  float bossResult;   // +68: the style experience of the defeat
  float spare2[3];    // +72
};
static_assert(sizeof(SBossDamageTable) == 84);
static_assert(offsetof(SBossDamageTable, hp) == 44 && offsetof(SBossDamageTable, bossResult) == 68);

// The enemy damage parameters the record gives: its rates (guarded hits alike), no ignored hit
// type, vitality and gauges, the style experience.
SEnemyDamageParam BossDamageParam(const SBossDamageTable& table);
