#pragma once
// Rolling balls the cart drops behind itself: they roll away along the floor for up to 600 frames
// (bouncing with bit 0x80 of the type) and burst on the player, the player's attack or the stage.
#include "game/enemy/em029/CEm029Shl00.h"

class CEm029Shl01 : public CEm029ShlModel {
 public:
  void Setup() override;
  void Move() override;

  int16_t mRollAngle = 0;
};
