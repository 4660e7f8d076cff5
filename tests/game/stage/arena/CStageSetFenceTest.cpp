/*
 * Drives the fence set through the headless rig, frame by frame, using the player's distance from
 * one stake as its only input. A stake's cycle is waiting, falling, planted, sinking, fading and
 * waiting again, and the tests follow stake 21 through it. Enter has to come first in each run of
 * the set, and PlayerAt takes effect only on the next frame. Exact frame counts matter, because
 * the frame that changes a state does not yet move the stake.
 */
#include "game/stage/arena/CStageSetFence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rigs/StageSetRig.h"
#include "rigs/SoundCapture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/FakePlayer.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
// Stake 21 falls straight down from (2555.6, 2200, 1272.58) to the ground; stake 0 stands far away.
constexpr int kStraight = 21;
constexpr float kX = 2555.6f;
constexpr float kZ = 1272.58f;

class CStageSetFenceTest : public ::testing::Test {
 protected:
  // Returns null when the read fails or leaves anything but a single fence, so callers assert on
  // it before use. The uv words are appended inside the same block, before its end mark.
  CStageSetFence* Enter(const std::string& uv = "") {
    if (!rig.Read("# GAME # SET 2 FENCE fence 0 stream 1 " + uv + " #",
                  rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}, {1, rigs::SetModel(1), {}}}))) {
      return nullptr;
    }
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    return sets.size() == 1 ? dynamic_cast<CStageSetFence*>(sets[0]) : nullptr;
  }
  // The player at a distance from stake 21's rest point, along +x.
  void PlayerAt(float distance) { rig.room->player->mPos = FVECTOR{kX + distance, 30.0f, kZ, 1.0f}; }
  // Reading empties the record, so a call whose result is ignored serves to discard earlier
  // sounds.
  int Landings() {
    int n = 0;
    for (const rigs::PlayedSound& p : sounds.played) n += p.bank == kRoomBank && p.entry == 60 ? 1 : 0;
    sounds.played.clear();
    return n;
  }

  rigs::SoundCapture sounds;
  // Declared after the sound capture, so it is destroyed first, while the capture still exists.
  StageSetRig rig{100, false};
};

TEST_F(CStageSetFenceTest, AStakeFallsATwentiethOfItsPathAFrameAndLandsWithItsStream) {
  CStageSetFence* fence = Enter();
  ASSERT_NE(fence, nullptr);
  PlayerAt(2000.0f);
  rig.Frames(3);
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_WAITING);
  EXPECT_FALSE(fence->IsStakeShown(kStraight));
  PlayerAt(499.0f);
  rig.Frame();
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_FALLING);
  EXPECT_TRUE(fence->IsStakeShown(kStraight));
  EXPECT_EQ(fence->GetState(0), SSFENCE_WAITING);
  rig.Frames(10);
  // The fall takes 20 steps of 2200 / 20 = 110, so ten steps leave the stake at 1100.
  EXPECT_FLOAT_EQ(fence->GetStakePos(kStraight).y, 2200.0f - 10.0f * 110.0f);
  Landings();
  // Ten steps remain to the ground; the eleventh frame leaves room for the change to planted.
  rig.Frames(11);
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_PLANTED);
  EXPECT_EQ(fence->GetStakePos(kStraight).y, 0.0f);
  EXPECT_TRUE(fence->IsStreamShown(kStraight));
  EXPECT_GE(Landings(), 1);
  EXPECT_EQ(fence->GetStakeMatrix(kStraight).m[3][0], kX);
}

TEST_F(CStageSetFenceTest, BetweenFiveAndSevenHundredNothingDropsOrRises) {
  CStageSetFence* fence = Enter();
  ASSERT_NE(fence, nullptr);
  PlayerAt(600.0f);
  rig.Frames(30);
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_WAITING);
  PlayerAt(0.0f);
  rig.Frames(30);
  ASSERT_EQ(fence->GetState(kStraight), SSFENCE_PLANTED);
  // 650 lies in the gap between the two limits: too far to drop a stake, too near to raise a
  // planted one.
  PlayerAt(650.0f);
  rig.Frames(30);
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_PLANTED);
}

TEST_F(CStageSetFenceTest, ALeftStakeSinksThenFadesToTheEndEvenWithThePlayerBack) {
  CStageSetFence* fence = Enter();
  ASSERT_NE(fence, nullptr);
  PlayerAt(0.0f);
  rig.Frames(30);
  PlayerAt(701.0f);
  rig.Frame();
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_SINKING);
  EXPECT_FALSE(fence->IsStreamShown(kStraight));
  // Sinking goes 5 units a frame, so 20 frames reach -100; the next frame starts the fade at alpha
  // 64.
  rig.Frames(20);
  EXPECT_FLOAT_EQ(fence->GetStakePos(kStraight).y, -100.0f);
  rig.Frame();
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_FADING);
  EXPECT_EQ(fence->GetAlpha(kStraight), 64);
  rig.Frame();
  EXPECT_EQ(fence->GetAlpha(kStraight), 61);
  PlayerAt(0.0f);  // back during the fade
  // The fade loses 3 a frame: 61 - 20 * 3 = 1. One more frame ends it and puts the stake back at
  // its start height.
  rig.Frames(20);
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_FADING);
  EXPECT_EQ(fence->GetAlpha(kStraight), 1);
  rig.Frame();
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_WAITING);
  EXPECT_EQ(fence->GetStakePos(kStraight).y, 2200.0f);
  rig.Frame();
  EXPECT_EQ(fence->GetState(kStraight), SSFENCE_FALLING) << "it falls again from its start";
}

TEST_F(CStageSetFenceTest, StreamsScrollOnlyWithAUvPart) {
  CStageSetFence* still = Enter("uv -1 0 16 0");
  ASSERT_NE(still, nullptr);
  rig.Frames(5);
  EXPECT_EQ(still->GetScrolledU(3), 0.0f);
  rig.Reset();
  CStageSetFence* moving = Enter("uv 0 0 16 0");
  ASSERT_NE(moving, nullptr);
  // Five frames give four scroll steps of 16, so U is 64.
  rig.Frames(5);
  EXPECT_EQ(moving->GetScrolledU(3), 4.0f * 16.0f);
}

TEST_F(CStageSetFenceTest, TheTableKeepsItsRowsAndAMissingModelMakesNoFence) {
  EXPECT_EQ(CStageSetFence::Stake(0).start[0], 2417.33f);
  EXPECT_EQ(CStageSetFence::Stake(38).rest[2], 4170.09f);
  EXPECT_EQ(CStageSetFence::Stake(27).rot[0], -61.0f);
  EXPECT_EQ(CStageSetFence::Stake(34).streamYaw, -303.75f);
  AssertRecorder asserts;
  // The package holds only model 0, so the stream's model 5 cannot be found and the set is not
  // made.
  rig.Read("# GAME # SET 2 FENCE fence 0 stream 5 #", rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}}));
  EXPECT_TRUE(StageSetRig::Sets().empty());
  EXPECT_GE(asserts.Count(), 1u);
}

}  // namespace
