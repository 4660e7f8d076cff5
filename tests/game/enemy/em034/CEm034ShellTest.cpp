/*
 * Flies the gunner boss's six kinds of shot without a full fight and checks how they move, which
 * collision group and attack data they take, and how they end. A test makes a shot through its
 * static Create, runs frames, the first of which is the shot's set-up, and then reads the shot's
 * state directly. The main state is mStep[0]: 1 is flight, 2 is the blast of the grenade and the
 * large shot, and 3 is the wire's ending. Style awards are read from the player's counter before
 * and after a hit, so only the difference matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemy/em034/CEm034.h"
#include "game/enemy/em034/CEm034Shl00.h"
#include "game/enemy/em034/CEm034Shl01.h"
#include "game/enemy/em034/CEm034Shl02.h"
#include "game/enemy/em034/CEm034Shl03.h"
#include "game/enemy/em034/CEm034Shl04.h"
#include "game/enemy/em034/CEm034Shl05.h"
#include "game/player/CStylishCount.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "low/LittleEndian.h"
#include "tests/game/enemy/em034/Em034Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/EnemyRoomFrame.h"

namespace {

using namespace test;
using namespace rigs;

using Em034ShellTest = Em034Fixture;

// Reads the float at byte 32 of shape record n straight from the shot's raw little-endian shape
// block. There is no range check, so n must be a record the shot really has; the tests use 0.
float ShapeRadius(const CEm034Shell* shell, int n) {
  return ReadF32LE(shell->mShapes + n * COLLISION_SHAPE_BYTES + 32);
}

// The player's points of style, counting those a promotion to the next rank took.
float StylePoints(rigs::Room& room) {
  const CStylishCount* count = room.player->GetStylishCount();
  // A promotion lowers mPoints while raising mRank, so each rank is worth the difference between
  // the two constants. Without that term, an award that crosses a rank boundary would seem too
  // small or even negative.
  return count->mPoints + static_cast<float>(count->mRank) * (STYLISH_RANK_POINTS - STYLISH_RESTART_POINTS);
}

TEST_F(Em034ShellTest, ABulletFliesStraightFor120FramesInTheEnemyOrTheAllyGroup) {
  AssertRecorder quiet;
  CEm034Shl00* bullet = CEm034Shl00::Create(FVECTOR{0.0f, 300.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 35.0f, 0.0f}, 0);
  CEm034Shl00* ally = CEm034Shl00::Create(FVECTOR{0.0f, 600.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 35.0f, 0.0f}, 1);
  ASSERT_NE(bullet, nullptr);
  ASSERT_NE(ally, nullptr);
  world.Frames(11);  // the set-up and ten frames of flight
  // Ten frames at 35 a frame make 350, and the unchanged height shows that no gravity acts on the
  // bullet.
  EXPECT_NEAR(bullet->mPos.z, 350.0f, 0.01f);
  EXPECT_NEAR(bullet->mPos.y, 300.0f, 0.01f);
  EXPECT_EQ(bullet->mCollision.mGroup, 3);
  EXPECT_EQ(bullet->mCollision.mHitMask, 0x30443u);
  EXPECT_EQ(bullet->mCollision.GetAttackStatus(), &kEm034AttackStatus[0]);
  // The last argument of Create, 1 here, picks the ally's side: another group, another hit mask,
  // and row 5 of the attack table instead of row 0.
  EXPECT_EQ(ally->mCollision.mGroup, 1);
  EXPECT_EQ(ally->mCollision.mHitMask, 0x3050cu);
  EXPECT_EQ(ally->mCollision.GetAttackStatus(), &kEm034AttackStatus[5]);
  // This makes 119 frames in total, just short of the lifetime. The four frames after it bring the
  // total to 123, which leaves room for the set-up frame and the removal.
  world.Frames(108);
  EXPECT_FALSE(bullet->IsGone());
  world.Frames(4);
  EXPECT_TRUE(bullet->IsGone());
  EXPECT_TRUE(ally->IsGone());
}

// The bullet's and the launcher shot's trails run in the standard effect rate group, as every
// effect made through the standard create does, and end with the shot.
TEST_F(Em034ShellTest, TheStraightShotsTrailsTakeTheStandardRateGroup) {
  AssertRecorder quiet;
  // The effects are registered before the shots are made, because the test expects a trail on both
  // after their first frame.
  world.RegisterEffects({{EFFECT_KIND_VALUE, 463}, {EFFECT_KIND_VALUE, 276}});
  const FVECTOR at{0.0f, 300.0f, 0.0f, 1.0f};
  const FVECTOR v{0.0f, 0.0f, 35.0f, 0.0f};
  CEm034Shell* shots[] = {CEm034Shl00::Create(at, v, 0), CEm034Shl05::Create(at, v, 0)};
  for (CEm034Shell* shot : shots) ASSERT_NE(shot, nullptr);
  world.Frames(1);
  for (CEm034Shell* shot : shots) {
    const CEffectBase* trail = shot->Trail();
    ASSERT_NE(trail, nullptr);
    // Masking before comparing demands the whole standard group but lets the trail belong to
    // further rate groups as well.
    EXPECT_EQ(trail->mRateMask & EFFECT_RATE_STD, EFFECT_RATE_STD);
    EXPECT_EQ(trail->mEndFlag, 1);
  }
}

TEST_F(Em034ShellTest, APlayerAttackParriesABulletForAHundredStylePointsAndShootsDownALauncherShotForAThousand) {
  AssertRecorder quiet;
  CollisionActor sword{0, {{COLLISION_ENTRY_ATTACK, Sphere(60.0f)}}, ACTOR_KIND_PLAYER};
  // The sword waits at z 200 with a radius of 60, so a shot leaving z 0 at 20 a frame meets it
  // within about seven frames of flight.
  sword.Place(0, 0.0f, 300.0f, 200.0f);
  sword.Activate(0);
  struct Case {
    bool launcher;
    float points;
  } cases[] = {{false, 100.0f}, {true, 1000.0f}};
  for (const Case& c : cases) {
    const FVECTOR at{0.0f, 300.0f, 0.0f, 1.0f};
    const FVECTOR v{0.0f, 0.0f, 20.0f, 0.0f};
    CEm034Shell* shot = c.launcher ? static_cast<CEm034Shell*>(CEm034Shl05::Create(at, v, 0))
                                   : static_cast<CEm034Shell*>(CEm034Shl00::Create(at, v, 0));
    ASSERT_NE(shot, nullptr);
    const float before = StylePoints(room);
    // Steps 0 and 1 are set-up and flight. The loop stops on the frame the shot leaves them, so
    // its position still shows where it was hit; an untouched shot could pass z 400 within the 30
    // frames.
    for (int f = 0; f < 30 && shot->mStep[0] <= 1; ++f) EnemyRoomFrame(room, world, sword);
    EXPECT_NE(shot->mStep[0], 1) << c.launcher;
    EXPECT_NEAR(StylePoints(room) - before, c.points, 0.01f) << c.launcher;
    EXPECT_LT(shot->mPos.z, 400.0f) << c.launcher;
  }
}

TEST_F(Em034ShellTest, AMissileLocksOnOnlyAfterThreeCheckPointsAndWithin800) {
  AssertRecorder quiet;
  Player(2500.0f, 0.0f, 2400.0f);
  CEm034Shl01* missile = CEm034Shl01::Create(FVECTOR{2500.0f, 400.0f, 1200.0f, 1.0f}, 0, 1);
  ASSERT_NE(missile, nullptr);
  world.Frames(2);
  EXPECT_EQ(missile->mLocked, 0);
  EXPECT_EQ(missile->mCheckPoint, 1);  // the nearest is 0, then one up
  EXPECT_EQ(missile->mCollision.GetAttackStatus(), &kEm034AttackStatus[1]);
  // Sets the count by hand to one short of the three needed, which saves flying the missile round
  // the ring.
  missile->mReached = 2;
  world.Frames(1);
  EXPECT_EQ(missile->mLocked, 0);
  // Three check points reached but the player far away: no lock.
  missile->mReached = 3;
  Player(20000.0f, 0.0f, 20000.0f);
  world.Frames(1);
  EXPECT_EQ(missile->mLocked, 0);
  // Within 800 of the player's first bone (its position when the bones are absent).
  CBone* top = room.player->mpBone[room.player->GetBoneTop()];
  if (top != nullptr && top->mpWorld != nullptr) {
    // Row 3 of the matrix is the bone's translation. The player's own position stays far away, so
    // a lock here proves that the bone is what gets measured. An offset of 500 leaves 300 to spare
    // for the missile's movement in the frame.
    top->mpWorld->m[3][0] = missile->mPos.x + 500.0f;
    top->mpWorld->m[3][1] = missile->mPos.y;
    top->mpWorld->m[3][2] = missile->mPos.z;
    world.Frames(1);
    EXPECT_EQ(missile->mLocked, 1);
    EXPECT_EQ(missile->mMove.maxTurn, 600);
  }
}

TEST_F(Em034ShellTest, AMissileKeepsFlyingPastItsHomingTime) {
  AssertRecorder quiet;
  Player(20000.0f, 0.0f, 20000.0f);
  CEm034Shl01* missile = CEm034Shl01::Create(FVECTOR{2500.0f, 600.0f, 2400.0f, 1.0f}, 1, 0);
  ASSERT_NE(missile, nullptr);
  world.Frames(1);
  // Shortened only after the set-up frame, so that the eight frames below run well past the end of
  // homing.
  missile->mMove.homingTime = 2.0f;
  std::vector<uint8_t> homing;
  for (int f = 0; f < 8; ++f) {
    world.Frames(1);
    homing.push_back(missile->mMove.homing);
  }
  EXPECT_FALSE(missile->IsGone());
  // Off and on again on alternate frames.
  int changes = 0;
  // Eight samples give seven neighbouring pairs. A run such as 1, 1, 0, 1, 0, 1, 0, 1 has six
  // changes, so asking for four leaves slack for when the switching begins.
  for (size_t i = 1; i < homing.size(); ++i) changes += homing[i] != homing[i - 1] ? 1 : 0;
  EXPECT_GE(changes, 4);
}

TEST_F(Em034ShellTest, AGrenadeThatBouncesSlowlyStopsAndItsBlastReaches200ForThreeFrames) {
  AssertRecorder quiet;
  CEm034Shl04* grenade = CEm034Shl04::Create(FVECTOR{0.0f, 20.0f, 0.0f, 1.0f}, FVECTOR{3.0f, 0.0f, 0.0f, 0.0f}, 90.0f);
  ASSERT_NE(grenade, nullptr);
  for (int f = 0; f < 60 && grenade->mStopped == 0; ++f) world.Frames(1);
  EXPECT_EQ(grenade->mStopped, 1);
  const FVECTOR rest = grenade->mPos;
  world.Frames(5);
  EXPECT_NEAR(grenade->mPos.x, rest.x, 0.01f);
  EXPECT_NEAR(grenade->mPos.z, rest.z, 0.01f);
  EXPECT_FLOAT_EQ(ShapeRadius(grenade, 0), 10.0f);
  // The shape keeps its flight radius of 10 while the grenade lies still; only the change to step
  // 2 widens it to 200.
  for (int f = 0; f < 120 && grenade->mStep[0] == 1; ++f) world.Frames(1);
  EXPECT_EQ(grenade->mStep[0], 2);
  EXPECT_FLOAT_EQ(ShapeRadius(grenade, 0), 200.0f);
  EXPECT_EQ(grenade->mList[0], 1);
  int blast = 0;
  // The cap of 10 keeps a grenade that never goes from hanging the test. The range of 3 to 5
  // allows for the frames spent on entering the blast and on removal.
  while (!grenade->IsGone() && blast < 10) {
    world.Frames(1);
    ++blast;
  }
  EXPECT_TRUE(grenade->IsGone());
  EXPECT_GE(blast, 3);
  EXPECT_LE(blast, 5);
}

TEST_F(Em034ShellTest, TheLargeShotExplodesWithRadius300AndShotDownPays1000) {
  AssertRecorder quiet;
  Player(20000.0f, 0.0f, 20000.0f);
  Em034Package package;
  CEmItems items;
  items.Bind(package.get());
  CEm034Shl02* shot = CEm034Shl02::Create(FVECTOR{0.0f, 500.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 1.0f, 0.0f}, items, 0);
  ASSERT_NE(shot, nullptr);
  world.Frames(1);
  EXPECT_NEAR(shot->mPos.x, 18.6f, 0.01f);
  EXPECT_EQ(shot->mCollision.GetAttackStatus(), &kEm034AttackStatus[2]);
  // With the player far off there is nothing to hit, so only the end of the homing time can set
  // off the blast.
  for (int f = 0; f < 130 && shot->mStep[0] == 1; ++f) world.Frames(1);
  EXPECT_EQ(shot->mStep[0], 2);  // its homing time ran out
  EXPECT_FLOAT_EQ(ShapeRadius(shot, 0), 300.0f);

  CEm034Shl02* second =
      CEm034Shl02::Create(FVECTOR{0.0f, 500.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 1.0f, 0.0f}, items, 1);
  ASSERT_NE(second, nullptr);
  world.Frames(2);
  EXPECT_EQ(second->mCollision.GetAttackStatus(), &kEm034AttackStatus[6]);
  const float before = StylePoints(room);
  SAttackStatus blow{};
  blow.damage = 30.0f;
  // Two blows of 30 are needed: the first leaves the shot in flight and the second ends it. The
  // award is measured across both, so it is paid once. The blows are passed in directly, with no
  // attacker or hit position.
  second->Damage(&blow, nullptr, nullptr);
  EXPECT_EQ(second->mStep[0], 1);
  second->Damage(&blow, nullptr, nullptr);
  EXPECT_EQ(second->mStep[0], 2);
  EXPECT_NEAR(StylePoints(room) - before, 1000.0f, 0.01f);
}

TEST_F(Em034ShellTest, TheWireEndsWhenItsOwnerLeavesTheWireActionsOrIsGone) {
  AssertRecorder quiet;
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  for (int32_t action : {94, 95, 96, 98, 99, 144}) EXPECT_TRUE(CEm034Shl03::KeepsWire(action)) << action;
  // Action 97 lies between wire actions but drops the wire, so a plain range check from 94 to 99
  // would be wrong.
  for (int32_t action : {93, 97, 0, 143}) EXPECT_FALSE(CEm034Shl03::KeepsWire(action)) << action;

  boss->ChangeAction(94);
  CEm034Shl03* wire =
      CEm034Shl03::Create(boss->mPos, FVECTOR{0.0f, 50.0f, 0.0f, 0.0f}, boss->mItems, boss);
  ASSERT_NE(wire, nullptr);
  // The wire is moved by hand, set-up first and then one step of 50 upwards. Running world frames
  // would also run the boss, whose own thinking could change the action under test.
  wire->Move();
  wire->Move();
  EXPECT_EQ(wire->mStep[0], 1);
  EXPECT_GT(wire->mPos.y, boss->mPos.y + 40.0f);
  boss->ChangeAction(97);  // landed
  wire->Move();
  EXPECT_EQ(wire->mStep[0], 3);

  boss->ChangeAction(94);
  CEm034Shl03* second = CEm034Shl03::Create(boss->mPos, FVECTOR{0.0f, 50.0f, 0.0f, 0.0f}, boss->mItems, boss);
  ASSERT_NE(second, nullptr);
  second->Move();
  second->Move();
  EXPECT_EQ(second->mStep[0], 1);
  // The boss leaves the fixture's list before she is killed, so the list keeps no pointer to her
  // once she is freed.
  made.clear();
  boss->RequestKill();
  world.Frames(1);
  second->Move();
  EXPECT_EQ(second->mStep[0], 3);  // the gone owner is not read
  second->Move();
  EXPECT_TRUE(second->IsGone());
}

}  // namespace
