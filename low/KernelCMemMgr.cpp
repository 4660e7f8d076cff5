#include "low/KernelCMemMgr.h"

#include "low/KernelAssert.h"
#include "low/KernelFence.h"
#include "low/KernelPoison.h"

namespace {
constexpr const char* kSource = "low/KernelCMemMgr";
}

bool KernelAlignUp(unsigned* value, int shift) {
  const unsigned mask = (1u << shift) - 1;
  if ((*value & mask) == 0) return true;
  *value = (*value + mask) & ~mask;
  return false;
}

bool CMemMgr::Init(void* top, int sizeIn, int shift) {
  KernelAssert(top != nullptr, "pTop", kSource, __LINE__);
  pTop = static_cast<uint8_t*>(top);
  size = sizeIn;
  alignShift = shift;
  depth = 0;
  mRefCnt = 0;
  if (top == nullptr || sizeIn < 0 || shift < 0 || shift > 30) {
    // Nothing can be taken from a missing area: current and end coincide.
    pTop = nullptr;
    size = 0;
    current = end = 0;
    return true;
  }
  KernelFence();  // the area may have held memory that work beside the frame still reads
  const uintptr_t mask = (uintptr_t{1} << shift) - 1;
  const uintptr_t top32 = reinterpret_cast<uintptr_t>(top);
  KernelAssert((top32 & mask) == 0, "false", kSource, __LINE__);
  current = (top32 + mask) & ~mask;
  end = top32 + static_cast<uintptr_t>(sizeIn);
  // Nothing is handed out yet.
  if (current < end) KernelPoison(reinterpret_cast<const void*>(current), end - current);
  return true;
}

bool CMemMgr::CheckReleased() { return KernelAssert(mRefCnt == 0, "mRefCnt == 0", kSource, __LINE__); }
