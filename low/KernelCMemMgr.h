#pragma once
// A linear (stack) area with nested frames (CMemFrame): only the innermost open frame may
// allocate or close, and closing gives back everything allocated since it was opened.
#include <cstdint>

class CMemMgr {
 public:
  CMemMgr() = default;

  // Always true; a null or misaligned top is reported.
  bool Init(void* pTop, int size, int alignShift);
  // True when no frame is open.
  bool CheckReleased();

  uint8_t* pTop = nullptr;
  uintptr_t end = 0;      // pTop + size, as an address
  uintptr_t current = 0;  // next free byte, as an address
  int size = 0;
  int depth = 0;          // nesting level of the innermost open frame (0: none)
  int alignShift = 0;
  int mRefCnt = 0;        // open frames
};

// Rounds the value up to a multiple of 1 << shift; true when it already was one.
bool KernelAlignUp(unsigned* value, int shift);
