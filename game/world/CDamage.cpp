// Damage records and the repeated-hit filter of bodies.
#include "game/world/CDamage.h"

#include "game/world/SAttackStatus.h"
#include "game/core/UtilityFunc.h"
#include "high/collision/CCollision.h"
#include "low/KernelAssert.h"

namespace {

// Turns a collision between an attack volume and a body volume into damage, a guard or a repel. A
// hit enters at OnHitDefense, where the ring drops repeated attack numbers, and goes on through
// the virtual OnHit and Damage, so a derived record can change the route at either step. The plain
// record runs the calculator and then informs the attacker, while the others pass the hit to a
// part of the owner or choose by hit state. Init binds the parameters, calculator and owner, which
// are null until then.
constexpr char SOURCE[] = "game/CDamage";
constexpr uint32_t GUARD_SOUND_TYPE0 = 8;
constexpr uint32_t GUARD_SOUND_TYPE1 = 6;

enum : int {
  MARK_DAMAGE = 0,
  MARK_GUARDED_DAMAGE = 1,
  MARK_NO_DAMAGE = 2,
};

}  // namespace

// Only the pointers are kept, so what they point to has to outlive the record.
void CDamage::Init(const SDamageParam* param, const void* data, IDamageCalc* calc, IActor* owner, int32_t partNo) {
  mpParam = param;
  mpData = data;
  mpCalc = calc;
  mpOwner = owner;
  mPartNo = partNo;
  mRecentAttacks.Clear();
}

// The test against 1 comes first because it keeps the index inside the two entries of ignore.
bool CDamage::Accepts(const SAttackStatus* status) const {
  const uint8_t t = status->hitType;
  return t <= 1 && mpParam != nullptr && mpParam->ignore[t] == 0;
}

// The calculator runs first, so the owner has already had its reaction or death when the attacker
// hears of the damage.
void CDamage::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR*) {
  if (status == nullptr || !Accepts(status)) return;
  if (mpCalc != nullptr) mpCalc->Calc(status, attacker, &mpParam->rates);
  if (attacker != nullptr) attacker->OnDamageGiven(status, mpOwner);
}

void CDamage::Apply(const SAttackStatus* status, IActor* other) {
  if (mpParam != nullptr && status != nullptr && other != nullptr && mpCalc != nullptr) {
    mpCalc->Apply(status, other, &mpParam->rates);
  }
}

void CDamage::OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision*, CCollision*) {
  Damage(status, attacker, hit);
}

// OnHit returns nothing, so the attacker gets OnHitAttack even when the type filter in Damage
// dropped the hit. Only a number refused by the ring stops both.
void CDamage::OnHitDefense(CCollision* attack, CCollision* hit) {
  if (!mRecentAttacks.Accept(attack->mAttackNo)) return;
  attack->mHitPoint.w = 1.0f;
  CActor* attacker = attack->mpActor;
  OnHit(attack->mpAttackStatus, attacker, &attack->mHitPoint, attack, hit);
  if (attacker != nullptr) attacker->OnHitAttack(hit, attack);
}

void CDamage::OnHitAttack(CCollision* hit, CCollision* attack) {
  attack->mHitPoint.w = 1.0f;
  AttackHit(attack->mpAttackStatus, hit->mpActor, &attack->mHitPoint);
}

// The type filter and calculator are left out here; the owner gets the raw hit. The part number is
// cut to eight bits, so 256 would arrive as 0.
void CDamageMulti::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (mpOwner != nullptr) mpOwner->DamagePart(status, attacker, hit, static_cast<uint8_t>(mPartNo));
}

// This overrides OnHit and not Damage because only OnHit is given the volume that was hit. A
// volume without an entry counts as part 0.
void CDamageIndex::OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision*,
                         CCollision* hitVolume) {
  const uint8_t part = hitVolume->mpEntry != nullptr ? hitVolume->mpEntry[1] : 0;
  if (mpOwner != nullptr) mpOwner->DamagePart(status, attacker, hit, part);
}

void CDamageDeath::Mark(int kind, const FVECTOR* hit, const SAttackStatus* status, IActor* attacker) const {
  if (mpHitMark != nullptr) mpHitMark->ShowMark(kind, hit, status, attacker);
}

void CDamageDeath::Sound(uint32_t numbers, const FVECTOR* hit, uint8_t alsoSecond) const {
  UtilPlayEnemySe(numbers, hit, static_cast<int8_t>(mpOwner->mId), 0, alsoSecond);
}

void CDamageDeath::Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) {
  if (status == nullptr || mpParam == nullptr) return;
  const uint8_t t = status->hitType;
  if (t > 1) return;
  if (mpParam->ignore[t] != 0) {
    Mark(MARK_NO_DAMAGE, hit, status, attacker);
    return;
  }
  if (!KernelAssert(mpHitState != nullptr, "mpHitState", SOURCE, __LINE__)) return;
  const uint32_t guardSound = t == 0 ? GUARD_SOUND_TYPE0 : GUARD_SOUND_TYPE1;
  const int state = mpHitState->GetHitState(t);
  // Type-1 hits know no repelled attacker (states 4 and 5).
  if (state < 0 || state > (t == 0 ? 5 : 3)) return;
  switch (state) {
    case 0:
      Sound(status->hitSound, hit, 1);
      Mark(MARK_DAMAGE, hit, status, attacker);
      if (mpCalc != nullptr) mpCalc->Calc(status, attacker, &mpParam->rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, mpOwner);
      // Returning here skips the guard sound below, as this hit has already played the attack's
      // own sound.
      return;
    case 1:
      Mark(MARK_GUARDED_DAMAGE, hit, status, attacker);
      // The guard reaction starts before the calculation, which may itself report a death or a
      // stagger to the owner.
      mpOwner->OnGuard(status, attacker);
      if (mpCalc != nullptr) mpCalc->Calc(status, attacker, &mpParam->guardRates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, mpOwner);
      break;
    case 2:
      Mark(MARK_NO_DAMAGE, hit, status, attacker);
      mpOwner->OnGuard(status, attacker);
      break;
    case 3:
      Mark(MARK_NO_DAMAGE, hit, status, attacker);
      mpOwner->OnRepel(status, attacker);
      break;
    case 4:
      Mark(MARK_NO_DAMAGE, hit, status, attacker);
      mpOwner->OnRepel(status, attacker);
      if (attacker != nullptr) attacker->OnRepel(status, mpOwner);
      break;
    case 5:
      Mark(MARK_NO_DAMAGE, hit, status, attacker);
      if (attacker != nullptr) attacker->OnRepel(status, mpOwner);
      break;
  }
  Sound(guardSound, hit, 0);
}
