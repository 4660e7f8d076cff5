#pragma once
// The second second-half extra of the final boss: a controller that drops a pillar (CEm037Shl05)
// above the player at a fixed interval until its duration has passed or the boss removes it.
#include <cstdint>

#include "game/enemy/em037/CEm037ExtraCtrl.h"

class CEm037Shl05Ctrl : public CEm037ExtraCtrl {
 public:
  static CEm037Shl05Ctrl* Create(CEm037* owner, float startDelay, float interval, float duration);

  void Move() override;
};
