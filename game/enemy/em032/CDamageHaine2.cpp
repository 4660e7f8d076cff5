// The swarm boss's damage part.
#include "game/enemy/em032/CDamageHaine2.h"

#include "game/enemy/em032/CEm032.h"
#include "game/world/SAttackStatus.h"
#include "low/KernelAssert.h"

namespace {
constexpr char SOURCE[] = "game/CDamageHaine2";
}  // namespace

void CDamageHaine2::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mpParam == nullptr || status == nullptr || attacker == nullptr) return;
  if (mpHitState == nullptr || mpHitMark == nullptr) {
    if (mUnboundReported == 0) {
      mUnboundReported = 1;
      KernelAssertMsg(false, "mpHitState && mpHitMark", "damage part not bound", SOURCE, __LINE__);
    }
    return;
  }
  CDamageDeath::Damage(status, attacker, hit);
  const uint8_t t = status->hitType;
  if (t != 1 || mpParam->ignore[t] != 0) return;
  // Whatever the reaction, a type-1 hit adds to the boss's impatience.
  if (auto* boss = dynamic_cast<CEm032*>(mpOwner)) boss->AddOutsideConeTime();
}
