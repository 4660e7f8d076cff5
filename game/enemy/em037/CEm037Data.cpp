// The final boss's tables: fights, level ranks, rings, attack statuses, hit marks, damage rows and
// motions.
#include <cstdint>

#include "game/enemy/EmAttackStatus.h"
#include "game/enemy/em037/CEm037.h"

namespace {

// Shared by attack entries 0 and 2; kContact below serves entries 6 and 7. A change here alters
// both users.
constexpr SAttackStatus kBlow = EmStatus(0x10000, 800, 0, 60, 0, 90, 0, 400, 10, 0, 0, 3, 0, 4, 30, 0);
constexpr SAttackStatus kContact = EmStatus(0, 1000, 0, 600, 0, 600, 3, 500, 10, 0, 0, 5, 0, 4, 30, 0x40000);

// (high << 16) | low as the entry's bytes: kind = low, number = high.
constexpr SHitMarkEffect Mark(uint16_t high, uint8_t low) { return SHitMarkEffect{low, 0, high}; }

// Fields 1-8 are 100 seven times and 20; field 12 (the vitality) is replaced by the fight's maximum;
// fields 15-21 are 0, 1, 1, 5000, 0, 0, 0.
constexpr SEmDamageWords Row(float f9, float f10, float f13, float f14) {
  // The first two arguments close the leading group and the last two follow the vitality. Row(35,
  // 15, 1004, 10000) thus ends that group with 35 and 15 and puts 1004 and 10000 after 7000.
  return SEmDamageWords{{{100, 100, 100, 100, 100, 100, 100, 20}, {f9, f10}},
                        {0, 0, 0, 0},
                        {7000.0f, f13, f14},
                        0.0f,
                        1.0f,
                        1.0f,
                        5000.0f,
                        0.0f,
                        0.0f,
                        0.0f};
}

}  // namespace

const SEm037Fight kEm037Fight[3] = {{5000.0f, -1000.0f}, {6500.0f, 2500.0f}, {10000.0f, 4500.0f}};

// One line for each level rank, so it needs an entry for every result of Em037LevelRank, 0 to 3.
const SEm037Level kEm037Level[4] = {
    {500.0f, {500.0f, 500.0f}, 500.0f, 0.5f, 1.75f, 50.0f, {249.0f, 249.0f}},
    {500.0f, {500.0f, 500.0f}, 500.0f, 0.5f, 1.0f, 50.0f, {249.0f, 249.0f}},
    {450.0f, {500.0f, 500.0f}, 500.0f, 0.5f, 0.7f, 45.0f, {249.0f, 249.0f}},
    {400.0f, {500.0f, 500.0f}, 500.0f, 0.5f, 0.35f, 40.0f, {249.0f, 249.0f}},
};

const SEm037Ring kEm037Ring[9] = {{0, 0.0f, 50.0f},    {1, 50.0f, 500.0f},  {1, 200.0f, 1000.0f},
                                  {1, 50.0f, 250.0f},  {1, 100.0f, 900.0f}, {1, 150.0f, 600.0f},
                                  {1, 100.0f, 400.0f}, {1, 150.0f, 600.0f}, {1, 150.0f, 600.0f}};

// CEm037Shell::BindVolumes passes the length 9 as a plain number, so it has to be changed along
// with this table.
const SAttackStatus kEm037AttackStatus[9] = {
    kBlow,
    EmStatus(0x10000, 800, 0, 60, 0, 90, 0, 400, 10, 0, 0, 3, 0, 4, 30, 1),
    kBlow,
    EmStatus(0x10000, 1200, 0, 600, 0, 600, 3, 600, 10, 0, 0, 3, 0, 4, 30, 0x40001),
    EmStatus(0x10000, 650, 0, 0, 0, 240, 0, 325, 10, 0, 0, 5, 0, 4, 30, 0x20000),
    EmStatus(0x10000, 1500, 0, 600, 0, 600, 3, 750, 10, 0, 0, 3, 0, 4, 30, 0x40000),
    kContact,
    kContact,
    EmStatus(0, 800, 10, 60, 0, 1000, 3, 400, 8, 200, 120, 0, 0, 2, 30, 0),
};

const SHitMarkEffect kEm037HitMarks[10] = {Mark(969, 3), Mark(0, 3), Mark(970, 3), Mark(0, 3), Mark(0, 3),
                                           Mark(0, 3),   Mark(0, 3), Mark(0, 3),   Mark(970, 3), Mark(0, 3)};

// Ordered in pairs for SelectDamageRow: rows 0 and 1 by default, 2 and 3 for posture 3, 4 and 5
// for posture 4, with hit kind 1 on the even row. Its gauge refill compares halved row numbers, so
// the pairs must stay together. Row 6 lies outside that choice.
const SEmDamageWords kEm037Damage[7] = {Row(1, 30, 1000, 30),      Row(1, 30, 1001, 30),  Row(100, 80, 1002, 30),
                                        Row(100, 80, 1003, 30),    Row(35, 15, 1004, 10000),
                                        Row(35, 15, 1005, 10000),  Row(100, 100, 70, 60)};

// Splits one running motion number into a group and an index within it, the groups starting at 0,
// 3, 21 and 30. Motion 25 becomes group 2, index 4. The number must not be negative, as the cast
// would wrap it.
SEm037Motion Em037Motion(int motion) {
  if (motion < 3) return {0, static_cast<uint8_t>(motion)};
  if (motion < 21) return {1, static_cast<uint8_t>(motion - 3)};
  if (motion < 30) return {2, static_cast<uint8_t>(motion - 21)};
  return {3, static_cast<uint8_t>(motion - 30)};
}

// The lower bounds belong to the higher rank: 469 gives 1 and 470 gives 2. A negative level counts
// as the top rank, the same as 700 and above.
int Em037LevelRank(float level) {
  if (level < 0.0f || level >= 700.0f) return 3;
  if (level >= 470.0f) return 2;
  if (level >= 290.0f) return 1;
  return 0;
}
