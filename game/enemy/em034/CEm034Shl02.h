#pragma once
// The gunner boss's large shot: a model with its own vitality (50) that homes on the player and
// explodes (a blast of radius 300 for 3 frames) on contact, near the player or when its homing
// time ends. Shot down by the player it pays 1000 style points.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em034/CEm034Shell.h"
#include "game/world/CDamage.h"
#include "game/world/CDamageCalc.h"
#include "game/world/CDraw.h"

class CEm034Shl02 : public CEm034Shell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl02* Create(const FVECTOR& position, const FVECTOR& direction, const CEmItems& items, uint8_t ally);

  void Setup() override;
  void Draw() override;
  void OnExit() override { mDraw.Release(); }
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  CEmItems mItems;
  CDraw mDraw;
  SDamageResult mDamageResult{};
  SEnemyDamageParam mDamageParam{};
  CDamage mDamage;
  CDamageCalc mDamageCalc;

 protected:
  void Flight() override;
  void BeginEnd() override;
  void EndStep() override;
};
