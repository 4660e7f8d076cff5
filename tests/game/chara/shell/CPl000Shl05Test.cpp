/*
 * Steps the shell frame by frame and checks when its attack sphere is registered for the collision
 * pass, which attack row it carries and when the shell stops running. The tests set the owner's
 * action, yaw and position first, create the shell at the owner's position, then run a frame
 * before reading its spheres. The kind argument picks the behaviour, and for kind 3 the last
 * argument also picks size and row.
 */
#include "game/chara/shell/CPl000Shl05.h"

#include <gtest/gtest.h>

#include "game/player/PlayerDefs.h"
#include "low/LittleEndian.h"
#include "tests/game/chara/shell/ShellFixture.h"

namespace {

using test::ShellTest;

bool Registered(const CCollision* volume) { return volume != nullptr && volume->mState == COLLISION_STATE_REGISTERED; }
// The sphere's radius as its shape record gives it (an attack sphere is swept in world space).
float Radius(const CCollision* volume) { return ReadF32LE(volume->mpShape + 32); }

// Kind 0 follows the rider (action 34) with its offset (0, 50, 50) turned by the move yaw.
TEST_F(ShellTest, TheRideVolumeFollowsTheRiderAndEndsWithTheRide) {
  owner->mAction = eActRide;
  // A quarter of the 65536-step turn. It swings the offset (0, 50, 50) to (50, 50, 0), so the
  // centre lands 50 to the side in x and keeps the owner's z of 100.
  owner->mTargetYaw = 0x4000;  // facing +x
  CPl000Shl05* volume = dynamic_cast<CPl000Shl05*>(CPl000Shl05::Create(owner.get(), &owner->mPos, 0, 0));
  Frame();
  std::vector<CCollision*> spheres = Volumes(volume);
  ASSERT_EQ(spheres.size(), 1u);
  EXPECT_TRUE(Registered(spheres[0]));
  EXPECT_EQ(spheres[0]->mpAttackStatus, &rows[25]);
  EXPECT_EQ(spheres[0]->mHitMask, 0x100u);
  EXPECT_FLOAT_EQ(Radius(spheres[0]), 80.0f);
  EXPECT_NEAR(spheres[0]->mCentre.x, 550.0f, 1e-3f);
  EXPECT_NEAR(spheres[0]->mCentre.y, 50.0f, 1e-3f);
  EXPECT_NEAR(spheres[0]->mCentre.z, 100.0f, 1e-3f);

  // Moving the owner after the set-up proves that the centre is taken from the owner again in the
  // next frame.
  owner->mPos.z = 300.0f;
  Frame();
  EXPECT_NEAR(spheres[0]->mCentre.z, 300.0f, 1e-3f);
  owner->mAction = eActNeutral;
  Frame();
  EXPECT_FALSE(Running(volume));
}

TEST_F(ShellTest, ARideVolumeMadeOutsideTheRideNeverJoinsAPass) {
  owner->mAction = eActNeutral;
  CPl000Shl05* volume = dynamic_cast<CPl000Shl05*>(CPl000Shl05::Create(owner.get(), &owner->mPos, 0, 0));
  Frame();
  EXPECT_FALSE(Running(volume));
  // The stopped shell alone would not prove this: the sphere could still have been entered in a
  // list before the shell ended.
  for (int list = 0; list < COLLISION_GAME_LISTS; ++list) EXPECT_EQ(room->collisionGame.GetListHead(list), nullptr);
}

TEST_F(ShellTest, TheJumpOffVolumeTakesOnePass) {
  CPl000Shl05* volume = dynamic_cast<CPl000Shl05*>(CPl000Shl05::Create(owner.get(), &owner->mPos, 1, 0));
  Frame();
  ASSERT_EQ(Volumes(volume).size(), 1u);
  EXPECT_TRUE(Registered(Volumes(volume)[0]));
  EXPECT_FLOAT_EQ(Radius(Volumes(volume)[0]), 40.0f);
  EXPECT_EQ(Volumes(volume)[0]->mpAttackStatus, &rows[26]);
  Frame();
  EXPECT_FALSE(Running(volume));
}

// The transformation burst is in the passes from 5 to 10 frames after it was made, whatever the
// time rate; its size and row follow the row byte.
TEST_F(ShellTest, TheBurstTakesPartFromFiveToTenPlainFrames) {
  // At half rate a scaled timer would shift and stretch the window, so the same frame numbers show
  // that plain frames are counted.
  gWorkRate.mRate[2] = 0.5f;
  struct Case {
    int units;
    float radius;
  };
  for (const Case& c : {Case{0, 200.0f}, Case{4, 300.0f}, Case{7, 500.0f}}) {
    SCOPED_TRACE(c.units);
    CPl000Shl05* burst = dynamic_cast<CPl000Shl05*>(CPl000Shl05::Create(owner.get(), &owner->mPos, 3, c.units));
    std::vector<int> inPass;
    for (int frame = 1; frame <= 12 && Running(burst); ++frame) {
      Frame();
      const std::vector<CCollision*> spheres = Volumes(burst);
      if (!spheres.empty() && Registered(spheres[0])) {
        inPass.push_back(frame);
        EXPECT_FLOAT_EQ(Radius(spheres[0]), c.radius);
        // The row is 52 plus the argument: 0 gives 52, 4 gives 56 and 7 gives 59.
        EXPECT_EQ(spheres[0]->mpAttackStatus, &rows[52 + c.units]);
        EXPECT_NEAR(spheres[0]->mCentre.y, 150.0f, 1e-3f);
      }
    }
    // Frame 1 is the first after creation, so five frames pass before the sphere joins, and frame
    // 10 is its last.
    EXPECT_EQ(inPass, (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_FALSE(Running(burst));
    rigs::EffectEnv::EndAllWorks();
  }
}

}  // namespace
