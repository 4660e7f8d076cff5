#include "tests/support/GameHeaps.h"

#include "game/core/GameMemory.h"
#include "low/GraphPacket.h"

namespace test {

void ResetGameMemory() {
  GraphPacketsResetForTest();
  GameMemResetForTest();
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

}  // namespace test
