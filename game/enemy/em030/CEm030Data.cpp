// The pendulum-weight boss's data: levels, damage blocks, attack records, hit marks, the action
// table, the areas and their probability tables, the controller's cones and the light blocks.
#include "game/enemy/em030/CEm030.h"

#include "low/KernelAssert.h"

namespace {

// Supplies the boss and its shells with constant tables for attacks, damage, action choice,
// controller settings and lights, and turns a difficulty into a level. Small constexpr builders
// fill the larger records from a zeroed start, so a field they do not name stays zero. The tables
// are linked by position: area lists point to probability rows, those rows name actions by their
// index in kEm030Action, and the shells pick attack records by number. Reordering a table
// therefore changes the meaning of numbers used elsewhere.
constexpr SAttackStatus Attack(uint8_t cls, uint8_t kind, uint8_t hitType, float value, float critical, float gauge1,
                               float gauge2, int32_t direction, float hitStop, float launchAngle, uint8_t playerReaction,
                               float gaugeValue, bool style, uint8_t nonLethal, uint8_t yawMode, uint8_t element,
                               uint8_t guardKind) {
  SAttackStatus s{};
  s.enemyReaction = cls;
  s.attackClass = kind;
  s.hitType = hitType;
  s.damage = value;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = launchAngle;
  s.gauge2Damage = gauge2;
  s.playerReaction = playerReaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = direction;
  // The style flag gives 200 points and a time of 120 together, or neither.
  s.stylePoints = style ? 200.0f : 0.0f;
  s.styleTime = style ? 120.0f : 0.0f;
  s.hitStop = hitStop;
  s.nonLethal = nonLethal;
  s.hitSound = 0;
  s.launchSpeed = 30.0f;
  s.hitYaw = yawMode;
  s.element = element;
  s.guardKind = guardKind;
  return s;
}

// Rows of the probability tables, ended by action 28.
constexpr SEm030Prob kP0Front[] = {{16, 70.0f}, {11, 30.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP0Rear[] = {{17, 70.0f}, {11, 30.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP0Else[] = {{11, 100.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP1Front[] = {{19, 70.0f}, {2, 30.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP1Else[] = {{2, 100.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP2Near[] = {{11, 35.0f}, {19, 30.0f}, {27, 35.0f}, {EM030_ACTION_NONE, 0.0f}};
// 15, 20, 25, 20 and 20 make 100; keep the sum when changing one of them.
constexpr SEm030Prob kP2Middle[] = {{2, 15.0f},  {19, 20.0f}, {27, 25.0f},
                                    {18, 20.0f}, {15, 20.0f}, {EM030_ACTION_NONE, 0.0f}};
constexpr SEm030Prob kP2Else[] = {{2, 20.0f}, {15, 50.0f}, {27, 30.0f}, {EM030_ACTION_NONE, 0.0f}};

// Angles are 16-bit: 0x5555 is a third of a turn and 0x8000 half a turn, which faces the second
// area to the rear. The cast there is needed because 32768 does not fit int16_t and braces refuse
// to narrow it.
constexpr SEm030Area kAreas0[] = {{0, 0x5555, 300.0f, kP0Front},
                                  {static_cast<int16_t>(0x8000), 0x5555, 400.0f, kP0Rear},
                                  {0, 0xFF4A, 0.0f, kP0Else}};
// 0xAAAB is two thirds of a turn, 240 degrees.
constexpr SEm030Area kAreas1[] = {{0, 0xAAAB, 550.0f, kP1Front}, {0, 0xFFEE, 0.0f, kP1Else}};
constexpr SEm030Area kAreas2[] = {
    {0, 0xFFEE, 400.0f, kP2Near}, {0, 0xFFEE, 600.0f, kP2Middle}, {0, 0xFFEE, 0.0f, kP2Else}};

constexpr float kDistBand[] = {350.0f};
constexpr float kAttackLimit[] = {300.0f, 300.0f, 300.0f, 300.0f};

constexpr SLightParam Light(float duration, uint8_t strength) {
  SLightParam p{};
  p.type = 5;
  p.duration = duration;
  p.mode = 1;
  p.startAttenuation = 1.0e-6f;
  p.startSelection = 2.5e-9f;
  // The two colour words as their bytes in memory order: (0, s, 0, s) and (0, s, 0, 0).
  p.startColor[0] = static_cast<uint16_t>(strength << 8);
  // The shift puts the strength in the upper byte of the 16-bit word: strength 2 gives 0x0200,
  // which a little-endian machine stores as 0 and then 2.
  p.startColor[1] = static_cast<uint16_t>(strength << 8);
  p.startColor[2] = static_cast<uint16_t>(strength << 8);
  p.endAttenuation = 1.0e-6f;
  p.endSelection = 2.5e-9f;
  return p;
}

}  // namespace

// Must stay in rising order: Em030LevelFor counts how many lie below a difficulty. The controller
// parameters point to the same four values.
const float kEm030LevelThreshold[4] = {369.0f, 529.0f, 769.0f, 1200.0f};

const SEm030DamageTable kEm030Damage{{100, 100, 100, 100, 80, 100, 120, 25}, {67, 54}, 0, 10000, 150, 60, 0,
                                     {1.0f, 1.0f}, 7000.0f, {0, 0, 0}};
// Equal to kEm030Damage except for 250 in place of 67, so a change meant for the whole boss has to
// be made in both blocks.
const SEm030DamageTable kEm030HeadDamage{{100, 100, 100, 100, 80, 100, 120, 25}, {250, 54}, 0, 10000, 150, 60, 0,
                                         {1.0f, 1.0f}, 7000.0f, {0, 0, 0}};

// Records are used by position, counted from 0. The homing shell takes 8 (damage 360); the
// pendulum weight takes 11 (700) while falling or standing, 14 (1500) when launched from the
// boss's side and 20 (500) when launched by the player.
const SAttackStatus kEm030AttackStatus[EM030_ATTACK_STATUS] = {
    Attack(2, 4, 0, 1000, 10, 500, 60, 8, 5, 0, 0, 10, true, 0, 0, 0, 255),
    Attack(0, 4, 0, 650, 0, 60, 500, 0, 5, 5.0f, 0, 250, false, 0, 0, 0, 0),
    Attack(0, 4, 0, 650, 10, 0, 500, 2, 5, 0, 0, 250, false, 0, 0, 0, 0),
    Attack(0, 4, 0, 900, 0, 150, 600, 2, 5, 0, 0, 350, false, 0, 0, 0, 1),
    Attack(2, 0, 0, 1300, 10, 600, 600, 0, 7, 0, 0, 500, false, 0, 0, 0, 4),
    Attack(2, 4, 0, 1000, 10, 500, 60, 4, 5, 0, 0, 10, true, 0, 0, 5, 255),
    Attack(2, 4, 0, 1000, 10, 500, 60, 2, 5, 0, 0, 10, true, 0, 0, 0, 255),
    Attack(4, 0, 0, 1500, 0, 600, 600, 8, 7, 0, 0, 400, false, 0, 0, 0, 4),
    Attack(0, 4, 1, 360, 0, 12, 60, 8, 5, 0, 0, 150, false, 0, 1, 0, 0),
    Attack(0, 4, 0, 1500, 0, 500, 600, 8, 5, 0, 0, 500, false, 0, 0, 0, 3),
    Attack(0, 4, 1, 1250, 0, 600, 600, 8, 0, 0, 0, 350, false, 0, 0, 0, 3),
    Attack(0, 0, 1, 700, 0, 60, 600, 0, 5, 0, 0, 350, false, 0, 1, 0, 2),
    Attack(0, 4, 1, 300, 100, 1000, 0, 4, 5, 0, 2, 10, true, 1, 1, 0, 255),
    Attack(0, 4, 1, 750, 0, 60, 150, 8, 0, 0, 0, 250, false, 0, 0, 0, 1),
    Attack(0, 0, 0, 1500, 0, 60, 600, 8, 5, 0, 1, 350, false, 0, 1, 0, 2),
    Attack(2, 4, 0, 750, 0, 30, 60, 6, 5, 0, 0, 250, false, 0, 0, 0, 0),
    Attack(2, 4, 0, 750, 0, 30, 60, 3, 5, 0, 0, 250, false, 0, 0, 0, 0),
    Attack(2, 4, 0, 1000, 0, 60, 600, 0, 9, 0, 1, 400, false, 0, 0, 0, 2),
    Attack(2, 4, 0, 600, 0, 50, 150, 1, 5, 0, 0, 200, false, 0, 0, 0, 0),
    Attack(2, 4, 0, 600, 0, 50, 150, 6, 5, 0, 0, 200, false, 0, 0, 0, 0),
    Attack(0, 0, 0, 500, 0, 0, 60, 8, 0, 0, 2, 150, false, 0, 1, 0, 1),
};

const SHitMarkEffect kEm030HitMark[HIT_MARK_ENTRY_COUNT] = {
    {3, 0, 357}, {3, 0, 28}, {3, 0, 358}, {3, 0, 4}, {3, 0, 357}, {3, 0, 28}, {3, 0, 357}, {3, 0, 28}, {3, 0, 358}};

// The row number is the action number. The zero rows 12 to 14 hold their places so that 15 and up
// keep their numbers in the probability tables.
const SEm030Action kEm030Action[EM030_ACTIONS] = {
    {0, 0, 255, 255, 0},  // 0 stand: answers every class
    {0, 1, 4, 251, 0},    // 1 walk
    {0, 7, 16, 1, 1},     // 2 long walk
    {0, 8, 16, 1, 0},     // 3 stop
    {0, 9, 16, 1, 0},     // 4 turn-about
    {1, 0, 64, 1, 0},     // 5 stagger
    {1, 1, 64, 1, 0},     // 6 head stagger
    {1, 2, 64, 1, 0},     // 7 knock-down
    {1, 3, 32, 1, 0},     // 8 flinch
    {1, 6, 64, 1, 0},     // 9 death
    {1, 9, 128, 1, 0},    // 10 head flinch
    {0, 1, 8, 251, 1},    // 11 approach
    {0, 0, 0, 0, 0},      // 12 reserved
    {0, 0, 0, 0, 0},      // 13 reserved
    {0, 0, 0, 0, 0},      // 14 reserved
    {3, 3, 8, 1, 1},      // 15 burst
    {3, 4, 8, 225, 1},    // 16 turning swipe
    {3, 5, 8, 225, 1},    // 17 spin
    {3, 6, 8, 0, 1},      // 18 leap
    {3, 7, 8, 1, 1},      // 19 ground shock
    {3, 8, 8, 1, 0},      // 20 landing
    {3, 9, 8, 225, 1},    // 21 rising strike
    {1, 0, 8, 1, 0},      // 22 phase change
    {0, 7, 8, 1, 1},      // 23 weight summoning
    {3, 11, 8, 225, 1},   // 24 combo first hit
    {3, 12, 8, 225, 0},   // 25 combo second hit
    {3, 13, 8, 225, 0},   // 26 combo third hit
    {3, 14, 8, 1, 1},     // 27 triple stamp
};

// The count must match the length of its list, since the pointer does not carry it.
const SEm030AreaList kEm030Areas[3] = {{kAreas0, 3}, {kAreas1, 2}, {kAreas2, 3}};

// One row of three cones for each block of kEm030ComParam.
const SComCone kEm030Cones[3][3] = {
    {{500.0f, 180.0f, 20.0f}, {3000.0f, 30.0f, 5.0f}, {0.0f, 0.0f, 0.0f}},
    {{300.0f, 30.0f, 10.0f}, {1500.0f, 30.0f, 5.0f}, {0.0f, 0.0f, 0.0f}},
    {{300.0f, 30.0f, 10.0f}, {1500.0f, 30.0f, 3.0f}, {0.0f, 0.0f, 0.0f}},
};

const SComPowerUp kEm030PowerUp{100.0f, 300.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.0f};

// The three blocks differ only in their cones; everything else is shared by pointer, so one edit
// reaches them all.
const SComParam kEm030ComParam[3] = {
    {{}, {}, {}, kDistBand, kEm030LevelThreshold, kAttackLimit, kEm030Cones[0], &kEm030PowerUp},
    {{}, {}, {}, kDistBand, kEm030LevelThreshold, kAttackLimit, kEm030Cones[1], &kEm030PowerUp},
    {{}, {}, {}, kDistBand, kEm030LevelThreshold, kAttackLimit, kEm030Cones[2], &kEm030PowerUp},
};

const SLightParam kEm030AttackLight = Light(60.0f, 2);
// Shorter and stronger than the attack light (10 against 60, strength 8 against 2). AttackHit
// flashes it when the spin lands.
const SLightParam kEm030HitLight = Light(10.0f, 8);

namespace {
// The points go into both the gauge value and the style points, while damage stays zero.
constexpr SAttackStatus Award(float points) {
  SAttackStatus s{};
  s.enemyReaction = 2;  // 1026: class 2, kind 4
  s.attackClass = 4;
  s.gaugeValue = points;
  s.sparkDirection = 8;
  s.stylePoints = points;
  s.styleTime = 0.0f;
  s.hitStop = 7.0f;
  return s;
}
}  // namespace

// DamagePart passes the address of this record to the style counter along with the same 1000
// points; static storage keeps that address valid.
const SAttackStatus kEm030WeakPointAward = Award(1000.0f);

// Counts the thresholds strictly below the difficulty: 600 passes 369 and 529 and gives level 2,
// while exactly 369 still gives 0.
int Em030LevelFor(float difficulty) {
  int level = 0;
  for (float threshold : kEm030LevelThreshold) {
    if (difficulty > threshold) ++level;
  }
  // A difficulty above 1200 passes all four and would give 4. It is brought back to 3 because
  // levels index tables of four, such as the weight's launch speeds.
  if (level >= 4) {
    KernelAssert(false, "false", "game/CEm030", 358);
    level = 3;
  }
  return level;
}
