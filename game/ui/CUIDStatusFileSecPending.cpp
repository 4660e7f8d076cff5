/*
 * Supplies a file-tab pages factory that returns null whatever its arguments.
 */
#include "game/ui/CUIDStatusFileSec.h"

CUIDStatusFileSec* CUIDStatusFileSec::Create(SLoadOne*, SLoadOne*, CCustomizeData*, int32_t, int, uint8_t, uint8_t) {
  return nullptr;  // not built yet
}
