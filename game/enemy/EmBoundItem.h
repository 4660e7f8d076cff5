#pragma once
// A model or shadow item of an enemy's package, taken only when it holds a file bound whole within
// its bytes: an item cut short, never bound, or claiming more bytes than it has gives null, so that
// nothing reads past it.
#include <cstdint>

#include "high/model/MdlFile.h"

inline void* EmBoundItem(void* item, uint32_t size) {
  // The bound mark lies inside the smallest header (a shadow's).
  if (item == nullptr || size < MDL_SHW_HEADER_BYTES) return nullptr;
  const uint32_t bound = MdlBoundSize(item);
  return bound != 0 && bound <= size ? item : nullptr;
}
