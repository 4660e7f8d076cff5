/*
 * Supplies a picture-page factory that returns null whatever its arguments.
 */
#include "game/ui/CUIDStatusFileIpu.h"

CUIDStatusFileIpu* CUIDStatusFileIpu::Create(SLoadOne*, SLoadOne*, const int32_t*, int, uint8_t, uint8_t) {
  return nullptr;  // not built yet
}
