// The actor base: interface defaults, the collision handle and the repeated-hit filter.
#include "game/world/CActor.h"

#include "game/core/UtilityFunc.h"
#include "high/collision/CCollision.h"

// Searches only the mCount filled slots, so the zeros of a fresh ring are not mistaken for attack
// number 0. With 16 numbers stored, the next one has index 16, lands in slot 0 and replaces the
// oldest. A refused number does not move the ring.
bool CAttackNoRing::Accept(int16_t attackNo) {
  for (int i = 0; i < mCount; ++i) {
    if (mNumbers[i] == attackNo) return false;
  }
  mNumbers[mIndex % ATTACK_NO_RING_SIZE] = attackNo;
  ++mIndex;
  if (mCount < ATTACK_NO_RING_SIZE) ++mCount;
  return true;
}

CActor::~CActor() { UtilForgetBossCameraObject(this); }

CBone* CActor::GetJointWork(int) { return nullptr; }

void CActor::DamagePart(const SAttackStatus*, IActor*, const FVECTOR*, uint8_t) {}
void CActor::Damage(const SAttackStatus*, IActor*, const FVECTOR*) {}
void CActor::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {}
void CActor::ApplyDamage(const SAttackStatus*, IActor*) {}
void CActor::OnSignal(uint8_t, void*) {}
void CActor::OnAttackGuarded(uint8_t, const SAttackStatus*, IActor*) {}
void CActor::OnDeath(const SAttackStatus*, IActor*) {}
void CActor::OnDamageMode0(const SAttackStatus*, IActor*) {}
void CActor::OnDamageMode1(const SAttackStatus*, IActor*) {}
void CActor::OnDamageMode2(const SAttackStatus*, IActor*) {}
void CActor::OnRepel(const SAttackStatus*, IActor*) {}
void CActor::OnDamageGiven(const SAttackStatus*, IActor*) {}
void CActor::OnHitNoticeA(const SAttackStatus*, IActor*) {}
void CActor::OnHitNoticeB(const SAttackStatus*, IActor*) {}
void CActor::OnGuard(const SAttackStatus*, IActor*) {}
void CActor::OnStepPointUsed(int32_t) {}
// The false result means that neither the point nor the radius was written.
bool CActor::GetTargetPos(int, FVECTOR*, float*) { return false; }
bool CActor::CanBeGrabbed(uint8_t) { return false; }
void CActor::OnGrabbed(uint8_t) {}
bool CActor::IsGrabbed(uint8_t) { return false; }
bool CActor::IsPowerUp() { return false; }
void CActor::SetPowerUpForce(uint8_t) {}
void CActor::HitFeedback(const SAttackStatus*, float, float, float, uint8_t) {}
float CActor::GetDamageRate() { return 1.0f; }
void CActor::GetHp(float* out) { *out = -1.0f; }
void CActor::GetHpMax(float* out) { *out = -1.0f; }
void CActor::SetPos(const FVECTOR* position) { mPos = *position; }
void CActor::GetPos(FVECTOR* out) { *out = mPos; }
void CActor::Setup() {}

// The ring belongs to the actor being hit, so one attack number can still damage several actors
// once each. A repeat returns before the attacker is told, which keeps AttackHit from running
// twice for it.
void CActor::OnHitDefense(CCollision* attack, CCollision* hit) {
  if (!mRecentAttacks.Accept(attack->mAttackNo)) return;
  // Marks the hit as a position, not a direction, before its address is passed on.
  attack->mHitPoint.w = 1.0f;
  CActor* attacker = attack->mpActor;
  Damage(attack->mpAttackStatus, attacker, &attack->mHitPoint);
  // An attack volume without an owner has nobody to tell.
  if (attacker != nullptr) attacker->OnHitAttack(hit, attack);
}

// The attacker's half of the exchange: the hit volume supplies the target, the attack volume
// supplies the record and the point.
void CActor::OnHitAttack(CCollision* hit, CCollision* attack) {
  attack->mHitPoint.w = 1.0f;
  AttackHit(attack->mpAttackStatus, hit->mpActor, &attack->mHitPoint);
}
