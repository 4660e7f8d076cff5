#pragma once
// The seizing boss's floor blast (action 30): a blast at the boss's feet while the action runs; one
// that lands re-arms after 30 frames with a new attack number.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl03 : public CEm028Shell {
 public:
  static CEm028Shl03* Create(CEm028* owner, const FMATRIX* start);
  void Move() override;
  void Setup() override;
};
