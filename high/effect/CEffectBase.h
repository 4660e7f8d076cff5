#pragma once
// The base of the four kinds of effect work (0 particle, 1 effect, 2 generator, 3 value): the
// spawn matrix, the parent matrix an effect follows, the parent effect whose end it watches,
// the end state, the hidden time and a colour override. Every effect work takes its memory from
// the effect heap, a block heap set up when the effect system starts.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "high/work/CWork.h"
#include "high/work/CWorkRef.h"
#include "low/KernelAssert.h"
#include "low/KernelCHeapMgr.h"
#include "low/Vu0.h"

enum : int32_t {
  EFFECT_KIND_PARTICLE = 0,
  EFFECT_KIND_EFFECT = 1,
  EFFECT_KIND_GENERATOR = 2,
  EFFECT_KIND_VALUE = 3,
};

// End states.
enum : int32_t {
  EFFECT_RUNNING = 0,
  EFFECT_FINISHED = 1,       // set by game effect objects: ended for the watchers, link kept
  EFFECT_KILLED = 2,         // by a kill request
  EFFECT_KILLED_ENDING = 3,  // by a kill request while the end flag was set
};

// How a parent matrix is taken.
enum : int32_t {
  EFFECT_LINK_WHOLE = 0,        // the whole matrix
  EFFECT_LINK_POSITION = 1,     // identity axes, the parent's translation
  EFFECT_LINK_ROTATION = 2,     // the matrix without its translation
  EFFECT_LINK_UNSCALED = 3,     // axes made unit length: position and orientation
};

// Work lists of the kinds.
constexpr int EFFECT_LIST_GENERATOR = 10;
constexpr int EFFECT_LIST_VALUE = 11;
constexpr int EFFECT_LIST_PARTICLE = 12;
constexpr int EFFECT_LIST_FAKE_PARTICLE = 13;
constexpr int EFFECT_LIST_EFFECT = 14;

// The heap's block size, as the effect system asks for it, and its areas.
constexpr int EFFECT_HEAP_BLOCK = 228;
constexpr uint32_t EFFECT_HEAP_BYTES = 0x50000;
constexpr uint32_t EFFECT_HEAP_BYTES_CUTSCENE = 0x90000;
constexpr int EFFECT_HEAP_ALIGN_SHIFT = 7;
// Sanitizer builds: released runs the heap holds back before reuse, and the share of its blocks
// they may take together (1/8).
constexpr int EFFECT_HEAP_HELD_RUNS = 64;
constexpr int EFFECT_HEAP_HELD_SHARE = 8;
// The length of an effect or generator that loops.
constexpr float EFFECT_LOOP_LENGTH = 1000000.0f;
// 64-bit layouts carry wider pointers: every block gains this much, so that each kind takes no
// more blocks than its 32-bit layout did, and the heap keeps its block count.
constexpr int EFFECT_HEAP_BLOCK_GROWTH = 128;

// The rate group of the standard creators (rate 5: the larger of the player and enemy rates).
constexpr uint32_t EFFECT_RATE_STD = 0x20;

// Angles in effect data are degrees.
constexpr float EFFECT_RAD_PER_DEGREE = 0.017453292f;
// An angle brought into [-180, 180] by one turn.
inline float EffectWrapDegrees(float a) { return a > 180.0f ? a - 360.0f : (a < -180.0f ? a + 360.0f : a); }
// A random whole number below the magnitude of n; 0 for n = 0.
uint32_t EffectRandomBelow(int32_t n);
// The unit direction (1, 0, 0) turned by the elevation about Z, then the heading about Y
// (degrees, each brought into [-180, 180] first).
FVECTOR EffectDirection(float heading, float elevation);

class CEffectBase : public CWork {
 public:
  CEffectBase();
  ~CEffectBase() override;

  void PostMove() override;
  void PreMove() override;
  // The length in frames: 1,000,000 when looping.
  virtual float GetLength() = 0;

  // ---- the effect heap ----
  // Takes the area into the heap's frame (MemAlloc, mode -1): the larger area when the current
  // scene is the cutscene scene. False (reported) when the area or the heap cannot be had.
  static bool InitHeap(int blockSize);
  // The same with the scene decided by the caller.
  static bool InitHeapForScene(int blockSize, bool cutscene);
  // The same over an area that holds as many blocks as `bytes` holds of the requested size.
  static bool InitHeapBlocks(int blockSize, uint32_t bytes);
  // Gives the area back (the effect system's shutdown). Every effect work must be gone.
  static void TermHeap();
  static CHeapMgr& GetHeap();

  // Purge counters by kind (0..3): while one is above 0, every work of that kind ends itself on
  // its next frame. The game's effect system sets and lowers them.
  static uint8_t sPurge[4];
  // The blocks of a T (0 when it does not fit the heap).
  template <class T>
  static int BlocksOf();

  // ---- spawning ----
  // Kind 0..3 by data number; matrix null = identity. rateBits are ORed into the rate mask.
  static CEffectBase* Create(int kind, int no, const FMATRIX* matrix, uint32_t rateBits);
  static CEffectBase* CreateStd(int kind, int no, const FMATRIX* matrix);
  // The spawn matrix is the given one taken through the link mode; nothing is followed.
  static CEffectBase* CreateLink(int kind, int no, const FMATRIX* matrix, int linkMode, uint32_t rateBits);
  static CEffectBase* CreateLinkStd(int kind, int no, const FMATRIX* matrix, int linkMode);

  // A child of kind 0..3 by its CreateEx form (a spawner's children); null for another kind.
  static CEffectBase* CreateChild(int kind, const FMATRIX* matrix, CEffectBase* parentWork, int no,
                                  const FMATRIX* parentMatrix, int linkMode, float hiddenTime, uint8_t endFlag);

  // Constructs a T in blocks of the effect heap, gives it the blocks and links it at the tail of
  // the list as created. Null when the heap has no room.
  template <class T, class... Args>
  static T* NewWork(int list, Args&&... args);
  // NewWork, then Place.
  template <class T>
  static T* NewPlaced(int list, const FMATRIX* matrix, CEffectBase* parentWork, const FMATRIX* parentMatrix,
                      int linkMode, float hiddenTime, uint8_t endFlag);
  // A work made from a data number keeps its kind and number; null passes through.
  template <class T>
  static T* Numbered(T* work, int kind, int no);

  // ---- parents ----
  void SetParent(const FMATRIX* matrix, const FMATRIX* parentMatrix, int linkMode);
  void SetParentWork(CEffectBase* parentWork, uint8_t endFlag);
  // Both, and the hidden time: where a new work is placed.
  void Place(const FMATRIX* matrix, CEffectBase* parentWork, const FMATRIX* parentMatrix, int linkMode,
             float hiddenTime, uint8_t endFlag);
  bool IsLinked() const { return mpParentMatrix != nullptr; }
  bool IsStartLinked() const { return mpStartParentMatrix != nullptr; }
  // False (out untouched) when not linked; else the followed matrix through the link mode.
  bool GetParentMatrix(FMATRIX* out) const;
  bool GetStartParentMatrix(FMATRIX* out) const;
  // own matrix := start parent x own matrix, once; then the start parent is forgotten.
  void ApplyStartParent();
  // Stops following the parent matrix: the world matrix it gives now becomes the own matrix, so
  // the work stays where it was and never reads the parent matrix again.
  void DetachParent();
  // For an owner about to go: every effect work (of any kind, running or ending) that follows a
  // matrix lying in [begin, begin + bytes), as its parent or its start parent, is detached from
  // it and goes on from the last matrix. A spawner's children follow its parent matrix as well,
  // so they are reached too. The number of works detached. Owners in the heaps need not call it:
  // every release of heap memory lets go of the released run (OnMemoryReleased).
  static int DetachFollowers(const void* begin, size_t bytes);
  static int DetachFollowers(const FMATRIX* matrix) { return DetachFollowers(matrix, sizeof *matrix); }
  // The release watch of the heap frames: DetachFollowers over the released run, and a follower
  // that loops, which would go on for good where the memory was last, is asked to end; but the
  // children of an effect whose own memory goes are left to the parent's end rule.
  static void OnMemoryReleased(const void* begin, size_t bytes);
  bool IsParentEnd();
  bool IsEnd() const;
  // The world matrix: the followed parent matrix (through the link mode) x the own matrix.
  void GetWorldMatrix(FMATRIX* out) const;

  // Writes the matrix through the link mode into out (identity first). False for a bad mode
  // (out stays identity).
  static bool LinkMatrix(FMATRIX* out, const FMATRIX* parent, int linkMode);

  // The colour with the override applied (modes 1 RGBA, 2 RGB, 3 alpha; 0 none); another mode is
  // reported under the caller's source and line.
  uint32_t OverrideColour(uint32_t rgba, const char* source, int line) const;
  // What a spawner gives each child it made: its own rate, its rate-group bits, its hide flag
  // when set (generators) and its colour override.
  void HandDown(CEffectBase* child, bool hide, const char* source, int line) const;

  int32_t mEndState = EFFECT_RUNNING;
  uint8_t mHold = 0;      // stops the update after the parent checks
  uint8_t mEndFlag = 0;   // a kill request ends with state 3; passed on to children
  uint8_t mHide = 0;      // runs but is never drawn
  uint8_t mKind = 0;
  int16_t mDataNo = -1;
  float mHiddenTime = 0.0f;  // frames; not drawn while above 0
  TWorkRef<CEffectBase> mpParentWork;  // checked: the parent may be destroyed first
  FMATRIX mMatrix;                     // spawn matrix, in the parent's space when linked
  const FMATRIX* mpParentMatrix = nullptr;       // followed every frame; not owned
  const FMATRIX* mpStartParentMatrix = nullptr;  // applied once at the next update; not owned
  uint8_t mLinger = 0;  // at the end of its life, wait for the parent effect to end
  uint8_t mParentEndFlag = 0;  // the parent's end flag when last seen: how its kill would have ended it
  int32_t mStartLinkMode = EFFECT_LINK_WHOLE;
  int32_t mLinkMode = EFFECT_LINK_WHOLE;
  int32_t mOverrideMode = 0;
  uint8_t mOverrideColour[4] = {0, 0, 0, 0};  // R, G, B, A

 protected:
  // The common kill request of effects and generators.
  void EndByKillRequest() { mEndState = mEndFlag != 0 ? EFFECT_KILLED_ENDING : EFFECT_KILLED; }
  // Steps 1 to 3 of every update frame: speed, start parent, parent end (kill), hold. False when
  // the frame stops there.
  bool BeginFrame();
  // The waiting step (2): the work dies once its parent has ended.
  void WaitParent();
  // The update of an effect, generator or group by its step: 0 runs start and goes on to 1 in the
  // same update when start returns true; 1 runs frame; 2 waits for the parent. Another step is
  // reported under the caller's source and line.
  template <class Start, class Frame>
  void MoveSteps(Start start, Frame frame, const char* source, int line);
  // The end of a life: waits for the parent with the linger flag, else dies.
  void EndOfLife();

 private:
  static bool TakeHeapArea(int blockSize, uint32_t bytes);
  static CHeapMgr sHeap;
  static CHeapFrame sHeapFrame;
};

template <class T>
int CEffectBase::BlocksOf() {
  const int block = sHeap.blockSize > 0 ? sHeap.blockSize : 1;
  return static_cast<int>((sizeof(T) + static_cast<size_t>(block) - 1) / static_cast<size_t>(block));
}

template <class T, class... Args>
T* CEffectBase::NewWork(int list, Args&&... args) {
  CHeapFrame frame;
  void* memory = frame.Alloc(&sHeap, sizeof(T));
  if (memory == nullptr) return nullptr;
  T* work = new (memory) T(std::forward<Args>(args)...);
  work->GetHeapFrame().MoveFrom(frame);
  if (!LinkCreated(work, list)) {
    frame.MoveFrom(work->GetHeapFrame());
    work->~T();
    frame.Release();
    return nullptr;
  }
  return work;
}

template <class T>
T* CEffectBase::NewPlaced(int list, const FMATRIX* matrix, CEffectBase* parentWork, const FMATRIX* parentMatrix,
                          int linkMode, float hiddenTime, uint8_t endFlag) {
  T* work = NewWork<T>(list);
  if (work != nullptr) work->Place(matrix, parentWork, parentMatrix, linkMode, hiddenTime, endFlag);
  return work;
}

template <class T>
T* CEffectBase::Numbered(T* work, int kind, int no) {
  if (work != nullptr) {
    work->mKind = static_cast<uint8_t>(kind);
    work->mDataNo = static_cast<int16_t>(no);
  }
  return work;
}

template <class Start, class Frame>
void CEffectBase::MoveSteps(Start start, Frame frame, const char* source, int line) {
  switch (mStep[0]) {
    case 0:
      if (!start()) return;
      mStep[0] = 1;
      [[fallthrough]];
    case 1:
      frame();
      break;
    case 2:
      WaitParent();
      break;
    default:
      KernelAssert(false, "false", source, line);
      break;
  }
}
