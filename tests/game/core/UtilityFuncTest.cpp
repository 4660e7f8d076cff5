/*
 * Exercises the shared helpers of the game code: weighted picks, stepping and interpolation,
 * angles and view cones, camera fades, ground probes and bounces, boss camera requests, enemy
 * sound sets and lock-on damage. The arithmetic helpers work on their arguments alone, while the
 * others read program-wide state such as the random generator, the current view, the room and its
 * enemy list. Tests of the second sort therefore set that state up first, and several also check
 * the answer given when it is absent.
 */
#include "game/core/UtilityFunc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "rigs/FakeRoom.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/GameHeaps.h"

namespace {

class UtilityFuncTest : public ::testing::Test {
 protected:
  // The random generator, the view and the boss camera request outlive a test, so each test begins
  // by putting them back to a known state.
  void SetUp() override {
    HighInitStatics();
    gBossCameraRequest = BossCameraRequest{};
  }
  void TearDown() override {
    HighInitStatics();
  }
};

// Even a choice of one consumes a random number. The copy is advanced by one draw, and the next
// numbers of both generators then agree only if the pick also drew once.
TEST_F(UtilityFuncTest, RandomPickDrawsOnceAndLeavesTheRemainderToTheLast) {
  const float one[1] = {5.0f};
  CMtRandom copy = gMtRandom;
  EXPECT_EQ(UtilRandomPick(1, one), 0);
  copy.GetFloat();
  EXPECT_EQ(gMtRandom.GetU32(), copy.GetU32()) << "exactly one draw";
  // Weights in percent: a draw r picks the first i with sum <= r < sum + weight.
  const float weights[3] = {10.0f, 20.0f, 0.0f};
  // Of 3000 draws, 10 percent is 300 and 20 percent is 600; the remaining 70 percent, 2100, falls
  // to the last entry although its weight is 0. The tolerances are more than four standard
  // deviations wide.
  int counts[3] = {};
  for (int i = 0; i < 3000; ++i) ++counts[UtilRandomPick(3, weights)];
  EXPECT_NEAR(counts[0], 300, 80);
  EXPECT_NEAR(counts[1], 600, 100);
  EXPECT_NEAR(counts[2], 2100, 120) << "what the weights leave goes to the last";
}

// A step moves the angle by at most the given amount and takes the same from the rest. It returns
// true once the rest was smaller than the step, so a rest of exactly 50 needs a second call, which
// moves nothing. With a rest of -70 the calls move by -50 and then by -20.
TEST_F(UtilityFuncTest, StepsAndLimits) {
  int16_t angle = 100;
  int16_t rest = 50;
  EXPECT_FALSE(UtilStepAngle(&angle, &rest, 50)) << "a rest equal to the step is reported next time";
  EXPECT_EQ(angle, 150);
  EXPECT_EQ(rest, 0);
  EXPECT_TRUE(UtilStepAngle(&angle, &rest, 50));
  EXPECT_EQ(angle, 150);
  rest = -70;
  EXPECT_FALSE(UtilStepAngle(&angle, &rest, 50));
  EXPECT_EQ(angle, 100);
  EXPECT_EQ(rest, -20);
  EXPECT_TRUE(UtilStepAngle(&angle, &rest, 50));
  EXPECT_EQ(angle, 80);
  // The arguments are value, limit and step: 9 + 2 would be 11 and is held at 10, while 1 - 0.25
  // stays above the limit of 0.5 and is returned as it is.
  EXPECT_EQ(UtilAddLimit(9.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_EQ(UtilSubLimit(1.0f, 0.5f, 0.25f), 0.75f);
  EXPECT_EQ(UtilAddLimitInt(5, 6, 3), 6);
  EXPECT_EQ(UtilSubLimitInt(5, 0, 7), 0);
}

// The table holds x, y pairs in rising x, and the count is of pairs, not floats. Two pairs at one
// x make a jump: x 2 itself gives 20, while the stretch beyond starts from 30, so x 3 gives 35.
// Outside the ends the nearest y is held.
TEST_F(UtilityFuncTest, LerpTableHoldsItsEndsAndItsPoints) {
  const float points[] = {0.0f, 10.0f, 2.0f, 20.0f, 2.0f, 30.0f, 4.0f, 40.0f};
  const struct Case {
    float x;
    float y;
  } cases[] = {{-1.0f, 10.0f}, {0.0f, 10.0f}, {1.0f, 15.0f}, {2.0f, 20.0f}, {3.0f, 35.0f}, {4.0f, 40.0f}, {9.0f, 40.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(UtilLerpTable(points, 4, c.x), c.y) << c.x;
  EXPECT_FALSE(std::isnan(UtilLerpTable(points, 4, 2.0f))) << "two points at one x";
}

// Angles are 16-bit with a full turn of 0x10000: 0 faces along +z and 0x4000 along +x. The target
// comes first, then the point it is seen from.
TEST_F(UtilityFuncTest, YawsConesAndMoves) {
  const FVECTOR origin{0.0f, 0.0f, 0.0f, 1.0f};
  const FVECTOR ahead{0.0f, 0.0f, 100.0f, 1.0f};
  const FVECTOR right{100.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(UtilCalcRotYToTarget(&ahead, &origin), 0);
  EXPECT_EQ(UtilCalcRotYToTarget(&right, &origin), 0x4000);
  EXPECT_TRUE(UtilCheckViewCone(&ahead, &origin, 0, 0, 100.0f)) << "on the facing, at the range";
  EXPECT_FALSE(UtilCheckViewCone(&ahead, &origin, 0, 0, 99.0f));
  EXPECT_FALSE(UtilCheckViewCone(&right, &origin, 0, 0, 1000.0f)) << "a field of view of 0";
  // The field of view is the whole opening, half to each side: 0x8000 reaches 0x4000, just enough
  // for a target at a right angle, while 0x7FFE reaches only 0x3FFF. Both the angle and the range
  // include their limit.
  EXPECT_TRUE(UtilCheckViewCone(&right, &origin, 0, 0x8000, 1000.0f));
  EXPECT_FALSE(UtilCheckViewCone(&right, &origin, 0, 0x7FFE, 1000.0f));
  FVECTOR p{0.0f, 0.0f, 0.0f, 1.0f};
  // The last argument scales both speeds: 10 x 0.5 = 5 along the facing and 2 x 0.5 = 1 upward.
  UtilMoveByRotY(&p, 0x4000, 10.0f, 2.0f, 0.5f);
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  FVECTOR scaled{9.0f, 9.0f, 9.0f, 7.0f};
  UtilScaleVector(&scaled, &right, 0.5f);
  EXPECT_EQ(scaled.x, 50.0f);
  EXPECT_EQ(scaled.w, 7.0f) << "w untouched";
}

// The camera is 500 above the origin, so the XZ form must ignore height for these distances to
// hold. From 100 to 500 the value runs from 200 down to 0: at 300, t = (300 - 100) / 400 = 0.5 and
// the value is 100. Nearer than 100 it stays at 200.
TEST_F(UtilityFuncTest, CameraFadesByDistance) {
  CCamera camera;
  camera.Init();
  camera.mEye = FVECTOR{0.0f, 500.0f, 0.0f, 1.0f};
  CView view;
  view.Init(0);
  view.SetCamera(&camera);
  CView::SetCurrent(&view);
  const struct Case {
    float x;
    bool result;
    uint8_t value;
    float t;
  } cases[] = {{100.0f, true, 200, 0.0f}, {50.0f, true, 200, 0.0f}, {300.0f, true, 100, 0.5f}, {500.0f, false, 7, 7.0f}};
  for (const Case& c : cases) {
    const FVECTOR at{c.x, 0.0f, 0.0f, 1.0f};
    // The 7s are markers: at the far limit the call returns false and must leave both outputs
    // alone.
    uint8_t value = 7;
    float t = 7.0f;
    EXPECT_EQ(UtilCalcCameraFadeXZ(&value, &t, &at, 500.0f, 100.0f, 0, 200), c.result) << c.x;
    EXPECT_EQ(value, c.value) << c.x;
    EXPECT_FLOAT_EQ(t, c.t) << c.x;
  }
  // Directly below the eye the XZ distance is 0, but the 3D form measures the full 500 and
  // refuses.
  const FVECTOR below{0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t value = 0;
  float t = 0.0f;
  EXPECT_FALSE(UtilCalcCameraFade(&value, &t, &below, 500.0f, 100.0f, 0, 200)) << "500 away in 3D";
  CView::SetCurrent(nullptr);
  AssertRecorder asserts;
  EXPECT_FALSE(UtilCalcCameraFadeXZ(&value, &t, &below, 500.0f, 100.0f, 0, 200));
  EXPECT_EQ(asserts.Count(), 1u) << "no camera";
}

// The mask names the polygons that an owner passes through, so the same point has different ground
// for different kinds.
TEST_F(UtilityFuncTest, ProbesUseTheMaskOfTheOwnersKind) {
  const struct Case {
    uint8_t kind;
    uint32_t mask;
  } cases[] = {{ACTOR_KIND_PLAYER, 0x40}, {ACTOR_KIND_PLAYER_WEAPON, 0}, {ACTOR_KIND_PLAYER_SHELL, 0x02},
               {ACTOR_KIND_ENEMY, 0x10},  {ACTOR_KIND_ENEMY_SHELL, 0x20}, {ACTOR_KIND_STAGE, 0}};
  for (const Case& c : cases) {
    rigs::Actor owner(c.kind);
    EXPECT_EQ(UtilCollisionMaskByKind(&owner), c.mask) << int{c.kind};
  }
  EXPECT_EQ(UtilCollisionMaskByKind(nullptr), 0u);
  const FVECTOR at{1.0f, 50.0f, 2.0f, 1.0f};
  // Without a room or ground the height is 0, the same as for a point standing on the ground; the
  // caller cannot tell them apart.
  EXPECT_EQ(UtilGetHeightAboveGround(&at, nullptr), 0.0f) << "outside a room";
  ASSERT_TRUE(rigs::StartGameHeaps());
  rigs::Room room;
  EXPECT_EQ(UtilGetHeightAboveGround(&at, nullptr), 0.0f) << "no ground";
  // Around the origin a floor at 20 under one at 35 that enemies pass (flag 0x10); around x 300
  // floors at 20, 150 and 175.
  formats::GridSpec spec;
  spec.min[0] = spec.min[2] = -500.0f;
  spec.min[1] = -1100.0f;
  spec.count[1] = 3;
  for (const auto& floor : {formats::FloorQuad(-100, -100, 100, 100, 20), formats::FloorQuad(-100, -100, 100, 100, 35, 0x10),
                            formats::FloorQuad(200, -100, 400, 100, 20), formats::FloorQuad(200, -100, 400, 100, 150),
                            formats::FloorQuad(200, -100, 400, 100, 175)}) {
    spec.polygons.insert(spec.polygons.end(), floor.begin(), floor.end());
  }
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(spec)));
  rigs::Actor enemy(ACTOR_KIND_ENEMY);
  rigs::Actor player(ACTOR_KIND_PLAYER);
  // From y 50 the enemy passes the floor at 35 and finds the one at 20, 30 below; the player stops
  // at 35, 15 below.
  EXPECT_NEAR(UtilGetHeightAboveGround(&at, &enemy), 30.0f, 1e-3f);
  EXPECT_NEAR(UtilGetHeightAboveGround(&at, &player), 15.0f, 1e-3f);
  // On the ground when it lies within the limit below.
  FVECTOR feet{1.0f, 40.0f, 2.0f, 0.0f};
  EXPECT_FALSE(UtilSetOnGround(-5.0f, &feet, nullptr, &enemy)) << "20 below, 15 allowed";
  EXPECT_EQ(feet.y, 40.0f);
  EXPECT_TRUE(UtilSetOnGround(-12.0f, &feet, nullptr, &enemy));
  EXPECT_NEAR(feet.y, 20.0f, 1e-3f);
  // The probe starts 130 above the feet: the floor at 150 is taken, the one at 175 is not.
  FVECTOR high{300.0f, 40.0f, 0.0f, 1.0f};
  EXPECT_TRUE(UtilSetOnGround(-10.0f, &high, nullptr, &enemy));
  EXPECT_NEAR(high.y, 150.0f, 1e-3f);
  room.stage.BindScenery(nullptr, 0);
  // The earlier success moved the feet to 20. They go back to 40 so that an unchanged position
  // cannot pass for a hit.
  feet.y = 40.0f;
  EXPECT_FALSE(UtilSetOnGround(-100.0f, &feet, nullptr, &enemy)) << "scenery collision switched off";
}

// The first call finds no scenery and must leave the position alone, because the second call
// reuses it with a floor at y 0.
TEST_F(UtilityFuncTest, ABounceComesBackInFrontOfThePlaneAndReflects) {
  ASSERT_TRUE(rigs::StartGameHeaps());
  rigs::Room room;
  const FVECTOR previous{0.0f, 10.0f, 0.0f, 1.0f};
  FVECTOR position{0.0f, -10.0f, 0.0f, 1.0f};
  FVECTOR displacement{0.0f, -20.0f, 0.0f, 0.0f};
  EXPECT_FALSE(UtilBounce(&position, &previous, &displacement, 0.5f, nullptr, nullptr)) << "no hit";
  EXPECT_EQ(position.y, -10.0f);
  formats::GridSpec spec;
  spec.min[0] = spec.min[1] = spec.min[2] = -500.0f;
  spec.polygons = formats::FloorQuad(-100, -100, 100, 100, 0);
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(spec)));
  EXPECT_TRUE(UtilBounce(&position, &previous, &displacement, 0.5f, nullptr, nullptr));
  // d1 = 10, d2 = 10: ratio (10 + 5) / 20 = 0.75, so y = 10 - 15 = -5, mirrored to 5.
  EXPECT_FLOAT_EQ(position.y, 5.0f);
  EXPECT_FLOAT_EQ(position.w, 1.0f);
  // The downward 20 is turned upward and scaled by the factor 0.5, which leaves 10.
  EXPECT_FLOAT_EQ(displacement.y, 10.0f);
}

// A request records the mode and up to four objects and clears the changed mark, which a step
// request sets again. Mode 5 fills the slots from the room's enemies of id 44 in list order, and
// keeps the caller's objects if there are none. Mode 15 is reported but still written.
TEST_F(UtilityFuncTest, BossCameraRequestsAndTheGroupOfEnemyFortyFour) {
  rigs::Actor target, second;
  UtilReqBossCamera(3, &target, &second);
  EXPECT_EQ(gBossCameraRequest.mode, 3);
  EXPECT_EQ(gBossCameraRequest.object[0], &target);
  EXPECT_EQ(gBossCameraRequest.object[1], &second) << "the second object takes slot 1";
  EXPECT_EQ(gBossCameraRequest.changed, 0);
  UtilReqBossCameraStep(4);
  EXPECT_EQ(gBossCameraRequest.changed, 1);
  EXPECT_EQ(gBossCameraRequest.subStep, 4);
  AssertRecorder asserts;
  UtilReqBossCamera(15, &target, nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(gBossCameraRequest.mode, 15) << "the record keeps what was written";

  rigs::Room room;
  UtilReqBossCamera(5, &target, &second);
  EXPECT_EQ(gBossCameraRequest.object[0], &target) << "no enemy of id 44";
  EXPECT_EQ(gBossCameraRequest.object[1], &second);
  rigs::Actor a(ACTOR_KIND_ENEMY, 44), b(ACTOR_KIND_ENEMY, 12), c(ACTOR_KIND_ENEMY, 44), d(ACTOR_KIND_ENEMY, 44),
      e(ACTOR_KIND_ENEMY, 44), f(ACTOR_KIND_ENEMY, 44);
  // Enemy b has another id and is skipped without using up a slot, so c follows a directly.
  rigs::SetEnemies({&a, &b, &c, &d, &e, &f});
  UtilReqBossCamera(5, &target, &second);
  EXPECT_EQ(gBossCameraRequest.object[0], &a);
  EXPECT_EQ(gBossCameraRequest.object[1], &c) << "the list replaces the second object";
  EXPECT_EQ(gBossCameraRequest.object[2], &d);
  EXPECT_EQ(gBossCameraRequest.object[3], &e) << "four slots; the fifth is not listed";
  // A later request of another mode names no second object.
  UtilReqBossCamera(6, &target, nullptr);
  EXPECT_EQ(gBossCameraRequest.object[1], nullptr);
  EXPECT_EQ(gBossCameraRequest.object[3], nullptr);

  // An enemy that goes leaves the request: the camera never reads a freed boss.
  UtilReqBossCamera(5, &target, nullptr);
  {
    rigs::Actor gone(ACTOR_KIND_ENEMY, 44);
    rigs::SetEnemies({&a, &gone});
    UtilReqBossCamera(5, &target, nullptr);
    ASSERT_EQ(gBossCameraRequest.object[1], &gone);
    // The list lets go of the enemy before it is destroyed, so it never holds a dead pointer. The
    // request loses only that slot and keeps a.
    rigs::SetEnemies({&a});
  }
  EXPECT_EQ(gBossCameraRequest.object[0], &a);
  EXPECT_EQ(gBossCameraRequest.object[1], nullptr);
  {
    // This actor was never put in the enemy list, so its destruction alone has to clear the slot.
    rigs::Actor boss;
    UtilReqBossCamera(3, &boss, nullptr);
  }
  EXPECT_EQ(gBossCameraRequest.object[0], nullptr);
}

// Set numbers do not simply follow the ids: 53 and 54 share set 32. An id without a set is
// reported and returned unchanged, but 42, 59 and 61 also return themselves without a report, so
// the result alone does not show a missing set.
TEST_F(UtilityFuncTest, EnemySoundSets) {
  const struct Case {
    int id;
    int set;
    bool reported;
  } cases[] = {{0, 0, false},   {23, 0, false},  {24, 6, false},  {26, 8, false},  {27, 27, true},  {28, 10, false},
               {32, 14, false}, {33, 33, true},  {34, 16, false}, {41, 23, false}, {42, 42, false}, {43, 25, false},
               {44, 26, false}, {45, 45, true},  {48, 48, true},  {49, 28, false}, {52, 31, false}, {53, 32, false},
               {54, 32, false}, {55, 34, false}, {56, 56, true},  {57, 57, true},  {58, 35, false}, {59, 59, false},
               {61, 61, false}, {62, 37, false}, {63, 63, true},  {-1, -1, true}};
  for (const Case& c : cases) {
    // A new recorder for each id keeps the reports of earlier cases out of its count.
    AssertRecorder asserts;
    EXPECT_EQ(UtilEnemySoundSet(c.id), c.set) << c.id;
    EXPECT_EQ(asserts.Count(), c.reported ? 1u : 0u) << c.id;
  }
}

// All three candidates count as locked, but the damage goes only to the two enemies, with the
// player as the attacker. The plain call kills; the typed call lands a light hit instead, so the
// deaths stay at 1.
TEST_F(UtilityFuncTest, LockOnBroadcastsReachEveryLockedActorFromThePlayer) {
  rigs::Room room;
  // The middle candidate is a stage object: not an entry.
  rigs::LockOnEnemy first(0.0f, 0.0f, 100.0f), stage(0.0f, 0.0f, 200.0f, ACTOR_KIND_STAGE), second(0.0f, 0.0f, 300.0f);
  rigs::LockOnFrame({&first, &stage, &second});
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 3);
  UtilDamageLockOnTargets(nullptr);
  EXPECT_EQ(first.deaths, 1);
  EXPECT_EQ(second.deaths, 1);
  EXPECT_EQ(first.lastAttacker, static_cast<IActor*>(room.player.get()));
  SAttackStatus status{};
  status.enemyReaction = 2;
  UtilDamageLockOnTargetsType(&status, 5);
  EXPECT_EQ(status.enemyReaction, 5) << "the caller's record takes the type";
  EXPECT_EQ(second.lightHits, 1);
  EXPECT_EQ(second.lastHitKind, 5);
  // 255 is no type of its own: the hit still lands, using the 5 left in the record by the call
  // before.
  UtilDamageLockOnTargetsType(&status, 255);
  EXPECT_EQ(status.enemyReaction, 5) << "255 keeps the type";
  EXPECT_EQ(first.deaths, 1);
  EXPECT_EQ(first.lightHits, 2);
  EXPECT_FLOAT_EQ(UtilDistToPlayer(&room.player->mPos), 0.0f);
}

// With no player the distance is the largest float, so a test for being near the player fails
// without a special case.
TEST_F(UtilityFuncTest, WithoutAPlayerTheDistanceIsFar) {
  const FVECTOR point{0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(UtilDistToPlayer(&point), FLT_MAX);
}

}  // namespace
