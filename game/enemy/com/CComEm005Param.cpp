// The decision data of the spawning enemy: every choice is the summoning think, the row table
// never reacts.
#include "game/enemy/com/CComEm005.h"

namespace {

constexpr SComChoice kSummon[] = {{27, 100.0f}};
constexpr SComChoice kNoReaction[] = {{13, 100.0f}};

// Columns 0 to 5 and the powered-up column 6.
constexpr SComRow kSummonRows[] = {kSummon, kSummon, kSummon, kSummon, kSummon, kSummon, kSummon};
constexpr SComRow kNoReactionRows[] = {kNoReaction, kNoReaction, kNoReaction, kNoReaction,
                                       kNoReaction, kNoReaction, kNoReaction};

constexpr SComRowSet kChoice[] = {kSummonRows, kSummonRows};  // bands below 400 and beyond
constexpr SComRowSet kRowTable[] = {kNoReactionRows, kNoReactionRows};

constexpr float kDistBand[] = {400.0f, 0.0f};
constexpr float kLevelBand[] = {250.0f, 350.0f, 500.0f, 700.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f};
constexpr SComCone kAttackCone[] = {{500.0f, 90.0f, 1.0f}, {3000.0f, 180.0f, 0.25f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{200.0f, 300.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0139f}, 0.0f};

}  // namespace

const SComParam kComParamEm005{kChoice, kChoice, kRowTable, kDistBand, kLevelBand, kAttackLimit, kAttackCone, &kPowerUp};
