#include "game/chara/vexa/CPlVexaAttackData.h"

#include <iterator>

#include "game/chara/AttackRow.h"

namespace {

// The character's one attack of its own: Triangle on the ground strikes (attack 1). It holds no
// melee weapon, so the row takes any. Its dispatcher runs no other attack id, so its guns have no
// rows. Every ability word of this character is all ones: the row is learned.
constexpr SAttackData kRows[] = {
    AttackRow(ATTACK_KIND_MELEE, 1, 1, ATTACK_ANY_WEAPON).d,
    AttackEndRow().d,
};

static_assert(std::size(kRows) > 1 && kRows[std::size(kRows) - 1].kind == ATTACK_KIND_END);

}  // namespace

const SAttackData* VexaAttackData() { return kRows; }

size_t VexaAttackDataCount() { return std::size(kRows); }
