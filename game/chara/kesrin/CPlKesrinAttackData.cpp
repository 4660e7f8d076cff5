#include "game/chara/kesrin/CPlKesrinAttackData.h"

#include <iterator>

#include "game/chara/AttackRow.h"

namespace {

// How the rows are laid out (the conventions of the first character's table):
// - The sword (weapon 14) in the melee slot: Triangle steps through the combo 1, 2, 3 while window
//   slot 0 is open; a pause (slot 1) after the first step branches into the two drawing slashes
//   4 and 5. After either finisher (level 9) Triangle starts the second combo 10, 11, 12.
// - Lock-on + forward + Triangle (command 0) is the double slash 7, lock-on + back (command 1)
//   the triple slash 6, on their own or cutting into a combo step.
// - Triangle in the air is the dive 8.
// - The fists' two strikes 13 and 14 need weapon 4 in hand, which the character's fixed loadout
//   never holds; their rows stay for a loadout that does.
// - Attack 9, the move to the main player, is entered by the partner's own code and has no row.
// Every ability word of this character is all ones: every row is learned.
constexpr uint8_t SWORD = 14;
constexpr uint8_t FISTS = 4;
enum : uint8_t { CMD_LOCK_FORWARD_TRIANGLE = 0, CMD_LOCK_BACK_TRIANGLE = 1 };

constexpr AttackRow Melee(uint8_t id, uint8_t level, uint8_t weapon) {
  return AttackRow(ATTACK_KIND_MELEE, id, level, weapon);
}

constexpr SAttackData kRows[] = {
    Melee(7, 3, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(1, 2, 10, 11).Slot(0).d,
    Melee(6, 4, SWORD).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(1, 2, 10, 11).Slot(0).d,
    Melee(2, 2, SWORD).ChainOnly().After(1).Slot(0).d,
    Melee(3, 9, SWORD).ChainOnly().After(2).Slot(0).d,
    Melee(4, 2, SWORD).ChainOnly().After(1).Slot(1).d,
    Melee(5, 9, SWORD).ChainOnly().After(4).Slot(0).d,
    Melee(1, 1, SWORD).d,
    // After a finisher only a free row may chain; the first step above keeps it from starting on
    // its own.
    Melee(10, 1, SWORD).Chains().After(3, 5).Slot(0).d,
    Melee(11, 2, SWORD).ChainOnly().After(10).Slot(0).d,
    Melee(12, 9, SWORD).ChainOnly().After(11).Slot(0).d,
    Melee(8, 1, SWORD).Air().d,

    Melee(14, 2, FISTS).ChainOnly().After(13).Slot(0).d,
    Melee(13, 1, FISTS).d,

    AttackEndRow().d,
};

static_assert(std::size(kRows) > 1 && kRows[std::size(kRows) - 1].kind == ATTACK_KIND_END);

}  // namespace

const SAttackData* KesrinAttackData() { return kRows; }

size_t KesrinAttackDataCount() { return std::size(kRows); }
