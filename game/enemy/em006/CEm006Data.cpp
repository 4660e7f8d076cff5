// The constant data of the spawner and of enemies 24 and 25: attack-status tables, damage parameters and motion
// index tables.
#include <array>

#include "game/enemy/EmAttackStatus.h"
#include "game/enemy/com/CComEm005.h"
#include "game/enemy/em006/CEm006.h"

namespace {

constexpr int kMotionCountA = 110;
constexpr int kMotionCountB = 27;

// Builds the identity table as flat {bank, number} pairs. Type 5 lies at bytes 10 and 11 and reads
// {0, 5}; the bank bytes keep the zero from the initialiser, and 110 types fit a byte.
constexpr std::array<uint8_t, 2 * kMotionCountA> MotionA() {
  std::array<uint8_t, 2 * kMotionCountA> t{};
  for (int i = 0; i < kMotionCountA; ++i) t[2 * i + 1] = static_cast<uint8_t>(i);
  return t;
}
constexpr std::array<uint8_t, 2 * kMotionCountA> kMotionA = MotionA();

// The spawner's: types 0 to 9 play group 1, type 10 number 31 of group 0, the rest (0, 0).
constexpr std::array<uint8_t, 2 * kMotionCountA> SpawnerMotionA() {
  // Type 3 becomes t[6] = 1 and t[7] = 3. Type 10 sets only t[21], because its bank byte is
  // already 0.
  std::array<uint8_t, 2 * kMotionCountA> t{};
  for (int i = 0; i < 10; ++i) {
    t[2 * i] = 1;
    t[2 * i + 1] = static_cast<uint8_t>(i);
  }
  t[2 * 10 + 1] = 31;
  return t;
}
constexpr std::array<uint8_t, 2 * kMotionCountA> kMotionA005 = SpawnerMotionA();

// The position of a pair is its type: type 0 plays number 16 and type 26, the last, number 65.
// Removing a pair shifts all later types, and the fixed size would fill the end with {0, 0}
// without an error.
constexpr uint8_t kMotionB[2 * kMotionCountB] = {
    0, 16, 0, 17, 0, 17, 0, 18, 0, 19, 0, 20, 0, 21, 0, 22, 0, 24, 0, 25, 0, 26, 0, 27, 0, 28, 0, 29,
    0, 30, 0, 41, 0, 58, 0, 59, 0, 60, 0, 61, 0, 37, 0, 33, 0, 23, 0, 62, 0, 63, 0, 64, 0, 65};

// Filled by position, so the values must keep the member order of SEmDamageWords. SetUpTables
// converts them with EmDamageParam.
constexpr SEmDamageWords kDamage005{{{100, 100, 100, 100, 100, 100, 100, 25}, {66, 66}},
                                    {0, 0, 0, 0},
                                    {1000, 100000, 100000},
                                    0, 1, 1, 210, 0, 0, 0};
constexpr SEmDamageWords kDamage006{{{100, 100, 95, 105, 100, 95, 100, 25}, {100, 100}},
                                    {0, 0, 0, 0},
                                    {1500, 60, 60},
                                    0, 1, 1, 280, 0, 0, 0};
constexpr SEmDamageWords kDamage007{{{100, 100, 100, 100, 100, 100, 100, 25}, {100, 100}},
                                    {0, 0, 0, 0},
                                    {400, 300, 60},
                                    0, 1, 1, 70, 0, 0, 0};

// The spawner attacks only through its young.
constexpr SAttackStatus kStatus005[EM_SIMPLE_STATUS_ROWS] = {
    EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(),
    EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused()};

// Rows are picked by index, so the unused rows 2 to 7 must stay to keep the last one at row 8.
constexpr SAttackStatus kStatus007[EM_SIMPLE_STATUS_ROWS] = {
    EmStatus(0, 700, 0, 20, 0, 60, 0, 350, 1, 0, 0, 1, 0, 2, 30, 1),
    EmStatus(0, 800, 0, 40, 0, 90, 0, 400, 6, 0, 0, 3, 0, 2, 30, 0),
    EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(),
    EmStatus(0, 0, 0, 30, 0, 60, 0, 0, 8, 0, 0, 0, 0, 4, 30, 0xFF0000)};

}  // namespace

// Has one row more than the other two tables. The shot selects row 9 by number, so inserting or
// removing a row above it would give the shot another attack. It stands outside the unnamed
// namespace because the shot's code uses it as well.
const SAttackStatus kEm006AttackStatus[EM006_STATUS_ROWS] = {
    EmStatus(0, 700, 0, 20, 0, 60, 0, 350, 1, 0, 0, 1, 0, 0, 30, 1),
    EmStatus(0, 900, 0, 40, 0, 90, 1, 450, 6, 0, 0, 3, 0, 0, 30, 0),
    EmStatusUnused(),
    EmStatus(0, 600, 0, 20, 0, 60, 0, 300, 6, 0, 0, 3, 0, 0, 30, 0),
    EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(),
    EmStatus(0, 0, 0, 30, 0, 60, 2, 0, 8, 0, 0, 0, 0, 0, 30, 0xFF0000),
    EmStatus(0x10000, 800, 0, 50, 0, 90, 2, 400, 8, 0, 0, 0, 0, 0, 30, 1),  // the shot
};

// The pointers lead to constant tables that live as long as the program, so the record can be
// shared by every instance. Each row count must match its table.
const SEmBodyData kEm005Data{kStatus005, EM_SIMPLE_STATUS_ROWS, &kDamage005, kMotionA005.data(), kMotionCountA,
                             kMotionB,  kMotionCountB,         &kComParamEm005};
const SEmBodyData kEm006Data{kEm006AttackStatus, EM006_STATUS_ROWS, &kDamage006, kMotionA.data(), kMotionCountA,
                             kMotionB,           kMotionCountB, &kComParamEm006};
// The motion tables used here name only bank 0, which suits CEm007, as it loads a single bank.
const SEmBodyData kEm007Data{kStatus007, EM_SIMPLE_STATUS_ROWS, &kDamage007, kMotionA.data(), kMotionCountA,
                             kMotionB,   kMotionCountB, &kComParamEm007};
