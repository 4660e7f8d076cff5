// The decision data of the boss: its choices, cones, power-up record and the teleport waits.
#include "game/enemy/com/CComEm008.h"

namespace {

// Attack choice (a permit was granted). Below 350 the sword attack (27) against the combinations.
constexpr SComChoice kNear0Low[] = {{27, 100.0f}};
constexpr SComChoice kNear0Col2[] = {{27, 70.0f}, {56, 30.0f}};
constexpr SComChoice kNear0Col3[] = {{27, 60.0f}, {56, 40.0f}};
constexpr SComChoice kNear0Col4[] = {{27, 50.0f}, {60, 50.0f}};
constexpr SComChoice kNear0High[] = {{27, 50.0f}, {61, 50.0f}};
constexpr SComChoice kFar0Low[] = {{56, 100.0f}};
constexpr SComChoice kFar0Col4[] = {{60, 100.0f}};
constexpr SComChoice kFar0High[] = {{61, 100.0f}};

constexpr SComRow kNear0[] = {kNear0Low, kNear0Low, kNear0Col2, kNear0Col3, kNear0Col4, kNear0High, kNear0High};
constexpr SComRow kFar0[] = {kFar0Low, kFar0Low, kFar0Low, kFar0Low, kFar0Col4, kFar0High, kFar0High};
constexpr SComRowSet kChoice0[] = {kNear0, kFar0, kFar0};

// Choice without attack: vanish (57) or the power-up pose (40).
constexpr SComChoice kVanish[] = {{57, 100.0f}};
constexpr SComChoice kFar1Low[] = {{57, 50.0f}, {40, 50.0f}};
constexpr SComChoice kFar1Mid[] = {{57, 70.0f}, {40, 30.0f}};
constexpr SComChoice kFar1High[] = {{57, 80.0f}, {40, 20.0f}};

constexpr SComRow kNear1[] = {kVanish, kVanish, kVanish, kVanish, kVanish, kVanish, kVanish};
constexpr SComRow kFar1[] = {kFar1Low, kFar1Low, kFar1Mid, kFar1Mid, kFar1High, kFar1High, kVanish};
constexpr SComRowSet kChoice1[] = {kNear1, kFar1, kFar1};

// Rows 0 to 2: the guard (15) against a player's attack, 13 meaning no reaction.
constexpr SComChoice kGuardLow[] = {{15, 80.0f}, {13, 20.0f}};
constexpr SComChoice kGuardHigh[] = {{15, 100.0f}};
constexpr SComRow kGuard[] = {kGuardLow, kGuardLow, kGuardLow, kGuardHigh, kGuardHigh, kGuardHigh, kGuardHigh};
constexpr SComRowSet kRowTable[] = {kGuard, kGuard, kGuard};

constexpr float kDistBand[] = {350.0f, 600.0f, 0.0f};
constexpr float kLevelBand[] = {250.0f, 350.0f, 500.0f, 700.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f};
constexpr SComCone kAttackCone[] = {{350.0f, 45.0f, 10.0f}, {600.0f, 25.0f, 1.0f}, {3000.0f, 10.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{500.0f, 300.0f, {-0.167f, -0.083f, -0.069f, -0.056f, 0.0139f}, 100.0f};

}  // namespace

const SComParam kComParamEm008{kChoice0, kChoice1, kRowTable, kDistBand, kLevelBand, kAttackLimit, kAttackCone, &kPowerUp};

const float kComEm008TeleportWait1[CEM008_LEVEL_COLUMNS] = {25.0f, 20.0f, 20.0f, 15.0f, 15.0f, 10.0f};
const float kComEm008TeleportWait2[CEM008_LEVEL_COLUMNS] = {15.0f, 15.0f, 10.0f, 10.0f, 5.0f, 5.0f};
