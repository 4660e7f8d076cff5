/*
 * Checks how the player picks and starts gun motions while locked on. The yaw between lock-on and
 * movement gives a row, the pitch to the target gives a column and a blend weight, and
 * SetGunShotMotion turns row, column, gun and body layer into a motion id. The last test runs the
 * gun actions that turn and move the player. Within a test the same player is reused, so fields
 * set for one step carry over into the next unless they are set again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/player/PlayerActFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"

namespace {

using CPlayerActGunTest = fake::PlayerActTest;

// The bank sits in the high byte and the motion number in the low one, so Id(8, 48) is 2096.
constexpr uint16_t Id(int bank, int number) { return static_cast<uint16_t>(bank * 256 + number); }

// The lock-on target seen from bone 3 (at the origin) at a 16-bit pitch (0x4000 level, more up).
void LockAtPitch(CPlayer& player, int pitch) {
  // 65536 units make a full turn. At 0x5000 (112.5 degrees) the target's y comes to about +414, at
  // 0x4000 to 0. The pitch must stay strictly between 0 and 0x8000, where the sine is above zero.
  const double angle = pitch * 6.283185307179586 / 65536.0;
  player.mLockFlag = 1;
  player.mLockOnPos = FVECTOR{0.0f, static_cast<float>(-1000.0 * std::cos(angle) / std::sin(angle)), 1000.0f, 1.0f};
}

// Stance kind 2 gives row 5 whatever the yaws. Otherwise differences up to 8192 either way give
// row 0, larger ones row 4 or 1 by sign, and from 0x6000 on row 2. Gun 5 or form kind 1 turns the
// positive side of that last band into row 3.
TEST_F(CPlayerActGunTest, TheAimRowFollowsTheLockOnAgainstTheMovement) {
  struct Case {
    int gunStance;
    int d;  // lock-on yaw - target yaw
    int8_t gun;
    int formKind;
    int row;
  };
  const Case cases[] = {
      {2, 0x7000, 6, 0, 5},   {0, 0, 6, 0, 0},        {0, 8192, 6, 0, 0},     {0, 8193, 6, 0, 4},
      {0, -8193, 6, 0, 1},    {0, 0x5FFF, 6, 0, 4},   {0, 0x6000, 6, 0, 2},   {0, -0x6000, 6, 0, 2},
      {0, -0x8000, 6, 0, 2},  {0, 0x6000, 5, 0, 3},   {0, -0x6000, 5, 0, 2},  {0, 0x6000, 6, 1, 3},
  };
  for (const Case& c : cases) {
    player_.mGunStanceKind = c.gunStance;
    player_.mTargetYaw = 0x1234;
    // The sum can leave the 16-bit range: 0x1234 + 0x7000 is 0x8234, which the cast wraps to a
    // negative yaw.
    player_.mLockYaw = static_cast<int16_t>(0x1234 + c.d);
    player_.mWeaponIdInHand = c.gun;
    player_.mFormKind = c.formKind;
    EXPECT_EQ(player_.CalcAimRow(), c.row) << c.d << " gun " << int{c.gun} << " form " << c.formKind;
    EXPECT_EQ(player_.mAimRow, c.row);
  }
}

TEST_F(CPlayerActGunTest, TheAimIndexIsTheIdleColumnInAQuietRoomElseByPitchWithItsBlend) {
  player_.mWeaponId[2] = 7;
  player_.mGunSlot = 2;
  EXPECT_EQ(player_.CalcGunAim(0), 6) << "no enemies, no shot, an uncharged laser";
  EXPECT_EQ(player_.mAimBlend, 1.0f);
  EXPECT_EQ(player_.CalcGunAim(1), 6);
  player_.mGunAttackCount = 1;
  EXPECT_EQ(player_.CalcGunAim(0), 0) << "a shot was counted";
  player_.mGunAttackCount = 0;
  rigs::TestEnemy enemy;
  rigs::SetEnemies({&enemy});

  struct Case {
    int pitch;
    int index;
    float blend;
  };
  const Case cases[] = {
      {0x4000, 0, 0.0f}, {0x5000, 4, 0.5f}, {0x6000, 4, 1.0f}, {0x7000, 4, 1.0f},
      {0x3000, 0, 4096 * 0.00009154156f}, {5460, 0, 1.0f}, {0x1000, 0, 1.0f},
  };
  // Above level the weight is the distance from 0x4000 over 8192, so 0x5000 gives 0.5. Below level
  // it is the distance over about 10924, full at 5460, and it stays at 1 beyond either limit.
  for (const Case& c : cases) {
    LockAtPitch(player_, c.pitch);
    EXPECT_EQ(player_.CalcGunAim(0), c.index) << c.pitch;
    EXPECT_NEAR(player_.mAimBlend, c.blend, 1e-3f) << c.pitch;
    EXPECT_EQ(player_.CalcGunAim(1), c.index + 1) << "the upper body's column";
  }
  // mLockOnPos still holds the steep pitch of the last case, so the level result comes from the
  // cleared flag alone.
  player_.mLockFlag = 0;
  EXPECT_EQ(player_.CalcGunAim(0), 0) << "level without a lock";
  EXPECT_EQ(player_.mAimBlend, 0.0f);

  // The pitch alone: low and high limits of 8192 and 0x6000.
  LockAtPitch(player_, 0x3000);
  // The same 0x3000 that weighed about 0.375 in CalcGunAim weighs 0.5 here, because the low limit
  // is 8192 instead of 5460.
  EXPECT_EQ(player_.CalcAimPitch(), 0);
  EXPECT_NEAR(player_.mAimBlend, 0.5f, 1e-3f);
  LockAtPitch(player_, 0x5000);
  EXPECT_EQ(player_.CalcAimPitch(), 2);
  test::SplitPlayer made;
  ASSERT_NE(made.get(), nullptr);
  CPlayer& split = *made.get();
  // 0x400 above level is 1024 / 8192 = 0.125 of the way to the high limit.
  LockAtPitch(split, 0x4400);
  EXPECT_EQ(split.CalcAimPitch(), 1) << "the split player below half the blend";
  EXPECT_EQ(split.CalcGunAim(1), 2);
}

TEST_F(CPlayerActGunTest, EachGunShootsTheMotionOfItsRowAndIndex) {
  BindTables();
  struct Case {
    int8_t gun;
    int row;
    int layer;
    int pitch;  // -1: a quiet room (index 6)
    uint16_t motion;
  };
  const Case cases[] = {
      {5, 2, 1, -1, Id(8, 48)},      {5, 3, 1, 0x4000, Id(8, 21)}, {6, 4, 0, 0x4000, Id(9, 32)},
      {6, 2, 1, 0x5000, Id(9, 22)},  {7, 5, 1, -1, Id(10, 2)},     {7, 0, 0, 0x5000, Id(10, 6)},
      {8, 1, 1, 0x5000, Id(11, 8)},  {9, 4, 1, 0x4000, Id(12, 7)}, {9, 0, 0, 0x4000, Id(12, 11)},
  };
  rigs::TestEnemy enemy;
  for (const Case& c : cases) {
    if (c.pitch < 0) {
      rigs::SetEnemies({});
    } else {
      rigs::SetEnemies({&enemy});
    }
    if (c.pitch >= 0) LockAtPitch(player_, c.pitch);
    player_.mWeaponIdInHand = c.gun;
    player_.mAimRow = c.row;
    // Clears the motion left by the previous case, so the zero checks after the query can tell
    // that it started nothing.
    player_.SetMotion(0, 0);
    EXPECT_EQ(player_.SetGunShotMotion(c.layer, 5, true), c.motion) << int{c.gun} << " row " << c.row;
    EXPECT_EQ(player_.mMainMotionId, 0) << "a query starts nothing";
    EXPECT_EQ(player_.mLayer0MotionId, 0);
    EXPECT_EQ(player_.SetGunShotMotion(c.layer, 5, false), c.motion);
    EXPECT_EQ(c.layer == 0 ? player_.mLayer0MotionId : player_.mMainMotionId, c.motion);
  }
  EXPECT_EQ(player_.GetMotionFrame(0), 50.0f) << "the launcher's row-0 start frame";

  // While the main motion belongs to the rifle, the lower body keeps the rifle's table.
  rigs::SetEnemies({&enemy});
  LockAtPitch(player_, 0x4000);
  // Gun 5 alone would use bank 8. The main motion set below is from bank 11, the one gun 8 uses in
  // the cases above, and it decides the result for layer 0.
  player_.mWeaponIdInHand = 5;
  player_.mAimRow = 0;
  player_.SetMotion(11, 1);
  EXPECT_EQ(player_.SetGunShotMotion(0, 5, false), Id(11, 11));
  EXPECT_EQ(player_.mLayer0MotionId, Id(11, 11));
}

TEST_F(CPlayerActGunTest, TheOtherCharactersAndGunsWithoutATable) {
  BindTables();
  AssertRecorder asserts;
  for (const int type : {0, 2}) {
    player_.mId = static_cast<uint8_t>(type);
    player_.mWeaponIdInHand = 10;
    // Motion 4 is a marker: it differs from the returned 0, so a motion started by mistake would
    // show.
    player_.SetMotion(0, 4);
    EXPECT_EQ(player_.SetGunShotMotion(1, 5, false), 0);
    EXPECT_EQ(player_.mMainMotionId, 4) << "no motion starts";
  }
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerMove");
  EXPECT_EQ(asserts.reports[0].line, 2102);
  EXPECT_TRUE(asserts.Saw("false"));

  player_.mId = 1;
  player_.mAimRow = 3;
  EXPECT_EQ(player_.SetGunShotMotion(0, 5, true), 1) << "the query: the row is not 5";
  EXPECT_EQ(player_.SetGunShotMotion(0, 5, false), Id(0, 1));
  player_.mAimRow = 5;
  EXPECT_EQ(player_.SetGunShotMotion(1, 5, false), Id(0, 0));

  player_.mId = 3;
  // Indexed by rows 0 to 4; row 5 is checked separately and gives motion 0.
  const uint8_t numbers[5] = {1, 21, 20, 20, 22};
  for (int row = 0; row < 5; ++row) {
    player_.mAimRow = row;
    EXPECT_EQ(player_.SetGunShotMotion(1, 5, false), Id(0, numbers[row])) << row;
  }
  player_.mAimRow = 5;
  EXPECT_EQ(player_.SetGunShotMotion(1, 5, false), Id(0, 0));
  player_.mTransformedFlag = 1;
  player_.mCostumeSpecial = 1;
  EXPECT_EQ(player_.SetGunShotMotion(1, 5, false), Id(9, 0));
  EXPECT_EQ(asserts.Count(), 2u);
}

TEST_F(CPlayerActGunTest, TheGunActionsTurnTowardTheLockOnAndTheStick) {
  BindTables();
  // 10 degrees are 10 * 65536 / 360 = 1820.4 units, cut to 1820. The lock-on is 0x4000 away, so
  // one frame covers only this step.
  data_.Status(48, 10.0f);  // 1820 a frame
  player_.mWeaponIdInHand = 6;
  player_.mLockFlag = 1;
  player_.mLockYaw = 0x4000;
  player_.mYaw = 0;
  player_.SetActionGunStance(5, true);
  EXPECT_EQ(player_.mAimRow, 5);
  Frame();
  EXPECT_EQ(player_.mYaw, 1820);

  // The gun move: the target yaw turns toward the stick by 2048 at most, the player moves along it
  // (the upper body's state then gives the target the yaw).
  player_.SetAction(eActGunMove);
  player_.mGunStanceKind = 0;
  player_.mTargetYaw = 0;
  Stick(0x4000);
  // Called directly rather than through Frame, so the upper body's state does not overwrite the
  // target yaw before it is checked.
  player_.ActGunMove();
  EXPECT_EQ(player_.mTargetYaw, 2048);
  EXPECT_EQ(player_.mGroundSpeed, 3.5f);
  // The move follows the already turned yaw, not the stick: 2048 units are 11.25 degrees, so x
  // grows by about 0.68 of the 3.5.
  EXPECT_NEAR(player_.mPos.x, 3.5f * std::sin(2048 * 6.2831855f / 65536.0f), 1e-3f);

  // The gun walk becomes the gun move once the frame's turn is under half the largest one.
  player_.mYaw = player_.mLockYaw;
  // With the yaw already equal to the lock-on's there is no turn left, which is under the
  // threshold of 910, half of 1820.
  player_.SetAction(eActGunWalk);
  Frame();
  EXPECT_EQ(player_.mAction, eActGunMove) << "the upper body in state 12 takes the action along";
  EXPECT_EQ(player_.mActionKind, eActGunMove);

  player_.SetAction(eActGunStop);
  player_.mGunStance = 0;
  Frame();
  EXPECT_EQ(player_.mAction, eActNeutral);
  EXPECT_EQ(player_.mGunStanceKind, 2);
}

}  // namespace
