// The enemy base: damage routing and target points.
#include "game/enemy/CNonPlayer.h"

#include "game/world/CDamage.h"

void CNonPlayer::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mpDamage != nullptr) mpDamage->Damage(status, attacker, hit);
}

void CNonPlayer::ApplyDamage(const SAttackStatus* status, IActor* other) {
  if (mpDamage != nullptr && status != nullptr && other != nullptr) mpDamage->Apply(status, other);
}

bool CNonPlayer::GetTargetPos(int index, FVECTOR* point, float* radius) {
  if (index != 0 && index != 1) return false;
  *point = mPos;
  if (index == 1) point->y += NONPLAYER_TARGET_RAISE;
  *radius = NONPLAYER_TARGET_RADIUS;
  return true;
}
