#pragma once
// The actor base: everything that can hit or be hit in a room (the player, its weapons, the
// projectiles, every enemy and most stage gimmicks). It is a work that also answers the actor
// interface, with a harmless default for every operation, and the collision handle through which
// the collision frame reports that one of its volumes was hit or that one of its attacks landed.
// A ring of the last 16 attack numbers that hit it lets one swing damage it once.
#include <cstdint>

#include "game/world/IActor.h"
#include "high/work/CWork.h"

class CCollision;
class CBone;

// The collision frame's reports to the owner of a volume (or to the damage record standing in
// for it).
class ICollisionHandle {
 public:
  virtual ~ICollisionHandle() = default;
  // One of this object's volumes (hit) was hit by an attack volume.
  virtual void OnHitDefense(CCollision* attack, CCollision* hit) = 0;
  // One of this object's attack volumes landed on a volume.
  virtual void OnHitAttack(CCollision* hit, CCollision* attack) = 0;
};

constexpr int ATTACK_NO_RING_SIZE = 16;

// The repeated-hit filter: the last 16 attack numbers accepted.
class CAttackNoRing {
 public:
  // False when the number is among the last 16 accepted; otherwise remembers it and answers true.
  bool Accept(int16_t attackNo);
  void Clear() { mIndex = mCount = 0; }
  uint8_t GetIndex() const { return mIndex; }
  uint8_t GetCount() const { return mCount; }

 private:
  int16_t mNumbers[ATTACK_NO_RING_SIZE] = {};
  uint8_t mIndex = 0;  // counts on and wraps 255 -> 0, which keeps index mod 16 continuous
  uint8_t mCount = 0;  // capped at 16
};

class CActor : public CWork, public IActor, public ICollisionHandle {
 public:
  CActor() = default;
  // An actor that goes leaves the boss camera's request (enemies and gimmicks ask for it).
  ~CActor() override;

  // A joint work (bone) of the actor by index; null here.
  virtual CBone* GetJointWork(int index);

  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void OnSignal(uint8_t code, void* data) override;
  void OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) override;
  void OnDeath(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode0(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode1(const SAttackStatus* status, IActor* attacker) override;
  void OnDamageMode2(const SAttackStatus* status, IActor* attacker) override;
  void OnRepel(const SAttackStatus* status, IActor* other) override;
  void OnDamageGiven(const SAttackStatus* status, IActor* damaged) override;
  void OnHitNoticeA(const SAttackStatus* status, IActor* other) override;
  void OnHitNoticeB(const SAttackStatus* status, IActor* other) override;
  void OnGuard(const SAttackStatus* status, IActor* attacker) override;
  void OnStepPointUsed(int32_t index) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;
  bool CanBeGrabbed(uint8_t kind) override;
  void OnGrabbed(uint8_t kind) override;
  bool IsGrabbed(uint8_t kind) override;
  bool IsPowerUp() override;
  void SetPowerUpForce(uint8_t flag) override;
  void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) override;
  float GetDamageRate() override;
  // -1.0: no vitality.
  void GetHp(float* out) override;
  void GetHpMax(float* out) override;
  void SetPos(const FVECTOR* position) override;
  void GetPos(FVECTOR* out) override;
  void Setup() override;

  // Filters repeated attack numbers, then Damage on this actor and OnHitAttack on the attacker.
  void OnHitDefense(CCollision* attack, CCollision* hit) override;
  // AttackHit on this actor with the attack's record and the hit volume's actor.
  void OnHitAttack(CCollision* hit, CCollision* attack) override;

  const CAttackNoRing& GetRecentAttacks() const { return mRecentAttacks; }

 private:
  CAttackNoRing mRecentAttacks;
};

// True when the actor is a work that is free, asked to end or dead (0, 3 or 4): owners forget
// such actors. Actors that are not works never count as gone.
inline bool ActorWorkGone(IActor* actor) {
  const CWork* work = dynamic_cast<const CWork*>(actor);
  return work != nullptr && work->IsGone();
}
