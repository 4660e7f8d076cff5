#pragma once
// A history of per-frame input records for a fixed number of frames, so that input can be
// looked at with a delay. Records are the caller's snapshots, copied whole.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

class CKeyBuffer {
 public:
  explicit CKeyBuffer(unsigned recordSize);
  virtual ~CKeyBuffer();
  CKeyBuffer(const CKeyBuffer&) = delete;
  CKeyBuffer& operator=(const CKeyBuffer&) = delete;

  // Keeps frames + 1 records, zero-filled, in a heap frame. False when there is no room.
  bool Start(int frames);
  // Copies the record into the next slot; nothing while stopped.
  void Push(const void* record);
  // The record pushed -offset pushes ago (-1 the last). Offsets outside
  // -(kept - 1)..0 are reported and wrapped into the ring; null while stopped.
  const void* Get(int offset) const;
  // Zero-fills every record and restarts the writing at the first; nothing while stopped.
  void Clear();
  // Releases the records.
  void Stop();

  bool IsStarted() const { return mIsStarted; }
  int GetKeepFrame() const { return mKeyKeepFrame; }

 private:
  CHeapFrame mHeapFrame;
  uint8_t* mRecords = nullptr;
  unsigned mRecordSize;
  int mKeyKeepFrame = 0;
  int mWriteIndex = 0;
  bool mIsStarted = false;
};
