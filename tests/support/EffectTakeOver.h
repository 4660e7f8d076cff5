#pragma once
// Gives the memory of an enemy's effect (or shell) to another effect while the enemy does not move: the
// effect is asked to end from outside (as a purge, a room change or its parent's end would), the
// frames run until its work is freed, and an effect of the same kind and number is made, which
// the effect heap places in the freed blocks. The enemy's next step must leave that one alone.
//
//   test::PauseEnemies pause;   // an event holds the enemy lists; effects go on
//   CEffectBase* stranger = test::EndAndTakeOver(effect, [&] { world.Frames(1); });
//   ASSERT_EQ(test::Address(stranger), at);   // the blocks were reused
#include <cstdint>

#include "game/core/GameMemory.h"
#include "game/scene/CSceneGameMain.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"

namespace test {

inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The sanitizer build holds freed blocks back from reuse a while; while one of these lives, the
// effect heap and the game heaps give them out again at once, as the game does once a heap runs
// short, so that a freed work's memory can go to the next.
class ReuseAtOnce {
 public:
  ReuseAtOnce() {
    if (Depth()++ == 0) Hold(false);
  }
  ~ReuseAtOnce() {
    if (--Depth() == 0) Hold(true);
  }
  ReuseAtOnce(const ReuseAtOnce&) = delete;
  ReuseAtOnce& operator=(const ReuseAtOnce&) = delete;

 private:
  // They nest: the outermost one holds the heaps.
  static int& Depth() {
    static int depth = 0;
    return depth;
  }
  static void Hold(bool on) {
    CHeapMgr& effects = CEffectBase::GetHeap();
    if (effects.size != 0) effects.HoldReleased(on ? EFFECT_HEAP_HELD_RUNS : 0, effects.blockCount / EFFECT_HEAP_HELD_SHARE);
    for (int h = 0; h < GAME_HEAP_COUNT; ++h) {
      CHeapMgr& heap = GameHeap(h);
      if (heap.size != 0) heap.HoldReleased(on ? GAME_HEAP_HELD_RUNS : 0, heap.blockCount / GAME_HEAP_HELD_SHARE);
    }
  }
};

// Asks `work` to end, runs `frame` until it is freed and returns what `make` then makes (null when
// the work was not freed within `limit` frames).
template <class Frame, class Make>
auto EndAndReplace(CWork* work, Frame frame, Make make, int limit = 10) -> decltype(make()) {
  const ReuseAtOnce reuse;
  const CWorkRef ref = CWorkRef::Of(work);
  work->RequestKill();
  for (int i = 0; i < limit && ref.GetLinked() != nullptr; ++i) frame();
  if (ref.GetLinked() != nullptr) return nullptr;
  return make();
}

// Null when the effect was not freed within `limit` frames.
template <class Frame>
CEffectBase* EndAndTakeOver(CEffectBase* effect, Frame frame, int limit = 10) {
  const int kind = effect->mKind;
  const int no = effect->mDataNo;
  return EndAndReplace(effect, frame, [&] { return CEffectBase::Create(kind, no, nullptr, 0); }, limit);
}

// The enemy lists held as an event holds them (enemies and their parts); effects go on.
class PauseEnemies {
 public:
  PauseEnemies() {
    for (int list : kLists) gWorkMove.SetPause(list, false);
  }
  ~PauseEnemies() {
    for (int list : kLists) gWorkMove.ClearPause(list);
  }
  PauseEnemies(const PauseEnemies&) = delete;
  PauseEnemies& operator=(const PauseEnemies&) = delete;

 private:
  static constexpr int kLists[2] = {WORK_LIST_ENEMY, WORK_LIST_ENEMY_PARTS};
};

// The enemies held without their parts, as a mission's special pause holds them with the player:
// their shells go on and may end.
class PauseEnemiesOnly {
 public:
  PauseEnemiesOnly() { gWorkMove.SetPause(WORK_LIST_ENEMY, false); }
  ~PauseEnemiesOnly() { gWorkMove.ClearPause(WORK_LIST_ENEMY); }
  PauseEnemiesOnly(const PauseEnemiesOnly&) = delete;
  PauseEnemiesOnly& operator=(const PauseEnemiesOnly&) = delete;
};

}  // namespace test
