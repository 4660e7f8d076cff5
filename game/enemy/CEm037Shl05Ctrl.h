#pragma once
// The second second-half extra of the final boss: a controller that drops a pillar (CEm037Shl05)
// above the player at a fixed interval until its duration has passed or the boss removes it.
#include <cstdint>

#include "game/enemy/CEm037Shell.h"

class CEm037Shl05Ctrl : public CEm037Shell {
 public:
  static CEm037Shl05Ctrl* Create(CEm037* owner, float startDelay, float interval, float duration);

  void Move() override;
  void Setup() override;

  uint8_t mSubStep = 0;
  float mTimer = 0.0f;
  float mCount = 0.0f;
  float mStartDelay = 0.0f;
  float mInterval = 0.0f;
  float mDuration = 0.0f;
};
