#pragma once
// The gunner boss's wire: its head flies out of the large weapon, anchors where it strikes
// scenery, and the wire is drawn between the weapon and the head while she swings.
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl03 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl03* Create(const FVECTOR& position, const FVECTOR& velocity, const CEmItems& items, CEm034* owner);
};
