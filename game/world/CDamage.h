#pragma once
// Damage records: the objects that receive hits on an enemy's or a gimmick's body volumes in place
// of the actor (its collision manager's user data), and the player's record that its own damage
// slot calls once the guard let a hit through. A record filters repeated attack numbers and the
// hit types its body ignores, has the calculator apply the damage with the body's rates and
// tells the attacker that it did damage. CDamageMulti and CDamageIndex hand the hit on to the
// owner as damage to a numbered part; CDamageDeath serves enemies in their dying state and
// decides by the enemy's hit state whether the hit does damage, is guarded or is repelled.
#include <cstdint>

#include "game/world/CActor.h"
#include "game/world/CDamageCalc.h"

class CCollision;
struct SAttackStatus;

// A body's damage parameters.
struct SDamageParam {
  SDamageRates rates;
  uint8_t ignore[2];         // by the hit type: non-zero, the body ignores hits of that type
  SDamageRates guardRates;   // CDamageDeath: guarded hits that still do damage
};

class IDamage {
 public:
  virtual ~IDamage() = default;
  virtual void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) = 0;
  // An attack of the body reported to its record: no record acts on it.
  virtual void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) = 0;
  // A damage computed elsewhere, applied with the body's rates.
  virtual void Apply(const SAttackStatus* status, IActor* other) = 0;
};

class CDamage : public IDamage, public ICollisionHandle {
 public:
  // The ring starts empty.
  void Init(const SDamageParam* param, const void* data, IDamageCalc* calc, IActor* owner, int32_t partNo);

  // Type filter, the calculation, then OnDamageGiven on the attacker.
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void Apply(const SAttackStatus* status, IActor* other) override;
  // The entry the collision handle calls: Damage.
  virtual void OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision* attack,
                     CCollision* hitVolume);

  // Filters repeated attack numbers, then OnHit and the attacker's OnHitAttack.
  void OnHitDefense(CCollision* attack, CCollision* hit) override;
  // AttackHit of the record (which does nothing).
  void OnHitAttack(CCollision* hit, CCollision* attack) override;

  IActor* GetOwner() const { return mpOwner; }
  const CAttackNoRing& GetRecentAttacks() const { return mRecentAttacks; }

 protected:
  // The hit type is 0 or 1 and the body does not ignore it.
  bool Accepts(const SAttackStatus* status) const;

  const SDamageParam* mpParam = nullptr;
  const void* mpData = nullptr;
  IDamageCalc* mpCalc = nullptr;
  IActor* mpOwner = nullptr;
  int32_t mPartNo = 0;
  CAttackNoRing mRecentAttacks;
};

// Every hit becomes damage to the record's own part of the owner.
class CDamageMulti : public CDamage {
 public:
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
};

// Every hit becomes damage to the part of the owner whose body volume was hit (its entry's bone
// byte), so one record serves a body of many volumes.
class CDamageIndex : public CDamage {
 public:
  void OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, CCollision* attack,
             CCollision* hitVolume) override;
};

// The state in which a dying enemy takes a hit of a type (0 or 1): 0 damage, 1 guarded with
// damage, 2 guarded, 3-5 repelled (3 the enemy, 4 both, 5 the attacker).
class IHitState {
 public:
  virtual ~IHitState() = default;
  virtual int GetHitState(int hitType) = 0;
};

// Hit marks: 0 damage, 1 guarded damage, 2 no damage, shown at the hit point.
class IHitMark {
 public:
  virtual ~IHitMark() = default;
  virtual void ShowMark(int kind, const FVECTOR* hit, const SAttackStatus* status, IActor* attacker) = 0;
};

class CDamageDeath : public CDamage {
 public:
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  // The owner's set-up binds its action state and its hit marks; a second call keeps the last.
  void SetComHitMark(IHitState* state, IHitMark* mark) {
    mpHitState = state;
    mpHitMark = mark;
  }

  IHitState* mpHitState = nullptr;
  IHitMark* mpHitMark = nullptr;

 private:
  void Mark(int kind, const FVECTOR* hit, const SAttackStatus* status, IActor* attacker) const;
  void Sound(uint32_t numbers, const FVECTOR* hit, uint8_t alsoSecond) const;
};
