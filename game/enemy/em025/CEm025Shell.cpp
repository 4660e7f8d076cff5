// The chained boss's shells: what they share.
#include "game/enemy/em025/CEm025Shell.h"

#include "game/enemy/EmSub.h"
#include "low/KernelAssert.h"

CEm025Shell::CEm025Shell() { mKind = ACTOR_KIND_ENEMY_SHELL; }

// The cast is unchecked; it relies on CreatePooled, which accepts only a CEm025 as owner.
CEm025* CEm025Shell::Owner() const { return static_cast<CEm025*>(mOwnerActor.GetLinked()); }

void CEm025Shell::Move() {
  // A failed owner check skips AfterStep too. Otherwise the first call only sets up, RunStep
  // starts on the second, and AfterStep follows both.
  if (mOwnerFirst != 0 && !EmSubCheckShellOwner(this)) return;
  switch (mStep[0]) {
    case 0:
      Setup();
      mStep[0] = 1;
      break;
    case 1:
      RunStep();
      break;
    default:
      KernelAssert(false, "false", mSource, __LINE__);
      break;
  }
  AfterStep();
}

void CEm025Shell::InitCollision(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize,
                                int group, const SAttackStatus* table, int rows) {
  mCollision.Init(list, listSize, shapes, shapesSize, group, table, rows, this, &mDamage);
  mCollision.SetAttackStatus(0);
  mDamage.Init(nullptr, nullptr, nullptr, this, 0);
  mCollision.NewAttackNo();
}
