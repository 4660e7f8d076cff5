#pragma once
// A handle on one contiguous run of blocks of a CHeapMgr. Embedded by value in works,
// load slots and subsystem objects; it is released whole and moved, never copied.
#include <cstddef>
#include <cstdint>

class CHeapMgr;

class CHeapFrame {
 public:
  CHeapFrame() = default;
  ~CHeapFrame();
  CHeapFrame(const CHeapFrame&) = delete;
  CHeapFrame& operator=(const CHeapFrame&) = delete;

  // The address of a new allocation of whole blocks, or null.
  void* Alloc(CHeapMgr* heap, unsigned size);
  // First block of a free run of `blocks` blocks in the frame's heap, or -1.
  int FindFreeBlocks(int blocks);
  // True when the frame held memory; the frame is empty afterwards in every case.
  bool Release();
  // Takes over other's allocation; other becomes empty. Returns other.
  CHeapFrame& MoveFrom(CHeapFrame& other);
  // Block size x block count, 0 when empty.
  int GetSize() const;

  // Told of every run given back, before its memory goes: (address, block size x block count).
  // The effect system watches here, so that an effect following a matrix in memory that is
  // released lets go of it in this one place. Null: nobody watches.
  using ReleaseWatch = void (*)(const void* begin, size_t bytes);
  static void SetReleaseWatch(ReleaseWatch watch);

  CHeapMgr* GetHeap() const { return heap_; }
  void* GetAddress() const { return address_; }
  int GetFirstBlock() const { return firstBlock_; }
  int GetBlockCount() const { return blockCount_; }

 private:
  void Clear();

  static ReleaseWatch sReleaseWatch;

  CHeapMgr* heap_ = nullptr;
  void* address_ = nullptr;
  int firstBlock_ = -1;
  int blockCount_ = 0;
};
