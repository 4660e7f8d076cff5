#pragma once
// The first second-half extra of the final boss: a controller that has the orb make, aim and throw
// one bomb (CEm037Shl04) per cycle of the interval + 161 frames; busy from the making to 60 frames
// after the throw (the boss's attack waits for it).
#include <cstdint>

#include "game/enemy/CEm037Shell.h"

class CEm037Shl04;

class CEm037Shl04Ctrl : public CEm037Shell {
 public:
  static CEm037Shl04Ctrl* Create(CEm037* owner, float startDelay, float interval, float duration);

  void Move() override;
  void PreMove() override;
  void OnKillRequest() override { mBusy = 0; }
  void Setup() override;

  uint8_t mSubStep = 0;
  float mTimer = 0.0f;
  float mCount = 0.0f;
  float mStartDelay = 0.0f;
  float mInterval = 0.0f;
  float mDuration = 0.0f;
  CEm037Shl04* mpBomb = nullptr;
  uint8_t mBusy = 0;
};
