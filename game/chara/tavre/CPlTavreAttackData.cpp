#include "game/chara/tavre/CPlTavreAttackData.h"

#include <iterator>

#include "game/chara/AttackRow.h"

namespace {

// How the rows are laid out:
// - Each weapon's rows run from the most specific input to the plainest one, since the first row
//   that passes wins: commands (lock-on + stick + button, charges, rapid presses) before plain
//   presses, and chained steps before the free first step.
// - Inputs: Triangle melee (kind 0), Square gun (kind 1), Circle style move (kind 3). Lock-on +
//   forward + button is command 0 (Triangle), 2 (Circle); lock-on + back is 1 and 3; a full Square
//   charge let go is 7; a full Triangle charge let go is 4, held 52; rapid presses come from the
//   character command map (index 0 Triangle, 3 and 16 Circle).
// - Combos: the next step follows the one before it while window slot 0 is open; a pause branch
//   follows while slot 1 is open. Levels rise along a combo; 9 is a combo's last step.
// - Gun and style rows may cut into another attack inside its slot-0 window.
// - Ids entered only by the routines themselves (9, 11, 23, 99, 119, 120) have no row.
using Row = AttackRow;

constexpr uint8_t kAny = ATTACK_ANY_WEAPON;
enum : uint8_t { SWORD = 0, NUNCHAKU = 1, DUAL_SWORD = 2, GUITAR = 3, FIGHT = 4 };
enum : uint8_t { GUN = 5, SHOTGUN = 6, LASER = 7, RIFLE = 8, VEXA_GUN = 9 };
enum : uint8_t { CMD_LOCK_FORWARD_TRIANGLE = 0, CMD_LOCK_BACK_TRIANGLE = 1, CMD_LOCK_FORWARD_CIRCLE = 2,
                 CMD_LOCK_BACK_CIRCLE = 3, CMD_TRIANGLE_CHARGE_RELEASE = 4, CMD_SQUARE_CHARGE_RELEASE = 7,
                 CMD_CIRCLE_CHARGE_RELEASE = 8, CMD_SQUARE_HOLD_RELEASE = 9, CMD_CIRCLE_HOLD_RELEASE = 10,
                 CMD_LOCK_TOWARD_TARGET_CIRCLE = 14, CMD_LOCK_AWAY_FROM_TARGET_CIRCLE = 15,
                 CMD_TRIANGLE_HELD_CHARGE = 52 };
enum : uint8_t { MAP_RAPID_TRIANGLE = 0, MAP_RAPID_CIRCLE = 3, MAP_QUICK_CIRCLE = 16 };

constexpr Row Melee(uint8_t id, uint8_t level, uint8_t weapon) { return Row(ATTACK_KIND_MELEE, id, level, weapon); }
constexpr Row Gun(uint8_t id, uint8_t weapon) { return Row(ATTACK_KIND_GUN, id, 1, weapon).Chains().Slot(0); }
constexpr Row StyleMove(uint8_t style, uint8_t id, uint8_t level, uint8_t weapon) {
  return Row(ATTACK_KIND_STYLE, id, level, weapon).Style(style);
}
constexpr Row End() { return AttackEndRow(); }

constexpr SAttackData kRows[] = {
    // A room post within reach: Triangle swings around it.
    Melee(209, 1, kAny).Either().Extra(3).d,

    // Sword, transformed: six single slashes and the double thrust.
    Melee(207, 6, SWORD).Form(SWORD).Map(MAP_RAPID_TRIANGLE).Chains().After(201, 202, 203).Slot(0).d,
    Melee(202, 2, SWORD).Form(SWORD).ChainOnly().After(201).Slot(0).d,
    Melee(203, 3, SWORD).Form(SWORD).ChainOnly().After(202).Slot(0).d,
    Melee(204, 4, SWORD).Form(SWORD).ChainOnly().After(203).Slot(0).d,
    Melee(205, 5, SWORD).Form(SWORD).ChainOnly().After(204).Slot(0).d,
    Melee(206, 9, SWORD).Form(SWORD).ChainOnly().After(205).Slot(0).d,
    Melee(201, 1, SWORD).Form(SWORD).d,

    // Sword.
    Melee(13, 6, SWORD).Command(CMD_TRIANGLE_CHARGE_RELEASE).Chains().d,
    Melee(25, 6, SWORD).Command(CMD_TRIANGLE_HELD_CHARGE).Chains().d,
    Melee(14, 4, SWORD).Map(MAP_RAPID_TRIANGLE).Chains().After(4, 7, 8).Slot(0).d,
    Melee(8, 3, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(2).Slot(0).d,
    Melee(7, 3, SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(2).Slot(0).d,
    Melee(10, 3, SWORD).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(2).Slot(0).d,
    Melee(2, 2, SWORD).ChainOnly().After(1).Slot(0).d,
    Melee(3, 9, SWORD).ChainOnly().After(2).Slot(0).d,
    Melee(4, 2, SWORD).ChainOnly().After(1).Slot(1).d,
    Melee(5, 9, SWORD).ChainOnly().After(4).Slot(0).d,
    Melee(12, 3, SWORD).ChainOnly().After(2).Slot(1).d,
    Melee(1, 1, SWORD).d,
    Melee(6, 1, SWORD).Air().d,

    // Nunchaku.
    Melee(39, 5, NUNCHAKU).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(31, 37).Slot(0).d,
    Melee(38, 5, NUNCHAKU).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(31, 37).Slot(0).d,
    Melee(40, 4, NUNCHAKU).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(31).Slot(0).d,
    Melee(31, 2, NUNCHAKU).ChainOnly().After(30).Slot(0).d,
    Melee(32, 3, NUNCHAKU).ChainOnly().After(31).Slot(0).d,
    Melee(33, 4, NUNCHAKU).ChainOnly().After(32).Slot(0).d,
    Melee(34, 9, NUNCHAKU).ChainOnly().After(33).Slot(0).d,
    Melee(35, 3, NUNCHAKU).ChainOnly().After(31).Slot(1).d,
    Melee(36, 9, NUNCHAKU).ChainOnly().After(35).Slot(0).d,
    Melee(37, 4, NUNCHAKU).ChainOnly().After(32).Slot(1).d,
    Melee(30, 1, NUNCHAKU).d,
    // After the finisher (level 9) only a free row may chain; the first step above keeps it from
    // starting on its own.
    Melee(41, 9, NUNCHAKU).Chains().After(36).Slot(0).d,

    // 2Sword.
    Melee(60, 4, DUAL_SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(54, 56).Slot(0).d,
    Melee(59, 4, DUAL_SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(54, 56).Slot(0).d,
    Melee(58, 4, DUAL_SWORD).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(54, 56).Slot(0).d,
    Melee(63, 5, DUAL_SWORD).Command(CMD_LOCK_BACK_TRIANGLE).ChainOnly().After(51, 53, 55, 58).Slot(0).d,
    Melee(61, 3, DUAL_SWORD).Command(CMD_LOCK_BACK_TRIANGLE).d,
    Melee(64, 9, DUAL_SWORD).Map(MAP_RAPID_TRIANGLE).Chains().After(57).Slot(0).d,
    Melee(51, 2, DUAL_SWORD).ChainOnly().After(50).Slot(0).d,
    Melee(52, 3, DUAL_SWORD).ChainOnly().After(51).Slot(0).d,
    Melee(53, 4, DUAL_SWORD).ChainOnly().After(52).Slot(0).d,
    Melee(54, 9, DUAL_SWORD).ChainOnly().After(53).Slot(0).d,
    Melee(55, 2, DUAL_SWORD).ChainOnly().After(50).Slot(1).d,
    Melee(56, 3, DUAL_SWORD).ChainOnly().After(55).Slot(0).d,
    Melee(57, 9, DUAL_SWORD).ChainOnly().After(55).Slot(1).d,
    Melee(62, 4, DUAL_SWORD).ChainOnly().After(51, 56).Slot(1).d,
    Melee(50, 1, DUAL_SWORD).d,

    // Guitar.
    Melee(87, 5, GUITAR).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(80, 82, 84).Slot(0).d,
    Melee(86, 5, GUITAR).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(80, 82, 84).Slot(0).d,
    Melee(85, 4, GUITAR).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(80, 82).Slot(0).d,
    Melee(84, 4, GUITAR).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(80, 82).Slot(0).d,
    Melee(81, 2, GUITAR).ChainOnly().After(80).Slot(0).d,
    Melee(82, 3, GUITAR).ChainOnly().After(81).Slot(0).d,
    Melee(83, 4, GUITAR).ChainOnly().After(82).Slot(1).d,
    Melee(80, 1, GUITAR).d,
    Melee(96, 1, GUITAR).Command(CMD_LOCK_BACK_TRIANGLE).Air().d,
    Melee(95, 1, GUITAR).Command(CMD_LOCK_FORWARD_TRIANGLE).Air().d,
    Melee(88, 1, GUITAR).Air().d,

    // Fight.
    Melee(122, 5, FIGHT).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(111, 113, 115).Slot(0).d,
    Melee(121, 5, FIGHT).Command(CMD_LOCK_FORWARD_TRIANGLE).Chains().After(111, 113, 115).Slot(0).d,
    Melee(118, 6, FIGHT).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(111, 112, 113, 114).Slot(0).d,
    Melee(117, 6, FIGHT).Command(CMD_LOCK_BACK_TRIANGLE).Chains().After(111, 112, 113, 114).Slot(0).d,
    Melee(111, 2, FIGHT).ChainOnly().After(110).Slot(0).d,
    Melee(112, 9, FIGHT).ChainOnly().After(111).Slot(0).d,
    Melee(113, 3, FIGHT).ChainOnly().After(111).Slot(1).d,
    Melee(114, 4, FIGHT).ChainOnly().After(113).Slot(0).d,
    Melee(115, 9, FIGHT).ChainOnly().After(114).Slot(0).d,
    Melee(110, 1, FIGHT).d,
    Melee(116, 1, FIGHT).Command(CMD_LOCK_FORWARD_TRIANGLE).Air().d,

    // Guns: a plain press shoots; a full charge let go starts the burst of the pair's second id.
    Gun(133, GUN).Command(CMD_SQUARE_CHARGE_RELEASE).Air().d,
    Gun(132, GUN).Air().d,
    Gun(131, GUN).Command(CMD_SQUARE_CHARGE_RELEASE).d,
    Gun(130, GUN).d,
    Gun(143, SHOTGUN).Command(CMD_SQUARE_CHARGE_RELEASE).Air().d,
    Gun(142, SHOTGUN).Air().d,
    Gun(141, SHOTGUN).Command(CMD_SQUARE_CHARGE_RELEASE).d,
    Gun(140, SHOTGUN).d,
    // The Laser locks on while Square is held and shoots when it is let go.
    Gun(153, LASER).Command(CMD_SQUARE_CHARGE_RELEASE).Air().d,
    Gun(151, LASER).Command(CMD_SQUARE_HOLD_RELEASE).Air().d,
    Gun(152, LASER).Command(CMD_SQUARE_CHARGE_RELEASE).d,
    Gun(150, LASER).Command(CMD_SQUARE_HOLD_RELEASE).d,
    Gun(160, RIFLE).d,
    Gun(170, VEXA_GUN).d,

    // Style 0, by the melee weapon in hand.
    StyleMove(0, 200, 1, SWORD).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 15, 1, SWORD).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 24, 3, SWORD).Map(MAP_RAPID_CIRCLE).Chains().After(16, 18).Slot(0).d,
    StyleMove(0, 18, 2, SWORD).ChainOnly().After(16).Slot(0).d,
    StyleMove(0, 208, 9, SWORD).ChainOnly().After(18).Slot(0).d,
    StyleMove(0, 16, 1, SWORD).Chains().Slot(0).d,
    StyleMove(0, 17, 1, SWORD).Command(CMD_LOCK_FORWARD_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(0, 20, 2, SWORD).Air().ChainOnly().After(19).Slot(0).d,
    StyleMove(0, 21, 3, SWORD).Air().ChainOnly().After(20).Slot(0).d,
    StyleMove(0, 22, 9, SWORD).Air().ChainOnly().After(21).Slot(0).d,
    StyleMove(0, 19, 1, SWORD).Air().Chains().Slot(0).d,
    StyleMove(0, 43, 1, NUNCHAKU).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 44, 1, NUNCHAKU).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 45, 2, NUNCHAKU).ChainOnly().After(42).Slot(0).d,
    StyleMove(0, 46, 9, NUNCHAKU).ChainOnly().After(45).Slot(0).d,
    StyleMove(0, 42, 1, NUNCHAKU).Chains().Slot(0).d,
    StyleMove(0, 66, 1, DUAL_SWORD).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 67, 1, DUAL_SWORD).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 65, 1, DUAL_SWORD).Chains().Slot(0).d,
    StyleMove(0, 70, 1, DUAL_SWORD).Command(CMD_LOCK_FORWARD_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(0, 71, 1, DUAL_SWORD).Command(CMD_LOCK_BACK_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(0, 69, 2, DUAL_SWORD).Air().ChainOnly().After(68).Slot(0).d,
    StyleMove(0, 68, 1, DUAL_SWORD).Air().Chains().Slot(0).d,
    StyleMove(0, 93, 1, GUITAR).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 94, 1, GUITAR).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 92, 2, GUITAR).ChainOnly().After(89).Slot(0).d,
    StyleMove(0, 89, 1, GUITAR).Chains().Slot(0).d,
    StyleMove(0, 91, 2, GUITAR).Air().ChainOnly().After(90).Slot(0).d,
    StyleMove(0, 90, 1, GUITAR).Air().Chains().Slot(0).d,
    StyleMove(0, 124, 1, FIGHT).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(0, 123, 1, FIGHT).Chains().Slot(0).d,
    StyleMove(0, 126, 1, FIGHT).Command(CMD_LOCK_FORWARD_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(0, 127, 1, FIGHT).Command(CMD_LOCK_BACK_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(0, 128, 2, FIGHT).Air().ChainOnly().After(125).Slot(0).d,
    StyleMove(0, 125, 1, FIGHT).Air().Chains().Slot(0).d,

    // Style 1, by the gun in hand.
    StyleMove(1, 136, 1, GUN).Command(CMD_LOCK_FORWARD_CIRCLE).Extra(4).Chains().Slot(0).d,
    StyleMove(1, 134, 1, GUN).Chains().Slot(0).d,
    StyleMove(1, 135, 1, GUN).Air().Chains().Slot(0).d,
    StyleMove(1, 146, 1, SHOTGUN).Command(CMD_LOCK_FORWARD_CIRCLE).Chains().Slot(0).d,
    StyleMove(1, 147, 1, SHOTGUN).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(1, 144, 1, SHOTGUN).Chains().Slot(0).d,
    StyleMove(1, 145, 1, SHOTGUN).Air().Chains().Slot(0).d,
    StyleMove(1, 155, 1, LASER).Command(CMD_CIRCLE_HOLD_RELEASE).Chains().Slot(0).d,
    StyleMove(1, 154, 1, LASER).Chains().Slot(0).d,
    StyleMove(1, 162, 1, RIFLE).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(1, 161, 1, RIFLE).Chains().Slot(0).d,
    StyleMove(1, 172, 1, VEXA_GUN).Command(CMD_LOCK_BACK_CIRCLE).Chains().Slot(0).d,
    StyleMove(1, 171, 1, VEXA_GUN).Chains().Slot(0).d,

    // Style 2: the wall run beside a wall, the dash at the target, the roll and the air leap.
    StyleMove(2, 183, 1, kAny).Either().Extra(2).Chains().Slot(0).d,
    StyleMove(2, 182, 1, kAny).Command(CMD_LOCK_FORWARD_CIRCLE).Either().Chains().Slot(0).d,
    StyleMove(2, 180, 1, kAny).Chains().Slot(0).d,
    StyleMove(2, 181, 1, kAny).Air().Chains().Slot(0).d,

    // Style 3: the guard release, on the ground and in the air.
    StyleMove(3, 191, 1, kAny).Command(CMD_LOCK_TOWARD_TARGET_CIRCLE).Chains().Slot(0).d,
    StyleMove(3, 192, 1, kAny).Command(CMD_LOCK_AWAY_FROM_TARGET_CIRCLE).Chains().Slot(0).d,
    StyleMove(3, 193, 1, kAny).Command(CMD_CIRCLE_CHARGE_RELEASE).Chains().Slot(0).d,
    StyleMove(3, 190, 1, kAny).Map(MAP_QUICK_CIRCLE).Chains().Slot(0).d,
    StyleMove(3, 195, 1, kAny).Command(CMD_LOCK_TOWARD_TARGET_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(3, 196, 1, kAny).Command(CMD_LOCK_AWAY_FROM_TARGET_CIRCLE).Air().Chains().Slot(0).d,
    StyleMove(3, 197, 1, kAny).Command(CMD_CIRCLE_CHARGE_RELEASE).Air().Chains().Slot(0).d,
    StyleMove(3, 194, 1, kAny).Map(MAP_QUICK_CIRCLE).Air().Chains().Slot(0).d,

    End().d,
};

static_assert(std::size(kRows) > 1 && kRows[std::size(kRows) - 1].kind == ATTACK_KIND_END);

}  // namespace

const SAttackData* TavreAttackData() { return kRows; }

size_t TavreAttackDataCount() { return std::size(kRows); }

void TavreLearnedAttacks(const uint32_t (&ability)[8], uint32_t (&learned)[8]) {
  for (int i = 0; i < 8; ++i) learned[i] = ability[i];
  constexpr uint32_t kHeldCharge = 1u << 25;
  constexpr uint32_t kReleasedCharge = 1u << 13;
  if (learned[0] & kReleasedCharge) learned[0] &= ~kHeldCharge;
}
