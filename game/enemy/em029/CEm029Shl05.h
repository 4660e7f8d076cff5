#pragma once
// The outward wave: a large sphere that leaves bone 1 of the boss's cart and travels straight away
// from the boss for 60 frames, slowing from 20 to 10 per frame; a generator effect shows it.
#include "game/enemy/em029/CEm029Shl.h"

class CEm029Shl05 : public CEm029Shl {
 public:
  void Setup() override;
  void Move() override;
};
