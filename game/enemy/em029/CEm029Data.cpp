// The cart-riding boss's constant data: points, vitality, damage parameters, attack statuses, hit
// marks, the AI's block and the wait table of the processes.
#include "game/enemy/em029/CEm029.h"

#include "high/work/CMtRandom.h"

const FVECTOR EM029_START_POS{2950.0f, 7016.0f, 2950.0f, 1.0f};
const FVECTOR EM029_END_POS_A{5600.0f, 7016.0f, 5600.0f, 1.0f};
const FVECTOR EM029_END_POS_B{400.0f, 7016.0f, 400.0f, 1.0f};
const FVECTOR EM029_CENTER_POS{2500.0f, 0.0f, 2500.0f, 1.0f};

namespace {

// One attack-status entry from its sixteen words: the reaction byte, damage, critical, first gauge,
// launch angle, second gauge, the player's reaction, gauge value, spark direction, style points and
// time, hit stop, the non-lethal byte, the sound word, launch speed, then the last word as two
// shorts (turn and element, guard kind and spare).
constexpr SAttackStatus Attack(float damage, float critical, float gauge1, float angle, float gauge2,
                               uint8_t reaction, float gaugeValue, float hitStop, float launch, uint16_t lowShort,
                               uint16_t highShort) {
  SAttackStatus s{};
  s.enemyReaction = 1;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = angle;
  s.gauge2Damage = gauge2;
  s.playerReaction = reaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.nonLethal = 0;
  s.hitSound = 0;
  s.launchSpeed = launch;
  s.hitYaw = static_cast<uint8_t>(lowShort & 0xFF);
  s.element = static_cast<uint8_t>(lowShort >> 8);
  s.guardKind = static_cast<uint8_t>(highShort & 0xFF);
  s.unused3 = static_cast<uint8_t>(highShort >> 8);
  return s;
}

}  // namespace

const SAttackStatus kEm029AttackStatus[9] = {
    Attack(1500, 30, 600, 0, 60, 6, 750, 60, 100, 2, 2),  Attack(2000, 100, 300, 100, 60, 5, 1000, 5, 60, 0, 4),
    Attack(500, 10, 20, 0, 60, 2, 250, 5, 30, 0, 0),      Attack(500, 10, 20, 0, 60, 2, 250, 5, 10, 0, 0),
    Attack(1500, 10, 100, 0, 60, 3, 750, 30, 30, 0, 1),   Attack(1000, 10, 100, 0, 60, 2, 500, 30, 30, 0, 1),
    Attack(1000, 10, 10, 0, 60, 3, 500, 5, 30, 0, 3),     Attack(1000, 100, 30, 100, 60, 2, 500, 5, 30, 0, 2),
    Attack(1000, 30, 30, 0, 60, 2, 500, 60, 100, 2, 2),
};

const SEmDamageWords kEm029Damage{{{100, 100, 90, 110, 100, 90, 95, 20}, {100, 35}},
                                  {0, 1, 0, 0},
                                  {EM029_VITALITY, 800, 500},
                                  0,
                                  1,
                                  1,
                                  7000,
                                  0,
                                  0,
                                  0};
const SEmDamageWords kEm029CartDamage{{{100, 100, 90, 110, 100, 90, 95, 20}, {60, 35}},
                                      {0, 1, 0, 0},
                                      {99999, 99999, 99999},
                                      0,
                                      100,
                                      100,
                                      0,
                                      0,
                                      0,
                                      0};

// Marks by hit type 0 to 8 (the tenth pair is not read).
const SHitMarkEffect kEm029HitMarks[HIT_MARK_ENTRY_COUNT] = {
    {3, 0, 279}, {3, 0, 28}, {3, 0, 278}, {3, 0, 4}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 279}};
const SHitMarkEffect kEm029CartHitMarks[HIT_MARK_ENTRY_COUNT] = {
    {3, 0, 601}, {3, 0, 28}, {3, 0, 601}, {3, 0, 4}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 28}, {3, 0, 601}};

const SComPowerUp kEm029PowerUp{100.0f, 300.0f, {0.0f, -0.01f, -0.02f, -0.03f, 0.01f}, -200.0f};
const SComParam kEm029ComParam{{}, {}, {}, {}, {}, {}, {}, &kEm029PowerUp};

const SEm029Wait EM029_WAIT_TBL[2][EM029_PROCESSES] = {
    {{{250, 200, 200, 150}, {100, 80, 20, 20}}},
    {{{360, 300, 250, 200}, {60, 120, 60, 40}},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {},
     {{420, 300, 200, 200}, {0, 0, 0, 0}}},
};

uint8_t Em029LevelFor(float difficulty) {
  if (difficulty < 300.0f) return 0;
  if (difficulty < 500.0f) return 1;
  if (difficulty < 800.0f) return 2;
  return 3;
}

float Em029RunSpeed(bool hasCart) { return hasCart ? 25.0f : 26.249998f; }
