#pragma once
// The load control: one record per loadable file of the game core, each owning the memory its
// file is read into.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

struct SFileDesc;

enum : int32_t {
  LD_STATE_FREE = 0,
  LD_STATE_REQUESTED = 1,  // the read is queued
  LD_STATE_READ = 2,       // the queue has finished the read
  LD_STATE_LOADED = 3,     // fixed up and ready
  LD_STATE_CANCELLED = 4,  // waits for a marker on the queue, then becomes free
};

struct SLoadOne;
using LoadCallback = void (*)(SLoadOne* record);

struct SLoadOne {
  int32_t kind = 0;
  int32_t state = LD_STATE_FREE;
  int16_t type = 0;
  int16_t queue = 0;                    // the queue its read went to
  LoadCallback callback = nullptr;      // called once, from read finished to loaded
  const SFileDesc* desc = nullptr;
  void* data = nullptr;                 // null when the read failed
  CHeapFrame memory;                    // owns the data
  int32_t readResult = 0;               // the load queue's result word of the read

  // The bytes the record owns (whole blocks, at least the file's sectors).
  uint32_t GetDataSize() const { return data != nullptr ? static_cast<uint32_t>(memory.GetSize()) : 0; }
};
