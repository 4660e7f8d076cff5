/*
 * Checks an orb shell through its life: set-up, attachment to a boss segment, hold, steered
 * flight, then a burst or a return after being struck. The tests make orbs from the fixture's boss
 * and advance them with Frame, or with CollisionFrame when a target has to be hit. Since frame 0
 * is set-up and frame 1 the attachment, an orb of body 0 is in flight after 52 frames, a count
 * several tests rely on. Expected values are read from the orb's own step, matrix, velocity and
 * collision state.
 */
#include "game/enemy/em023/CEm023Shl00.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkRef.h"
#include "tests/support/Em023ShellRig.h"
#include "rigs/TestActor.h"

namespace {

using namespace test;
using namespace rigs;

struct Em023Orb : ::testing::Test, Em023ShellRig {
  // The same tuning goes to every orb here, so limits such as the top speed of 30 hold across the
  // tests; only the segment and the side vary.
  CEm023Shl00* Make(int body, int side) { return CEm023Shl00::Create(body, side, boss, 1.0f, 30.0f, 300.0f, 0, 0); }
};

TEST_F(Em023Orb, OrbsLaunchByBodyIndexTimesStaggerAfterTheHold) {
  CEm023Shl00* first = Make(0, 0);
  CEm023Shl00* firstOther = Make(0, 1);
  CEm023Shl00* third = Make(2, 0);
  ASSERT_NE(third, nullptr);
  // -1 means not launched yet. The test for a negative value below keeps the first frame seen in
  // flight and ignores the later ones.
  int launchFirst = -1;
  int launchOther = -1;
  int launchThird = -1;
  // Body 2 launches at 51 + 2 * 25 = 101, so 130 frames cover the latest launch with some to
  // spare.
  for (int frame = 0; frame < 130; ++frame) {
    Frame();
    if (launchFirst < 0 && first->SubStep() == EM023_ORB_FLIGHT) launchFirst = frame;
    if (launchOther < 0 && firstOther->SubStep() == EM023_ORB_FLIGHT) launchOther = frame;
    if (launchThird < 0 && third->SubStep() == EM023_ORB_FLIGHT) launchThird = frame;
  }
  // Set-up, attach, then 50 frames of hold (level 0, phase 0) plus 25 per body index.
  EXPECT_EQ(launchFirst, 51);
  EXPECT_EQ(launchOther, launchFirst) << "both sides of a segment together";
  EXPECT_EQ(launchThird, launchFirst + 50);
}

TEST_F(Em023Orb, InFlightItKeepsItsSpeedStaysUnderTheTopAndAbove50) {
  CEm023Shl00* orb = Make(0, 0);
  for (int frame = 0; frame < 52; ++frame) Frame();
  ASSERT_EQ(orb->SubStep(), EM023_ORB_FLIGHT);
  float last = 0.0f;
  // A target far below draws the orb downwards, which puts the lower limit of 50 to the test.
  room.player->mPos = FVECTOR{0.0f, -5000.0f, 3000.0f, 1.0f};  // below the floor line
  for (int frame = 0; frame < 80 && orb->mStep[0] == 1; ++frame) {
    // Frame 30 lies inside the 60 frames of steering, so the orb still reacts to the move.
    if (frame == 30) room.player->mPos = FVECTOR{3000.0f, -5000.0f, -3000.0f, 1.0f};  // a sharp turn
    Frame();
    const float speed = std::sqrt(orb->mVelocity.x * orb->mVelocity.x + orb->mVelocity.y * orb->mVelocity.y +
                                  orb->mVelocity.z * orb->mVelocity.z);
    EXPECT_LE(speed, 30.0f + 1e-3f);
    EXPECT_GE(speed, last - 1e-3f) << "frame " << frame << ": turning never slows the orb";
    EXPECT_GE(orb->mMatrix.m[3][1], 50.0f);
    last = speed;
  }
}

TEST_F(Em023Orb, AStruckOrbTurnsBackAsTheAttackersOnce) {
  CEm023Shl00* orb = Make(0, 0);
  for (int frame = 0; frame < 52; ++frame) Frame();
  ASSERT_EQ(orb->SubStep(), EM023_ORB_FLIGHT);
  TestActor striker(ACTOR_KIND_PLAYER, 7);
  // The strike is delivered directly, without a collision frame. The orb takes over the striker's
  // id, 7, and its top speed rises from 30 to 40.
  orb->Damage(&kEm023AttackStatus[0], &striker, nullptr);
  Frame();
  EXPECT_EQ(orb->SubStep(), EM023_ORB_RETURN);
  EXPECT_EQ(orb->mId, 7);
  EXPECT_EQ(orb->mCollision.GetAttackStatus(), &kEm023AttackStatus[5]);
  EXPECT_EQ(orb->mCollision.mHitMask, 0x20100u);
  EXPECT_FLOAT_EQ(orb->mTopSpeed, 40.0f);
  TestActor other(ACTOR_KIND_PLAYER, 9);
  orb->Damage(&kEm023AttackStatus[0], &other, nullptr);
  EXPECT_EQ(orb->mId, 7) << "a second strike does nothing";
}

// The burst doubles the attack sphere for the frame in which it happens: a target 80 from the
// orb's centre, which the flying sphere of 50 never reaches, is struck by the burst.
TEST_F(Em023Orb, TheBurstsLargerSphereStrikesInTheFrameOfTheBurst) {
  Em023Target target;
  CEm023Shl00* orb = Make(0, 0);
  for (int frame = 0; frame < 52; ++frame) CollisionFrame(target);
  // Stopping once less than one frame of lifetime is left makes the next frame the one that
  // bursts.
  ASSERT_EQ(orb->SubStep(), EM023_ORB_FLIGHT);
  // Past its 60 frames of steering the orb flies straight on until its lifetime runs out.
  for (int frame = 0; frame < 400 && orb->mLifetime >= 1.0f; ++frame) CollisionFrame(target);
  ASSERT_EQ(orb->mStep[0], 1);
  // The target must be in place before the burst frame runs, so the orb's next centre is worked
  // out here: one step of velocity, with the height held at 50 or more. The offset of 80 lies
  // between the flying radius of 50 and the doubled one of 100.
  const float x = orb->mMatrix.m[3][0] + orb->mVelocity.x;
  const float y = std::max(orb->mMatrix.m[3][1] + orb->mVelocity.y, 50.0f);
  const float z = orb->mMatrix.m[3][2] + orb->mVelocity.z;
  target.Place(0, x + 80.0f, y, z);
  CollisionFrame(target);
  ASSERT_EQ(orb->mStep[0], 2) << "the lifetime ran out: the expiry burst";
  EXPECT_EQ(CountEffects(3, 828), 1);
  ASSERT_EQ(target.actor.Count("Damage"), 1);
  EXPECT_EQ(target.actor.calls[0].status, &kEm023AttackStatus[0]);
  EXPECT_EQ(target.actor.calls[0].other, static_cast<IActor*>(orb));
}

TEST_F(Em023Orb, ABrokenSegmentsOrbBurstsAtTheLaunchInsteadOfFlying) {
  CEm023Shl00* orb = Make(1, 0);
  for (int frame = 0; frame < 30; ++frame) Frame();
  // The segment breaks while the orb still holds: body 1 would launch at frame 51 + 25 = 76,
  // within the 60 frames that follow these 30.
  BreakSegment(1);
  bool burst = false;
  for (int frame = 0; frame < 60 && !burst; ++frame) {
    Frame();
    burst = orb->mStep[0] == 2;
  }
  EXPECT_TRUE(burst);
  bool expiry = false;
  for (const MadeEffect& e : EnemyWorld::Effects()) expiry = expiry || (e.kind == 3 && e.no == 828);
  EXPECT_TRUE(expiry);
  EXPECT_EQ(orb->mCollision.GetActiveCount(), 0) << "it never registered its spheres";
}

// Its sounds come from where it is: the first, as it forms at the arm in its first run frame,
// before its actor position was ever set.
TEST_F(Em023Orb, ItsFormingSoundComesFromTheArm) {
  CEm023Shl00* orb = Make(0, 0);
  Frame();  // set-up
  const FVECTOR arm{orb->mMatrix.m[3][0], orb->mMatrix.m[3][1], orb->mMatrix.m[3][2], 1.0f};
  ListenAt(arm);
  const int forming = SoundEntry(54);
  const MseVoiceRequest there = RequestAt(54, arm);
  // A silent request would let the comparison of volumes pass with nothing heard.
  ASSERT_GT(there.volume, 0);
  Frame();  // attach, at the arm's first joint
  ASSERT_EQ(orb->SubStep(), EM023_ORB_HOLD);
  const MseVoiceRequest heard = LastPlayed(forming);
  EXPECT_EQ(heard.volume, there.volume);
  EXPECT_EQ(heard.pan, there.pan);
}

TEST_F(Em023Orb, TheOrbGoesWithItsOwnerAndWithItsSegmentsPoseSerial) {
  CEm023Shl00* orb = Make(0, 0);
  Frame();
  Frame();
  // Segment 0 rides node 1, so this is the serial that the orb of body 0 compares.
  boss->mNodeLap[1] += 1;
  Frame();
  EXPECT_TRUE(orb->IsGone()) << "a new pose while it forms";
  // The checked reference reads null once the orb has ended, where a raw pointer could no longer
  // be used.
  CWorkRef other = CWorkRef::Of(Make(3, 1));
  Frame();
  ASSERT_NE(other.Get(), nullptr);
  boss->RequestKill();
  boss = nullptr;
  Frame();
  EXPECT_EQ(other.Get(), nullptr) << "its owner is held through a checked reference";
}

}  // namespace
