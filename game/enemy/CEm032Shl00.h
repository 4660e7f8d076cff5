#pragma once
// A piece of rubble the swarm boss throws up when it dives: no collision, a random ballistic
// path carrying a particle effect, a burst with an effect and a sound below the floor.
#include "low/Vu0.h"

class CEm032Shl00 {
 public:
  // `count` pieces at the matrix's translation; none for a count below 1.
  static void CreateN(const FMATRIX* matrix, int count);
};
