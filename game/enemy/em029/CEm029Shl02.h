#pragma once
// Bombs the cart lobs at the player on an arc whose forward speed is chosen so that it lands near
// the player; type 1 may steer during its first 40 frames. A bomb explodes on the floor while
// falling or on the player with a wider blast that acts in that one frame.
#include "game/enemy/em029/CEm029Shl00.h"

class CEm029Shl02 : public CEm029ShlModel {
 public:
  void Setup() override;
  void Move() override;

  FVECTOR mAimOffset{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t mFrameFlags = 0;
  uint8_t mHoming = 0;
};
