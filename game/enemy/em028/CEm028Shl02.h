#pragma once
// The seizing boss's homing orb (action 22): after its start delay it flies at the player's chest
// for at most 360 frames and ends the frame after its volume hits.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl02 : public CEm028Shell {
 public:
  static CEm028Shl02* Create(CEm028* owner, const FVECTOR* position, float delay);
  void Move() override;
  void Setup() override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void SetPos(const FVECTOR* position) override {
    mPos = *position;
    mPos.w = 1.0f;
  }

  float mDelay = 0.0f;
  float mLife = 0.0f;
  float mSoundDelay = 0.0f;
  float mFlySpeed = 0.0f;
  FVECTOR mDir{};
};
