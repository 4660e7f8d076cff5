// The cutscene track.
#include "high/CTrack.h"

#include "low/KernelAssert.h"

// The assert's result is ignored, so a caller can receive null.
CDemo* CTrack::GetDemo() const {
  KernelAssert(mpDemo != nullptr, "mpDemo", "high/CTrack", 0);
  return mpDemo;
}
