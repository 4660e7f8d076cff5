/*
 * Drives the player's action checks and reads back what they leave behind: the action, the jump
 * type, the air counters and the cooldown timers. One test records which checks run for an action
 * and in what order, and the others call single checks at the edges of their conditions. The
 * fixture shares one room, player and pad; a case writes the player's fields, then sets the stick,
 * then presses buttons, and only then calls the check. The case tables loop over the same player,
 * so a field that a check may change is written again on the next pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/game/player/PlayerFixture.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDataIndex.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"
#include "tests/support/StepRecorder.h"

namespace {

constexpr float kPi = 3.14159265f;

// A ramp rising along +x by the angle (degrees) from y 0 at x 0, over z 0..1000.
std::vector<uint8_t> RampGrid(float degrees) {
  // The height at x 1000: 0 degrees gives 0, 30 degrees about 577 and 70 degrees about 2747.
  const float h = 1000.0f * std::tan(degrees * kPi / 180.0f);
  formats::GridSpec spec;
  spec.min[1] = -500.0f;
  spec.count[1] = 4;
  // The two triangles share the diagonal from (1000, h, 0) to (0, 0, 1000). Both are wound so that
  // the cross product of their first two edges is (-1000h, 1000000, 0), which points up; reversing
  // one would turn its face downwards.
  spec.polygons = {formats::PolySpec{{0, 0, 0}, {0, 0, 1000}, {1000, h, 0}},
                   formats::PolySpec{{1000, h, 0}, {0, 0, 1000}, {1000, h, 1000}}};
  return formats::WriteCollisionGrid(spec);
}

class CPlayerCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without the
    // heaps.
    ASSERT_TRUE(rigs::StartGameHeaps());
    // The half-angle of 45 degrees is 0x2000 in 16-bit yaw units and decides the jump directions
    // in the lock-on test. Values set on data_ are handed over by Give, so a test that changes a
    // status calls Give again.
    data_.Status(PL_PARAM_JUMP_HALF_ANGLE, 45.0f).Refills(2, 2, 2);
    data_.Give(&player_);
    player_.mCameraYaw = 0;
    test::SettlePad(pad_);
  }

  // The left stick toward a world yaw at full tilt (the camera looks along yaw 0).
  void Stick(int16_t worldYaw) {
    // A full turn is 0x10000, so the cast wraps the half turn between world yaw and stick angle:
    // yaw 0 is stored as 0x8000 and yaw 0x1000 as 0x9000. This holds because SetUp leaves the
    // camera yaw at 0.
    player_.mInput.mStickAngle[1] = static_cast<uint16_t>(worldYaw - 0x8000);
    player_.mInput.mStickPower[1] = 127;
  }
  // `buttons` pressed this frame with `held` down since the last.
  void Press(uint16_t buttons, uint16_t held = 0) {
    // Two pad frames are needed: the first has only the held buttons down, so that in the second
    // `buttons` are new while `held` are not. Press(0, PAD_R1) therefore means R1 held without a
    // fresh press, and Press(0) lets go of everything.
    test::PadFrameKeepingStick(pad_, player_, held);
    test::PadFrameKeepingStick(pad_, player_, static_cast<uint16_t>(buttons | held));
  }

  rigs::ScriptedPad pad_;
  rigs::Room room_;
  // Bound to the room's own player, so room_ has to be declared first: members are initialised in
  // the order of their declaration.
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerCheckTest, EachActionRunsItsChecksInOrder) {
  using List = std::vector<std::string>;
  const List walkJumpAim = {"Walk", "Jump", "GunAim"};
  const List air = {"EnemyStep", "WallKick", "Flight", "AirHike"};
  const List airRide = {"EnemyStep", "WallKick", "Flight", "AirHike", "RideEnemy", "GunAim"};
  // Maps an action number to the checks expected for it, in order and without their common prefix.
  // Numbers 37 to 39 have no entry.
  std::map<int, List> lists = {
      {1, walkJumpAim}, {18, walkJumpAim}, {36, walkJumpAim}, {43, walkJumpAim},
      {2, {"StopOnNeutral", "Jump", "GunAim"}},
      {3, {"Jump", "Stop", "GunAim"}},
      {4, {"Jump", "GunAim"}},
      {5, {"GunAim"}}, {15, {"GunAim"}},
      {6, airRide}, {7, airRide}, {32, airRide}, {33, airRide}, {35, airRide},
      {8, {"Jump", "Walk", "GunAim"}},
      {9, {"EnemyStep", "WallKick", "Flight", "AirHike", "GunAim"}},
      {10, {"Jump", "Walk", "StanceEnd"}},
      {11, {"Jump", "Walk", "GunAim", "StanceEnd"}},
      {12, {"StopOnNeutral", "Jump", "Stop", "StanceEnd"}},
      {13, {"Jump", "Stop", "StanceEnd"}},
      {14, {"Jump", "Walk"}}, {16, {"Jump", "Walk"}},
      {17, {"Walk", "AttackMove", "AttackShoot", "Jump", "EnemyStep", "WallKick", "Flight", "AirHike", "GunAim",
            "StanceEnd"}},
      {19, {"Walk", "Jump", "EnemyStep", "WallKick", "Flight", "AirHike"}},
      {20, {"Walk", "Jump", "EnemyStep", "WallKick", "Flight", "AirHike"}},
      {21, {"Walk", "Jump", "EnemyStep", "WallKick", "Flight", "AirHike"}},
      {30, {"Walk", "Jump", "EnemyStep", "WallKick", "Flight", "AirHike"}},
      {22, {"Walk", "Jump"}},
      {23, air}, {24, air}, {31, air},
      {27, {"EnemyStep", "WallKick", "AirHike"}}, {28, {"EnemyStep", "WallKick", "AirHike"}},
      {29, {"EnemyStep", "WallKick", "AirHike"}},
      {34, {"Jump"}}, {46, {"Jump"}},
      {44, {"Walk", "Jump", "GunAim"}},
  };
  // Actions without checks get an explicit empty list, so the lookup below can tell "expects
  // nothing" from an action that was never listed.
  for (const int none : {0, 25, 26, 40, 41, 42, 45, 47}) lists[none] = {};
  Stick(0x1000);  // deflected, so the neutral-stick checks pass on
  for (int action = 0; action < PL_ACTION_NUM; ++action) {
    if (action >= eActHoverIdle && action <= eActHoverAim) continue;  // the flight list below
    // Has to come before lists[action], because operator[] on a map would insert an empty list for
    // an unknown action.
    ASSERT_TRUE(lists.count(action)) << action;
    player_.mAction = action;
    // With no state flags and no attribute bits the recorded checks all decline, so the list runs
    // to its end and CheckActionList returns false. A check that succeeded would change the action
    // and spoil the comparison.
    player_.mStateFlags = 0;
    player_.mActionAttr = 0;
    StepRecorder steps;
    EXPECT_FALSE(player_.CheckActionList()) << action;
    List names;
    // Cuts the 14 characters of "CPlayer::Check", so "CPlayer::CheckWalk" becomes "Walk". A step
    // name shorter than that would make substr throw.
    for (const std::string& step : steps.steps) names.push_back(step.substr(std::string("CPlayer::Check").size()));
    EXPECT_EQ(names, lists[action]) << "action " << action;
    EXPECT_EQ(player_.mAction, action);
  }
  {
    // The vanishing moves on the ground; the attack of character 0 with id 99 and R1 held.
    StepRecorder steps;
    player_.mAction = eActVanishUp;
    // With the ground flag set, only the walk and jump checks are expected.
    player_.mStateFlags = PL_STATE_GROUND;
    player_.CheckActionList();
    EXPECT_EQ(steps.steps, (List{"CPlayer::CheckWalk", "CPlayer::CheckJump"}));
    steps.steps.clear();
    player_.mAction = eActAttack;
    player_.mAttackId = 99;
    player_.mStateFlags = 0;
    Press(0, PAD_R1);
    // Cleared a second time because Press runs the player's input between the two, and front()
    // must be a step of CheckActionList itself.
    steps.steps.clear();
    player_.CheckActionList();
    EXPECT_EQ(steps.steps.front(), "CPlayer::CheckAttackShoot");
    steps.steps.clear();
    player_.mAction = eActDown;
    player_.mHoldFlag = 1;
    player_.CheckActionList();
    EXPECT_TRUE(steps.steps.empty()) << "held: nothing";
  }
  AssertRecorder asserts;
  // One past the highest number in the table. An action without a list raises a single assertion
  // and still returns false, so the caller sees the same result as when no check succeeds.
  player_.mAction = 48;
  EXPECT_FALSE(player_.CheckActionList());
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "false");
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerCheck");
}

// The press outlives its frame: slot state 1 stores it with a 30-frame timer, state 0 lets the
// timer run down, and state 2 turns a stored press into the jump.
TEST_F(CPlayerCheckTest, CrossInASlot5BufferWindowIsKept30FramesAndJumpsWhenTheSlotOpens) {
  player_.SetAction(eActAttack);
  player_.mCostumeExtra = 0;
  player_.mSlotState[5] = 1;
  Press(PAD_CROSS);
  player_.CheckInput();
  EXPECT_EQ(player_.mJumpBuffer, 1);
  EXPECT_EQ(player_.mJumpBufferTimer, 30.0f);
  EXPECT_EQ(player_.mAction, eActAttack) << "only remembered";
  // Lets go of Cross so that the following calls find no new press and only the stored one is left
  // to be tested.
  Press(0);
  player_.mSlotState[5] = 0;
  // Thirty calls leave the press stored, and the call after them drops it; the loop bound and the
  // extra call together fix the limit exactly.
  for (int frame = 0; frame < 30; ++frame) player_.CheckInput();
  EXPECT_EQ(player_.mJumpBuffer, 1) << "kept for 30 frames";
  player_.CheckInput();
  EXPECT_EQ(player_.mJumpBuffer, 0);

  // Remembered again; the jump starts once slot 5 opens, on the ground.
  player_.mSlotState[5] = 1;
  Press(PAD_CROSS);
  player_.CheckInput();
  Press(0);
  player_.mSlotState[5] = 2;
  player_.mStateFlags |= PL_STATE_GROUND;
  player_.CheckInput();
  EXPECT_EQ(player_.mAction, eActJump);
  EXPECT_EQ(player_.mJumpType, 4) << "stick neutral: in place";
}

// With R1 held, the stick is judged against the yaw to the target: type 0 is toward it, 1 left, 2
// away, 3 right and 4 a neutral stick. The stick yaw 0x1F00 is about 43.6 degrees, just inside the
// 45-degree half-angle, and still counts as forward. Only the two sideways cases use the side jump
// action.
TEST_F(CPlayerCheckTest, LockedOnJumpsByStickDirection) {
  struct Case {
    const char* name;
    int16_t stick;  // world yaw; 0x7FFF stands for a neutral stick
    int action;
    int type;
    int kind;
  } cases[] = {
      {"forward", 0, eActJump, 0, 0},
      {"within the half-angle", 0x1F00, eActJump, 0, 0},
      {"left", 0x4000, eActSideJump, 1, 8},
      {"right", -0x4000, eActSideJump, 3, 8},
      {"back", static_cast<int16_t>(0x8000), eActJump, 2, 0},
      {"neutral", 0x7FFF, eActJump, 4, 0},
  };
  for (const Case& c : cases) {
    player_.SetAction(eActNeutral);
    player_.mStateFlags = PL_STATE_GROUND;
    player_.mActionAttr = PL_ATTR_JUMP;
    // Deliberately not the lock yaw. Measured from 0x2000 the left stick at 0x4000 would be only
    // 45 degrees off, and the check that a side jump turns the player to yaw 0 would prove nothing
    // if he started there.
    player_.mYaw = 0x2000;
    player_.mLockFlag = 1;
    player_.mLockYaw = 0;
    // Neither expected kind (0 or 8) is 1, so a jump that left the old value in place would fail.
    player_.mAirKind = 1;  // the rows of the last jump, held
    if (c.stick == 0x7FFF) {
      // Only the power is cleared. The angle of the previous case remains, so type 4 has to come
      // from the power alone.
      player_.mInput.mStickPower[1] = 0;
    } else {
      Stick(c.stick);
    }
    Press(PAD_CROSS, PAD_R1);
    EXPECT_TRUE(player_.CheckJump()) << c.name;
    EXPECT_EQ(player_.mAction, c.action) << c.name;
    EXPECT_EQ(player_.mJumpType, c.type) << c.name;
    EXPECT_EQ(player_.mAirKind, c.kind) << c.name;
    if (c.action == eActSideJump) {
      EXPECT_EQ(player_.mYaw, 0) << "facing the target";
    }
  }
  // Without the lock-on button the stick only says forward or in place.
  player_.mStateFlags = PL_STATE_GROUND;
  player_.mActionAttr = PL_ATTR_JUMP;
  // The same stick gave type 2 with R1 held; without the button it gives the forward type 0.
  Stick(static_cast<int16_t>(0x8000));
  Press(PAD_CROSS);
  EXPECT_TRUE(player_.CheckJump());
  EXPECT_EQ(player_.mJumpType, 0);
}

// The cases bracket the limits: 9.9 is snapped, 100 holds on a level floor or a 30-degree slope,
// and 101 falls. On a 70-degree slope 100 already falls, so the steepness counts as well as the
// height.
TEST_F(CPlayerCheckTest, SmallDropsSnapWalkableSlopesHoldAndHighDropsFall) {
  struct Case {
    const char* name;
    float slope;   // degrees
    float above;   // the player's height over the floor
    bool falls;
  } cases[] = {
      {"9.9 above a level floor snaps", 0.0f, 9.9f, false},
      {"100 above a level floor", 0.0f, 100.0f, false},
      {"100 above a 30-degree slope", 30.0f, 100.0f, false},
      {"100 above a 70-degree slope", 70.0f, 100.0f, true},
      {"101 above a level floor", 0.0f, 101.0f, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(room_.SetScenery(RampGrid(c.slope))) << c.name;
    // The ramp's height under x 200, where the player is put: 0 on the level, about 115.5 at 30
    // degrees and about 549.5 at 70.
    const float floor = 200.0f * std::tan(c.slope * kPi / 180.0f);
    player_.SetAction(eActNeutral);
    player_.mActionAttr = PL_ATTR_PRESS_DOWN;
    player_.mPos = FVECTOR{200.0f, floor + c.above, 500.0f, 1.0f};
    EXPECT_EQ(player_.CheckFall(), c.falls) << c.name;
    EXPECT_NEAR(player_.mFloorHeight, floor, 0.05f) << c.name;
    EXPECT_EQ(player_.mAction, c.falls ? eActAirborne : eActNeutral) << c.name;
    if (c.falls) {
      EXPECT_EQ(player_.mJumpType, 6);
    }
    if (c.above <= 10.0f) {
      EXPECT_NEAR(player_.mPos.y, floor, 0.05f) << "snapped onto the floor";
    }
  }
  // No floor below: 1000 below the player, and no fall.
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  player_.mPos = FVECTOR{2000.0f, 50.0f, 2000.0f, 1.0f};
  EXPECT_FALSE(player_.CheckFall());
  // With nothing found below, the floor height is set from the player's own height: 50 - 1000 =
  // -950.
  EXPECT_EQ(player_.mFloorHeight, -950.0f);
}

// The pairs that hike are weapon 0 with attack 210, 2 with 211 and 4 with 212. The last case has a
// known attack that belongs to another weapon, so knowing one of the three is not enough.
TEST_F(CPlayerCheckTest, AirHikeNeedsTheWeaponsLearnedAttack) {
  struct Case {
    int8_t weapon;
    int learned;
    bool hikes;
  } cases[] = {{0, 210, true}, {2, 211, true}, {4, 212, true}, {1, 210, false}, {3, 211, false}, {0, 211, false}};
  for (const Case& c : cases) {
    // Wipes what the previous case taught, so that c.learned is the only attack known.
    std::fill(player_.mLearned, player_.mLearned + 8, 0u);
    player_.SetLearned(c.learned, true);
    player_.mWeaponId[0] = c.weapon;
    player_.mMeleeSlot = 0;
    player_.SetAction(eActAirborne);
    player_.mActionAttr = PL_ATTR_JUMP;
    // Both counters are refilled for each case because a hike spends them: the first goes from 1
    // to 0, and the second is emptied outright from 2 to 0.
    player_.mAirCount[0] = 1;
    player_.mAirCount[1] = 2;
    Press(PAD_CROSS);
    EXPECT_EQ(player_.CheckAirHike(), c.hikes) << int(c.weapon) << " " << c.learned;
    if (c.hikes) {
      EXPECT_EQ(player_.mAction, eActAirJump);
      EXPECT_EQ(player_.mAirKind, 2);
      EXPECT_EQ(player_.mAirCount[0], 0) << "one hike used";
      EXPECT_EQ(player_.mAirCount[1], 0);
    }
  }
}

// The wall's normal is -x, so yaw 0x4000 (+x) points straight at it. The case 0x4000 - 0x2AAB is
// yaw 30 degrees, 60 off that line, and fails where 45 passes. A stick pointing away kicks too,
// since the opposite direction is also probed.
TEST_F(CPlayerCheckTest, AWallKickNeedsTheWallFacingTheStick) {
  ASSERT_TRUE(room_.SetScenery(fake::WallGrid()));
  struct Case {
    const char* name;
    int16_t stick;
    bool kicks;
  } cases[] = {
      {"straight at the wall", 0x4000, true},
      {"45 degrees to it", 0x2000, true},
      {"60 degrees to it", 0x4000 - 0x2AAB, false},
      {"away from it: the opposite ray", -0x4000, true},
  };
  for (const Case& c : cases) {
    player_.SetAction(eActAirborne);
    player_.mActionAttr = PL_ATTR_JUMP;
    player_.mAirCount[1] = 1;
    player_.mPos = FVECTOR{560.0f, 100.0f, 500.0f, 1.0f};
    player_.mTargetYaw = 0;
    Stick(c.stick);
    Press(PAD_CROSS);
    EXPECT_EQ(player_.CheckWallKick(), c.kicks) << c.name;
    EXPECT_EQ(player_.mAction, c.kicks ? eActWallKick : eActAirborne) << c.name;
    if (c.kicks) {
      EXPECT_EQ(player_.mAirKind, 4);
      // The wall hit is stored in mSavedFloorPoly, and its normal points back toward the player.
      EXPECT_FLOAT_EQ(player_.mSavedFloorPoly.normal[0], -1.0f) << "the wall is kept";
    }
  }
}

TEST_F(CPlayerCheckTest, TheHoverEndsOnCrossAndSteersBetweenItsActions) {
  data_.Status(PL_PARAM_FLIGHT_COOLDOWN, 40.0f);
  data_.Give(&player_);
  player_.mTransformedFlag = 1;
  player_.mHoverRequest = 1;
  player_.SetAction(eActHoverIdle);
  Stick(0x1000);
  EXPECT_TRUE(player_.CheckFlightList());
  EXPECT_EQ(player_.mAction, eActHoverMove);
  // The stick is still deflected here, so the gun stance takes precedence over moving.
  player_.mGunStance = 1;
  EXPECT_TRUE(player_.CheckFlightList());
  EXPECT_EQ(player_.mAction, eActHoverAim);
  // Cross ends the hover from the aiming action with stick and stance unchanged, so it takes
  // precedence over both. The end also clears the hover request and starts the cooldown given
  // above.
  Press(PAD_CROSS);
  EXPECT_TRUE(player_.CheckFlightList());
  EXPECT_EQ(player_.mAction, eActAirborne);
  EXPECT_EQ(player_.mJumpType, 7);
  EXPECT_EQ(player_.mHoverRequest, 0);
  EXPECT_EQ(player_.mAirMoveTimer[0], 40.0f) << "the flight cooldown";
}

// An enemy with step points (index: point, radius) that can be grabbed or ridden when it agrees.
class SteppableEnemy : public rigs::Actor {
 public:
  // Returns false past the last point and leaves the outputs untouched, so a caller can count the
  // index up from 0 until it fails.
  bool GetTargetPos(int index, FVECTOR* point, float* radius) override {
    if (index >= static_cast<int>(points.size())) return false;
    *point = points[static_cast<size_t>(index)].first;
    *radius = points[static_cast<size_t>(index)].second;
    return true;
  }
  void OnStepPointUsed(int32_t index) override { used.push_back(index); }
  bool CanBeGrabbed(uint8_t kind) override { return accepts && kind == 2; }
  void OnGrabbed(uint8_t kind) override { grabbed.push_back(kind); }

  std::vector<std::pair<FVECTOR, float>> points;
  std::vector<int> used;
  std::vector<int> grabbed;
  bool accepts = false;
};

TEST_F(CPlayerCheckTest, AnEnemysStepPointAndItsBackAreUsedInTheAir) {
  data_.Status(PL_PARAM_ENEMY_STEP_COOLDOWN, 25.0f);
  data_.Give(&player_);
  SteppableEnemy enemy;
  enemy.mPos = FVECTOR{0.0f, 100.0f, 300.0f, 1.0f};
  // From the player at (0, 200, 0) point 0 is about 316 away with radius 50, out of reach, and
  // point 1 is 60 away with radius 100. Index 1 is therefore the one reported as used.
  enemy.points = {{FVECTOR{0.0f, 100.0f, 300.0f, 1.0f}, 50.0f}, {FVECTOR{0.0f, 200.0f, 60.0f, 1.0f}, 100.0f}};
  rigs::SetEnemies({&enemy});
  player_.SetAction(eActAirborne);
  player_.mPos = FVECTOR{0.0f, 200.0f, 0.0f, 1.0f};
  Press(PAD_CROSS);
  EXPECT_TRUE(player_.CheckEnemyStep());
  EXPECT_EQ(enemy.used, (std::vector<int>{1})) << "the first point nearer than its radius";
  EXPECT_EQ(player_.mAction, eActEnemyStep);
  EXPECT_EQ(player_.mAirMoveTimer[1], 25.0f);
  // Only the action is put back. The timer of 25 set by the first step is what refuses the second.
  player_.SetAction(eActAirborne);
  EXPECT_FALSE(player_.CheckEnemyStep()) << "the cooldown runs";

  // Falling onto the enemy's back: it is told it is ridden.
  player_.SetAction(eActAirborne);
  player_.mPos = FVECTOR{0.0f, 150.0f, 300.0f, 1.0f};
  player_.mFloorHeight = 60.0f;
  player_.Velocity().y = -2.0f;
  EXPECT_FALSE(player_.CheckRideEnemy()) << "the enemy refuses";
  enemy.accepts = true;
  EXPECT_TRUE(player_.CheckRideEnemy());
  EXPECT_EQ(player_.mAction, eActRide);
  EXPECT_EQ(player_.mRideEnemy.GetLinked(), &enemy);
  EXPECT_EQ(enemy.grabbed, (std::vector<int>{2}));
  player_.SetAction(eActAirborne);
  // The enemy still accepts, so the upward speed is the only thing that changed to refuse the
  // ride.
  player_.Velocity().y = 1.0f;
  EXPECT_FALSE(player_.CheckRideEnemy()) << "only while falling";
}

// Attribute bit 0x10 permits aiming and 0x20 leaving the stance. Leaving also needs the stance
// flag at 0 and R1 let go, which is what separates the last two cases.
TEST_F(CPlayerCheckTest, GunStanceChecksFollowTheStanceFlagAndTheAttribute) {
  player_.mWeaponId[2] = 5;
  player_.mGunSlot = 2;
  struct Case {
    const char* name;
    int32_t gunStance;
    uint32_t attribute;
    bool lockOnHeld;
    bool aims;
    bool ends;
  } cases[] = {
      {"in the stance, may aim", 1, 0x10, true, true, false},
      {"in the stance, may not aim", 1, 0x20, true, false, false},
      {"out of the stance, may leave", 0, 0x20, false, false, true},
      {"out of the stance, R1 still held", 0, 0x20, true, false, false},
  };
  for (const Case& c : cases) {
    player_.SetAction(eActNeutral);
    // No gun yet, so the 5 expected below must have been copied from mWeaponId at the current gun
    // slot.
    player_.mStanceGunId = -1;
    player_.mGunStance = c.gunStance;
    player_.mActionAttr = c.attribute;
    Press(0, c.lockOnHeld ? PAD_R1 : 0);
    EXPECT_EQ(player_.CheckGunAim(), c.aims) << c.name;
    if (c.aims) {
      EXPECT_EQ(player_.mAction, eActGunStance) << c.name;
      EXPECT_EQ(player_.mStanceGunId, 5) << c.name << ": the gun in hand is the stance gun";
    }
    // Written again because a successful CheckGunAim has changed the action in between, and the
    // second check must see the case's own attribute.
    player_.mActionAttr = c.attribute;
    EXPECT_EQ(player_.CheckStanceEnd(), c.ends) << c.name;
    if (c.ends) {
      EXPECT_EQ(player_.mAction, eActLockOnStart) << c.name;
    }
  }
}

}  // namespace
