// Enemy 28: its constant tables (motions, attacks, damage, hit marks, the AI block, request starts).
#include <iterator>

#include "game/enemy/em010/CEm010.h"

namespace {

// An attack record from its sixteen words: 1 damage, 2 critical, 3 first gauge, 5 second gauge,
// 6 the player's reaction, 7 gauge value, 11 hit stop, 14 launch speed, 15 the four last bytes
// (turn, element, guard kind, spare); every entry has style 200 for 120 frames and sound word 2.
constexpr SAttackStatus Attack(float damage, float critical, float gauge1, float gauge2, uint8_t reaction,
                               float gaugeValue, float hitStop, float launchSpeed, uint32_t last) {
  // The record starts zeroed, so fields without an argument stay 0.
  SAttackStatus s{};
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  s.playerReaction = reaction;
  s.gaugeValue = gaugeValue;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.hitSound = 2;
  s.launchSpeed = launchSpeed;
  // The last word is taken apart from its low byte upwards: 0x00030001 gives hitYaw 1, element 0,
  // guardKind 3 and unused3 0.
  s.hitYaw = static_cast<uint8_t>(last & 0xFF);
  s.element = static_cast<uint8_t>((last >> 8) & 0xFF);
  s.guardKind = static_cast<uint8_t>((last >> 16) & 0xFF);
  s.unused3 = static_cast<uint8_t>(last >> 24);
  return s;
}

// The accessor hands out a bare pointer without a length, so both variants need the same nine
// entries in the same order.
constexpr SAttackStatus kAttack0[9] = {
    Attack(500, 10, 25, 60, 1, 200, 0, 30, 0x00000001),  Attack(100, 10, 20, 60, 0, 50, 5, 30, 0x00030001),
    Attack(100, 10, 20, 60, 0, 50, 5, 30, 0x00030001),   Attack(500, 10, 20, 60, 0, 50, 5, 30, 0x00010001),
    Attack(800, 30, 80, 60, 0, 300, 0, 30, 0x00010001),  Attack(500, 30, 80, 60, 0, 300, 0, 30, 0x00000001),
    Attack(800, 30, 80, 60, 0, 300, 0, 30, 0x00010001),  Attack(500, 30, 80, 60, 0, 200, 0, 30, 0x00000001),
    Attack(300, 30, 10, 70, 0, 100, 0, 5, 0x00000001),
};
// Entry for entry this has the same last word as kAttack0, so turn, element and guard kind agree.
// Damage is higher except in entries 1 and 2, which are identical. In entry 0 the player's
// reaction is 0 here and 1 there.
constexpr SAttackStatus kAttack1[9] = {
    Attack(600, 30, 50, 60, 0, 200, 0, 30, 0x00000001),   Attack(100, 10, 20, 60, 0, 50, 5, 30, 0x00030001),
    Attack(100, 10, 20, 60, 0, 50, 5, 30, 0x00030001),    Attack(600, 10, 20, 60, 0, 50, 5, 30, 0x00010001),
    Attack(1000, 30, 80, 60, 0, 300, 0, 30, 0x00010001),  Attack(600, 30, 80, 60, 0, 300, 0, 30, 0x00000001),
    Attack(1000, 10, 80, 60, 0, 300, 0, 30, 0x00010001),  Attack(800, 30, 80, 60, 0, 400, 0, 30, 0x00000001),
    Attack(400, 30, 10, 70, 0, 200, 0, 5, 0x00000001),
};

// Just the four arguments differ between the variants, so a change to one of the literal rates
// below acts on both.
constexpr SEm010Damage Damage(float rate9, float hp, float gauge2, float styleExp) {
  return SEm010Damage{{100, 100, 105, 100, 100, 105, 100, 18}, {110, rate9}, {0, 0, 0, 0}, hp, 1000, gauge2, 0,
                      {1, 1},                                   styleExp,     {0, 0, 0}};
}
// The second variant has 2000 hp against 1400, twice the second gauge (800 against 400) and half
// the rate9 (30 against 60).
constexpr SEm010Damage kDamage[2] = {Damage(60, 1400, 400, 420), Damage(30, 2000, 800, 560)};

// Effects by hit type (the word 0x020E0003 is kind 3, effect 526), then the further words of the
// block, which the mark spawner does not read (it takes the material rates from the damage
// parameters).
constexpr SEm010HitMarks kHitMarks{
    {{3, 0, 526}, {3, 0, 0}, {3, 0, 527}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 527}},
    {3, 14, 19, 7, 12},
    {600.0f, 0.0f}};

// The AI block: distance bands, level thresholds, attack-ready thresholds by level index, attack
// cones and the power-up record.
constexpr float kDistBand[] = {400.0f, 700.0f, 0.0f};
// The list closes with a zero entry, as do kDistBand and kCones.
constexpr float kLevelBand[] = {300.0f, 400.0f, 700.0f, 800.0f, 900.0f, 1200.0f, 0.0f};
// Six values without a closing zero, so an index into them must stay within 0 to 5.
constexpr float kAttackLimit[] = {150.0f, 150.0f, 150.0f, 150.0f, 120.0f, 100.0f};
constexpr SComCone kCones[] = {{500.0f, 30.0f, 2.0f}, {800.0f, 30.0f, 1.0f}, {2000.0f, 10.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{250.0f, 300.0f, {-0.25f, -0.5f, -0.6f, -0.75f, 0.0139f}, -200.0f};
// The block refers to the tables above. They have static storage, so the reference given out by
// Em010ComParam holds for the whole run.
constexpr SComParam kComParam{{}, {}, {}, kDistBand, kLevelBand, kAttackLimit, kCones, &kPowerUp};

// The motion table.
constexpr SEm010Motion M(int n, uint8_t turn, uint8_t root, uint8_t fall, uint8_t look, int32_t p0, int32_t p1,
                         int32_t p2, int32_t p3, int32_t p4, float turnRate = 0.04f) {
  // The running motion number is split into a group and a number within it. The groups begin at 0,
  // 14, 33 and 40, so motion 32 becomes group 1, number 18, and motion 35 becomes group 2, number
  // 2.
  const uint8_t group = n < 14 ? 0 : n < 33 ? 1 : n < 40 ? 2 : 3;
  const uint8_t first = group == 0 ? 0 : group == 1 ? 14 : group == 2 ? 33 : 40;
  return SEm010Motion{group, static_cast<uint8_t>(n - first), turn, root, fall, 0, look, 0, turnRate,
                      {p0, p1, p2, p3, p4}};
}
// Shorthand for a motion with the turn, root, fall and look flags all set and its five parameters
// zero.
constexpr SEm010Motion Still(int n) { return M(n, 1, 1, 1, 1, 0, 0, 0, 0, 0); }
// Differs from Still in that turn and look are off and p1 and p2 are 2 and 3. Most rows from 14 to
// 32 use it.
constexpr SEm010Motion Held(int n) { return M(n, 0, 1, 1, 0, 0, 2, 3, 0, 0); }

// The table is indexed by motion number, while M works out group and number from its own argument.
// Each row must therefore stand at the position it names, or a lookup yields another motion's
// data. Rows 37 to 39, used by entrance requests 132 to 134, have all flags off and a turn rate of
// 0.
constexpr SEm010Motion kMotions[EM010_MOTIONS] = {
    Still(0), Still(1), Still(2), Still(3), Still(4),
    M(5, 1, 1, 0, 1, 1, 0, 0, 0, 0),
    M(6, 1, 1, 1, 0, 0, 0, 6, 4, 2),
    M(7, 1, 1, 1, 0, 0, 0, 2, 2, 2),
    M(8, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    Still(9),
    M(10, 0, 1, 1, 0, 0, 0, 6, 4, 2),
    M(11, 0, 1, 1, 0, 0, 0, 6, 4, 2),
    Still(12), Still(13),
    Held(14), Held(15),
    M(16, 1, 1, 1, 0, 0, 2, 3, 0, 0),
    M(17, 0, 1, 1, 0, 0, 0, 3, 0, 0),
    Held(18), Held(19), Held(20), Held(21),
    M(22, 0, 1, 0, 0, 1, 3, 3, 0, 0),
    Held(23), Held(24),
    M(25, 0, 1, 0, 0, 1, 3, 3, 0, 0),
    M(26, 0, 1, 0, 0, 1, 3, 3, 0, 0),
    M(27, 0, 1, 1, 0, 0, 4, 3, 0, 0),
    M(28, 0, 1, 1, 0, 0, 5, 3, 0, 0),
    Held(29), Held(30), Held(31), Held(32),
    M(33, 0, 1, 1, 1, 0, 0, 0, 0, 0),
    M(34, 0, 1, 1, 0, 0, 0, 0, 0, 0),
    M(35, 0, 1, 1, 1, 0, 0, 0, 0, 0),
    M(36, 0, 1, 1, 1, 0, 0, 0, 0, 0),
    M(37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f),
    M(38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f),
    M(39, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f),
    M(40, 1, 1, 1, 1, 0, 0, 4, 0, 0),
    M(41, 1, 1, 1, 1, 0, 0, 4, 0, 0),
    M(42, 1, 1, 1, 0, 0, 0, 4, 0, 0),
    M(43, 1, 1, 1, 0, 0, 0, 4, 0, 0),
    M(44, 1, 1, 1, 1, 0, 0, 4, 0, 0),
    M(45, 1, 0, 1, 1, 1, 0, 4, 2, 2),
    M(46, 1, 1, 1, 1, 0, 0, 4, 0, 0),
    M(47, 1, 1, 1, 1, 0, 0, 4, 0, 0),
    M(48, 1, 1, 0, 1, 0, 0, 4, 0, 0),
    M(49, 1, 1, 1, 1, 0, 0, 6, 0, 0),
    M(50, 1, 1, 0, 1, 1, 0, 4, 0, 0),
    M(51, 1, 1, 0, 1, 1, 0, 4, 0, 0),
};
// Checks the split at two group ends: 51 - 40 = 11 and 32 - 14 = 18. If a group's start moves,
// both this line and M have to follow.
static_assert(kMotions[51].group == 3 && kMotions[51].number == 11 && kMotions[32].number == 18);

struct SStartRow {
  int32_t request;
  SEm010Start start;
};
// -1: the motion depends on the case (the routine picks it).
constexpr SStartRow kStarts[] = {
    {0, {45, -1}},   {1, {47, 16}},   {2, {50, 19}},   {3, {50, 19}},   {4, {59, 27}},   {10, {59, 27}},
    {7, {37, 22}},   {8, {-1, -1}},   {9, {-1, -1}},   {11, {60, 28}},  {12, {55, 23}},  {14, {67, 34}},
    {16, {29, -1}},  {20, {-1, -1}},  {21, {-1, -1}},  {100, {-1, -1}}, {101, {1, 0}},   {102, {8, 2}},
    {103, {12, 13}}, {104, {14, 12}}, {107, {17, 3}},  {108, {16, 9}},  {109, {19, -1}}, {110, {25, 1}},
    {111, {27, 1}},  {112, {-1, -1}}, {113, {35, 5}},  {114, {35, 5}},  {115, {3, 0}},   {116, {4, 9}},
    {118, {24, 36}}, {119, {77, -1}}, {120, {79, 45}}, {121, {81, 47}}, {122, {82, 41}}, {123, {86, 45}},
    {125, {32, 6}},  {126, {85, 49}}, {127, {56, 24}}, {128, {70, 34}}, {129, {71, 0}},  {130, {72, 0}},
    {132, {73, 37}}, {133, {74, 38}}, {134, {75, 39}}, {135, {64, 33}}, {136, {66, 35}},
};

}  // namespace

// A number outside the table gives motion 0. That covers -1, which the start rows use where no
// motion is fixed.
const SEm010Motion& Em010Motion(int n) { return kMotions[n >= 0 && n < EM010_MOTIONS ? n : 0]; }
// Variant 1 gets the second table and any other value the first. Em010DamageTable chooses in the
// same way, so attacks and damage rates stay matched.
const SAttackStatus* Em010AttackTable(int variant) { return variant == 1 ? kAttack1 : kAttack0; }
const SEm010Damage& Em010DamageTable(int variant) { return kDamage[variant == 1 ? 1 : 0]; }
const SEm010HitMarks& Em010HitMarkTable() { return kHitMarks; }
const SComParam& Em010ComParam() { return kComParam; }

// Types 1 to 5 map to requests that leave out 131, and any other type, 0 included, takes 128.
// StartReaction has a case for each request returned here.
int32_t Em010EntranceRequest(int appearType) {
  switch (appearType) {
    case 1:
      return 129;
    case 2:
      return 130;
    case 3:
      return 132;
    case 4:
      return 133;
    case 5:
      return 134;
    default:
      return 128;
  }
}

// The first matching row wins, so a request should be listed once. Request 126, for example, gives
// action 85 with motion 49. An unlisted request gives -1, -1, the same as listed rows such as 8 or
// 20, so the result alone does not tell the two apart.
SEm010Start Em010StartOf(int32_t request) {
  for (const SStartRow& row : kStarts) {
    if (row.request == request) return row.start;
  }
  return SEm010Start{-1, -1};
}
