#pragma once
// The load queue: reads of numbered files into caller buffers and deferred function calls,
// served in order one step per frame. A main queue of 256 entries and a priority queue of
// 16 that runs between two main requests.
#include <cstdint>

struct SOpenRecord;

constexpr int LOAD_QUEUE_MAIN = 0;
constexpr int LOAD_QUEUE_PRIORITY = 1;
constexpr int LOAD_MAIN_CAPACITY = 256;
constexpr int LOAD_PRIORITY_CAPACITY = 16;
// A read whose file cannot be opened or read is tried this many frames, then given up.
constexpr int LOAD_READ_TRY_MAX = 60;

// What a caller's result word holds for its request.
enum : int {
  LOAD_RESULT_WAITING = 0,
  LOAD_RESULT_DONE = 1,
  LOAD_RESULT_FAILED = -1,
  LOAD_RESULT_CANCELLED = -2,
};

class CLoad {
 public:
  using Func0 = void (*)();
  using Func1 = void (*)(int32_t);
  using Func2 = void (*)(int32_t, int32_t);
  using Func3 = void (*)(int32_t, int32_t, int32_t);
  using Func4 = void (*)(int32_t, int32_t, int32_t, int32_t);

  CLoad();

  void Init();
  // Queues a read of the whole file into destination, which must hold
  // GetFileSize (archive, fileId) bytes. result (optional) receives a LOAD_RESULT_ value.
  // The file's length is taken now: a file that is longer when its turn comes (it grew, or
  // it was missing now) would not fit the destination and is given up unread.
  bool EntryRead(int archive, int fileId, void* destination, int queue, int* result = nullptr);
  bool EntryReadFile(const int16_t* fileId, void* destination, int queue, int* result = nullptr);
  // Queues a call with 0 to 4 integer arguments.
  bool EntryFunc(Func0 function, int queue);
  bool EntryFunc(Func1 function, int queue, int32_t a);
  bool EntryFunc(Func2 function, int queue, int32_t a, int32_t b);
  bool EntryFunc(Func3 function, int queue, int32_t a, int32_t b, int32_t c);
  bool EntryFunc(Func4 function, int queue, int32_t a, int32_t b, int32_t c, int32_t d);

  void Update();
  bool IsBusy() const { return queues_[LOAD_QUEUE_MAIN].pending != 0; }
  bool IsPriorityBusy() const { return queues_[LOAD_QUEUE_PRIORITY].pending != 0; }
  void CancelAll();
  // Takes back the request queued last on the queue when it is a read into destination that has
  // not started: its result word reads LOAD_RESULT_CANCELLED and its slot is free again. False
  // (nothing changed) otherwise.
  bool TakeBackLastRead(int queue, const void* destination);
  int GetFileSize(int archive, int fileId);
  // The file's exact length in bytes; 0 when it cannot be found.
  int GetFileBytes(int archive, int fileId);
  // Reads that were given up since Init.
  int GetFailedCount() const { return failedCount_; }

 private:
  enum : int8_t { KIND_EMPTY = 0, KIND_READ = 1, KIND_FUNC = 3 };

  union Function {
    Func0 f0;
    Func1 f1;
    Func2 f2;
    Func3 f3;
    Func4 f4;
  };

  struct Entry {
    int8_t kind = KIND_EMPTY;
    int16_t value = 0;     // read: archive; call: argument count
    uint16_t fileId = 0;
    void* destination = nullptr;
    Function function = {nullptr};
    int32_t args[4] = {};
    int* result = nullptr;
    int32_t queuedBytes = 0;  // read: the file's length when queued (0 when missing then)
    int16_t tries = 0;
  };

  struct Queue {
    uint8_t pending = 0;
    uint8_t step = 0;  // 0 start the head entry, 1 reading it
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t capacity = 0;
    Entry* entries = nullptr;
  };

  Queue* QueueFor(int queue);
  Entry* ClaimSlot(int queue, int line);
  void Serve(Queue& queue);
  void FinishHead(Queue& queue, int result);
  bool EntryFuncWith(int queue, int count, const int32_t* args, Function function);

  SOpenRecord* request_ = nullptr;
  int serving_ = LOAD_QUEUE_MAIN;
  Queue queues_[2];
  Entry mainEntries_[LOAD_MAIN_CAPACITY];
  Entry priorityEntries_[LOAD_PRIORITY_CAPACITY];
  int failedCount_ = 0;
};

extern CLoad gLoad;
