#include "tests/support/GameHeaps.h"

#include "game/GameMemory.h"

namespace test {

bool EnsureGameHeaps() {
  static const bool ready = [] {
    if (!GameMemReady()) GameMemInit();
    return GameHeapInit();
  }();
  return ready;
}

}  // namespace test
