#pragma once
// The swarm boss's damage part: a dying enemy's record (the boss's action state decides whether a
// hit does damage, is guarded or is repelled) whose hits of type 1 also make the boss impatient.
#include "game/world/CDamage.h"

class CDamageHaine2 : public CDamageDeath {
 public:
  // Until SetComHitMark has bound the action state and the hit marks, hits do nothing (the first
  // is reported).
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

 private:
  uint8_t mUnboundReported = 0;
};
