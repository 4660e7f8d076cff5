#pragma once
// The seizing boss's pillar at the player's spot (action 24): after its start delay it marks the
// player's spot, strikes there 40 frames later for 20 frames, then ends.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl06 : public CEm028Shell {
 public:
  // Following the matrix (body bone 9) until it starts.
  static CEm028Shl06* Create(CEm028* owner, const FMATRIX* follow, float delay);
  void Move() override;
  void Setup() override;

  const FMATRIX* mpFollow = nullptr;
  float mDelay = 0.0f;
  FVECTOR mTargetPoint{};
  FMATRIX mTargetMatrix;
};
