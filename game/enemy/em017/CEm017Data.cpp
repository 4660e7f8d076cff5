// The group enemies' constant tables: per-id constants, damage and attack-status records, level
// rows, routine rows and think lists.
#include <cstddef>

#include "game/enemy/em017/CEm017.h"
#include "low/KernelAssert.h"

namespace {

// Holds the constants of ids 35 to 40 in compile-time arrays and hands out pointers into them, so
// callers own nothing and must not write through them. Most tables have one entry per id in
// ascending order, and KindIndex turns an id into that position; level rows are chosen by a switch
// on the id because they come in two types. An unknown id gives null, and the routine lookup also
// reports it. The rise lookup takes a level instead, and answers a bad one with row 0.
constexpr const char* kSource = "game/CEm017";

// Row order is id order, since Em017Kind indexes with id minus the first id: row 0 serves id 35
// and row 5 serves id 40. A row moved or inserted here must move in kDamage, kAttack and kRows
// too.
constexpr SEm017Kind kKinds[EM017_KINDS] = {
    {{2, 3, 4, 5, 6, 22}, 150.0f, 2.5f, 10, {0, 5}, 4, 4, {0x000F, 0x000F, 0x0005, 0x0005, 0}, true, 1},
    {{7, 8, 9, 10, 11, 22}, 250.0f, 2.5f, 10, {2, 5}, 4, 3, {0x0007, 0x0007, 0x0003, 0x0003, 0}, false, 8},
    {{12, 13, 14, 15, 16, 22}, 170.0f, 2.5f, 11, {1, 5}, 4, 3, {0x0007, 0x0007, 0x0003, 0x0003, 0}, false, 9},
    {{17, 18, 19, 20, 21, 23}, 50.0f, 4.0f, 11, {3, 5}, 4, 7, {0x007F, 0x001F, 0x0007, 0x0007, 0}, true, 10},
    {{2, 3, 4, 5, 6, 12}, 220.0f, 4.0f, 12, {0, 3}, 2, 9, {0x01FF, 0x01FB, 0x00A9, 0x00A9, 0}, false, 11},
    {{7, 8, 9, 10, 11, 12}, 220.0f, 4.0f, 11, {1, 3}, 2, 10, {0x03FF, 0x03EF, 0x0367, 0x0123, 0}, true, 12},
};

// Only four values differ between the ids; the rest is shared here. MakeDamage(4.5, 20, 2300,
// 2800) puts 4.5 in the last of the eight rates, 20 in the second of the pair, 2300 in the hit
// points and 2800 in the gift.
constexpr SEm014DamageTable MakeDamage(float rate7, float type1, float hp, float gift) {
  return SEm014DamageTable{{100.0f, 100.0f, 95.0f, 100.0f, 105.0f, 95.0f, 100.0f, rate7},
                           {100.0f, type1},
                           {0, 0, 0, 0},
                           hp,
                           100.0f,
                           100.0f,
                           {0.0f, 1.0f, 1.0f},
                           gift,
                           {0.0f, 0.0f, 0.0f}};
}
// Indexed like kKinds. The first four ids share 7 and 100 as their first two arguments; only the
// last two rows lower them, to 4.5 with 50 and 4.5 with 20.
constexpr SEm014DamageTable kDamage[EM017_KINDS] = {
    MakeDamage(7.0f, 100.0f, 700.0f, 112.0f),  MakeDamage(7.0f, 100.0f, 1000.0f, 210.0f),
    MakeDamage(7.0f, 100.0f, 1000.0f, 168.0f), MakeDamage(7.0f, 100.0f, 1800.0f, 280.0f),
    MakeDamage(4.5f, 50.0f, 1800.0f, 2100.0f), MakeDamage(4.5f, 20.0f, 2300.0f, 2800.0f),
};

// An attack-status record from its sixteen words (word 0 and word 15 hold bytes).
constexpr SAttackStatus MakeStatus(uint32_t w0, float damage, float gauge1, float gauge2, uint8_t playerReaction,
                                   float gaugeValue, int32_t spark, float hitStop, uint32_t w15) {
  // The empty braces zero every field that is not assigned below, so a record never holds
  // indeterminate values.
  SAttackStatus s{};
  // Word 0 is unpacked from its lowest byte up: 0x10201 gives enemyReaction 1, attackClass 2 and
  // hitType 1.
  s.enemyReaction = static_cast<uint8_t>(w0 & 0xFF);
  s.attackClass = static_cast<uint8_t>((w0 >> 8) & 0xFF);
  s.hitType = static_cast<uint8_t>((w0 >> 16) & 0xFF);
  s.damage = damage;
  s.critical = 10.0f;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  s.playerReaction = playerReaction;
  s.gaugeValue = gaugeValue;
  s.sparkDirection = spark;
  s.stylePoints = 200.0f;
  s.styleTime = 120.0f;
  s.hitStop = hitStop;
  s.launchSpeed = 30.0f;
  // Word 15 is split in the same way, so 0x10000 leaves hitYaw and element at 0 and sets guardKind
  // to 1, while 0x40000 sets it to 4.
  s.hitYaw = static_cast<uint8_t>(w15 & 0xFF);
  s.element = static_cast<uint8_t>((w15 >> 8) & 0xFF);
  s.guardKind = static_cast<uint8_t>((w15 >> 16) & 0xFF);
  return s;
}
constexpr SAttackStatus kAttack35[1] = {MakeStatus(1, 700.0f, 100.0f, 30.0f, 0, 350.0f, 1, 5.0f, 0)};
constexpr SAttackStatus kAttack36[2] = {MakeStatus(2, 1000.0f, 100.0f, 100.0f, 0, 500.0f, 0, 5.0f, 0x10000),
                                        MakeStatus(2, 700.0f, 100.0f, 100.0f, 0, 350.0f, 1, 5.0f, 0)};
constexpr SAttackStatus kAttack37[2] = {MakeStatus(0x10201, 800.0f, 100.0f, 60.0f, 0, 400.0f, 1, 0.0f, 0x10000),
                                        MakeStatus(0x10201, 800.0f, 30.0f, 60.0f, 0, 400.0f, 1, 0.0f, 0x10000)};
constexpr SAttackStatus kAttack38[1] = {MakeStatus(0x10001, 1000.0f, 180.0f, 60.0f, 3, 500.0f, 1, 0.0f, 0x20000)};
constexpr SAttackStatus kAttack39[1] = {MakeStatus(2, 1500.0f, 300.0f, 60.0f, 5, 750.0f, 8, 7.0f, 0x40000)};
constexpr SAttackStatus kAttack40[1] = {MakeStatus(2, 2500.0f, 600.0f, 60.0f, 4, 1200.0f, 1, 7.0f, 0x40000)};
// The arrays differ in length, two records for ids 36 and 37 and one for the others, and the
// pointer carries no count. Whoever indexes the result must stay within the length for that id.
constexpr const SAttackStatus* kAttack[EM017_KINDS] = {kAttack35, kAttack36, kAttack37,
                                                       kAttack38, kAttack39, kAttack40};

// One row per level, 0 to 3. ActPromote compares a percentage roll with the thresholds in order:
// at level 0 a roll of 65 fails 50 but passes 80 and picks id 37, while 90 fails both and picks id
// 38. The 999 lies above such a roll.
constexpr SEm017LevelRowLong kLevel35[4] = {
    {{180.0f, 400, 10, 10, 300.0f, 300.0f, 20.0f}, {50.0f, 80.0f, 999.0f, 0.0f}},
    {{150.0f, 600, 9, 7, 200.0f, 300.0f, 20.0f}, {40.0f, 70.0f, 999.0f, 0.0f}},
    {{120.0f, 800, 8, 6, 200.0f, 300.0f, 30.0f}, {30.0f, 70.0f, 999.0f, 0.0f}},
    {{90.0f, 9999, 8, 3, 200.0f, 300.0f, 40.0f}, {20.0f, 60.0f, 999.0f, 0.0f}},
};
// Same row type as id 35, but here all four thresholds are filled, with 999 as the last so that a
// percentage roll always falls under one of them.
constexpr SEm017LevelRowLong kLevel38[4] = {
    {{2400.0f, 400, 10, 5, 1800.0f, 500.0f, 20.0f}, {40.0f, 70.0f, 90.0f, 999.0f}},
    {{2300.0f, 600, 10, 4, 1700.0f, 500.0f, 20.0f}, {40.0f, 60.0f, 80.0f, 999.0f}},
    {{2200.0f, 800, 10, 3, 1600.0f, 500.0f, 30.0f}, {30.0f, 60.0f, 80.0f, 999.0f}},
    {{2000.0f, 9999, 8, 3, 1600.0f, 500.0f, 40.0f}, {20.0f, 40.0f, 70.0f, 999.0f}},
};
// Builds a head without thresholds, for the ids that use no long row. The two counts after the
// threshold stay 0 and the value before the rate is fixed at 300.
constexpr SEm017LevelHead MakeShort(float delay, uint16_t threshold, float special, float rate) {
  return SEm017LevelHead{delay, threshold, 0, 0, special, 300.0f, rate};
}
constexpr SEm017LevelHead kLevel36[4] = {MakeShort(900.0f, 400, 300.0f, 20.0f), MakeShort(800.0f, 600, 200.0f, 20.0f),
                                         MakeShort(800.0f, 800, 200.0f, 30.0f), MakeShort(700.0f, 9999, 200.0f, 40.0f)};
constexpr SEm017LevelHead kLevel37[4] = {MakeShort(1800.0f, 400, 300.0f, 20.0f), MakeShort(1700.0f, 600, 200.0f, 20.0f),
                                         MakeShort(1600.0f, 800, 200.0f, 30.0f), MakeShort(1500.0f, 9999, 200.0f, 40.0f)};
constexpr SEm017LevelHead kLevel39[4] = {MakeShort(2600.0f, 400, 300.0f, 20.0f), MakeShort(2500.0f, 600, 300.0f, 20.0f),
                                         MakeShort(2400.0f, 800, 300.0f, 20.0f), MakeShort(2300.0f, 9999, 300.0f, 20.0f)};
constexpr SEm017LevelHead kLevel40[4] = {MakeShort(2700.0f, 400, 300.0f, 20.0f), MakeShort(2600.0f, 600, 300.0f, 20.0f),
                                         MakeShort(2500.0f, 800, 300.0f, 20.0f), MakeShort(2400.0f, 9999, 300.0f, 20.0f)};

// Think lists of routine 0: one entry that sees the player anywhere.
constexpr SEm014ThinkRow kThinkGlide[] = {{{999.9f, 999.9f, 999.9f, 999.9f}, 2}};
// ThinkWeighted adds the weights up in order: a roll of 3 is under 5 and picks routine 4, while a
// roll of 40 passes the first row and picks routine 2 at 1004.9. The huge last weight guarantees
// that some row is picked.
constexpr SEm014ThinkRow kThinkHeal[] = {{{5.0f, 5.0f, 5.0f, 5.0f}, 4}, {{999.9f, 999.9f, 999.9f, 999.9f}, 2}};
constexpr SEm014ThinkBand kListGlide[] = {{kThinkGlide, 1, 0, 65518, 99900.0f}};
constexpr SEm014ThinkBand kListHeal[] = {{kThinkHeal, 2, 0, 65518, 99900.0f}};

// The three groups of four are indexed by level. The think list starts null with count 0, and only
// Wait fills it in.
constexpr SEm017RoutineRow Row(float b0, float b1, float b2, float b3, float s0, float s1, float s2, float s3,
                               uint8_t t0, uint8_t t1, uint8_t t2, uint8_t t3) {
  return SEm017RoutineRow{{{b0, b1, b2, b3}, {s0, s1, s2, s3}, {t0, t1, t2, t3}, 0}, nullptr, 0};
}
// For routines that need a turn value per level but no time of their own, so both time groups are
// zero.
constexpr SEm017RoutineRow Turn(uint8_t t0, uint8_t t1, uint8_t t2, uint8_t t3) {
  return Row(0, 0, 0, 0, 0, 0, 0, 0, t0, t1, t2, t3);
}
constexpr SEm017RoutineRow Turn(uint8_t t) { return Turn(t, t, t, t); }
// The row is taken by value, so this changes a copy and the shared rows stay as they are. The
// count is 1 because each think list above has a single band.
constexpr SEm017RoutineRow Wait(SEm017RoutineRow row, const SEm014ThinkBand* list) {
  row.think = list;
  row.thinkCount = 1;
  return row;
}
// Fills unused routine slots. The lookup still returns a valid pointer for them, so a caller reads
// zeros rather than getting null.
constexpr SEm017RoutineRow kNone = Turn(0);
constexpr SEm017RoutineRow kRow4 = Row(70, 65, 60, 50, 30, 30, 30, 30, 2, 2, 2, 2);
constexpr SEm017RoutineRow kRow5 = Row(80, 80, 80, 80, 30, 30, 30, 30, 2, 2, 2, 2);

// First index is the id's position, second the routine number, so the column order must match the
// routine tables of the processes. Only column 0 has a think list, which is why ThinkWeighted can
// choose only from the wait routine.
constexpr SEm017RoutineRow kRows[EM017_KINDS][EM017_ROUTINES] = {
    {Wait(Row(200, 180, 160, 140, 100, 80, 60, 50, 2, 2, 2, 2), kListGlide), kNone, Turn(2, 3, 4, 5), Turn(2),
     Row(70, 65, 60, 50, 30, 30, 30, 30, 3, 4, 5, 6), kRow5, kNone, Turn(3, 4, 5, 6), kNone, kNone, kNone, kNone, kNone,
     kNone},
    {Wait(Row(240, 210, 190, 170, 60, 60, 60, 60, 2, 2, 2, 2), kListGlide), Turn(2, 3, 4, 5), Turn(2), Turn(2),
     Row(70, 65, 60, 50, 30, 30, 30, 30, 3, 3, 3, 3), kRow5, Turn(2), Turn(2), Turn(2), Turn(4), Turn(2), kNone, kNone,
     kNone},
    {Wait(Row(280, 260, 240, 220, 60, 60, 60, 60, 2, 2, 2, 2), kListHeal), kNone,
     Row(100, 70, 70, 50, 50, 50, 50, 50, 2, 2, 2, 2), Turn(2), kRow4, kRow5, kNone, kNone, kNone, kNone, kNone, kNone,
     kNone, kNone},
    {Wait(Row(280, 260, 240, 220, 60, 60, 60, 60, 2, 2, 2, 2), kListGlide), kNone,
     Row(100, 70, 70, 50, 50, 50, 55, 55, 2, 2, 2, 2), Turn(2), kRow4, kRow5, kNone, kNone, kNone, kNone, kNone, kNone,
     kNone, kNone},
    {Wait(Row(120, 80, 70, 60, 60, 60, 60, 60, 2, 2, 2, 2), kListGlide), kNone,
     Row(100, 100, 100, 100, 50, 50, 50, 50, 2, 3, 3, 4), Row(50, 50, 50, 50, 50, 50, 50, 50, 2, 3, 3, 4), kRow4, kRow5,
     kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {Wait(Row(320, 280, 240, 200, 60, 60, 60, 60, 2, 2, 2, 2), kListGlide), kNone, Turn(2), Turn(2), kRow4, kRow5, kNone,
     kNone, kNone, kNone, kNone, kNone, kNone, kNone},
};

// Frames and height per frame for GlideRise. The product stays close across levels, 20 x 2 = 40 at
// level 0 and 10 x 4 = 40 at level 3, so a higher level rises faster rather than higher.
constexpr SEm017Rise kRise[4] = {{20.0f, 2.0f}, {15.0f, 2.5f}, {15.0f, 2.5f}, {10.0f, 4.0f}};

// Id 38 gives 3; an id outside the range gives -1, which each caller must test before indexing.
int KindIndex(int id) { return id >= EM017_FIRST_ID && id <= EM017_LAST_ID ? id - EM017_FIRST_ID : -1; }

}  // namespace

const SEm017Kind* Em017Kind(int id) {
  const int k = KindIndex(id);
  return k >= 0 ? &kKinds[k] : nullptr;
}

const SEm014DamageTable* Em017DamageTable(int id) {
  const int k = KindIndex(id);
  return k >= 0 ? &kDamage[k] : nullptr;
}

// Points at the first record of the id's array, or is null for an unknown id.
const SAttackStatus* Em017AttackTable(int id) {
  const int k = KindIndex(id);
  return k >= 0 ? kAttack[k] : nullptr;
}

// Ids 35 and 38 keep their head inside a long row, so the address of that part is returned and
// callers can treat all six ids alike. A level outside 0 to 3 gives null.
const SEm017LevelHead* Em017LevelHead(int id, int level) {
  if (level < 0 || level > 3) return nullptr;
  switch (id) {
    case 35:
      return &kLevel35[level].head;
    case 36:
      return &kLevel36[level];
    case 37:
      return &kLevel37[level];
    case 38:
      return &kLevel38[level].head;
    case 39:
      return &kLevel39[level];
    case 40:
      return &kLevel40[level];
    default:
      return nullptr;
  }
}

// Null for every id but 35 and 38. ActPromote uses the result for id 35 without a test, so mLevel
// must stay within 0 to 3.
const SEm017LevelRowLong* Em017LevelLong(int id, int level) {
  if (level < 0 || level > 3) return nullptr;
  if (id == 35) return &kLevel35[level];
  if (id == 38) return &kLevel38[level];
  return nullptr;
}

// A bad id or routine is reported before null is returned, unlike in the lookups above, which fail
// silently.
const SEm017RoutineRow* Em017RoutineRow(int id, int routine) {
  const int k = KindIndex(id);
  if (!KernelAssert(k >= 0 && routine >= 0 && routine < EM017_ROUTINES, "false", kSource, __LINE__)) return nullptr;
  return &kRows[k][routine];
}

// Returns a reference, so there is no null to test: level 7 or -1 reads the row of level 0.
const SEm017Rise& Em017Rise(int level) { return kRise[level >= 0 && level < 4 ? level : 0]; }
