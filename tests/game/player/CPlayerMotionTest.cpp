/*
 * Checks how a player's motion requests start table entries on its layers and what the trigger
 * values in those entries do. A test binds a table of small programs, starts one with SetMotion,
 * then swaps entries with SetTable and calls ReadMotionTriggers to run a single read by itself.
 * Results show up in the player's fields and in the global pad actuator, which is zeroed around
 * each test because it outlives the player. The last test covers the world matrix and a rejected
 * motion data index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/player/CPlayer.h"
#include "high/work/CWorkRate.h"
#include "low/CPad.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"
#include "rigs/GameHeaps.h"

namespace {

using formats::CharProgram;

class CPlayerMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(heaps_);
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    CPad::SetActuator(0, 0, 0, 0);
    data_.Give(&player_);
  }
  void TearDown() override { CPad::SetActuator(0, 0, 0, 0); }

  // Bank 0 of the table: entries 0..7 as PlayerTables makes them, entry n replaced by the program.
  void Bind(std::vector<std::pair<int, CharProgram>> programs) {
    // One group of eight entries, so n must stay within 0..7: the assignment below has no bounds
    // check.
    formats::CharTableSpec spec = fake::PlayerTables::Spec(1, 8);
    for (auto& [n, program] : programs) spec.groups[0][static_cast<size_t>(n)] = program;
    tables_.Bind(&player_, spec);
  }

  // Members are built in declaration order, so the heaps start before room_ creates the player.
  // SetUp can then only check the result.
  bool heaps_ = rigs::StartGameHeaps();
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
  fake::PlayerTables tables_;
};

// The program plays motion 0 and carries five trigger values in the given set. The tests use set 0
// for events (vibration, trigger 4) and set 1 for slot states.
CharProgram WithTriggers(int set, std::initializer_list<uint8_t> five) {
  CharProgram program;
  program.Triggers(set, five).Motion(0, 1).End(fake::OWN, 1);
  return program;
}

TEST_F(CPlayerMotionTest, MotionRequestsStartTheLayersAndRecordTheirIds) {
  Bind({});
  player_.SetMotion(0, 2);
  EXPECT_EQ(player_.mMainMotionId, 2);
  EXPECT_EQ(player_.mLayer0MotionId, 2);
  EXPECT_EQ(tables_.rig.draw.GetEndFrame(0), 4.0f) << "layer 0 plays the entry's motion";
  EXPECT_EQ(tables_.rig.draw.GetEndFrame(1), 4.0f);
  // The motion ends at frame 4: four updates still play and the fifth reports the end.
  for (int i = 0; i < 4; ++i) EXPECT_NE(player_.UpdateMotion(), MOTION_STATE_END);
  EXPECT_EQ(player_.UpdateMotion(), MOTION_STATE_END) << "layer 1's status: the motion ended";
  EXPECT_EQ(player_.GetMotionState(1), MOTION_STATE_END);
  // A layer 1 request moves mMainMotionId to 1 while layer 0 keeps id 2; SetMotion above changed
  // both.
  player_.SetMotionLayer1(0, 1, 3.0f);
  EXPECT_EQ(player_.mMainMotionId, 1);
  EXPECT_EQ(player_.mLayer0MotionId, 2);
  EXPECT_EQ(player_.GetMotionFrame(1), 3.0f) << "the start frame";
  player_.SetMotionLayer0(0, 0);
  EXPECT_EQ(player_.mLayer0MotionId, 0);

  // The sub layers: the split player's requests do nothing and its updates answer 4.
  player_.SetSubMotion(0, 1);
  EXPECT_EQ(player_.mSubState, 2);
  EXPECT_FALSE(player_.mSubTbl[1].IsEnd());
  EXPECT_NE(player_.UpdateSubMotionLayer1(), MOTION_STATE_END) << "the looping motion plays on";
  test::SplitPlayer made;
  ASSERT_NE(made.get(), nullptr);
  CPlayer& split = *made.get();
  split.SetSubMotion(0, 1);
  EXPECT_EQ(split.mSubState, 0);
  EXPECT_TRUE(split.mSubTbl[0].IsEnd()) << "never started";
  EXPECT_EQ(split.UpdateSubMotion(), MOTION_STATE_END);
  EXPECT_EQ(split.UpdateSubMotionLayer0(), MOTION_STATE_END);
  // Character types 1 and 3 answer 4 without advancing.
  player_.mId = 3;
  // The frame is kept because the return value alone would not show whether the layer had
  // advanced.
  const float frame = player_.mSubTbl[0].GetFrame();
  EXPECT_EQ(player_.UpdateSubMotionLayer0(), MOTION_STATE_END);
  EXPECT_EQ(player_.mSubTbl[0].GetFrame(), frame);
}

TEST_F(CPlayerMotionTest, AnEventTriggerActsOnceAndTriggerFourIsSeenForOneFrame) {
  Bind({{3, WithTriggers(0, {0, 0, 0x25, 0, 9})}, {4, WithTriggers(0, {0, 0, 0x23, 0, 0})}});
  player_.SetMotion(0, 3);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 96) << "bit 5: vibration level 5";
  EXPECT_EQ(CPad::GetActuator(0).frames, 8);
  EXPECT_EQ(player_.mMainTbl[0][1].GetTrigger(0, 2), 0) << "cleared in the table";
  EXPECT_EQ(player_.mTrigger4, 9);

  CPad::SetActuator(0, 0, 0, 0);
  // The first read cleared trigger 2, so the entry is set again to offer 0x25 a second time.
  player_.mMainTbl[0][1].SetTable(0, 3);  // the same value again in the next frame
  player_.ReadMotionTriggers(1);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0) << "a repeated value does not vibrate again";
  EXPECT_EQ(player_.mTrigger4, 9);
  player_.UpdateMotion();
  EXPECT_EQ(player_.mTrigger4, 0) << "trigger 4 is seen for one frame";
  player_.mMainTbl[0][1].SetTable(0, 4);
  player_.ReadMotionTriggers(1);
  // 0x23 carries level 3, giving 64 where level 5 gave 96.
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 64) << "a new value does";
}

class CPlayerSplitMotionTest : public fake::SplittingTavreRoom {
 protected:
  void SetUp() override {
    // The globals are reset before the base set-up, which builds the room on top of them.
    gConfigData = CConfigData();
    CPad::SetActuator(0, 0, 0, 0);
    fake::SplittingTavreRoom::SetUp();
  }
  void TearDown() override {
    CPad::SetActuator(0, 0, 0, 0);
    fake::SplittingTavreRoom::TearDown();
  }
};

TEST_F(CPlayerSplitMotionTest, TheSplitPlayersPadNeverVibrates) {
  CPlayer* const split = StartSplit();
  ASSERT_NE(split, nullptr);
  // The split player goes first, while the actuator is still zero; after the main player's call
  // 160 would already be there.
  split->SetPadVibe(9);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 0);
  tavre_->SetPadVibe(9);
  EXPECT_EQ(CPad::GetActuator(0).largeMotor, 160) << "the main player's does";
}

TEST_F(CPlayerMotionTest, SlotTriggersSetTheSlotStates) {
  Bind({{5, WithTriggers(1, {0x13, 0x25, 0x3F, 0x02, 0})}, {6, WithTriggers(1, {0x41, 0x14, 0, 0, 0})}});
  player_.SetMotion(0, 0);
  // SetMotion reads triggers itself, as the event test shows, so entry 5 is put in directly and
  // the explicit read below is the one under test.
  player_.mMainTbl[0][1].SetTable(0, 5);
  // Slot 5 starts at 1 so that the 0 expected from 0x25 proves a write.
  player_.mSlotState[5] = 1;
  player_.ReadMotionTriggers(1);
  EXPECT_EQ(player_.mSlotState[3], 2) << "0x1n";
  EXPECT_EQ(player_.mSlotState[5], 0) << "0x2n";
  EXPECT_EQ(player_.mSlotState[15], 1) << "0x3n";
  EXPECT_EQ(player_.mSlotState[2], 0) << "values up to 15 set no slot";
  // Created after the first read, so the count covers the second read alone.
  AssertRecorder asserts;
  player_.mMainTbl[0][1].SetTable(0, 6);
  player_.ReadMotionTriggers(1);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CPlayerMotion");
  EXPECT_EQ(asserts.reports[0].line, 518);
  EXPECT_EQ(player_.mSlotState[1], 0) << "0x41 leaves slot 1";
  EXPECT_EQ(player_.mSlotState[4], 2) << "the next trigger still counts";
}

TEST_F(CPlayerMotionTest, TheWorldMatrixTakesRotationAndPosition) {
  player_.mPos = FVECTOR{10.0f, 20.0f, 30.0f, 1.0f};
  player_.Rotation() = FVECTOR{0.0f, 1.5707964f, 0.0f, 1.0f};
  // A scale of 2 would double the rotation rows, yet they are compared with a plain turn: the
  // scale must not reach the matrix.
  player_.mScale = FVECTOR{2.0f, 2.0f, 2.0f, 1.0f};
  player_.BuildWorldMatrix();
  const FMATRIX& m = player_.mWorldMatrix;
  EXPECT_EQ(player_.mScale.x, 1.0f) << "the scale is reset";
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixY(&turn, &turn, 1.5707964f);
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[row][k], turn.m[row][k], 1e-6f) << row << k;
  }
  EXPECT_EQ(m.m[3][0], 10.0f);
  EXPECT_EQ(m.m[3][1], 20.0f);
  EXPECT_EQ(m.m[3][2], 30.0f);
  AssertRecorder asserts;
  // Index 4 must be reported by an assert.
  player_.SetMotionData(4);
  EXPECT_TRUE(asserts.From("game/CPlayerMotion"));
  EXPECT_EQ(asserts.reports.back().line, 195);
}

}  // namespace
