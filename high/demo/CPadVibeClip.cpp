// The pad-vibration clip.
#include "high/demo/CPadVibeClip.h"

#include "high/work/CPadVibe.h"
#include "high/work/CWorkRate.h"

// Counts its scaled life down by the work rate and, until that runs out, requests both motor
// levels afresh on each update.
bool CPadVibeClip::Start() {
  if (!ScaleUsable()) return false;
  mRemain = mLife * mScale;
  return true;
}

void CPadVibeClip::Update() {
  mRemain -= gWorkRate.GetRate(0x87);
  if (mRemain < 0.0f) {
    End();
    return;
  }
  const float t = ClipRamp(mRemain, mLife * mScale);
  // Adding 0.5 rounds; the large level is truncated.
  const int small = static_cast<int>(t * (mSMotorEd - mSMotorSt) + mSMotorSt + 0.5f);
  const int large = static_cast<int>(t * (mLMotorEd - mLMotorSt) + mLMotorSt);
  CPadVibe::Request(0, small, large, 1, 0);
}
