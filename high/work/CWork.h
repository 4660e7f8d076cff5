#pragma once
// The work: everything that acts in a frame. Works live in the 64 ordered work lists of
// CWorkMove and are destroyed two passes after a kill request.
#include <cstdint>
#include <new>
#include <utility>

#include "game/core/GameMemory.h"
#include "low/KernelCHeapFrame.h"

enum : int32_t {
  WORK_STATE_IDLE = 0,
  WORK_STATE_CREATED = 1,
  WORK_STATE_RUNNING = 2,
  WORK_STATE_KILL_REQUESTED = 3,
  WORK_STATE_DEAD = 4,
};

// Rates 0, 1, 2 and 7.
constexpr uint32_t WORK_RATE_MASK_DEFAULT = 0x87;

class CWork {
 public:
  CWork() = default;
  virtual ~CWork();
  CWork(const CWork&) = delete;
  CWork& operator=(const CWork&) = delete;

  virtual void Move() = 0;
  virtual void OnExit() = 0;
  virtual void Draw() = 0;
  virtual void OnKillRequest() = 0;
  virtual void PostMove();
  virtual void PreMove();

  // Created or running: OnKillRequest, then kill requested. Dead: destroyed at once.
  bool RequestKill();
  // The last state of a step machine: the work asks for its own removal, once.
  bool KillSelf() { return RequestKill(); }
  // Destroys a created or dead work now: OnExit, unlink, destructor, memory released.
  bool Kill();
  // speed := the product of the selected global rates x own rate.
  void UpdateSpeed();
  // *timer -= step x the work's speed; true, with the timer set to the floor, once it is at or
  // below the floor (a timer already there answers true at once).
  bool CountDownByRate(float* timer, float step, float floor);
  // Links a constructed work into the list and marks it created (the last steps of every
  // create function); false, with nothing changed, when the list refuses it.
  static bool LinkCreated(CWork* work, int list);

  // Allocates a T with MemAlloc (mode memMode), constructs it, gives it the memory, links
  // it into the list and marks it created. Null when there is no room.
  template <class T, class... Args>
  static T* Create(int list, int memMode, Args&&... args);

  int32_t GetLifeState() const { return mLifeState; }
  // Free, asked to end or dead: whoever holds the work forgets it.
  bool IsGone() const {
    return mLifeState == WORK_STATE_IDLE || mLifeState == WORK_STATE_KILL_REQUESTED || mLifeState == WORK_STATE_DEAD;
  }
  int32_t GetListIndex() const { return mListIndex; }
  CWork* GetPrev() const { return mpPrev; }
  CWork* GetNext() const { return mpNext; }
  bool IsDrawRequested() const { return mDrawRequest != 0; }
  CHeapFrame& GetHeapFrame() { return mHeapFrame; }

  uint8_t mStep[4] = {0, 0, 0, 0};  // the derived class's state machines (0 set-up, 1 running)
  uint32_t mRateMask = WORK_RATE_MASK_DEFAULT;
  float mSpeed = 1.0f;
  float mOwnRate = 1.0f;

 private:
  friend class CWorkMove;
  friend class CWorkPull;
  friend class CWorkTrans;

  int32_t mLifeState = WORK_STATE_IDLE;
  CWork* mpPrev = nullptr;
  CWork* mpNext = nullptr;
  CHeapFrame mHeapFrame;
  int32_t mListIndex = -1;
  uint8_t mDrawRequest = 0;
};

template <class T, class... Args>
T* CWork::Create(int list, int memMode, Args&&... args) {
  CHeapFrame frame;
  void* memory = MemAlloc(&frame, sizeof(T), memMode);
  if (memory == nullptr) return nullptr;
  T* work = new (memory) T(std::forward<Args>(args)...);
  work->mHeapFrame.MoveFrom(frame);
  if (!LinkCreated(work, list)) {
    frame.MoveFrom(work->mHeapFrame);
    work->~T();
    frame.Release();
    return nullptr;
  }
  return work;
}
