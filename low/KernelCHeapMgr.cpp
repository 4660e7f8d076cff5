#include "low/KernelCHeapMgr.h"

#include <cstring>

#include "low/KernelAssert.h"

namespace {
constexpr const char* kSource = "low/KernelCHeapMgr";
}

bool CHeapMgr::Init(void* pTop, int blockSizeIn, int sizeIn, int shift) {
  KernelAssert(pTop != nullptr, "pTop", kSource, __LINE__);
  size = sizeIn;
  // A null area, a non-positive block or area size or an alignment that does not fit a
  // 32-bit word would make the sums below meaningless: such a heap stays uninitialised.
  if (pTop == nullptr || blockSizeIn <= 0 || sizeIn <= 0 || shift < 0 || shift > 30) {
    size = 0;
    return false;
  }
  const unsigned align = 1u << shift;
  if (static_cast<unsigned>(sizeIn) < static_cast<unsigned>(blockSizeIn) + align) {
    size = 0;
    return false;
  }
  alignShift = shift;
  map = static_cast<uint8_t*>(pTop);
  blockSize = static_cast<int>((static_cast<unsigned>(blockSizeIn) + align - 1) & ~(align - 1));
  useCount = 0;
  blockCount = static_cast<int>((static_cast<unsigned>(sizeIn) - align) /
                                (static_cast<unsigned>(blockSize) + 1));
  const uintptr_t afterMap = reinterpret_cast<uintptr_t>(map) + static_cast<uintptr_t>(blockCount);
  const uintptr_t aligned = (afterMap + align - 1) & ~static_cast<uintptr_t>(align - 1);
  data = map + (aligned - reinterpret_cast<uintptr_t>(map));
  std::memset(map, 0xFF, static_cast<size_t>(sizeIn));
  std::memset(map, 0, static_cast<size_t>(blockCount));
  return true;
}
