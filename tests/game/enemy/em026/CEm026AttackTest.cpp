/*
 * Puts the em026 twin-blade enemy, alone or as a pair under a CEm027, into one numbered action at
 * a time and checks what the action's routine does to it. Most tests force the step, the body
 * animation frame or both instead of playing the action through, so a single RunAction call lands
 * just before or on a threshold. ChangeAction comes first, then the forced values, then the run,
 * then the checks on step, position, effects and flags. Where a test loops over cases with a fresh
 * enemy, ClearEnemyList ends each pass so the next starts without the old one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm026Shl01.h"
#include "game/enemy/em026/CEm027.h"
#include "high/work/CWorkMove.h"
#include "tests/support/TwinBladeRig.h"

namespace {

using namespace test;

struct Em026Attack : TwinBladeRig {
  // One frame of an action routine alone: the tables advance, the frame's switches reset.
  static void Step(CEm026* e) {
    // This helper takes the enemy as its argument; the member e->Step() is something else, a
    // writable reference to the action's current step number.
    e->mCharTbl[0].Update();
    e->mCharTbl[1].Update();
    e->mNoMove = 1;
    e->mGrip[0] = 0;
    e->mGrip[1] = 1;
    e->RunAction();
  }
};

TEST_F(Em026Attack, BarrageRoundsFollowTheLevelBand) {
  const int kRounds[5] = {1, 1, 2, 2, 3};
  for (int action : {57, 58}) {
    for (int band = 0; band < 5; ++band) {
      CEm026* e = Single(0);
      ASSERT_NE(e, nullptr);
      e->mLevelBand = band;
      e->ChangeAction(action);
      int rounds = 0;
      int prev = -1;
      // The cap of 2000 turns an action that never ends into a failed check on mActionNo below
      // instead of a hang.
      for (int n = 0; n < 2000 && e->mActionNo == action; ++n) {
        e->mBodyDraw.SetFrame(0, 400.0f);  // every shell threshold passed
        Step(e);
        // Counts the entry into step 25, not the time spent there: prev holds the step after the
        // previous frame, so a stay of several frames at 25 is still one round.
        if (e->Step() == 25 && prev != 25) {
          ++rounds;  // a round's shells are out
          EXPECT_EQ(e->mTableNo, 85);
        }
        if (e->Step() >= 11 && e->Step() <= 30) {
          EXPECT_EQ(e->mGrip[1], 3) << "the blades joined";
        }
        prev = e->Step();
      }
      EXPECT_EQ(e->mActionNo, 2) << action << " band " << band;
      EXPECT_EQ(rounds, kRounds[band]) << action << " band " << band;
      EXPECT_EQ(e->mPrevTableNo, 85) << "the final table follows the last round";
      EXPECT_EQ(e->mTableNo, 86);
      // Action 57: two blades a round and one to close; 58: six fanned shots a round and three.
      int shells = 0;
      // The walk covers work list 9 and picks out the shells by type, so other works in that list
      // do not disturb the count.
      for (CWork* w = gWorkMove.GetHead(9); w != nullptr; w = w->GetNext()) {
        if (auto* s = dynamic_cast<CEm026Shl01*>(w)) {
          ++shells;
          EXPECT_EQ(s->mType, action == 57 ? 5 : 0);
        }
      }
      // For band 4, with 3 rounds, this gives 3 x 2 + 1 = 7 shells for action 57 and 3 x 6 + 3 =
      // 21 for action 58. The count is exact, so no shell of an earlier case may still be in the
      // list.
      EXPECT_EQ(shells, action == 57 ? kRounds[band] * 2 + 1 : kRounds[band] * 6 + 3) << action << " band " << band;
      ClearEnemyList();
    }
  }
}

TEST_F(Em026Attack, DashSlashStrikesInItsWindowAndMovesThroughIt) {
  const struct {
    int action;
    // The strike window includes strikeFrom and ends at strikeTo. At one move a frame, action 46
    // covers 12 x 22.5 = 270 units and action 49 covers 7 x 42.857143 = 300.
    float speed, strikeFrom, strikeTo;
  } cases[] = {{46, 22.5f, 65.0f, 77.0f}, {49, 42.857143f, 70.0f, 77.0f}};
  for (const auto& c : cases) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    world.RegisterEffects({{3, 123}, {2, 469}});
    e->SetYaw16(0);
    e->ChangeAction(c.action);
    e->mBodyDraw.SetFrame(0, 10.0f);
    e->RunAction();
    // The start point is taken after the opening run, so anything that run does to the position
    // stays out of the measured distance.
    const float x0 = e->mPos.x;
    const float z0 = e->mPos.z;
    e->mNoMove = 1;
    e->mBodyDraw.SetFrame(0, c.strikeFrom - 1.0f);
    e->RunAction();
    EXPECT_EQ(e->mPos.x, x0) << "no move before the strike window";
    EXPECT_EQ(e->mPos.z, z0);
    EXPECT_EQ(e->Step(), 1);
    e->mNoMove = 1;
    e->mBodyDraw.SetFrame(0, c.strikeFrom);
    e->RunAction();
    // hypot measures the length of the move whatever its direction. x0 and z0 are still the
    // position before this run, because the checks above showed no movement.
    EXPECT_NEAR(std::hypot(e->mPos.x - x0, e->mPos.z - z0), c.speed, 1e-3f) << "the window moves even on a no-move frame";
    EXPECT_EQ(e->Step(), 2);
    EXPECT_NE(e->mEffect[EM026_EFFECT_SLASH].Get(), nullptr);
    e->mBodyDraw.SetFrame(0, c.strikeTo);
    e->RunAction();
    EXPECT_EQ(e->Step(), 3);
    EXPECT_EQ(e->mEffect[EM026_EFFECT_SLASH].Get(), nullptr) << "the slash ends with the window";
    ClearEnemyList();
  }
}

TEST_F(Em026Attack, ChargingLightsTheHandsPower) {
  const struct {
    int action;
    float frame;
    uint8_t bit;
  } cases[] = {{50, 146.0f, 1}, {51, 143.0f, 2}};
  for (const auto& c : cases) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    // Both hands are cleared first, so the bit found later can come from this action alone.
    e->RemovePowerEffect(0);
    e->RemovePowerEffect(1);
    e->mChargeTime = 0.0f;
    e->ChangeAction(c.action);
    e->RunAction();
    EXPECT_EQ(e->mGravityOn, 0);
    // Half a frame early must leave mCharged at 0, which pins the threshold to the exact frame.
    e->mBodyDraw.SetFrame(0, c.frame - 0.5f);
    e->RunAction();
    EXPECT_EQ(e->mCharged, 0);
    e->mBodyDraw.SetFrame(0, c.frame);
    e->RunAction();
    // An exact match also proves the other hand stayed dark. Bits 1 and 2 together make the 3 that
    // the ledge test expects.
    EXPECT_EQ(e->mCharged, c.bit);
    EXPECT_EQ(e->mChargeTime, 1800.0f);
    ClearEnemyList();
  }
}

TEST_F(Em026Attack, RisingStrikePitchesTowardAHighPlayerUpTo45Degrees) {
  // Pitch uses 65536 units for a full turn, so 30 degrees is 5461 and 45 degrees is 8192. The aim
  // point is 200 above the player: 377.35 + 200 = 577.35 over 1000 ahead is a slope of 30 degrees.
  // In the last case -600 + 200 is still below the enemy, so the pitch stays 0.
  const struct {
    float ahead, height;
    int pitch;
  } cases[] = {
      {1000.0f, 377.35027f, 5461},  // 30 degrees to a point 200 above the player
      {200.0f, 3000.0f, 8192},      // steeper: at most 45
      {1000.0f, -600.0f, 0},        // below: level
  };
  for (const auto& c : cases) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    room.player->mPos = FVECTOR{0.0f, c.height, c.ahead, 1.0f};
    e->ChangeAction(55);
    e->RunAction();
    EXPECT_EQ(e->mTurnOn, 0);
    // Frame 48 is the launch: this run fixes the pitch, sets the upward speed and starts the
    // timer.
    e->mBodyDraw.SetFrame(0, 48.0f);
    e->RunAction();
    EXPECT_EQ(e->Step(), 2);
    EXPECT_NEAR(e->mPitch, c.pitch, 2) << c.height;
    EXPECT_EQ(e->Velocity().y, 20.0f);
    EXPECT_EQ(e->mTimer1, 50.0f);
    ClearEnemyList();
  }
}

TEST_F(Em026Attack, TheRisingStrikeFliesUpAndTowardThePlayer) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  e->SetYaw16(0);
  room.player->mPos = FVECTOR{0.0f, 377.35027f, 1000.0f, 1.0f};  // 30 degrees up to 200 above him
  e->ChangeAction(55);
  e->RunAction();
  e->mBodyDraw.SetFrame(0, 48.0f);
  e->RunAction();
  ASSERT_EQ(e->Step(), 2);
  // Converts the 65536-unit angle to radians. The pitch tilts the launch away from the vertical,
  // so at 30 degrees a speed of 20 gives about 17.3 up and 10 forward.
  const float pitch = static_cast<float>(e->mPitch) * 6.2831855f / 65536.0f;
  const FVECTOR at = e->mPos;
  e->RunAction();
  EXPECT_NEAR(e->mPos.y - at.y, 20.0f * std::cos(pitch), 1e-2f) << "its rise leans forward";
  EXPECT_NEAR(e->mPos.z - at.z, 20.0f * std::sin(pitch), 1e-2f) << "toward the player";
  EXPECT_NEAR(e->mPos.x - at.x, 0.0f, 1e-3f);
}

TEST_F(Em026Attack, PlungeTurnsByLevelBandAndPacesByDistance) {
  const int turns[5] = {192, 256, 384, 512, 640};
  for (int band = 0; band < 5; ++band) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    e->mLevelBand = band;
    e->ChangeAction(56);
    // Writing the step enters the routine midway, without playing the earlier steps.
    e->Step() = 21;
    e->SetYaw16(0);
    // A quarter turn is far more than the largest turn of 640 units, so the band's limit decides
    // the result and not the angle left to turn.
    e->mRelAngle = 0x4000;
    e->mSector = 2;  // front half
    e->mTargetDist = 1000.0f;
    e->Velocity() = FVECTOR{0.0f, 5.0f, 0.0f, 1.0f};
    e->RunAction();
    EXPECT_EQ(e->Yaw16(), turns[band]) << band;
    EXPECT_FLOAT_EQ(e->Velocity().z, 30.0f) << "(1000 - 350) x 0.1 + 10 clamped to 30";
    ClearEnemyList();
  }
  CEm026* e = Single(0);
  e->ChangeAction(56);
  e->Step() = 21;
  e->mSector = 1;  // rear half
  e->mTargetDist = 1000.0f;
  e->Velocity() = FVECTOR{0.0f, 5.0f, 0.0f, 1.0f};
  e->RunAction();
  // With the player in the rear half the distance is ignored and the speed is a flat 10, although
  // 1000 would give 30 in front.
  EXPECT_EQ(e->Velocity().z, 10.0f);
  e->mSector = 0;
  e->mTargetDist = 500.0f;
  e->RunAction();
  // Sector 0 follows the distance rule like sector 2: (500 - 350) x 0.1 + 10 = 25, under the
  // clamp.
  EXPECT_FLOAT_EQ(e->Velocity().z, 25.0f);
}

TEST_F(Em026Attack, EscapeAndArenaMoveSteerByFixedPoints) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  room.player->mPos = FVECTOR{100.0f, 0.0f, 200.0f, 1.0f};
  const FVECTOR centre{2500.0f, 0.0f, 3000.0f, 1.0f};
  const FVECTOR player = room.player->mPos;
  const struct {
    int action, step, slot, side;
    FVECTOR target;
  } cases[] = {
      {63, 0, 0, 1, {2860.0f, 0.0f, 2200.0f, 1.0f}}, {63, 13, 1, 1, {2170.0f, 0.0f, 2200.0f, 1.0f}},
      {63, 0, 0, 2, {2862.0f, 0.0f, 4000.0f, 1.0f}}, {64, 12, 1, 2, {2133.0f, 0.0f, 4000.0f, 1.0f}},
      {63, 21, 0, 1, centre},                         {64, 20, 0, 1, centre},
      {64, 29, 1, 1, centre},                         {64, 30, 0, 1, player},
      {2, 0, 0, 1, player},
  };
  // Measure chooses the target from the action, step, pair slot and arena side. In action 64, step
  // 12 still aims at a side point, steps 20 and 29 at the centre, and step 30 at the player again.
  // One enemy serves for the whole table because each row rewrites those four fields.
  for (const auto& c : cases) {
    e->ChangeAction(c.action);
    e->Step() = static_cast<uint8_t>(c.step);
    e->mPairSlot = static_cast<uint8_t>(c.slot);
    e->mArenaSide = static_cast<uint8_t>(c.side);
    e->Measure();
    EXPECT_EQ(e->mTargetPos.x, c.target.x) << c.action << "/" << c.step;
    EXPECT_EQ(e->mTargetPos.z, c.target.z) << c.action << "/" << c.step;
  }
}

TEST_F(Em026Attack, EscapeJumpsToTheLedgeSignalsAndLeavesTheCollision) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 414);
  for (int slot = 0; slot < 2; ++slot) {
    CEm027* c = Pair();
    ASSERT_NE(c, nullptr);
    CEm026* e = nullptr;
    for (int i = 0; i < 2; ++i) {
      // The member is looked up by its pair slot, since the member index need not match it.
      if (Member(c, i)->mPairSlot == slot) e = Member(c, i);
    }
    ASSERT_NE(e, nullptr);
    e->mArenaSide = 2;
    const FVECTOR point = e->ArenaPoint();
    // Starting 50 units from the arena point keeps the approach short enough for the 200-frame
    // cap.
    e->mPos = FVECTOR{point.x, 0.0f, point.z + 50.0f, 1.0f};
    e->ChangeAction(63);
    // Both signals are taken beforehand so that one left over from the previous pass cannot
    // satisfy the checks at the end.
    room.event.TakeSignal(0);
    room.event.TakeSignal(1);
    float top = 0.0f;
    for (int n = 0; n < 200 && e->mActionNo == 63; ++n) {
      e->RunFrame();
      top = std::max(top, e->mPos.y);
    }
    EXPECT_EQ(e->mActionNo, slot == 0 ? 59 : 60);
    EXPECT_EQ(e->mPos.x, slot == 0 ? 3065.0f : 1930.0f);
    EXPECT_EQ(e->mPos.y, 960.0f);
    EXPECT_EQ(e->mPos.z, slot == 0 ? 1780.0f : 1778.0f);
    EXPECT_EQ(e->mCollisionOn, 0);
    EXPECT_EQ(e->Velocity().y, 0.0f);
    EXPECT_TRUE(room.event.TakeSignal(slot)) << "the event hears which member reached the ledge";
    EXPECT_FALSE(room.event.TakeSignal(1 - slot));
    ClearEnemyList();
  }
}

TEST_F(Em026Attack, TheLedgeLeavesASingleEnemyWithBothBlades) {
  CEm027* c = Pair();
  ASSERT_NE(c, nullptr);
  CEm026* e = Member(c, 0);
  ASSERT_EQ(e->mWeaponSide, EM026_SIDE_FIRST);
  e->mLevelBand = 2;
  // Set above zero so that the reset to 0 at step 41 can be seen.
  e->mGuardHits = 2;
  e->mDamageResult.hp = 3500.0f;  // half of 7000
  e->mHpRatio = 0.5f;
  e->ChangeAction(59);
  e->RunAction();
  EXPECT_EQ(e->mTableNo, 78);
  EXPECT_EQ(e->mTimer1, 173.0f);
  EXPECT_EQ(e->mCollisionOn, 0);
  e->Step() = 40;
  e->mBodyDraw.SetFrame(0, 112.0f);
  e->RunAction();
  EXPECT_EQ(e->Step(), 41);
  EXPECT_EQ(e->mWeaponSide, EM026_SIDE_BOTH);
  EXPECT_EQ(e->mHasController, 0);
  EXPECT_EQ(e->mpBlock, Em026Data().block[3]);
  EXPECT_EQ(e->mGuardHits, 0);
  EXPECT_EQ(e->mGuardLimit, 6) << "band 2 limit 3, doubled for both blades";
  EXPECT_EQ(e->mHpStep, 3) << "0.8, 0.65 and 0.5 lie at or above half";
  // It thinks alone now: the pair's leave role no longer sends it away.
  e->mRoleWord = EM026_ROLE_LEAVE;
  // Cleared first, so any request found afterwards was made by this DecideAction call.
  e->mReqAction = -1;
  e->DecideAction();
  EXPECT_NE(e->mReqAction, 63);
  // The jump down at frame 300 lands beside the ledge with both blades charged.
  e->Step() = 42;
  e->mBodyDraw.SetFrame(0, 300.0f);
  e->RunAction();
  EXPECT_EQ(e->mPos.x, 3061.0f);
  EXPECT_EQ(e->mPos.y, 939.0f);
  EXPECT_EQ(e->mCharged, 3);
}

TEST_F(Em026Attack, ArenaMoveWithoutALivePartnerGivesUpAtItsWait) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mArenaSide = 1;
  e->ChangeAction(64);
  e->Step() = 30;
  e->RunAction();
  EXPECT_EQ(e->Step(), 31);
  EXPECT_EQ(e->mTimer1, 300.0f);
  // One more run ends the action although the wait was just set to 300: with no live partner the
  // time is not waited out.
  e->RunAction();
  EXPECT_EQ(e->mActionNo, 2);
  EXPECT_EQ(e->mArenaSide, 0);
  EXPECT_EQ(e->mReactOn, 1);
  EXPECT_EQ(e->mTurnOn, 1);
}

TEST_F(Em026Attack, ArenaMoveWaitsForItsPartnerThenStaggersByPairIndex) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 414);
  CEm027* c = Pair();
  ASSERT_NE(c, nullptr);
  CEm026* a = Member(c, 0);
  CEm026* b = Member(c, 1);
  c->RunFrame();  // counts the live members
  // The bookkeeping runs after the controller's frame, so the members work from a fresh live
  // count.
  a->PairBookkeeping();
  b->PairBookkeeping();
  a->mArenaSide = b->mArenaSide = 1;
  b->ChangeAction(64);
  b->Step() = 30;
  b->RunAction();
  b->RunAction();
  EXPECT_EQ(b->Step(), 31) << "the partner has not arrived";
  a->ChangeAction(64);
  // The partner is placed at step 30 but not run; reaching that step is enough for the waiting
  // member to go on.
  a->Step() = 30;
  b->RunAction();
  EXPECT_EQ(b->Step(), 40);
  b->RunAction();
  // The test does not fix which index this member gets, so both outcomes are covered. The second
  // member keeps its arena side while it waits, and the first gives it up on leaving.
  if (b->mPairIndex == 1) {
    EXPECT_EQ(b->Step(), 41);
    EXPECT_EQ(b->mTimer1, 59.0f) << "60 frames for the second, the first counted";
    EXPECT_EQ(b->mArenaSide, 1);
  } else {
    EXPECT_EQ(b->Step(), 50) << "the first goes at once";
    EXPECT_EQ(b->mArenaSide, 0);
  }
}

}  // namespace
