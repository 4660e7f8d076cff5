// The constant data of the boss of enemy id 26: attack-status table, damage parameters and motion
// index tables.
#include <array>

#include "game/enemy/EmAttackStatus.h"
#include "game/enemy/em008/CEm008.h"

namespace {

// Holds the boss's fixed data: two tables of byte pairs indexed by motion, the first computed at
// compile time and the second written out, followed by the attack rows and the damage words.
constexpr std::array<uint8_t, 2 * EM008_MOTIONS_A> MotionA() {
  std::array<uint8_t, 2 * EM008_MOTIONS_A> t{};
  for (int i = 0; i < 100; ++i) t[2 * i + 1] = static_cast<uint8_t>(i);
  // Indices 100 to 107 switch the first byte to 2 and restart the second at 0: index 103 gives the
  // pair 2, 3, while index 37 from the loop above gives 0, 37.
  for (int i = 0; i < 8; ++i) {
    t[2 * (100 + i)] = 2;
    t[2 * (100 + i) + 1] = static_cast<uint8_t>(i);
  }
  return t;
}

}  // namespace

const std::array<uint8_t, 2 * EM008_MOTIONS_A> kEm008MotionA = MotionA();
const std::array<uint8_t, 2 * EM008_MOTIONS_B> kEm008MotionB = {
    0, 16, 0, 17, 0, 17, 0, 18, 0, 19, 0, 20, 0, 21, 0, 22, 0, 24, 0, 25, 0, 26, 0, 27, 0, 28, 0, 29,
    0, 30, 0, 41, 0, 58, 0, 59, 0, 60, 0, 61, 0, 37, 0, 33, 0, 23, 0, 62, 0, 63, 0, 64, 0, 65};

// Rows are found by position, so the six fillers hold places 2 to 7 and keep the last two attacks
// at 8 and 9.
const SAttackStatus kEm008AttackStatus[EM008_STATUS_ROWS] = {
    EmStatus(0, 750, 0, 50, 0, 180, 0, 425, 1, 0, 0, 3, 0, 0, 30, 0),
    EmStatus(0, 500, 0, 50, 0, 180, 1, 325, 6, 0, 0, 4, 0, 0, 30, 0x20000),
    EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(), EmStatusUnused(),
    EmStatus(0, 0, 0, 30, 0, 60, 2, 0, 8, 0, 0, 0, 0, 0, 30, 0xFF0000),
    EmStatus(0, 1200, 0, 150, 0, 600, 0, 600, 8, 0, 0, 0, 0, 0, 30, 0x20000),
};

const SEmDamageWords kEm008Damage{{{100, 100, 100, 100, 105, 100, 95, 25}, {100, 100}},
                                  {0, 0, 0, 0},
                                  {3000, 10000, 300},
                                  0, 1, 1, 1260, 0, 0, 0};

