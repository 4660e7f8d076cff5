#pragma once
// The actor interface: how other objects and the damage machinery talk to anything that can hit
// or be hit in a room (players, weapons, projectiles, enemies, most stage gimmicks). It carries
// the identity bytes and the position as data; its 30 operations are pure.
#include <cstdint>

#include "low/Vu0.h"

struct SAttackStatus;

// Actor kinds.
enum : uint8_t {
  ACTOR_KIND_PLAYER = 0,
  ACTOR_KIND_PLAYER_WEAPON = 1,
  ACTOR_KIND_PLAYER_SHELL = 2,
  ACTOR_KIND_ENEMY = 3,
  ACTOR_KIND_ENEMY_SHELL = 4,
  ACTOR_KIND_STAGE = 6,
};

class IActor {
 public:
  IActor() = default;
  virtual ~IActor() = default;
  IActor(const IActor&) = delete;
  IActor& operator=(const IActor&) = delete;

  virtual void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) = 0;
  virtual void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) = 0;
  virtual void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) = 0;
  virtual void ApplyDamage(const SAttackStatus* status, IActor* other) = 0;
  virtual void OnSignal(uint8_t code, void* data) = 0;
  virtual void OnAttackGuarded(uint8_t guard, const SAttackStatus* status, IActor* guarding) = 0;
  virtual void OnDeath(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode0(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode1(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode2(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnRepel(const SAttackStatus* status, IActor* other) = 0;
  virtual void OnDamageGiven(const SAttackStatus* status, IActor* damaged) = 0;
  virtual void OnHitNoticeA(const SAttackStatus* status, IActor* other) = 0;
  virtual void OnHitNoticeB(const SAttackStatus* status, IActor* other) = 0;
  virtual void OnGuard(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnStepPointUsed(int32_t index) = 0;
  virtual bool GetTargetPos(int index, FVECTOR* point, float* radius) = 0;
  virtual bool CanBeGrabbed(uint8_t kind) = 0;
  virtual void OnGrabbed(uint8_t kind) = 0;
  virtual bool IsGrabbed(uint8_t kind) = 0;
  virtual bool IsPowerUp() = 0;
  virtual void SetPowerUpForce(uint8_t flag) = 0;
  virtual void HitFeedback(const SAttackStatus* status, float damage, float factorA, float factorB, uint8_t killed) = 0;
  virtual float GetDamageRate() = 0;
  virtual void GetHp(float* out) = 0;
  virtual void GetHpMax(float* out) = 0;
  virtual void SetPos(const FVECTOR* position) = 0;
  virtual void GetPos(FVECTOR* out) = 0;
  virtual void Setup() = 0;

  uint8_t mOwner;   // 255 from every creator
  uint8_t mKind;    // ACTOR_KIND_
  uint8_t mId;      // enemies: the enemy id
  uint8_t mClass;   // enemies: the class code
  FVECTOR mPos{};
  FVECTOR mVector[3]{};
};
