#include "low/KernelCHeapFrame.h"

CHeapFrame::CHeapFrame() : mpHeap(nullptr), mpAddress(nullptr), mFirstBlock(-1), mBlockCount(0) {}  // not built yet

CHeapFrame::~CHeapFrame() {}  // not built yet

bool CHeapFrame::Release() {  // not built yet
  const bool held = mpHeap != nullptr;
  mpHeap = nullptr;
  mpAddress = nullptr;
  mFirstBlock = -1;
  mBlockCount = 0;
  return held;
}

CHeapFrame& CHeapFrame::MoveFrom(CHeapFrame& other) {  // not built yet
  mpHeap = other.mpHeap;
  mpAddress = other.mpAddress;
  mFirstBlock = other.mFirstBlock;
  mBlockCount = other.mBlockCount;
  other.mpHeap = nullptr;
  other.mpAddress = nullptr;
  other.mFirstBlock = -1;
  other.mBlockCount = 0;
  return other;
}
