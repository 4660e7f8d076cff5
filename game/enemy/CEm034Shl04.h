#pragma once
// The gunner boss's grenade: it falls, bounces and spins until its fuse ends, then bursts
// (radius 200).
#include <cstdint>

#include "game/enemy/CEm000.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CEm034;

class CEm034Shl04 : public CShell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl04* Create(const FVECTOR& position, const FVECTOR& velocity, float fuse);
};
