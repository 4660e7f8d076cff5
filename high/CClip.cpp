// The cutscene clip base.
#include "high/CClip.h"

#include "low/KernelAssert.h"

// Reaches the player through the parent track, checking the parent first because the call
// dereferences it.
CDemo* CClip::GetDemo() const {
  if (!KernelAssert(mpParent != nullptr, "mpParent", "high/CClip", 0)) return nullptr;
  CDemo* demo = mpParent->GetDemo();
  KernelAssert(demo != nullptr, "mpParent->GetDemo()", "high/CClip", 0);
  return demo;
}
