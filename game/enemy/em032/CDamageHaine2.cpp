// The swarm boss's damage part.
#include "game/enemy/em032/CDamageHaine2.h"

#include "game/enemy/CHitMark.h"
#include "game/enemy/em032/CEm032.h"
#include "game/world/SAttackStatus.h"
#include "low/KernelAssert.h"

namespace {
constexpr char SOURCE[] = "game/CDamageHaine2";

// The boss's marks: the spawner's linked form on no body part, so that every mark stands where
// the hit landed (the common record's marks hang on the body's joint). A bound object that is not
// a spawner is asked as it is.
class CMarkAtHit final : public IHitMark {
 public:
  explicit CMarkAtHit(IHitMark* bound) : mpBound(bound), mpSpawner(dynamic_cast<CHitMark*>(bound)) {}
  void ShowMark(int kind, const FVECTOR* hit, const SAttackStatus* status, IActor* attacker) override {
    if (mpSpawner != nullptr) {
      mpSpawner->SetMarkLink(kind, hit, status, attacker, nullptr);
    } else {
      mpBound->ShowMark(kind, hit, status, attacker);
    }
  }

 private:
  IHitMark* mpBound;
  CHitMark* mpSpawner;
};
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
  // The reactions are the common record's; only the marks go through the spawner's linked form.
  IHitMark* const bound = mpHitMark;
  CMarkAtHit atHit(bound);
  mpHitMark = &atHit;
  CDamageDeath::Damage(status, attacker, hit);
  mpHitMark = bound;
  const uint8_t t = status->hitType;
  if (t != 1 || mpParam->ignore[t] != 0) return;
  // Whatever the reaction, a type-1 hit adds to the boss's impatience.
  if (auto* boss = dynamic_cast<CEm032*>(mpOwner)) boss->AddOutsideConeTime();
}
