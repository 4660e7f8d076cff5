#include "high/CCameraMotion.h"

#include "low/KernelAssert.h"

void CCameraMotion::Reset() {}  // not built yet

void CCameraMotion::SetData(const uint8_t* data) { mpData = data; }  // not built yet

void CCameraMotion::SetFrame(float frame) { mFrame = frame; }  // not built yet

void CCameraMotion::Advance(float step) {  // not built yet
  if (!KernelAssert(mpData != nullptr, "mpData", "high/CCameraMotion", 0)) return;
  SetFrame(mFrame + step);
}
