#pragma once
// A homing missile of the gunner boss: it first chases the arena's check points along its ring and
// locks on to the player only after three of them, when the player is within 800. Its homing time
// running out does not end it: it keeps flying, homing every other frame, until it hits.
#include <cstdint>

#include "game/enemy/em034/CEm034Shell.h"

class CAfterImage;

class CEm034Shl01 : public CEm034Shell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl01* Create(const FVECTOR& position, uint8_t ringDirection, uint8_t ring);

  void Setup() override;
  void OnKillRequest() override;

  // The next check point of its ring becomes the target, spread and raised.
  void NextRingTarget();

  CWorkRef mAfterImage;
  FVECTOR mRingTarget{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mCheckPoint = 0;
  float mMaxSpeed = 20.0f;
  int32_t mReached = 0;
  uint8_t mRingDir = 0;
  uint8_t mRing = 1;
  uint8_t mLocked = 0;

 protected:
  void Flight() override;
  void BeginEnd() override;
  void Remove() override { KillSelf(); }
};
