#pragma once
// The pooled create shared by the works that carry skeleton bones (enemies, their sub-objects,
// screens): the object and each of its bones come from heap 1 of the game block heaps, and the
// create either commits all of it or rolls all of it back.
//
//   CWorkPull pull;
//   T* work = pull.Start<T>(list, args...);      // null: no memory, nothing linked
//   if (work == nullptr) return nullptr;
//   pull.UseBoneFrames(&work->mBoneFrames);
//   pull.AllocBones(work->mBodyBones, 23);      // once per bone group, in the class's order
//   if (!pull.End()) return nullptr;             // rolled back: no memory, no link, life state 0
#include <cstdint>
#include <utility>

#include "high/motion/CBone.h"
#include "high/work/CWork.h"
#include "low/KernelCHeapFrame.h"
#include "low/KernelCHeapMgr.h"

// The bone sub-frames of a pooled work: the count that a committed create leaves, then one
// heap frame per bone the class can hold.
template <int N>
struct CWorkPullBones {
  static constexpr int kCapacity = N;

  // The work's OnExit: gives every bone back, held back together (a late read through any of
  // them meets poison, however many bones the work had).
  void Release() {
    const CHeapReleaseGroup together;
    for (int i = 0; i < mNum; ++i) mFrame[i].Release();
    mNum = 0;
  }

  int32_t mNum = 0;
  CHeapFrame mFrame[N];
};

class CWorkPull {
 public:
  // MemAlloc mode of the object and its bones: heap 1.
  static constexpr int kMemMode = 1;

  CWorkPull() = default;
  CWorkPull(const CWorkPull&) = delete;
  CWorkPull& operator=(const CWorkPull&) = delete;

  // Takes the object's memory, constructs it, links it at the tail of the list (life state
  // created). Null when no memory came.
  template <class T, class... Args>
  T* Start(int list, Args&&... args) {
    T* work = CWork::Create<T>(list, kMemMode, std::forward<Args>(args)...);
    mpWork = work;
    mOk = work != nullptr ? 1 : 0;
    return work;
  }

  // The sub-frames that AllocBones fills.
  template <int N>
  void UseBoneFrames(CWorkPullBones<N>* bones) {
    mpCount = &bones->mNum;
    mpFrames = bones->mFrame;
    mCapacity = N;
  }

  // Reserves n bones of one group into bones[0..n-1]. Skipped once a step has failed; a group
  // larger than the capacity left takes none (reported).
  bool AllocBones(CBone** bones, int n);
  // Commits (the bone-frame count becomes the bones taken) or rolls back: the bones taken are
  // released, the work is unlinked, its memory released and its life state made free, without
  // its destructor or OnExit.
  bool End();

  int GetUsed() const { return mUsed; }

 private:
  uint8_t mOk = 0;
  int32_t mUsed = 0;
  CWork* mpWork = nullptr;
  int32_t* mpCount = nullptr;
  CHeapFrame* mpFrames = nullptr;
  int mCapacity = 0;
};
