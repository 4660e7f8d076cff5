#include "low/KernelCHeapFrame.h"

#include <cstdio>
#include <cstring>

#include "low/KernelAssert.h"
#include "low/KernelCHeapMgr.h"
#include "low/KernelFence.h"
#include "low/KernelPoison.h"

namespace {

constexpr const char* kSource = "low/KernelCHeapFrame";
constexpr uint8_t kUsed = 1;

// Eight map bytes all "used": the group skip compares two 32-bit words with 0x01010101.
bool GroupFull(const uint8_t* group) {
  uint32_t low = 0;
  uint32_t high = 0;
  std::memcpy(&low, group, 4);
  std::memcpy(&high, group + 4, 4);
  return low == 0x01010101u && high == 0x01010101u;
}

}  // namespace

CHeapFrame::ReleaseWatch CHeapFrame::sReleaseWatch = nullptr;

void CHeapFrame::SetReleaseWatch(ReleaseWatch watch) { sReleaseWatch = watch; }

CHeapFrame::~CHeapFrame() {
  if (heap_ != nullptr) {
    // The blocks stay marked used: a frame must be released before it goes.
    std::puts("CHeapFrame destructed before released");
    KernelAssert(false, "false", kSource, __LINE__);
  }
}

void CHeapFrame::Clear() {
  heap_ = nullptr;
  address_ = nullptr;
  firstBlock_ = -1;
  blockCount_ = 0;
}

void* CHeapFrame::Alloc(CHeapMgr* heap, unsigned size) {
  if (!KernelAssert(size != 0, "false", kSource, __LINE__)) return nullptr;
  if (!KernelAssert(heap != nullptr, "false", kSource, __LINE__)) return nullptr;
  // A heap that was never initialised (or failed to) refuses quietly; this comes before
  // the area check so that such a heap reports nothing.
  if (heap->size == 0) return nullptr;
  if (!KernelAssert(heap->data != nullptr, "false", kSource, __LINE__)) return nullptr;
  if (!KernelAssert(heap_ == nullptr, "false", kSource, __LINE__)) return nullptr;

  const unsigned blockSize = static_cast<unsigned>(heap->blockSize);
  const unsigned blocks = size / blockSize + (size % blockSize != 0 ? 1u : 0u);
  if (blocks > static_cast<unsigned>(heap->blockCount)) return nullptr;

  heap_ = heap;
  int first = FindFreeBlocks(static_cast<int>(blocks));
  // Runs held back after their release never cost an allocation its room.
  if (first < 0 && heap->FreeHeld()) first = FindFreeBlocks(static_cast<int>(blocks));
  if (first < 0) {
    heap_ = nullptr;
    return nullptr;
  }
  firstBlock_ = first;
  blockCount_ = static_cast<int>(blocks);
  std::memset(heap->map + first, kUsed, blocks);
  ++heap->useCount;
  address_ = heap->data + static_cast<size_t>(blockSize) * static_cast<size_t>(first);
  KernelUnpoison(address_, static_cast<size_t>(blockSize) * blocks);
  return address_;
}

int CHeapFrame::FindFreeBlocks(int n) {
  const uint8_t* map = heap_->map;
  if (!KernelAssert(reinterpret_cast<uintptr_t>(map) % 8 == 0, "false", kSource, __LINE__)) {
    return -1;
  }
  const int count = heap_->blockCount;
  const int groupedEnd = count & ~7;
  int p = 0;
  int g = 0;

  // Group phase: skip fully used groups of eight, then grow a run from the group's
  // first free block.
  while (p < groupedEnd) {
    const uint8_t* group = map + static_cast<size_t>(g) * 8;
    if (GroupFull(group)) {
      // On to the start of the next group. (Stepping p by 8 from inside a group, after
      // a long run ended, would pass over the first block after the group.)
      ++g;
      p = g * 8;
      continue;
    }
    int start = -1;
    for (int i = 0; i < 8; ++i) {
      if (group[i] == 0) {
        start = g * 8 + i;
        break;
      }
    }
    if (!KernelAssert(start >= 0, "false", kSource, __LINE__)) return -1;

    int run = 0;
    int freePassed = 0;
    bool backToGroups = false;
    for (int q = start;; ++q) {
      if (q >= count) return -1;
      if (map[q] != kUsed) {
        ++run;
        ++freePassed;
        if (run == n) return q - n + 1;
        continue;
      }
      run = 0;
      if (freePassed >= 8) {
        p = q + 1;
        g = p / 8;
        backToGroups = true;
        break;
      }
    }
    if (!backToGroups) return -1;
  }

  // Tail phase: the blocks after the last whole group.
  int run = 0;
  for (int q = p; q < count; ++q) {
    if (map[q] == kUsed) {
      run = 0;
      continue;
    }
    ++run;
    if (run == n) return q - n + 1;
  }
  return -1;
}

bool CHeapFrame::Release() {
  const bool held = heap_ != nullptr && firstBlock_ >= 0;
  if (held) {
    const size_t bytes = static_cast<size_t>(heap_->blockSize) * static_cast<size_t>(blockCount_);
    KernelFence();  // no work beside the frame still reads the run
    if (sReleaseWatch != nullptr) sReleaseWatch(address_, bytes);
    KernelPoison(address_, bytes);
    heap_->ReturnBlocks(firstBlock_, blockCount_);
    --heap_->useCount;
  }
  Clear();
  return held;
}

CHeapFrame& CHeapFrame::MoveFrom(CHeapFrame& other) {
  if (&other == this) return other;
  // Taking over while holding would lose the held blocks for good: give them back first.
  if (!KernelAssert(heap_ == nullptr, "false", kSource, __LINE__)) {
    Release();
  }
  heap_ = other.heap_;
  address_ = other.address_;
  firstBlock_ = other.firstBlock_;
  blockCount_ = other.blockCount_;
  other.Clear();
  return other;
}

int CHeapFrame::GetSize() const {
  if (heap_ == nullptr) return 0;
  return heap_->blockSize * blockCount_;
}
