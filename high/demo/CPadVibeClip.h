#pragma once
// The pad-vibration clip: ramps both motors of pad 0 from their start to their end values over its
// life, one one-frame request per update.
#include "high/demo/CClip.h"

class CPadVibeClip : public CClip {
 public:
  bool Start() override;
  void Update() override;
  void End() override {}
  float GetLength() override { return mLife; }

  float mLMotorSt = -1.0f;  // large motor level, 0..255
  float mLMotorEd = -1.0f;
  float mSMotorSt = -1.0f;  // small motor, 0 or 1
  float mSMotorEd = -1.0f;
  float mLife = 60.0f;
  float mRemain = 0.0f;     // timeline frames left
};
