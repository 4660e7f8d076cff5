/*
 * Exercises the ghost a dying enemy leaves behind by running it against a rig owner in a simulated
 * world. The fixture builds the owner, and a helper hands its address, a model package and a set
 * of source joints to a new ghost and starts it. Stepping the world's frames then drives the
 * ghost, and the tests read its joints, its life state and the owner's kept slot. One test uses
 * the owner's own joints instead, and the last lets a reaction create the ghost.
 */
#include "game/enemy/CNonPlayerDeathEffect.h"

#include <gtest/gtest.h>

#include "game/enemy/CNonPlayerDeath.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "tests/support/TestBones.h"

namespace {

// A ghost over 39 free-standing source joints, each joint's matrix marked by its index in m[3][3]
// and m[0][3].
class CNonPlayerDeathEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = rigs::RigEnemy::Create(&record, &ownerPackage);
    ASSERT_NE(owner, nullptr);
    // Marks run from 1 to NPD_JOINT_MAX, so a ghost matrix still holding zero there never counts
    // as copied.
    for (int i = 0; i < NPD_JOINT_MAX; ++i) source.worlds[i].m[0][3] = static_cast<float>(i + 1);
  }
  // The joint count can be set below the size of the pointer array, which imitates an owner with
  // fewer joints. Creation may yield null, so callers assert on the result before using it.
  CNonPlayerDeathEffect* Ghost(rigs::EnemyPackage& package, int ownerJoints = NPD_JOINT_MAX) {
    SDeathEffectParam param;
    param.owner = owner;
    param.model = package.Item(rigs::ENEMY_ITEM_GHOST);
    param.motion = package.Motions();
    param.joints = source.pointers.data();
    param.jointCount = ownerJoints;
    CNonPlayerDeathEffect* ghost = CNonPlayerDeathEffect::Create(&param);
    if (ghost != nullptr) ghost->Start();
    return ghost;
  }
  // How many of the ghost's joints carry their source's mark.
  static int Copied(const CNonPlayerDeathEffect* ghost) {
    int n = 0;
    for (int i = 0; i < DEATH_EFFECT_JOINTS; ++i) {
      const CBone* bone = ghost->mpJoint[i];
      // A missing bone or matrix counts as not copied. Exact comparison is fine because small
      // whole numbers are exact in a float.
      n += bone != nullptr && bone->mpWorld != nullptr && bone->mpWorld->m[0][3] == static_cast<float>(i + 1);
    }
    return n;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage ownerPackage;
  SEnemyCreateData record = rigs::EnemyRecord(0);
  rigs::RigEnemy* owner = nullptr;
  test::TestBones<NPD_JOINT_MAX> source;
};

TEST_F(CNonPlayerDeathEffectTest, GhostsCopyTheirOwnersJointsWithinBothSidesOneFewerForIds8_12_25) {
  // The expected count is the smaller of both joint counts, less one for ids 8, 12 and 25: 23
  // against 39 with id 8 gives 22, and 10 against 39 with id 25 gives 9. Id 24 loses none.
  const struct {
    int ghostJoints, ownerJoints, ownerId, copied;
  } cases[] = {{23, 39, 0, 23},  {23, 39, 8, 22}, {23, 39, 12, 22}, {23, 39, 25, 22},
               {23, 39, 24, 23}, {23, 10, 0, 10}, {10, 39, 25, 9}};
  for (const auto& c : cases) {
    rigs::EnemyPackage package{rigs::PackageOf(c.ghostJoints)};
    owner->mId = static_cast<uint8_t>(c.ownerId);
    CNonPlayerDeathEffect* ghost = Ghost(package, c.ownerJoints);
    ASSERT_NE(ghost, nullptr);
    world.Frames(1);
    EXPECT_EQ(Copied(ghost), c.copied) << c.ghostJoints << " joints, owner " << c.ownerJoints << " id " << c.ownerId;
    // The package dies with this loop pass, so the ghost using its model has to end first.
    ghost->RequestKill();
    world.Frames(2);
  }
}

TEST_F(CNonPlayerDeathEffectTest, AGhostModelOfMoreJointsThanItsBlocksIsRefused) {
  rigs::EnemyPackage package{rigs::PackageOf(39)};
  // Has to exist before the ghost starts, or the failed check would go unrecorded.
  AssertRecorder asserts;
  CNonPlayerDeathEffect* ghost = Ghost(package);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_TRUE(asserts.Saw("joints <= blocks"));
}

TEST_F(CNonPlayerDeathEffectTest, AGhostLivesEightyMovesThenForgetsItselfInItsOwner) {
  rigs::EnemyPackage package;
  CNonPlayerDeathEffect* ghost = Ghost(package);
  ASSERT_NE(ghost, nullptr);
  owner->Keep(NPD_KEPT_DEATH_EFFECT, ghost);
  world.Frames(1);
  const int start = 1;
  int frames = start;
  // The cap of 200 stops a ghost that never ends from hanging the test. Counting starts at 1 for
  // the frame already run, so 80 passes give 81.
  while (ghost->GetLifeState() == WORK_STATE_RUNNING && frames < 200) {
    world.Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 81) << "80 moves counting the timer down, the 81st ends it";
  EXPECT_EQ(owner->GetKept(NPD_KEPT_DEATH_EFFECT), nullptr);
}

// A ghost its owner no longer keeps (the other ghost's end forgot both) outlives the owner: once the
// owner's work and bones are freed it copies nothing more, reads nothing of it and fades out in
// its last pose.
TEST_F(CNonPlayerDeathEffectTest, AGhostThatOutlivesItsOwnerKeepsItsLastPoseAndReadsNothingOfIt) {
  rigs::EnemyPackage package;
  SDeathEffectParam param;
  param.owner = owner;
  param.model = package.Item(rigs::ENEMY_ITEM_GHOST);
  param.motion = package.Motions();
  param.joints = owner->mpJointWork;  // as the game hands them: the owner's own joints
  param.jointCount = NPD_JOINT_MAX;
  CNonPlayerDeathEffect* ghost = CNonPlayerDeathEffect::Create(&param);
  ASSERT_NE(ghost, nullptr);
  ghost->Start();
  owner->Keep(NPD_KEPT_DEATH_EFFECT, ghost);
  world.Frames(1);
  // Comes before the kill request, so the owner no longer holds the ghost when it goes.
  owner->ForgetDeathWorks();
  owner->RequestKill();
  world.Frames(3);
  ASSERT_TRUE(CWorkRef::Of(owner).IsEmpty()) << "the owner's work is freed";
  ASSERT_FALSE(ghost->IsGone()) << "the ghost outlives it";
  // Taken by value, since the ghost's matrix could change on the next frame.
  const FMATRIX pose = *ghost->mpJoint[0]->mpWorld;
  world.Frames(1);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(ghost->mpJoint[0]->mpWorld->m[r][c], pose.m[r][c]) << "its last pose";
  }
  int frames = 1;
  while (!ghost->IsGone() && frames < 100) {
    world.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(ghost->IsGone()) << "it fades out as before";
  // Four frames had passed before this count began, so a timer that kept running ends below 80,
  // while a restarted one would not.
  EXPECT_LT(frames, 80);
}

TEST_F(CNonPlayerDeathEffectTest, AGhostWithoutItsModelRemovesItselfBeforeItsFirstMove) {
  rigs::EnemyPackage package{rigs::PackageOf(23, false)};
  CNonPlayerDeathEffect* ghost = Ghost(package);
  ASSERT_NE(ghost, nullptr);
  // No frame has run yet, so the kill request must come from creation or start.
  EXPECT_EQ(ghost->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CNonPlayerDeathEffectTest, TheDeathEffectSequenceStartsAGhostFromThePackage) {
  owner->SetReaction(998, nullptr);
  world.Frames(1);
  EXPECT_NE(dynamic_cast<CNonPlayerDeathEffect*>(owner->GetKept(NPD_KEPT_DEATH_EFFECT)), nullptr);
  EXPECT_TRUE(owner->IsSequenceActive(NPD_SEQ_DEATH_EFFECT));
  // With the frame above, 65 frames have run since the reaction.
  world.Frames(64);
  EXPECT_FALSE(owner->IsSequenceActive(NPD_SEQ_DEATH_EFFECT)) << "64 frames";
}

}  // namespace
