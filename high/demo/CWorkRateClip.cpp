// The work-rate clip.
#include "high/demo/CWorkRateClip.h"

#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {
constexpr char SOURCE[] = "high/CWorkRateClip";
constexpr uint32_t kRateMask = 0x87;
}  // namespace

bool CWorkRateClip::Start() {
  if (!ScaleUsable()) return false;
  if (mChangeType == WORKRATE_CHANGE_DIRECT) {
    gWorkRate.mRate[1] *= mDistValue;
  } else {
    KernelAssert(mChangeType == WORKRATE_CHANGE_LINEAR, "false", SOURCE, __LINE__);
  }
  // The countdown uses the scaled life, the same length that Update hands to the ramp.
  mRemain = mLife * mScale;
  return true;
}

void CWorkRateClip::Update() {
  mRemain -= gWorkRate.GetRate(kRateMask);
  if (mRemain < 0.0f) {
    // The track calls End again when the window closes, which is harmless because it just sets
    // 1.0.
    End();
    return;
  }
  if (mChangeType == WORKRATE_CHANGE_LINEAR) {
    // With source 1.0 and target 0.5, a ramp value of 0.5 gives 0.75.
    gWorkRate.mRate[1] = ClipRamp(mRemain, mLife * mScale) * (mDistValue - mSrcValue) + mSrcValue;
  } else {
    KernelAssert(mChangeType == WORKRATE_CHANGE_DIRECT, "false", SOURCE, __LINE__);
  }
}

void CWorkRateClip::End() { gWorkRate.mRate[1] = 1.0f; }
