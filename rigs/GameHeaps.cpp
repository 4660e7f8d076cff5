#include "rigs/GameHeaps.h"

#include "game/core/GameMemory.h"
#include "high/effect/CEffectBase.h"
#include "low/EngineMemory.h"
#include "low/GraphPacket.h"
#include "low/KernelPoison.h"

namespace rigs {

void ResetGameMemory() {
  // The effect heap is a frame of the game heaps: it goes back while they still stand, or the
  // next room's effect set-up would return its blocks into the heaps laid out afresh, under
  // whatever lives there then.
  CEffectBase::TermHeap();
  GraphPacketsResetForTest();
  GameMemResetForTest();
  // Closing the frames marks their memory given back; the next test starts, as a fresh program
  // does, with the whole area addressable (some write records straight into it).
  KernelUnpoison(EngineMemoryTop(), ENGINE_MEMORY_SIZE);
}

bool EnsureGameHeaps() {
  if (!GameMemReady()) GameMemInit();
  // A laid-out heap has a size; the heaps are laid out together.
  if (GameHeap(0).size != 0) return true;
  return GameHeapInit();
}

bool StartGameHeaps() {
  ResetGameMemory();
  return EnsureGameHeaps();
}

}  // namespace rigs
