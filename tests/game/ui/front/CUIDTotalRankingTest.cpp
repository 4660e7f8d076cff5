/*
 * Checks the total ranking screen, which shows a rank letter for each of 20 missions in up to six
 * rows. Ranks come from a table in the global gSystemData, and a screen opened from a mission
 * replaces one row with the running game's record. The tests store ranks first and then open the
 * screen, as its layouts are set up in the first frame. They read the result from part visibility
 * and material offsets, and follow mStep[0] from open (1) through closing (2) to closed (3).
 */
#include "game/ui/front/CUIDTotalRanking.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/event/CEventMission.h"
#include "game/ui/UIDCommon.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

// Rank letter layouts by row (row 5 has none), the mission numbers' layout and the row captions'.
constexpr int kRowLayout[5] = {9, 10, 11, 12, 14};
constexpr int kNumbers = 6;
constexpr int kRowCaptions = 8;

void StoreRank(int row, int mission, int rank) {
  // A row takes 21 bytes and missions count from 1, so row 2, mission 3 lies 45 bytes into the
  // table. The cast lets 0xff stand for no rank, which GetRank reports as -1.
  gSystemData.SetU8(SYSTEM_DATA_RESULTS + 21 * row + mission, static_cast<uint8_t>(rank));
}

class CUIDTotalRankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int row = 0; row < 6; ++row) {
      for (int mission = 1; mission <= 20; ++mission) StoreRank(row, mission, 0xff);
    }
    // Every row unlocked: progress flags 0 to 3.
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, gSystemData.GetI32(SYSTEM_DATA_FLAGS) | 0xF);
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    // The mission test points this global at an object on its own stack, so it is cleared before
    // another test can use it.
    gAppli.mpGameW = nullptr;
  }
  CUIDTotalRanking* Open(int caller = 0) {
    CUIDTotalRanking* screen = CUIDTotalRanking::Create(file_.get(), caller);
    EXPECT_NE(screen, nullptr);
    pad.Frame();
    // One frame is enough to finish set-up and reach step 1. The damaged file test does not use
    // this helper, as its screen goes straight to step 3.
    EXPECT_EQ(screen->mStep[0], 1);
    return screen;
  }
  static CModel* Model(CUIDTotalRanking* screen, int layout) { return screen->GetLayout(layout).GetModel(); }
  static bool Visible(CUIDTotalRanking* screen, int layout, int part) { return Model(screen, layout)->IsPartVisible(part); }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{formats::RankingChunks()};
};

TEST_F(CUIDTotalRankingTest, WithoutRanksEveryLetterAndNumberIsHidden) {
  CUIDTotalRanking* screen = Open();
  for (int layout : kRowLayout) {
    for (int part = 0; part < 20; ++part) EXPECT_FALSE(Visible(screen, layout, part)) << layout << "/" << part;
  }
  for (int part = 0; part < 20; ++part) EXPECT_FALSE(Visible(screen, kNumbers, part)) << part;
  EXPECT_EQ(screen->IsFar(), 0);
  EXPECT_FALSE(Visible(screen, kRowCaptions, 5));
}

TEST_F(CUIDTotalRankingTest, LettersTakeTheirRanksCellAndNumbersFollowTheFurthestMission) {
  for (int mission = 1; mission <= 8; ++mission) {
    // Ranks run 1 to 5, then 0, 1, 2 for missions 6 to 8, so every letter cell is covered.
    for (int row : {0, 1, 2, 4}) StoreRank(row, mission, mission % 6);
  }
  StoreRank(3, 15, 5);
  CUIDTotalRanking* screen = Open();
  EXPECT_EQ(screen->GetFurthest(3), 15);
  EXPECT_EQ(screen->IsFar(), 0) << "row 3 does not count";
  // Part m - 1 belongs to mission m. Numbers stop at 8 although row 3 reaches 15, since that row
  // is left out of the furthest mission.
  for (int m = 1; m <= 20; ++m) EXPECT_EQ(Visible(screen, kNumbers, m - 1), m <= 8) << m;
  // Rank cells (u, v): 0 (0, 1536), 1 (768, 768), 2 (0, 768), 3 (768, 0), 4 (0, 0), 5 (768, 1536).
  const int cell[6][2] = {{0, 1536}, {768, 768}, {0, 768}, {768, 0}, {0, 0}, {768, 1536}};
  for (int mission = 1; mission <= 8; ++mission) {
    const SMdlMaterial& m = Model(screen, kRowLayout[1])->GetPart(mission - 1)->materials[0];
    EXPECT_EQ(m.u, cell[mission % 6][0]) << mission;
    EXPECT_EQ(m.v, cell[mission % 6][1]) << mission;
  }
  const SMdlMaterial& five = Model(screen, kRowLayout[3])->GetPart(14)->materials[0];
  EXPECT_TRUE(Visible(screen, kRowLayout[3], 14));
  EXPECT_EQ(five.u, 768);
  EXPECT_EQ(five.v, 1536);
  EXPECT_FALSE(Visible(screen, kRowLayout[3], 13));
}

TEST_F(CUIDTotalRankingTest, OpenedFromAMissionItShowsTheRunningRecordsRowForTheCurrentMode) {
  CGameW gameW;
  CEventMission event;
  gameW.mpEventMission = &event;
  gAppli.mpGameW = &gameW;
  // The record is indexed by mission number. Filling it with 0xff first leaves mission 11 as its
  // single ranked entry.
  for (uint8_t& b : gameW.mMissionResult) b = 0xff;
  gameW.mMissionResult[11] = 4;  // just ranked
  // Difficulty 2 with one-hit off selects row 2 as the row the record replaces. The stored rank 1
  // for mission 3 must then vanish, while row 0 keeps its stored rank.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  StoreRank(2, 3, 1);  // the stored row 2, replaced by the record's
  StoreRank(0, 4, 2);
  CUIDTotalRanking* screen = Open(UID_RANKING_FROM_MISSION);
  EXPECT_EQ(screen->GetRank(2, 11), 4);
  EXPECT_EQ(screen->GetRank(2, 3), -1);
  EXPECT_EQ(screen->GetRank(0, 4), 2) << "the other rows are the stored table";
  EXPECT_TRUE(Visible(screen, kRowLayout[2], 10));
  EXPECT_EQ(screen->IsFar(), 1) << "row 2 reaches mission 11";
}

// Both buttons play the cancel sound and give the same answer. The result stays 0 during the
// closing frame (step 2) and becomes 2 one frame later, at step 3.
TEST_F(CUIDTotalRankingTest, ADecideOrCancelClosesWithTheAnswerTwoAfterItsClosingFrame) {
  for (Pad::Button button : {Pad::DECIDE, Pad::CANCEL}) {
    CUIDTotalRanking* screen = Open();
    env.TakeSounds();
    pad.Hold(button, true);
    pad.Frame();
    pad.Hold(button, false);
    EXPECT_EQ(screen->mStep[0], 2);
    EXPECT_EQ(screen->GetResult(), 0) << "not yet while closing";
    EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{UID_SE_CANCEL});
    pad.Frame();
    EXPECT_EQ(screen->mStep[0], 3);
    EXPECT_EQ(screen->GetResult(), 2);
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(CUIDTotalRankingTest, ADamagedFileClosesAtOnceUndrawnWithTheAnswerTwo) {
  std::vector<formats::Bytes> chunks = formats::RankingChunks();
  // Emptying a single chunk is enough to make the whole set-up fail: the screen is not drawn at
  // all, rather than drawn without that row.
  chunks[18].clear();  // row 2's letters
  test::LayoutRecord file(chunks);
  CUIDTotalRanking* screen = CUIDTotalRanking::Create(file.get(), 0);
  AssertRecorder asserts;
  pad.Frame();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(screen->mStep[0], 3);
  EXPECT_EQ(screen->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  test::ScreenEnv::EndAllWorks();
}

}  // namespace
