#pragma once
// Gives the memory of an enemy's effect to another effect while the enemy does not move: the
// effect is asked to end from outside (as a purge, a room change or its parent's end would), the
// frames run until its work is freed, and an effect of the same kind and number is made, which
// the effect heap places in the freed blocks. The enemy's next step must leave that one alone.
//
//   test::PauseEnemies pause;   // an event holds the enemy lists; effects go on
//   CEffectBase* stranger = test::EndAndTakeOver(effect, [&] { world.Frames(1); });
//   ASSERT_EQ(test::Address(stranger), at);   // the blocks were reused
#include <cstdint>

#include "game/scene/CSceneGameMain.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"

namespace test {

inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Null when the effect was not freed within `limit` frames.
template <class Frame>
CEffectBase* EndAndTakeOver(CEffectBase* effect, Frame frame, int limit = 10) {
  const CWorkRef ref = CWorkRef::Of(effect);
  const int kind = effect->mKind;
  const int no = effect->mDataNo;
  effect->RequestKill();
  for (int i = 0; i < limit && ref.GetLinked() != nullptr; ++i) frame();
  if (ref.GetLinked() != nullptr) return nullptr;
  return CEffectBase::Create(kind, no, nullptr, 0);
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

}  // namespace test
