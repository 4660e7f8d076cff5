// The twin-blade fighter's constant data: damage blocks, attack statuses, hit marks and the
// level-band tables, and the measures built on them.
#include "game/enemy/em026/CEm026.h"

namespace {

// Builds a block from the five values that differ between the four blocks below; whatever is
// written out in the body is common to them all. Being constexpr, the blocks are constants with
// static storage, so kData can hold their addresses.
constexpr SEm026DamageBlock MakeBlock(float r2, float r3, float r5, float r9, float gauge2) {
  return SEm026DamageBlock{{100.0f, 100.0f, r2, r3, 100.0f, r5, 100.0f, 30.0f},
                           {100.0f, r9},
                           {0, 0, 0, 0},
                           7000.0f,
                           999999.0f,
                           gauge2,
                           {0.0f, 1.0f, 1.0f},
                           7000.0f,
                           {0.0f, 0.0f, 0.0f}};
}
constexpr SEm026DamageBlock kBlockA = MakeBlock(100.0f, 100.0f, 100.0f, 100.0f, 400.0f);
constexpr SEm026DamageBlock kBlockB = MakeBlock(80.0f, 120.0f, 80.0f, 100.0f, 400.0f);
constexpr SEm026DamageBlock kBlockC = MakeBlock(80.0f, 100.0f, 80.0f, 100.0f, 400.0f);
// This is block[3], the one TakeBothWeapons installs. It differs from kBlockA in two arguments
// only: r9 is 20 instead of 100, and gauge2 is 99999 instead of 400.
constexpr SEm026DamageBlock kBlockD = MakeBlock(100.0f, 100.0f, 100.0f, 20.0f, 99999.0f);

// One row: kind, hit type, attack value, critical, first gauge, second gauge, player reaction,
// reaction value, closing float and the three closing bytes; the rest is shared by every row.
constexpr SAttackStatus Row(uint8_t kind, uint8_t hitType, float damage, float critical, float gauge1,
                            uint8_t reaction, float value, float launchSpeed, uint8_t yaw, uint8_t element,
                            uint8_t guard) {
  SAttackStatus s{};
  s.enemyReaction = 2;
  s.attackClass = kind;
  s.hitType = hitType;
  s.damage = damage;
  s.critical = critical;
  s.gauge1Damage = gauge1;
  s.launchAngle = 0.0f;
  s.gauge2Damage = 60.0f;
  s.playerReaction = reaction;
  s.gaugeValue = value;
  s.sparkDirection = 1;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = 5.0f;
  s.nonLethal = 0;
  s.hitSound = 0;
  s.launchSpeed = launchSpeed;
  s.hitYaw = yaw;
  s.element = element;
  s.guardKind = guard;
  return s;
}

// The trailing numbers are the row indices, so a row inserted in the middle shifts the ones after
// it. Too many rows for EM026_ATTACKS fail to compile, while too few leave zeroed rows at the end.
constexpr SAttackStatus kAttacks[EM026_ATTACKS] = {
    Row(0, 0, 800, 10, 50, 1, 400, 10, 1, 0, 1),     // 0
    Row(2, 0, 1200, 10, 100, 2, 600, 10, 1, 0, 2),   // 1
    Row(0, 0, 800, 10, 50, 1, 400, 10, 1, 0, 1),     // 2
    Row(0, 0, 1200, 10, 100, 2, 600, 10, 1, 0, 2),   // 3
    Row(0, 0, 800, 10, 10, 2, 300, 10, 0, 0, 1),     // 4
    Row(0, 0, 300, 30, 10, 2, 150, 10, 0, 0, 1),     // 5
    Row(0, 0, 600, 10, 150, 3, 200, 20, 0, 0, 1),    // 6
    Row(0, 1, 200, 50, 10, 0, 100, 10, 0, 0, 0),     // 7
    Row(2, 1, 400, 40, 10, 3, 300, 10, 0, 0, 4),     // 8
    Row(0, 1, 0, 1, 1, 0, 10, 10, 0, 0, 255),        // 9
    Row(0, 1, 500, 10, 10, 3, 300, 10, 0, 7, 2),     // 10
    Row(2, 1, 500, 10, 10, 3, 200, 10, 0, 0, 2),     // 11
    Row(0, 1, 1500, 10, 10, 4, 800, 10, 0, 7, 2),    // 12
    Row(2, 1, 1500, 10, 60, 3, 800, 10, 0, 0, 4),    // 13
    Row(0, 0, 800, 10, 60, 2, 300, 10, 1, 0, 1),     // 14
    Row(2, 0, 1200, 10, 100, 3, 500, 10, 1, 0, 2),   // 15
    Row(0, 0, 800, 10, 60, 2, 300, 10, 1, 0, 1),     // 16
    Row(0, 0, 1200, 10, 100, 3, 350, 10, 1, 0, 2),   // 17
    Row(0, 0, 900, 10, 100, 3, 300, 10, 1, 0, 1),    // 18
    Row(0, 0, 800, 10, 50, 1, 400, 10, 1, 0, 1),     // 19
    Row(2, 0, 1200, 10, 100, 2, 600, 10, 1, 0, 2),   // 20
    Row(2, 0, 1200, 10, 100, 2, 600, 10, 1, 0, 2),   // 21
};

// Hit marks by hit type; the tenth pair is kept as the data has it.
constexpr SHitMarkEffect kMarks[10] = {{3, 0, 598}, {3, 0, 28}, {3, 0, 599}, {3, 0, 4},  {1, 0, 42},
                                       {3, 0, 42},  {3, 0, 6},  {3, 0, 6},   {3, 0, 600}, {0, 0, 92}};

// Four ascending limits split the level into five bands, which is why tables read by band, such as
// kLeapRecover, need five entries.
constexpr float kLevelThresholds[4] = {130.0f, 420.0f, 520.0f, 740.0f};
constexpr float kAttackWait[5] = {300.0f, 240.0f, 180.0f, 120.0f, 60.0f};
constexpr uint8_t kGuardLimit[5] = {1, 2, 3, 4, 4};
// Must stay in descending order, because Em026HpStepCount stops at the first step below the ratio.
// That count never reaches the closing 0.0.
constexpr float kHpSteps[6] = {0.8f, 0.65f, 0.5f, 0.35f, 0.2f, 0.0f};
constexpr float kLeapRecover[5] = {150.0f, 130.0f, 110.0f, 90.0f, 60.0f};
constexpr uint8_t kAttackTolerance[5] = {11, 9, 7, 5, 3};
constexpr float kBarrageRounds[5] = {1.0f, 1.0f, 2.0f, 2.0f, 3.0f};
constexpr float kDistBands[4] = {210.0f, 350.0f, 650.0f, 1000.0f};
// Turn steps in 16-bit angle units, 65536 to a full circle: 4096 is 22.5 degrees, and 0 means no
// turn.
constexpr int16_t kTurnSteps[5] = {0, 256, 768, 2048, 4096};

// The entries are matched to the struct by position, and several are float tables, so two swapped
// ones could still compile.
constexpr SEm026Data kData{{&kBlockA, &kBlockB, &kBlockC, &kBlockD},
                           kAttacks,
                           kMarks,
                           kAttackWait,
                           kGuardLimit,
                           kHpSteps,
                           kLeapRecover,
                           kAttackTolerance,
                           kBarrageRounds,
                           kTurnSteps};

}  // namespace

const SEm026Data& Em026Data() { return kData; }

// Sorts an angle into six sectors. Sector 0 spans 22.5 degrees either side of zero and sector 1
// the same around the half turn; 2 and 3 fill one side, 4 and 5 the other. Even results therefore
// lie in the half around zero and odd ones in the opposite half.
int EmSubGetDirSector(int16_t angle) {
  // The unsigned view turns negative angles into the upper half of the range: -0x2000 becomes
  // 0xE000 and lands in sector 4.
  const auto a = static_cast<uint16_t>(angle);
  if (a > 0x1000 && a <= 0x4000) return 2;
  if (a > 0x4000 && a <= 0x7000) return 3;
  if (a > 0x7000 && a <= 0x9000) return 1;
  if (a > 0x9000 && a <= 0xC000) return 5;
  if (a > 0xC000 && a <= 0xF000) return 4;
  return 0;
}

// A distance equal to a limit stays in the lower band: 210 gives 0, 400 gives 2, and anything
// above 1000 gives 4.
int Em026DistBand(float distance) {
  int band = 0;
  while (band < 4 && distance > kDistBands[band]) ++band;
  return band;
}

// Unlike the distance bands, a level equal to a threshold already counts as the higher band: 129
// gives 0, 130 gives 1, 740 gives 4.
int Em026LevelBand(float level) {
  int band = 0;
  while (band < 4 && level >= kLevelThresholds[band]) ++band;
  return band;
}

int Em026HpStepCount(float ratio) {
  int n = 0;
  while (n < 5 && kHpSteps[n] >= ratio) ++n;
  return n;
}

int Em026ApproachClass(uint16_t role) {
  // Six classes for a four-bit index: the nibbles past them answer as a lone member would.
  constexpr uint8_t kClass[6] = {2, 0, 1, 2, 3, 4};
  const int index = role & EM026_ROLE_APPROACH;
  return index < 6 ? kClass[index] : 1;
}

// Classes an angle by how far it lies from the half turn, with separate numbers for each side.
// Below 0x1400, about 28 degrees, both sides give 0. For example 0x4000 is 0x3FFF away and gives
// 1, while 0xC000 is 0x4001 away on the other side and gives 3.
int Em026FlankClass(uint16_t d) {
  if (d <= 0x7FFF) {
    const int e = 0x7FFF - d;
    return e < 0x1400 ? 0 : e < 0x4800 ? 1 : 2;
  }
  const int e = static_cast<uint16_t>(d - 0x7FFF);
  return e < 0x1400 ? 0 : e < 0x4800 ? 3 : 4;
}
