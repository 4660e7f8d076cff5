/*
 * Runs CPlayer's frame step in a fake room and checks both the order of its steps and the state
 * they leave. StepRecorder lists the steps as they run, so a test can compare a whole frame or
 * look for one handler. The fixture starts the player with vitality and in the running step
 * (mStep[0] at 1), because a player without vitality would die and one still entering a room would
 * not run normally. The split player's tests add a second player and link it by pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "game/CPlayer.h"
#include "high/CWorkRate.h"
#include "support/AssertRecorder.h"
#include "support/GameHeaps.h"
#include "support/StepRecorder.h"

namespace {

class CPlayerMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartGameHeaps());
    gWorkRate = CWorkRate();
    data_.Give(&player_);
    player_.mDamageResult.hp = 100.0f;
    player_.mStep[0] = 1;
  }

  fake::Room room_;
  // A reference into room_, so room_ has to be declared before it.
  test::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerMoveTest, TheMainMoveRunsItsStepsInOrder) {
  StepRecorder steps;
  player_.Move();
  const std::vector<std::string> order = {
      "CPlayer::UpdatePadInput", "CPlayer::DecrementTimers",   "CPlayer::UpdateStyle",    "CPlayer::UpdateTransformation",
      "CPlayer::CalcDamageRate", "CPlayer::RunMode",           "CPlayer::SetDamageParam", "CPlayer::UpdateDelayedBurst",
      "CPlayer::UpdateCommand",  "OnInput",                    "CPlayer::CheckInput",     "CPlayer::DispatchAction",
      "CPlayer::UpdateDrawEffect", "MoveCharacter",            "CLockOnTarget::BeginFrame(0)", "CPlayer::UpdateCaught",
      "CPlayer::PlaceFeet",      "CPlayer::BuildWorldMatrix",  "CPlayer::UpdatePose",     "CStylishCount::Update"};
  EXPECT_EQ(steps.steps, order);

  // Without vitality (and neither held nor protected) the death starts after the mode step.
  player_.mDamageResult.hp = 0.0f;
  // Any value but 0 will do: it shows that the death clears the start kind.
  player_.mStartKind = 2;
  // The recorder keeps adding to its list, so it is emptied before each frame that is compared as
  // a whole.
  steps.steps.clear();
  player_.Move();
  std::vector<std::string> dying = order;
  // Index 6 is the place right after CPlayer::RunMode, the sixth step.
  dying.insert(dying.begin() + 6, "CPlayer::Die");
  EXPECT_EQ(steps.steps, dying);
  EXPECT_EQ(player_.mStartKind, 0);
  // Vitality is still 0, so the flag has to be what holds the death back.
  player_.mNoDeathFlag = 1;
  steps.steps.clear();
  player_.Move();
  EXPECT_EQ(steps.steps, order);
}

TEST_F(CPlayerMoveTest, HitStopHoldsTheHandlersButNotTimersInputOrTables) {
  player_.SetActionAttack(eActAttack, 0, 0);
  // Hit stop loses 1.0 a frame: 2.0 is 1.0 after the first Move and 0.0 after the second, so the
  // third is the first to begin without any.
  player_.mHitStop = 2.0f;
  player_.mRecoverTimer = 10.0f;
  StepRecorder steps;
  player_.Move();
  EXPECT_EQ(player_.mHitStop, 1.0f);
  EXPECT_EQ(player_.mRecoverTimer, 9.0f);
  const auto has = [&steps](const std::string& step) {
    return std::find(steps.steps.begin(), steps.steps.end(), step) != steps.steps.end();
  };
  EXPECT_TRUE(has("CPlayer::UpdateCommand"));
  EXPECT_TRUE(has("CPlayer::CheckInput"));
  EXPECT_FALSE(has("AttackDispatch(0)"));
  EXPECT_FALSE(has("AttackDispatch(1)"));
  steps.steps.clear();
  player_.Move();
  EXPECT_EQ(player_.mHitStop, 0.0f);
  player_.Move();
  EXPECT_TRUE(has("AttackDispatch(0)")) << "the main layer, then the upper body";
  EXPECT_TRUE(has("AttackDispatch(1)"));
}

TEST_F(CPlayerMoveTest, AHiddenSplitPlayerOnlyKeepsItsLockOnRegistry) {
  test::FakePlayer split(0);
  split.mPlayerNo = 1;
  split.mSplitFlag = 1;
  split.mStep[0] = 1;
  split.mDrawMode = 1;
  // A full step would count this down, so finding 3.0 afterwards shows that the timers were
  // skipped.
  split.mHitStop = 3.0f;
  split.mPos = FVECTOR{7.0f, 8.0f, 9.0f, 1.0f};
  room_.mediator.mpPlayer[1] = &split;
  player_.mSplitHold = 0;
  StepRecorder steps;
  split.Move();
  EXPECT_EQ(split.mDrawMode, 0) << "the main player's split hold is off";
  EXPECT_EQ(steps.steps, (std::vector<std::string>{"CLockOnTarget::BeginFrame(1)", "CLockOnTarget::Select(1)"}));
  EXPECT_EQ(split.mHitStop, 3.0f);
  EXPECT_EQ(split.mPos.x, 7.0f);
  // split ends with this test while room_ lives on until the fixture goes, so the pointer is taken
  // back first.
  room_.mediator.mpPlayer[1] = nullptr;
}

TEST_F(CPlayerMoveTest, TheFrameCounterStopsAtAHundred) {
  for (int i = 0; i < 99; ++i) player_.Move();
  EXPECT_EQ(player_.mFrameCounter, 99);
  // Five more frames would make 104; the counter stays at 100.
  for (int i = 0; i < 5; ++i) player_.Move();
  EXPECT_EQ(player_.mFrameCounter, 100);
}

TEST_F(CPlayerMoveTest, EnteringARoomSnapsOntoAFloorLessThanThirtyBelow) {
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(100.0f)));
  // The floor is at 100. From 125 the drop is 25 and the player lands; from 135 it is 35 and the
  // height stays; from 80, below the floor, the player is lifted onto it.
  for (const auto& [height, landed] : {std::pair{125.0f, 100.0f}, std::pair{135.0f, 135.0f}, std::pair{80.0f, 100.0f}}) {
    const FVECTOR at{500.0f, height, 500.0f, 1.0f};
    player_.SetStartPosition(&at, 0.0f, 0);
    player_.Move();
    EXPECT_EQ(player_.mStep[1], 1) << "the enter step's first frame";
    EXPECT_NEAR(player_.mPos.y, landed, 1e-3f) << height;
    EXPECT_EQ(player_.mFloorHeight, player_.mPos.y) << "the stored floor height is the player's height";
    // The previous position moves with the snap, so the two heights show no fall between them.
    EXPECT_EQ(player_.mPrevPos.y, player_.mPos.y);
    player_.Move();
    EXPECT_EQ(player_.mStep[0], 1) << "running after the second frame";
    EXPECT_EQ(player_.mAction, eActNeutral);
    EXPECT_EQ(player_.mDrawMode, 1);
  }
}

TEST_F(CPlayerMoveTest, TheSplitPlayerReplaysTheInputOfOneThirtyOrSixtyFramesBefore) {
  test::FakePlayer split(0);
  split.mPlayerNo = 1;
  player_.mpSplitPlayer = &split;
  player_.mStyle = 5;
  player_.mStyleState = 1;
  // Kept above zero, since an empty gauge would recall the split player and end the replay.
  player_.mDtGauge = 1000.0f;
  ASSERT_TRUE(player_.mKeyBuffer.Start(PL_KEY_BUFFER_FRAMES));
  // The delay levels 0, 1 and 2 stand for 1, 30 and 60 frames. At level 2, frame 100 must give the
  // split player the input of frame 40.
  for (const auto& [level, delay] : {std::pair{0, 1}, std::pair{1, 30}, std::pair{2, 60}}) {
    player_.mKeyDelayLevel = level;
    for (uint16_t frame = 1; frame <= 130; ++frame) {
      player_.mInput.mPadOn = frame;
      // Offset by 1000 so that this field cannot be mistaken for mPadOn.
      player_.mInput.mFaceToCamera = static_cast<uint16_t>(frame + 1000);
      player_.SplitInputStep(true);
      // The buffer still holds the previous level's frames at first. With a delay of 60, frame 61
      // is the earliest that can replay this pass, so checking starts safely later, at 71.
      if (frame > 70) {
        ASSERT_EQ(split.mInput.mPadOn, frame - delay) << level;
        ASSERT_EQ(split.mInput.mFaceToCamera, frame - delay + 1000) << "the whole record";
      }
    }
  }
  // An empty gauge recalls the split player.
  player_.mDtGauge = 0.0f;
  player_.SplitInputStep(true);
  EXPECT_EQ(player_.mStyleState, 2);
  // Planted so that the 0 below has to be written by the step.
  split.mInput.mPadOn = 5;
  player_.SplitInputStep(true);
  EXPECT_EQ(split.mInput.mPadOn, 0) << "recalled: no input";
  AssertRecorder asserts;
  player_.mStyleState = 7;
  player_.SplitInputStep(true);
  EXPECT_TRUE(asserts.From("game/CPlayerMove"));
  player_.mpSplitPlayer = nullptr;
}

TEST_F(CPlayerMoveTest, ImpossibleModesAndKindsAreReported) {
  {
    AssertRecorder asserts;
    player_.mMode = 4;
    player_.Move();
    std::vector<int> lines;
    // Only reports from the player's own move code are kept, so others raised during the same
    // frame do not matter; exactly one must remain.
    for (const AssertReport& report : asserts.reports) {
      if (report.file == "game/CPlayerMove") lines.push_back(report.line);
    }
    EXPECT_EQ(lines, std::vector<int>{928});
  }
  player_.mMode = 0;
  AssertRecorder asserts;
  player_.mActionKind = 48;
  // Called directly instead of through Move, so the single report can only come from the dispatch.
  player_.DispatchAction();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 1278);
}

TEST_F(CPlayerMoveTest, TheMainPlayerSetsThePlayerRateByItsStyleRank) {
  for (const auto& [rank, rate] : {std::pair{4, 1.0f}, std::pair{5, 1.05f}, std::pair{7, 1.05f}}) {
    // Cleared for each rank, so the value and the set flag must come from this frame's Move.
    gWorkRate.mPending[3] = CWorkRate::Pending{0.0f, 0};
    player_.mStylishCount.mRank = rank;
    player_.mStylishCount.mPoints = 400.0f;
    player_.Move();
    EXPECT_EQ(gWorkRate.mPending[3].value, rate) << rank;
    EXPECT_EQ(gWorkRate.mPending[3].set, 1);
  }
}

}  // namespace
