#pragma once
// The attack-status record: what an attack asks of the body it hits. Each character and enemy
// keeps a table of them in the program's data; its collision manager stamps the selected record
// on every attack volume it switches on, and the hit body's damage machinery reads it.
#include <cstddef>
#include <cstdint>

struct SAttackStatus {
  uint8_t enemyReaction;   // 0: the reaction asked of a hit enemy (its AI picks the hit or death action)
  uint8_t attackClass;     // 1: 0-7, index into the body's attack-class rates
  uint8_t hitType;         // 2: 0 or 1, index into the body's type rates and ignore bytes
  uint8_t unused0;         // 3
  float damage;            // 4: vitality damage
  float critical;          // 8: critical chance in percent
  float gauge1Damage;      // 12: first-gauge damage
  float launchAngle;       // 16: degrees above the horizontal a knock-back launches the body at
  float gauge2Damage;      // 20: second-gauge damage
  uint8_t playerReaction;  // 24: the reaction asked of the player, 255 none
  float gaugeValue;        // 28: added to the attacker's transformation gauge on an accepted hit
  int32_t sparkDirection;  // 32: 0-7, -1 none
  float stylePoints;       // 36
  float styleTime;         // 40: style memory time
  float hitStop;           // 44: frames
  uint8_t nonLethal;       // 48: the hit leaves at least 1 vitality
  uint32_t hitSound;       // 52: low 16 bits the enemy-bank sound of an accepted hit, high 16 bits passed with it
  float launchSpeed;       // 56: the speed of that launch
  uint8_t hitYaw;          // 60: how a hit player turns: 0 toward the attacker, 1 along its facing, 2 sideways
  uint8_t element;         // 61: 6 fire, 10 cuts the vitality damage to enemies to a fifth
  uint8_t guardKind;       // 62: 255 counts as 0
  uint8_t unused3;         // 63
};
static_assert(sizeof(SAttackStatus) == 64);
static_assert(offsetof(SAttackStatus, damage) == 4 && offsetof(SAttackStatus, playerReaction) == 24);
static_assert(offsetof(SAttackStatus, gaugeValue) == 28 && offsetof(SAttackStatus, nonLethal) == 48);
static_assert(offsetof(SAttackStatus, hitSound) == 52 && offsetof(SAttackStatus, hitYaw) == 60);

enum : uint8_t {
  ATTACK_ELEMENT_FIRE = 6,
  ATTACK_ELEMENT_WEAK = 10,
};
