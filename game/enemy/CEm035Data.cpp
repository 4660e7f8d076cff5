// The swordsman boss's tables: damage records by fight and form, attack-status records, the

#include <algorithm>

#include "game/enemy/CEm035.h"

namespace {

constexpr SEm035DamageTable Damage(float r4, float r6, float r7, float r8, float r9, float hp) {
  return SEm035DamageTable{{100.0f, 100.0f, 100.0f, 100.0f, r4, 100.0f, r6, r7}, {r8, r9}, 0.0f, hp, 60.0f, 60.0f,
                           0.0f, {1.0f, 1.0f}, 0.0f, {0.0f, 0.0f, 0.0f}};
}

// The attack values are not known: every record does nothing until they are given.
const SAttackStatus kAttackStatus[EM035_ATTACK_STATUS] = {};

}  // namespace

const std::array<SEm035DamageTable, 6> kEm035Damage = {
    Damage(100.0f, 80.0f, 20.0f, 100.0f, 100.0f, 8000.0f),   Damage(80.0f, 100.0f, 18.0f, 100.0f, 100.0f, 8000.0f),
    Damage(100.0f, 80.0f, 10.0f, 100.0f, 100.0f, 10000.0f),  Damage(100.0f, 80.0f, 20.0f, 50.0f, 50.0f, 7000.0f),
    Damage(80.0f, 100.0f, 18.0f, 50.0f, 50.0f, 7000.0f),     Damage(100.0f, 80.0f, 10.0f, 50.0f, 50.0f, 10000.0f),
};

const SAttackStatus* Em035AttackStatus() { return kAttackStatus; }

const SLightParam* Em035LightRecord() { return nullptr; }
