#pragma once
// A handle on one contiguous run of blocks of a block heap.
#include <cstdint>

class CHeapMgr;

class CHeapFrame {
 public:
  CHeapFrame();
  ~CHeapFrame();
  CHeapFrame(const CHeapFrame&) = delete;
  CHeapFrame& operator=(const CHeapFrame&) = delete;

  // True when the frame held memory; the frame is empty afterwards.
  bool Release();
  // Takes over other's allocation; other becomes empty. Returns other.
  CHeapFrame& MoveFrom(CHeapFrame& other);

 private:
  CHeapMgr* mpHeap;
  void* mpAddress;
  int32_t mFirstBlock;
  int32_t mBlockCount;
};
