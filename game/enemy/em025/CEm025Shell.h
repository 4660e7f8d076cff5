#pragma once
// What the chained boss's shells (fireball, rock, fragment) share: the pooled create in the shell
// list with the boss as owner, the step machine of the move (set-up, then the run step), and the
// one-volume collision whose hits reach the shell's own damage part.
#include <cstdint>

#include "game/enemy/em025/CEm025.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CShell.h"
#include "high/work/CWorkPull.h"

constexpr int EM025_SHELL_WORK_LIST = 9;

class CEm025Shell : public CShell {
 public:
  CEm025Shell();
  ~CEm025Shell() override = default;

  // Drops a dead owner (and, where the shell cannot go on without it, ends the shell), then the
  // set-up on step 0 or the run step on step 1.
  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}

  CEm025* Owner() const;

  CCollisionMgr mCollision;
  CDamageMulti mDamage;

 protected:
  // The pooled create of T in the shell list; null when memory runs out.
  template <class T>
  static T* CreatePooled(CEm025* owner) {
    CWorkPull pull;
    T* shell = pull.Start<T>(EM025_SHELL_WORK_LIST);
    if (shell == nullptr || !pull.End()) return nullptr;
    shell->mOwnerActor = owner;
    return shell;
  }
  // The collision on the shell's list and shapes, attack row 0, a fresh attack number, hits to
  // the damage part.
  void InitCollision(const uint8_t* list, uint32_t listSize, const uint8_t* shapes, uint32_t shapesSize, int group,
                     const SAttackStatus* table, int rows);
  virtual void RunStep() = 0;
  // After either step, every frame.
  virtual void AfterStep() {}

  const char* mSource = "game/CEm025Shell";
  uint8_t mOwnerFirst = 1;  // 0: the shell checks its owner inside its run step
};
