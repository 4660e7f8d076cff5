/*
 * Replaces an actor's notification handlers with ones that append to a single list, so a test can
 * check which calls came, in what order and with what arguments. The handlers go through Note,
 * which adds one record per call; Count and Names read the records back. The power-up and damage
 * rate queries answer from public fields, so a test can change them between calls.
 */
#pragma once
// An actor for tests of the damage road: identity, power-up and damage rate as the test sets
// them, and every notification it receives written down in order.
#include <string>
#include <vector>

#include "game/world/CActor.h"
#include "game/world/SAttackStatus.h"

namespace rigs {

struct ActorCall {
  std::string name;
  // Kept as the pointer received, not as a copy: read through it only while the caller's status
  // object lives, and expect later changes to show.
  const SAttackStatus* status;
  IActor* other;
  float value = 0.0f;  // the damage of HitFeedback, the part of DamagePart
  int flag = 0;        // the killed flag of HitFeedback
};

class TestActor : public CActor {
 public:
  explicit TestActor(uint8_t kind = ACTOR_KIND_ENEMY, uint8_t id = 0) {
    mOwner = 255;
    mKind = kind;
    mId = id;
    mClass = 0;
  }

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  void DamagePart(const SAttackStatus* s, IActor* a, const FVECTOR*, uint8_t part) override {
    // The part number is stored as a float, so part 3 is recorded as value 3.0.
    Note("DamagePart", s, a, part);
  }
  void Damage(const SAttackStatus* s, IActor* a, const FVECTOR* hit) override {
    Note("Damage", s, a);
    // The hit point is dereferenced here, so it must not be null; DamagePart and AttackHit ignore
    // theirs.
    lastHit = *hit;
  }
  void AttackHit(const SAttackStatus* s, IActor* a, const FVECTOR*) override { Note("AttackHit", s, a); }
  void OnDeath(const SAttackStatus* s, IActor* a) override { Note("OnDeath", s, a); }
  void OnDamageMode0(const SAttackStatus* s, IActor* a) override { Note("OnDamageMode0", s, a); }
  void OnDamageMode1(const SAttackStatus* s, IActor* a) override { Note("OnDamageMode1", s, a); }
  void OnDamageMode2(const SAttackStatus* s, IActor* a) override { Note("OnDamageMode2", s, a); }
  void OnRepel(const SAttackStatus* s, IActor* a) override { Note("OnRepel", s, a); }
  void OnDamageGiven(const SAttackStatus* s, IActor* a) override { Note("OnDamageGiven", s, a); }
  void OnGuard(const SAttackStatus* s, IActor* a) override { Note("OnGuard", s, a); }
  void HitFeedback(const SAttackStatus* s, float damage, float, float, uint8_t killed) override {
    // This call brings no other actor, so that field is null; the two unnamed floats are not
    // recorded.
    Note("HitFeedback", s, nullptr, damage, killed);
  }
  bool IsPowerUp() override { return powerUp; }
  float GetDamageRate() override { return damageRate; }

  int Count(const std::string& name) const {
    int n = 0;
    // The whole name must match: counting "Damage" leaves out the "DamagePart" calls.
    for (const ActorCall& c : calls) n += c.name == name;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ActorCall& c : calls) names.push_back(c.name);
    return names;
  }

  std::vector<ActorCall> calls;
  FVECTOR lastHit{};
  bool powerUp = false;
  float damageRate = 1.0f;

 private:
  void Note(const char* name, const SAttackStatus* s, IActor* other, float value = 0.0f, int flag = 0) {
    calls.push_back(ActorCall{name, s, other, value, flag});
  }
};

}  // namespace rigs
