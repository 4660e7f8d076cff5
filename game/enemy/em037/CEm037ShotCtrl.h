#pragma once
// What the final boss's three shot controllers share: invisible shells without collision that place
// their muzzle glows, wait a first delay, fire volleys at a fixed interval (flashing the glows at
// each), and remove themselves when their fire time has run out. The boss's death lock removes a
// controller at once.
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"

class CEm037ShlEffCtrl;

constexpr int EM037_GLOWS = 3;

// The timing of a controller's record.
struct SEm037ShotTiming {
  float attackLength;
  float glowDelay;
  float glowLife;
  float firstDelay;
  float fireTime;
  float interval;
  int32_t volleys;
};

class CEm037ShotCtrl : public CEm037Shell {
 public:
  void Move() override;
  void PreMove() override;
  void Setup() override;

  // The record index of the boss: 2 x level rank + second half (0 without a boss).
  int RecordIndex();
  virtual SEm037ShotTiming Timing() = 0;
  // The class's glows and first placement.
  virtual void Place() = 0;
  virtual void FireVolley() = 0;
  // Every frame of the delay and of the firing.
  virtual void Follow() {}
  virtual void OnFirstDelayEnd() {}
  // Where sound 44 of a volley plays; false: none.
  virtual bool VolleySoundAt(FVECTOR* at);
  void FlashGlows();

  uint8_t mSubStep = 0;
  float mTimer = 0.0f;
  float mInterval = 0.0f;
  int32_t mVolleys = 0;
  uint8_t mFinished = 0;
  TWorkRef<CEm037ShlEffCtrl> mGlow[EM037_GLOWS];  // checked: a glow ends on its own
};
