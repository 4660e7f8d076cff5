#pragma once
// A homing chain of the swarm boss's volleys: out to a fixed point, a slow drift towards the
// player, then a fast homing dash; a sphere attack volume on its head.
#include "low/Vu0.h"

class CEm032;
class CEmItems;

class CEm032Shl01 {
 public:
  // Chains 0 .. count - 1 from the matrix applied to (0, 100, 0), chain i drifting (i + 1) x 30 +
  // 15 frames; false (nothing made) without an owner.
  static bool CreateN(CEm032* owner, const FMATRIX* matrix, int count, const CEmItems* package);
};
