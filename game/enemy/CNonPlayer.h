#pragma once
// The enemy base: an actor whose damage goes to its damage record and whose notifications go to
// its AI object. Its target points are its position (index 0) and the position raised by 100
// (index 1), both with radius 100.
#include <cstdint>

#include "game/world/CActor.h"

class IDamage;

// The enemy face of an actor; its operations come with the enemy framework.
class INonPlayer {
 public:
  virtual ~INonPlayer() = default;
};

constexpr float NONPLAYER_TARGET_RADIUS = 100.0f;
constexpr float NONPLAYER_TARGET_RAISE = 100.0f;

class CNonPlayer : public CActor, public INonPlayer {
 public:
  CNonPlayer() = default;
  ~CNonPlayer() override = default;

  // To the damage record.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  // To the damage record's Apply, only when both are given.
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override;

  // To the AI object.
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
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
  bool CanBeGrabbed(uint8_t kind) override;
  void OnGrabbed(uint8_t kind) override;
  bool IsGrabbed(uint8_t kind) override;
  bool IsPowerUp() override;
  void SetPowerUpForce(uint8_t flag) override;

  IDamage* mpDamage = nullptr;  // the enemy's damage record
};
