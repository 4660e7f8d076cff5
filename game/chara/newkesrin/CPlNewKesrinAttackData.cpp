#include "game/chara/newkesrin/CPlNewKesrinAttackData.h"

#include <iterator>

#include "game/chara/AttackRow.h"

namespace {

// How the rows are laid out (the conventions of the first character's table):
// - A melee row's weapon byte is the weapon form it needs: 0 the sword, 1 the fists, 2 the
//   thrown blade. The moves of banks 3 to 5 need the form condition 7 (the plain costume, or the
//   special costume untransformed), those of banks 7 and 8 the special costume's transformed form
//   (form kind 6).
// - In each form: Triangle steps through the combo while window slot 0 is open; lock-on + forward
//   + Triangle (command 0) and lock-on + back (command 1) start the form's two special moves, on
//   their own or cutting into the first steps; Triangle held to a full charge (command 52) the
//   sword's ranged cut, the blade's throw and the transformed forms' volleys; Triangle in the air
//   the air moves. A pause (slot 1) after the blade's second step branches into the turning slash.
// - A move and its learned upgrade share one input, the upgrade first: learning the upgrade
//   clears the move's bit (the style ability rule), so only one of them is ever learned.
// - Square fires a summoned sword (50 to 52, the best learned one); Square held to a full charge
//   (command 53) raises the sword ring; with the ring up, Square sends one of its swords out (54),
//   lock-on + forward + Square (command 11) all of them at once (55) and lock-on + back + Square
//   (command 12) the ring by its third pattern (56). These rows start no attack: they may be used
//   at any time attacks are possible, on the ground and in the air.
// - Circle is the vanish at the target (60), lock-on + back + Circle (command 3) the vanish up
//   (61, style level 1) and lock-on + forward + Circle (command 2) the vanish down (62, level 2).
// - Ids entered only by the routines themselves (6, 37, 75) have no row.
using Row = AttackRow;

enum : uint8_t { SWORD = 0, FISTS = 1, BLADE = 2 };
constexpr int32_t kPlainForm = 7;
constexpr int32_t kTransformedCostumeForm = 6;
constexpr uint8_t kOwnStyle = 2;
enum : uint8_t { CMD_LOCK_FORWARD_TRIANGLE = 0, CMD_LOCK_BACK_TRIANGLE = 1, CMD_LOCK_FORWARD_CIRCLE = 2,
                 CMD_LOCK_BACK_CIRCLE = 3, CMD_LOCK_FORWARD_SQUARE = 11, CMD_LOCK_BACK_SQUARE = 12,
                 CMD_TRIANGLE_HELD_CHARGE = 52, CMD_SQUARE_HELD_CHARGE = 53 };

constexpr Row Melee(uint8_t id, uint8_t level, uint8_t form) {
  return Row(ATTACK_KIND_MELEE, id, level, form).Form(kPlainForm);
}
constexpr Row Extra(uint8_t id, uint8_t level, uint8_t form) {
  return Row(ATTACK_KIND_MELEE, id, level, form).Form(kTransformedCostumeForm);
}
constexpr Row Shell(uint8_t id) { return Row(ATTACK_KIND_GUN, id, 1, ATTACK_ANY_WEAPON).Either().Chains(); }
constexpr Row Vanish(uint8_t id) {
  return Row(ATTACK_KIND_STYLE, id, 1, ATTACK_ANY_WEAPON).Style(kOwnStyle).Either().Chains();
}

constexpr SAttackData kRows[] = {
    // The transformed special costume: the extra sword (bank 7).
    Extra(77, 6, SWORD).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Extra(76, 5, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(70, 71, 72).Slot(0).d,
    Extra(74, 4, SWORD).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(70, 71).Slot(0).d,
    Extra(71, 2, SWORD).ChainOnly().After(70).Slot(0).d,
    Extra(72, 9, SWORD).ChainOnly().After(71).Slot(0).d,
    Extra(70, 1, SWORD).d,
    Extra(73, 1, SWORD).Air().d,
    // Its fists (bank 8).
    Extra(96, 6, FISTS).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Extra(95, 5, FISTS).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(90, 91, 94).Slot(0).d,
    Extra(94, 4, FISTS).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(90, 91).Slot(0).d,
    Extra(91, 2, FISTS).ChainOnly().After(90).Slot(0).d,
    Extra(92, 9, FISTS).ChainOnly().After(91).Slot(0).d,
    Extra(90, 1, FISTS).d,
    Extra(93, 1, FISTS).Air().d,

    // Sword: the ranged cut (10 repeats), the dash, the drawing slashes, the combo.
    Melee(10, 6, SWORD).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Melee(9, 6, SWORD).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Melee(5, 3, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(1, 2).Slot(0).d,
    Melee(4, 3, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(1, 2).Slot(0).d,
    Melee(7, 4, SWORD).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(1, 2).Slot(0).d,
    Melee(8, 9, SWORD).ChainOnly().After(7).Slot(0).d,
    Melee(2, 2, SWORD).ChainOnly().After(1).Slot(0).d,
    Melee(3, 9, SWORD).ChainOnly().After(2).Slot(0).d,
    Melee(1, 1, SWORD).d,
    Melee(12, 2, SWORD).Air().ChainOnly().After(11).Slot(0).d,
    Melee(11, 1, SWORD).Air().d,

    // Fists: the rising spin (27 repeats longer), the rising kick, the combo, the dive kick.
    Melee(27, 4, FISTS).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(20, 21).Slot(0).d,
    Melee(26, 4, FISTS).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(20, 21).Slot(0).d,
    Melee(25, 4, FISTS).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(20, 21).Slot(0).d,
    Melee(21, 2, FISTS).ChainOnly().After(20).Slot(0).d,
    Melee(22, 9, FISTS).ChainOnly().After(21).Slot(0).d,
    Melee(20, 1, FISTS).d,
    Melee(24, 1, FISTS).Air().d,
    Melee(23, 1, FISTS).Air().d,

    // Thrown blade: the throw, the dash, the rising slash, the combo with its pause branch, the air
    // strike.
    Melee(40, 6, BLADE).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Melee(39, 4, BLADE).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(30, 31, 32).Slot(0).d,
    Melee(38, 4, BLADE).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(30, 31, 32).Slot(0).d,
    Melee(36, 4, BLADE).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(30, 31, 32).Slot(0).d,
    Melee(31, 2, BLADE).ChainOnly().After(30).Slot(0).d,
    Melee(32, 3, BLADE).ChainOnly().After(31).Slot(0).d,
    Melee(33, 9, BLADE).ChainOnly().After(32).Slot(0).d,
    Melee(41, 3, BLADE).ChainOnly().After(31).Slot(1).d,
    Melee(30, 1, BLADE).d,
    Melee(35, 1, BLADE).Air().d,
    Melee(34, 1, BLADE).Air().d,

    // The summoned swords and their ring.
    Shell(52).d,
    Shell(51).d,
    Shell(50).d,
    Shell(53).Command(CMD_SQUARE_HELD_CHARGE).d,
    Shell(55).Command(CMD_LOCK_FORWARD_SQUARE).d,
    Shell(56).Command(CMD_LOCK_BACK_SQUARE).d,
    Shell(54).d,

    // The vanishing moves.
    Vanish(62).Command(CMD_LOCK_FORWARD_CIRCLE).d,
    Vanish(61).Command(CMD_LOCK_BACK_CIRCLE).d,
    Vanish(60).d,

    AttackEndRow().d,
};

static_assert(std::size(kRows) > 1 && kRows[std::size(kRows) - 1].kind == ATTACK_KIND_END);

}  // namespace

const SAttackData* NewKesrinAttackData() { return kRows; }

size_t NewKesrinAttackDataCount() { return std::size(kRows); }
