// The cutscene clip base.
#include "high/demo/CClip.h"

#include <cmath>

#include "high/demo/CTrack.h"
#include "low/KernelAssert.h"

// Gives clips neutral defaults and the shared window, scale and player checks that derived clips
// build on.
const char* CClip::GetTypeName() { return "CLIP"; }

void CClip::Release() {}

void CClip::Init() {
  mState = CLIP_STATE_WAIT;
  mSkipFrame = 0.0f;
  mCutFrame = 0.0f;
}

// With start 10, length 20 and scale 2 the clip is active from 10 up to, but not including, 50.
bool CClip::IsActiveAt(float frame) { return mStartFrame <= frame && frame < mStartFrame + GetLength() * mScale; }

bool CClip::ScaleUsable() const { return std::fabs(mScale) > CLIP_SCALE_MIN; }

CDemo* CClip::GetDemo() const {
  if (!KernelAssert(mpParent != nullptr, "mpParent", "high/CClip", 0)) return nullptr;
  CDemo* demo = mpParent->GetDemo();
  KernelAssert(demo != nullptr, "mpParent->GetDemo()", "high/CClip", 0);
  return demo;
}
