#pragma once
// The seizing boss's rising blast (action 32): it faces the player from the boss, waits 50 frames,
// then strikes for 30 frames while rising 10 a frame.
#include "game/enemy/em028/CEm028Shell.h"

class CEm028Shl04 : public CEm028Shell {
 public:
  static CEm028Shl04* Create(CEm028* owner, const FVECTOR* position);
  void Move() override;
  void Setup() override;
  void SetPos(const FVECTOR* position) override {
    mPos = *position;
    mPos.w = 1.0f;
  }
  void BuildMatrix();

  int16_t mYaw = 0;
  float mDelay = 0.0f;
  uint8_t mStarted = 0;
};
