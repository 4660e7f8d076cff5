#pragma once
// The seizing boss's pillar at the player's spot (action 24): after its start delay it marks the
// player's spot, strikes there 40 frames later for 20 frames, then ends.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl06 : public CEm028Shell {
 public:
  // Starting from the owner's body bone `bone` (9) once its delay has run.
  static CEm028Shl06* Create(CEm028* owner, int bone, float delay);
  void Move() override;
  void Setup() override;

  int32_t mBone = 0;  // read through the owner while it lives, never kept as a pointer
  float mDelay = 0.0f;
  FVECTOR mTargetPoint{};
  FMATRIX mTargetMatrix;
};
