/*
 * Keeps recent input snapshots in a heap-allocated ring of equally sized records. Push and Get do
 * nothing useful until Start has succeeded. Push fills the slot at the write index and steps on,
 * wrapping at the end, while Get counts back from that same index, so the two must agree on what
 * it means: the next slot to be overwritten.
 */
#include "high/work/CKeyBuffer.h"

#include "game/core/GameMemory.h"
#include "low/KernelAssert.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kSource = "high/CKeyBuffer";
}

CKeyBuffer::CKeyBuffer(unsigned recordSize) : mRecordSize(recordSize) {}

CKeyBuffer::~CKeyBuffer() { mHeapFrame.Release(); }

bool CKeyBuffer::Start(int frames) {
  mIsStarted = false;
  mRecords = nullptr;
  mWriteIndex = 0;
  // The extra slot is the one about to be overwritten: frames = 2 gives 3 slots, and Get(-1) and
  // Get(-2) reach the last two pushes. The sum is 64-bit so the largest int cannot overflow.
  const int64_t count = static_cast<int64_t>(frames) + 1;
  const uint64_t bytes = static_cast<uint64_t>(count > 0 ? count : 0) * mRecordSize;
  void* records = nullptr;
  // A count that is not positive or a size beyond 32 bits can never be allocated.
  if (count > 0 && bytes > 0 && bytes <= UINT32_MAX) {
    records = MemAlloc(&mHeapFrame, static_cast<unsigned>(bytes), -1);
  }
  if (records == nullptr) {
    KernelAssert(false, "false", kSource, 57);
    mKeyKeepFrame = 0;
    return false;
  }
  mRecords = static_cast<uint8_t*>(records);
  mKeyKeepFrame = static_cast<int>(count);
  std::memset(mRecords, 0, static_cast<size_t>(bytes));
  mIsStarted = true;
  KernelAssert(mIsStarted == true, "mIsStarted == true", kSource, 60);
  return true;
}

void CKeyBuffer::Push(const void* record) {
  if (!mIsStarted || record == nullptr) {
    return;
  }
  std::memcpy(mRecords + static_cast<size_t>(mWriteIndex) * mRecordSize, record, mRecordSize);
  mWriteIndex = mWriteIndex + 1 >= mKeyKeepFrame ? 0 : mWriteIndex + 1;
}

const void* CKeyBuffer::Get(int offset) const {
  KernelAssert(offset <= 0, "DelayOfs <= 0", kSource, 80);
  KernelAssert(std::llabs(static_cast<long long>(offset)) < mKeyKeepFrame, "ABS(DelayOfs) < mKeyKeepFrame", kSource, 81);
  if (!mIsStarted) {
    return nullptr;
  }
  // Any offset lands inside the ring.
  int64_t slot = (static_cast<int64_t>(mWriteIndex) + offset) % mKeyKeepFrame;
  // The remainder keeps the sign of the dividend: write index 1, offset -2 and 5 slots give -1,
  // which becomes slot 4.
  if (slot < 0) {
    slot += mKeyKeepFrame;
  }
  return mRecords + static_cast<size_t>(slot) * mRecordSize;
}

void CKeyBuffer::Clear() {
  if (!mIsStarted || mRecords == nullptr) return;
  std::memset(mRecords, 0, static_cast<size_t>(mKeyKeepFrame) * mRecordSize);
  mWriteIndex = 0;
}

void CKeyBuffer::Stop() {
  mHeapFrame.Release();
  mRecords = nullptr;
  mIsStarted = false;
}
