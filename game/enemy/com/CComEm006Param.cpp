// The decision data of the swelling enemy.
#include "game/enemy/com/CComEm006.h"

namespace {

// Mode 0, a permit was granted. Below 300: the two close attacks and the strike of think 59.
constexpr SComChoice kNear0Low[] = {{27, 25.0f}, {28, 25.0f}, {59, 50.0f}};
constexpr SComChoice kNear0Col3[] = {{27, 20.0f}, {28, 30.0f}, {59, 50.0f}};
constexpr SComChoice kNear0Col4[] = {{27, 15.0f}, {28, 35.0f}, {59, 50.0f}};
constexpr SComChoice kNear0High[] = {{27, 10.0f}, {28, 40.0f}, {59, 50.0f}};
// 300 to 600. Column 2 is stored with a third pair and totals 99.
constexpr SComChoice kMid0Low[] = {{58, 30.0f}, {59, 70.0f}};
constexpr SComChoice kMid0Col2[] = {{58, 20.0f}, {59, 70.0f}, {58, 9.0f}};
constexpr SComChoice kMid0Col3[] = {{58, 35.0f}, {59, 65.0f}};
constexpr SComChoice kMid0Col4[] = {{58, 40.0f}, {59, 60.0f}};
constexpr SComChoice kMid0High[] = {{58, 45.0f}, {59, 55.0f}};
constexpr SComChoice kFar0[] = {{58, 100.0f}};

constexpr SComRow kNear0[] = {kNear0Low, kNear0Low, kNear0Low, kNear0Col3, kNear0Col4, kNear0High, kNear0High};
constexpr SComRow kMid0[] = {kMid0Low, kMid0Low, kMid0Col2, kMid0Col3, kMid0Col4, kMid0High, kMid0High};
constexpr SComRow kFar0Rows[] = {kFar0, kFar0, kFar0, kFar0, kFar0, kFar0, kFar0};
constexpr SComRowSet kChoice0[] = {kNear0, kMid0, kFar0Rows};

// Mode 1, no permit: circling steps and the two turning attacks close by, the power-up pose beyond.
constexpr SComChoice kNear1Low[] = {{32, 60.0f}, {34, 20.0f}, {33, 20.0f}};
constexpr SComChoice kNear1Col3[] = {{32, 50.0f}, {34, 25.0f}, {33, 25.0f}};
constexpr SComChoice kNear1High[] = {{32, 40.0f}, {34, 30.0f}, {33, 30.0f}};
constexpr SComChoice kFar1[] = {{32, 60.0f}, {40, 40.0f}};

constexpr SComRow kNear1[] = {kNear1Low, kNear1Low, kNear1Low, kNear1Col3, kNear1High, kNear1High, kNear1High};
constexpr SComRow kFar1Rows[] = {kFar1, kFar1, kFar1, kFar1, kFar1, kFar1, kFar1};
constexpr SComRowSet kChoice1[] = {kNear1, kFar1Rows, kFar1Rows};

// Row 0: the guard against a player's attack, 13 meaning no reaction.
constexpr SComChoice kGuardCol0[] = {{13, 100.0f}};
constexpr SComChoice kGuardCol1[] = {{15, 30.0f}, {13, 70.0f}};
constexpr SComChoice kGuardCol2[] = {{15, 50.0f}, {13, 50.0f}};
constexpr SComChoice kGuardCol3[] = {{15, 70.0f}, {13, 30.0f}};
constexpr SComChoice kGuardCol4[] = {{15, 90.0f}, {13, 10.0f}};
constexpr SComChoice kGuardHigh[] = {{15, 100.0f}};
constexpr SComRow kGuard[] = {kGuardCol0, kGuardCol1, kGuardCol2, kGuardCol3, kGuardCol4, kGuardHigh, kGuardHigh};
constexpr SComRowSet kRowTable[] = {kGuard};

constexpr float kDistBand[] = {300.0f, 600.0f, 0.0f};
constexpr float kLevelBand[] = {250.0f, 350.0f, 500.0f, 700.0f, 900.0f, 1200.0f, 0.0f};
constexpr float kAttackLimit[] = {100.0f, 100.0f, 80.0f, 70.0f, 60.0f, 50.0f, 300.0f};
constexpr SComCone kAttackCone[] = {{300.0f, 60.0f, 10.0f}, {600.0f, 30.0f, 2.0f}, {3000.0f, 5.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
constexpr SComPowerUp kPowerUp{200.0f, 400.0f, {-0.333f, -0.167f, -0.139f, -0.111f, 0.0139f}, 100.0f};

}  // namespace

const SComParam kComParamEm006{kChoice0, kChoice1, kRowTable, kDistBand, kLevelBand, kAttackLimit, kAttackCone, &kPowerUp};
