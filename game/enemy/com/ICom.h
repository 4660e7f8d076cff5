#pragma once
// The face of an enemy's AI controller. The enemy base hands its actor notifications to it (hits,
// deaths, the player's attacks) and the enemy's move asks it to think, move the body and update
// the collision once a frame.
#include <cstdint>

#include "low/Vu0.h"

class IActor;
struct SAttackStatus;

class ICom {
 public:
  virtual ~ICom() = default;
  // The per-frame decision, body movement and collision update.
  virtual void Think() = 0;
  // The enemy set's two appearance switches.
  virtual void SetAppearMode1() = 0;
  virtual void SetAppearMode2() = 0;
  virtual void MoveBody() = 0;
  virtual void UpdateCollision() = 0;
  // The enemy's own attack landed.
  virtual void OnAttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) = 0;
  // The player started an attack (kind 0 melee, 1 gun).
  virtual void OnPlayerAttack(uint8_t kind, void* data) = 0;
  virtual void OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) = 0;
  virtual void OnDeath(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode0(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode1(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnDamageMode2(const SAttackStatus* status, IActor* attacker) = 0;
  virtual void OnStagger(const SAttackStatus* status, IActor* source) = 0;
  // Three notifications that keep the damage record; the first is the enemy's damage given.
  virtual void KeepDamageRecord0(const SAttackStatus* status, IActor* source) = 0;
  virtual void KeepDamageRecord1(const SAttackStatus* status, IActor* source) = 0;
  virtual void KeepDamageRecord2(const SAttackStatus* status, IActor* source) = 0;
  virtual void OnSpecialHit(const SAttackStatus* status, IActor* source) = 0;
  virtual bool QueryDown(uint8_t kind) = 0;
  virtual void NotifyDown(uint8_t kind) = 0;
  virtual bool QueryAction(uint8_t kind) = 0;
  virtual bool IsPowerUp() = 0;
  virtual void SetPowerUpForce(uint8_t flag) = 0;
  virtual void AddPowerUpGauge(float value) = 0;
};
