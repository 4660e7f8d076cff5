#include "low/KernelCHeapFrame.h"

#include <cstdlib>

// not built yet
CHeapFrame::~CHeapFrame() { Release(); }

// not built yet
void* CHeapFrame::Alloc(CHeapMgr*, unsigned size) {
  if (address_ != nullptr || size == 0) {
    return nullptr;
  }
  address_ = std::malloc(size);
  return address_;
}

// not built yet
bool CHeapFrame::Release() {
  const bool held = address_ != nullptr;
  std::free(address_);
  address_ = nullptr;
  return held;
}
