/*
 * Queues file reads and function calls in two rings and works them off in order, one step per
 * Update. The entry methods fill the slot at the write index; Serve takes the one at the read
 * index, runs a function at once or opens and polls a read, and FinishHead reports the result and
 * frees the slot. Both rings share one open request, so a queue's step of 1 marks the read that
 * must finish before the other queue gets its turn. Result pointers given by callers are written
 * later, so they must stay valid until their entry is finished or cancelled.
 */
#include "high/work/CLoad.h"

#include "low/KernelAssert.h"
#include "win32/WinAfs.h"

CLoad gLoad;

namespace {
constexpr const char* kSource = "high/CLoad";
}

CLoad::CLoad() {
  queues_[LOAD_QUEUE_MAIN].capacity = LOAD_MAIN_CAPACITY;
  queues_[LOAD_QUEUE_MAIN].entries = mainEntries_;
  queues_[LOAD_QUEUE_PRIORITY].capacity = LOAD_PRIORITY_CAPACITY;
  queues_[LOAD_QUEUE_PRIORITY].entries = priorityEntries_;
}

// Queued entries are dropped without writing their results, so a caller still polling one keeps
// seeing the old value.
void CLoad::Init() {
  if (request_ != nullptr) {
    WinRequestClose(request_);
    request_ = nullptr;
  }
  serving_ = LOAD_QUEUE_MAIN;
  for (Queue& queue : queues_) {
    for (int i = 0; i < queue.capacity; ++i) {
      queue.entries[i] = Entry{};
    }
    queue.pending = 0;
    queue.step = 0;
    queue.readIndex = 0;
    queue.writeIndex = 0;
  }
  failedCount_ = 0;
}

CLoad::Queue* CLoad::QueueFor(int queue) {
  if (queue != LOAD_QUEUE_MAIN && queue != LOAD_QUEUE_PRIORITY) {
    KernelAssert(false, "false", kSource, __LINE__);
    return nullptr;
  }
  return &queues_[queue];
}

// Returns the cleared slot but leaves the write index alone; the caller advances it once the entry
// is filled. Judging by the slot's kind tells a full ring from an empty one, as the indices are
// equal in both cases.
CLoad::Entry* CLoad::ClaimSlot(int queue, int line) {
  Queue* q = QueueFor(queue);
  if (q == nullptr) {
    return nullptr;
  }
  Entry& slot = q->entries[q->writeIndex];
  if (slot.kind != KIND_EMPTY) {
    KernelAssert(false, "false", kSource, line);  // the ring is full: nothing is overwritten
    return nullptr;
  }
  slot = Entry{};
  return &slot;
}

bool CLoad::EntryRead(int archive, int fileId, void* destination, int queue, int* result) {
  if (destination == nullptr || fileId < 0 || fileId > 0xFFFF) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  Entry* slot = ClaimSlot(queue, 311);
  if (slot == nullptr) {
    return false;
  }
  slot->kind = KIND_READ;
  slot->value = static_cast<int16_t>(archive);
  slot->fileId = static_cast<uint16_t>(fileId);
  slot->destination = destination;
  // Serve compares this size with the file's size when it is opened. A file missing now counts as
  // 0 bytes, so if it turns up later with content it is given up as too long.
  slot->queuedBytes = GetFileBytes(archive, fileId);
  slot->result = result;
  if (result != nullptr) {
    *result = LOAD_RESULT_WAITING;
  }
  Queue& q = queues_[queue];
  q.writeIndex = (q.writeIndex + 1) % q.capacity;
  q.pending = 1;
  return true;
}

// The id is read here, not when the file is loaded. The cast keeps ids above 0x7FFF usable: a
// stored -2 becomes 65534 and passes the range check of EntryRead.
bool CLoad::EntryReadFile(const int16_t* fileId, void* destination, int queue, int* result) {
  if (fileId == nullptr) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  return EntryRead(0, static_cast<uint16_t>(*fileId), destination, queue, result);
}

// The argument count goes into the entry's value, where Serve uses it to choose the function type
// to call, so it must match the member set in the function.
bool CLoad::EntryFuncWith(int queue, int count, const int32_t* args, Function function) {
  Entry* slot = ClaimSlot(queue, 538);
  if (slot == nullptr) {
    return false;
  }
  slot->kind = KIND_FUNC;
  slot->value = static_cast<int16_t>(count);
  slot->function = function;
  for (int i = 0; i < count; ++i) {
    slot->args[i] = args[i];
  }
  Queue& q = queues_[queue];
  q.writeIndex = (q.writeIndex + 1) % q.capacity;
  q.pending = 1;
  return true;
}

// As in the other overloads, a null function is refused before a slot is claimed, so the queue
// stays unchanged.
bool CLoad::EntryFunc(Func0 function, int queue) {
  Function f;
  f.f0 = function;
  return function != nullptr && EntryFuncWith(queue, 0, nullptr, f);
}

bool CLoad::EntryFunc(Func1 function, int queue, int32_t a) {
  const int32_t args[] = {a};
  Function f;
  f.f1 = function;
  return function != nullptr && EntryFuncWith(queue, 1, args, f);
}

bool CLoad::EntryFunc(Func2 function, int queue, int32_t a, int32_t b) {
  const int32_t args[] = {a, b};
  Function f;
  f.f2 = function;
  return function != nullptr && EntryFuncWith(queue, 2, args, f);
}

bool CLoad::EntryFunc(Func3 function, int queue, int32_t a, int32_t b, int32_t c) {
  const int32_t args[] = {a, b, c};
  Function f;
  f.f3 = function;
  return function != nullptr && EntryFuncWith(queue, 3, args, f);
}

bool CLoad::EntryFunc(Func4 function, int queue, int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t args[] = {a, b, c, d};
  Function f;
  f.f4 = function;
  return function != nullptr && EntryFuncWith(queue, 4, args, f);
}

void CLoad::Update() {
  Queue& priority = queues_[LOAD_QUEUE_PRIORITY];
  // The turn passes to the priority queue only when the main queue has no read under way. It then
  // stays there until that queue has drained, so main entries wait for all priority entries,
  // including ones added meanwhile.
  if (priority.pending == 0) {
    serving_ = LOAD_QUEUE_MAIN;
  } else if (serving_ == LOAD_QUEUE_MAIN && queues_[LOAD_QUEUE_MAIN].step == 0) {
    serving_ = LOAD_QUEUE_PRIORITY;
  }
  Serve(queues_[serving_]);
}

// The result is written before the slot is cleared, because clearing also wipes the pointer to it.
// Entries lie without gaps from the read index, so an empty next slot means nothing is left.
void CLoad::FinishHead(Queue& queue, int result) {
  Entry& head = queue.entries[queue.readIndex];
  if (head.result != nullptr) {
    *head.result = result;
  }
  head = Entry{};
  queue.step = 0;
  queue.readIndex = (queue.readIndex + 1) % queue.capacity;
  if (queue.entries[queue.readIndex].kind == KIND_EMPTY) {
    queue.pending = 0;
  }
}

void CLoad::Serve(Queue& queue) {
  if (queue.step == 0) {
    if (queue.pending == 0) {
      KernelAssert(queue.readIndex == queue.writeIndex, "pQSys->ReadIndex == pQSys->WriteIndex",
                   kSource, 86);
      return;
    }
    if (request_ != nullptr) {
      return;
    }
    Entry& head = queue.entries[queue.readIndex];
    if (head.kind == KIND_FUNC) {
      const int32_t* a = head.args;
      switch (head.value) {
        case 0: head.function.f0(); break;
        case 1: head.function.f1(a[0]); break;
        case 2: head.function.f2(a[0], a[1]); break;
        case 3: head.function.f3(a[0], a[1], a[2]); break;
        case 4: head.function.f4(a[0], a[1], a[2], a[3]); break;
        default: break;
      }
      // The slot is freed only after the call, so entries the function queues itself go behind it
      // and cannot take its place.
      FinishHead(queue, LOAD_RESULT_DONE);
      return;
    }
    if (head.kind != KIND_READ) {
      FinishHead(queue, LOAD_RESULT_FAILED);  // only reachable through a damaged ring
      return;
    }
    request_ = WinPackRequest(head.value, head.fileId);
    // The caller sized the destination by the file as it was when queued; a loose file can
    // change on disk in between. One that has become longer would run past the destination:
    // it is given up unread, and the queue goes on.
    if (request_ != nullptr && request_->size > head.queuedBytes) {
      WinRequestClose(request_);
      request_ = nullptr;
      KernelAssert(false, "file longer than when queued", kSource, __LINE__);
      ++failedCount_;
      FinishHead(queue, LOAD_RESULT_FAILED);
      return;
    }
    // Stays -1 when the file could not be opened, so a failed open and a failed read start share
    // the retry path below. The step remains 0, and the next try opens the file again.
    int read = -1;
    if (request_ != nullptr) {
      read = WinRequestRead(request_, WinRequestSectors(request_), head.destination);
      if (read != 0) {
        WinRequestClose(request_);
        request_ = nullptr;
      }
    }
    if (read != 0) {
      KernelAssert(false, "false", kSource, 124);
      // A file that stays missing or unreadable is given up after a bounded number of
      // frames instead of holding the queue forever.
      if (++head.tries >= LOAD_READ_TRY_MAX) {
        ++failedCount_;
        FinishHead(queue, LOAD_RESULT_FAILED);
      }
      return;
    }
    // Control falls through to the poll, so a read that is already complete finishes in this same
    // call.
    queue.step = 1;
  }
  const int state = WinRequestState(request_);
  // The step stays 1 here, so the next call skips the opening part and polls the same request
  // again.
  if (state == 2) {
    return;
  }
  if (state == 4) {
    queue.step = 0;
    return;
  }
  WinRequestClose(request_);
  request_ = nullptr;
  FinishHead(queue, LOAD_RESULT_DONE);
}

// Empties the main queue from the newest entry back, sparing a head whose read has begun since its
// destination is in use. With 4 slots, read index 3 and write index 1, it cancels slot 0 and then
// slot 3, or stops before 3 if that is being read.
void CLoad::CancelAll() {
  Queue& queue = queues_[LOAD_QUEUE_MAIN];
  const bool reading = queue.step == 1;
  while (true) {
    const int previous = (queue.writeIndex + queue.capacity - 1) % queue.capacity;
    Entry& entry = queue.entries[previous];
    if (entry.kind == KIND_EMPTY || (previous == queue.readIndex && reading)) {
      break;
    }
    if (entry.result != nullptr) {
      *entry.result = LOAD_RESULT_CANCELLED;
    }
    entry = Entry{};
    queue.writeIndex = previous;
    if (previous == queue.readIndex) {
      break;
    }
  }
  // Equal indices could also mean a full ring, so the head must be empty too.
  if (queue.readIndex == queue.writeIndex && queue.entries[queue.readIndex].kind == KIND_EMPTY) {
    queue.pending = 0;
  }
}

// Withdraws a read only while it is the newest entry, has not begun and has this destination; once
// anything is queued behind it, the answer is false. The write index steps back, so the next entry
// reuses the slot.
bool CLoad::TakeBackLastRead(int queue, const void* destination) {
  Queue* q = QueueFor(queue);
  if (q == nullptr) {
    return false;
  }
  const int last = (q->writeIndex + q->capacity - 1) % q->capacity;
  Entry& entry = q->entries[last];
  const bool started = last == q->readIndex && q->step != 0;
  if (entry.kind != KIND_READ || entry.destination != destination || started) {
    return false;
  }
  if (entry.result != nullptr) {
    *entry.result = LOAD_RESULT_CANCELLED;
  }
  entry = Entry{};
  q->writeIndex = last;
  // The ring's entries run unbroken from the read index: an empty head means an empty ring.
  if (q->entries[q->readIndex].kind == KIND_EMPTY) {
    q->pending = 0;
  }
  return true;
}

// Gives the size rounded up to whole sectors, the unit in which Serve requests its reads, or 0
// when the file cannot be opened.
int CLoad::GetFileSize(int archive, int fileId) {
  SOpenRecord* record = WinPackRequest(archive, fileId);
  if (record == nullptr) {
    return 0;
  }
  const int sectors = WinRequestSectors(record);
  WinRequestClose(record);
  return sectors * PACK_SECTOR_SIZE;
}

// Gives the exact byte size, using a record of its own so that a read under way in the shared
// request is not disturbed.
int CLoad::GetFileBytes(int archive, int fileId) {
  SOpenRecord* record = WinPackRequest(archive, fileId);
  if (record == nullptr) {
    return 0;
  }
  const int size = record->size;
  WinRequestClose(record);
  return size;
}
