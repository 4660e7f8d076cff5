// The light-station boss's tables: damage block, attacks, hit marks, carry points, armour pieces,
// stations, tiers and the think tables.
#include "game/enemy/em031/CEm031.h"

namespace {

// Supplies the constants that the boss's actions look up, and the small functions that turn a
// level, a distance, a vitality ratio or a position into an index for them. Row builds an attack
// record from the nine values that differ between attacks and fills in the rest; its last argument
// goes to guardKind, while element stays 0. Tables with two dimensions are read by tier first, 0
// to 4, and vitality quarter second, 0 to 3, so their sizes have to match what the lookup
// functions return.
constexpr SAttackStatus Row(uint8_t hitType, float damage, float critical, float gauge1, float gauge2,
                            uint8_t reaction, float value, float launchSpeed, uint8_t element) {
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.attackClass = 0;
  s.hitType = hitType;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = 0.0f;
  s.gauge2Damage = gauge2;
  s.playerReaction = reaction;
  s.gaugeValue = value;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.nonLethal = 0;
  s.hitSound = 0;
  s.launchSpeed = launchSpeed;
  s.hitYaw = 1;
  s.element = 0;
  s.guardKind = element;
  s.unused3 = 0;
  return s;
}

}  // namespace

// SetStunDamage copies this block afresh before it raises any rate, so repeated calls during a
// stun do not add up.
const SEmDamageWords kEm031Damage{{{100, 100, 100, 100, 120, 100, 80, 25}, {100, 100}},
                                  {0, 0, 0, 0},
                                  {10000, 999999, 250},
                                  0,
                                  1,
                                  1,
                                  7000,
                                  0,
                                  0,
                                  0};

// The columns follow Row's parameters: entry 10 has hit type 1, damage 1200, critical 60, launch
// speed 100 and guard kind 4.
const SAttackStatus kEm031Attacks[EM031_ATTACKS] = {
    Row(0, 800, 10, 10, 60, 0, 400, 30, 0),      // 0
    Row(0, 600, 10, 20, 60, 0, 300, 30, 0),      // 1
    Row(0, 400, 10, 60, 60, 0, 200, 30, 1),      // 2
    Row(0, 1000, 10, 100, 60, 0, 500, 30, 1),    // 3
    Row(0, 800, 10, 60, 60, 4, 500, 30, 2),      // 4
    Row(1, 600, 10, 10, 60, 0, 300, 100, 0),     // 5
    Row(1, 1000, 10, 1000, 1000, 0, 300, 30, 0),  // 6
    Row(0, 800, 10, 60, 60, 0, 500, 30, 1),      // 7
    Row(0, 600, 10, 60, 60, 0, 400, 30, 1),      // 8
    Row(1, 900, 60, 60, 60, 0, 400, 100, 1),     // 9
    Row(1, 1200, 60, 60, 60, 0, 600, 100, 4),    // 10
    Row(0, 600, 10, 10, 60, 0, 300, 30, 0),      // 11
    Row(0, 800, 10, 10, 60, 0, 10, 30, 255),     // 12: style key of the all-lit stun
    Row(0, 600, 10, 20, 60, 0, 10, 30, 255),     // 13: style key of the station stun
    Row(0, 600, 10, 20, 60, 0, 10, 30, 255),     // 14: style key of a bat-back
    Row(0, 600, 10, 20, 60, 0, 10, 30, 255),     // 15: style key of a shattered throw
};

const SHitMarkEffect kEm031HitMarks[10] = {{3, 0, 415}, {3, 0, 6}, {3, 0, 415}, {3, 0, 6}, {3, 0, 6},
                                           {3, 0, 6},   {3, 0, 6}, {3, 0, 6},   {3, 0, 416}, {3, 0, 6}};

const SEm031CarryPoint kEm031CarryPoints[EM031_CARRY_POINTS] = {
    {3, {-14.5f, 32.0f, -14.0f, 1.0f}, {-1.6581f, 0.0f, 3.4034f, 0.0f}},
    {3, {-14.5f, 32.0f, -14.0f, 1.0f}, {-1.6581f, 0.0f, 3.4034f, 0.0f}},
    {9, {-7.6f, -3.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {13, {7.6f, -3.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {0, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
};

// UpdateCrush breaks these in row order, and each wait starts counting when the previous piece has
// broken. Reordering the rows changes the sequence.
const SEm031Armour kEm031Armour[EM031_ARMOUR] = {{0, 1, 4, 0}, {0, 2, 4, 1}, {0, 0, 1, 1}, {1, 1, 0, 1},
                                                 {1, 2, 0, 1}, {1, 0, 0, 2}, {0, 3, 1, 2}, {0, 4, 1, 1},
                                                 {0, 5, 1, 1}, {0, 6, 18, 1}, {0, 7, 22, 1}};

const SMdlCrushParam kEm031CrushParam{0.0f, 6.0f, 30.0f, 50.0f, 15.0f, 3.0f, 0.0f, 0.0f,
                                      0.99f, 0.99f, -0.5f, 1.0f, 0, 0, 0, 0};

// Six stations form a ring around the centre, which is the last row. The first pair is the outer
// point that Em031StationAt measures from. The fifth value names the station across the ring, 0
// and 3 for instance, or -1 for the centre; -1 also pads the neighbour lists.
const SEm031Station kEm031Stations[EM031_STATIONS] = {
    {2500, 1485, 2500, 1880, 3, {1, 5, 6, -1, -1, -1}}, {3364, 1980, 3094, 2240, 4, {0, 2, 6, -1, -1, -1}},
    {3364, 3020, 3094, 2760, 5, {1, 3, 6, -1, -1, -1}}, {2500, 3515, 2500, 3120, 0, {2, 4, 6, -1, -1, -1}},
    {1636, 3020, 1906, 2760, 1, {3, 5, 6, -1, -1, -1}}, {1636, 1980, 1906, 2240, 2, {4, 0, 6, -1, -1, -1}},
    {2500, 2500, 2500, 2500, -1, {0, 1, 2, 3, 4, 5}},
};

const float kEm031TierThreshold[4] = {300.0f, 470.0f, 700.0f, 879.0f};
const float kEm031ThinkTime[EM031_TIERS] = {480.0f, 360.0f, 270.0f, 180.0f, 90.0f};
// The values are action numbers of the swing chains, which grow longer from 5 to 7.
const uint8_t kEm031CloseAttack[EM031_TIERS][4] = {
    {5, 5, 5, 5}, {5, 5, 6, 6}, {6, 6, 6, 7}, {6, 7, 7, 7}, {7, 7, 7, 7}};
const uint8_t kEm031CounterFollowUp[EM031_TIERS][4] = {
    {0, 0, 0, 0}, {0, 0, 5, 5}, {5, 5, 6, 6}, {5, 6, 6, 7}, {7, 7, 7, 7}};
// Passes of the stun loop, counted down by UpdateStun for the all-lit stun; the station stun uses
// one pass whatever the tier.
const float kEm031StunLoops[EM031_TIERS] = {4.0f, 4.0f, 3.0f, 3.0f, 3.0f};
const uint8_t kEm031StanceTable[4] = {25, 26, 27, 28};
// Shares its index with the stance tables above: the action number minus EM031_ACT_STANCE.
const float kEm031StanceWindow[4] = {70.0f, 100.0f, 130.0f, 180.0f};
const uint16_t kEm031DodgeAngle[4] = {0, 0x8000, 0x4000, 0xC000};

// A level equal to a threshold already belongs to the higher tier: 469 gives 1, 470 gives 2, and
// from 879 on it is 4.
int Em031TierFor(float level) {
  int tier = 0;
  while (tier < 4 && level >= kEm031TierThreshold[tier]) ++tier;
  return tier;
}

// Upper bounds are inclusive, so 250 is still band 1, where the charge stops running.
int Em031DistBand(float d) {
  if (d <= 150.0f) return 0;
  if (d <= 250.0f) return 1;
  if (d <= 450.0f) return 2;
  if (d <= 800.0f) return 3;
  return 4;
}

// The comparisons are strict: exactly 0.75 is already quarter 1, and an empty bar gives 3.
int Em031HpQuarter(float ratio) {
  if (ratio > 0.75f) return 0;
  if (ratio > 0.5f) return 1;
  if (ratio > 0.25f) return 2;
  return 3;
}

int Em031StationAt(float x, float z) {
  // Counting down tests the centre first, which matters because the circles overlap. The point
  // 2500, 2000 lies 500 from the centre and 515 from station 0, within reach of both, and yields
  // the centre. A point outside all circles yields -1.
  for (int n = EM031_STATIONS - 1; n >= 0; --n) {
    const float dx = kEm031Stations[n].outerX - x;
    const float dz = kEm031Stations[n].outerZ - z;
    const float reach = n == EM031_CENTRE ? 550.0f : 600.0f;
    if (dx * dx + dz * dz <= reach * reach) return n;
  }
  return -1;
}
