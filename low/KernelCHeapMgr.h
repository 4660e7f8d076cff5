#pragma once
// A block heap over a fixed area handed in by its owner. The area starts with the block
// map (one byte per block: 0 free, 1 used); the blocks follow, aligned.
#include <cstdint>

class CHeapMgr {
 public:
  // Fails (size 0) when the area cannot hold one block and the alignment pad.
  bool Init(void* pTop, int blockSize, int size, int alignShift);

  uint8_t* map = nullptr;   // area start; the block map lies here
  uint8_t* data = nullptr;  // first byte of block 0
  int blockCount = 0;
  int blockSize = 0;        // a multiple of the alignment
  int size = 0;             // whole area in bytes; 0 while not initialised
  int alignShift = 0;
  int useCount = 0;         // heap frames currently holding blocks here
};
