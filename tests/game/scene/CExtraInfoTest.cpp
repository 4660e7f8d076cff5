/*
 * Checks how mission results become unlock bits, and how those bits become announced files,
 * messages and progress flags. The fixture tests store a record for each mode, choose the played
 * mode, fill the running mission's results and call Check; Announce then drives Update until the
 * screens are done and the flags are set. The reward table tests work on the rows that join
 * condition bits to flags. They use a temporary install and reset the game tables before the first
 * lookup and again at the end, since the loaded tables are shared state.
 */
#include "game/scene/CExtraInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scene/ResultRig.h"
#include "game/core/GameTables.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr int kAnnounced = 128;  // the announced conditions: progress flags 128..148

// Builds the expected mask from bit numbers: {4, 13, 17} gives 0x10 + 0x2000 + 0x20000 = 0x22010.
uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t mask = 0;
  for (int bit : bits) mask |= 1u << bit;
  return mask;
}

using test::StoreResults;

// With the one-hit flag off, the difficulty is also the number of the played mode, so Play(2, 0)
// means mode 2 with character type 0.
void Play(int difficulty, int type) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(type));
}

class ExtraInfoTest : public ::testing::Test {
 protected:
  // A new game's record: nothing cleared in any class.
  void SetUp() override {
    // 0xff stands for a mission not cleared; any smaller rank would already count towards a
    // condition.
    for (int modeNo = 0; modeNo < 6; ++modeNo) StoreResults(modeNo, 0xff);
  }
  // Runs the announcements to their end, pressing decide every other frame.
  std::vector<std::string> Announce(CExtraInfo& info) {
    // The frame limit turns an announcement that never ends into a failed check instead of a
    // hanging test.
    for (int frame = 0; frame < 2000 && !info.IsEnd(); ++frame) {
      rig_.HoldDecideEveryOtherFrame(frame);
      rig_.Frame([&] { info.Update(); });
      // The announcement screens live in work list 44, which Update does not move, so it is run
      // here once a frame.
      gWorkMove.MoveList(44);
    }
    EXPECT_TRUE(info.IsEnd());
    return rig_.log;
  }
  test::ResultRig rig_;
};

TEST_F(ExtraInfoTest, ConditionsComeFromThePlayedModesRecordAndTheStoredOnesAndAnnouncedOnesStayQuiet) {
  struct Case {
    const char* name;
    int type;
    std::vector<int> announcedBefore;
    bool rankFourInModeOne;  // mode 1 in the stored results, all at rank 4
    uint32_t unlocks;
    std::vector<int32_t> files;
  };
  // Mode 2 at rank 5 gives bits 13 and 17 plus one that depends on the type: 4 for type 0, 5 for
  // type 3, both with file 3808. Mode 1 stored at rank 4 adds bits 2 and 12. The files follow the
  // order of the bits, not of their own numbers, so 3804 for bit 12 comes after 3808 for bit 4.
  const Case cases[] = {
      {"type 0", 0, {}, false, Bits({4, 13, 17}), {3808, 3810, 3812}},
      {"type 3", 3, {}, false, Bits({5, 13, 17}), {3808, 3810, 3812}},
      {"announced before", 0, {4, 13}, false, Bits({17}), {3812}},
      {"a stored mode", 0, {}, true, Bits({2, 4, 12, 13, 17}), {3802, 3808, 3804, 3810, 3812}},
  };
  for (const Case& c : cases) {
    // Fresh system data also drops the flags of the case before: the last case expects bits 4 and
    // 13, which the third had marked as announced. The results must be stored after this, as it
    // replaces them too.
    gSystemData = CSystemData();
    for (int modeNo = 0; modeNo < 6; ++modeNo) StoreResults(modeNo, 0xff);
    if (c.rankFourInModeOne) StoreResults(1, 4);
    for (int bit : c.announcedBefore) SetProgressFlag(kAnnounced + bit);
    Play(2, c.type);  // mode 2, whose results the running mission holds
    for (int mission = 1; mission <= 20; ++mission) rig_.GameW().mMissionResult[mission] = 5;
    CExtraInfo info;
    EXPECT_TRUE(info.Check()) << c.name;
    EXPECT_EQ(info.GetUnlocks(), c.unlocks) << c.name;
    std::vector<int32_t> files;
    for (int i = 0; i < info.GetFileCount(); ++i) files.push_back(info.GetFile(i));
    EXPECT_EQ(files, c.files) << c.name;
  }
}

TEST_F(ExtraInfoTest, ModeTwoAllAtRankFiveShowsThreeFilesThenTheRewardsAndMarksThem) {
  Play(2, 0);
  for (int mission = 1; mission <= 20; ++mission) rig_.GameW().mMissionResult[mission] = 5;
  CExtraInfo info;
  ASSERT_TRUE(info.Check());
  // Bits 4 and 5 reach rows 32 to 47, bit 13 row 99, bit 17 row 103: all announced by 20007.
  ASSERT_EQ(info.GetMessageCount(), 1);
  // Eighteen rows are granted here (32 to 47, 99 and 103), yet the count is 1 because a repeated
  // message number is listed once.
  EXPECT_EQ(info.GetMessage(0), 20007);

  const std::vector<std::string> shown = Announce(info);
  EXPECT_EQ(shown, (std::vector<std::string>{"extra", "extra", "extra"}));
  const std::vector<SFileDesc>& files = rig_.files;
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].fileNo, 3808);
  EXPECT_EQ(files[1].fileNo, 3810);
  EXPECT_EQ(files[2].fileNo, 3812);
  EXPECT_EQ(rig_.messagesShown, std::vector<int32_t>{20007});

  for (int bit : {4, 13, 17}) EXPECT_TRUE(IsProgressFlag(kAnnounced + bit)) << bit;
  // Rows 32 to 47 accept bit 4 or 5, but only the condition that was met is marked, so type 3 can
  // still meet bit 5 later.
  EXPECT_FALSE(IsProgressFlag(kAnnounced + 5));
  for (int flag = 32; flag <= 47; ++flag) EXPECT_TRUE(IsProgressFlag(flag)) << flag;
  for (int flag : {99, 103}) EXPECT_TRUE(IsProgressFlag(flag)) << flag;
  // These lie outside the granted rows, some right beside them: 48 follows the range, and 98 and
  // 100 surround 99.
  for (int flag : {0, 9, 48, 96, 98, 100}) EXPECT_FALSE(IsProgressFlag(flag)) << flag;
  EXPECT_EQ(test::ScreenEnv::Count(44), 0) << "every announcement screen is removed";
  EXPECT_FALSE(CExtraInfo().Check()) << "announced: nothing again";
}

TEST_F(ExtraInfoTest, WhenTheNewConditionsRewardsAreAllOwnedNothingIsShown) {
  Play(2, 0);
  for (int mission = 1; mission <= 20; ++mission) rig_.GameW().mMissionResult[mission] = 5;
  for (int bit : {4, 13}) SetProgressFlag(kAnnounced + bit);
  SetProgressFlag(103);  // bit 17's only reward
  CExtraInfo info;
  // Check tells whether there is something to show, not whether a condition is new: bit 17 is
  // still among the unlocks.
  EXPECT_FALSE(info.Check());
  EXPECT_EQ(info.GetUnlocks(), Bits({17}));
  // Updating after Check has returned false raises an assertion; the recorder must exist before
  // Announce so that it is caught.
  AssertRecorder asserts;
  EXPECT_TRUE(Announce(info).empty());
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(ExtraInfoTest, PalaceModeComputesOnlyThePalaceBits) {
  struct Case {
    const char* name;
    int type;
    int counter;       // the event object's floor counter
    int16_t highest;   // the stored highest floor
    bool announced10;  // bit 10 announced before
    uint32_t unlocks;
  };
  // Either the current counter or the stored record is enough, and it has to reach 9999; 9998
  // gives nothing. Type 0 earns bit 10 and the other types tried here bit 11. An announced bit 10
  // leaves the mask at 0 rather than falling over to 11.
  const Case cases[] = {
      {"last floor reached, type 0", 0, 9999, 0, false, Bits({10})},
      {"last floor reached, another type", 1, 9999, 0, false, Bits({11})},
      {"the stored record, type 3", 3, 120, 9999, false, Bits({11})},
      {"the stored record, announced", 0, 120, 9999, true, 0},
      {"neither", 0, 9998, 9998, false, 0},
  };
  for (const Case& c : cases) {
    gSystemData = CSystemData();
    // Rank 5 everywhere would meet the ordinary conditions, so a mask without them shows that
    // palace mode leaves them out.
    for (int modeNo = 0; modeNo < 6; ++modeNo) StoreResults(modeNo, 5);  // every mode at rank 5
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.type));
    gSystemData.SetI16(SYSTEM_DATA_PALACE_FLOOR, c.highest);
    if (c.announced10) SetProgressFlag(kAnnounced + 10);
    // The counter is changed by a difference and carries over between cases: going from 9999 to
    // 120 adds -9879.
    rig_.Event().AddPalaceCounter(c.counter - rig_.Event().GetPalaceCounter());
    ASSERT_EQ(rig_.Event().GetPalaceCounter(), c.counter) << c.name;
    CExtraInfo info;
    info.Check();
    EXPECT_EQ(info.GetUnlocks(), c.unlocks) << c.name;
  }
}

TEST_F(ExtraInfoTest, AResultOutsideTheRanksIsReportedAndSkipped) {
  Play(1, 0);
  for (int mission = 1; mission <= 20; ++mission) rig_.GameW().mMissionResult[mission] = 5;
  // Rank 9 is reported but does not spoil the mode: the other nineteen missions at rank 5 still
  // give cleared, rankA and rankS.
  rig_.GameW().mMissionResult[7] = 9;
  AssertRecorder asserts;
  const CExtraInfo::SModeCheck check = CExtraInfo().CheckMode(1);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_TRUE(check.cleared && check.rankA && check.rankS);
  // A single uncleared mission is enough to leave the mode uncleared, unlike the invalid rank
  // above.
  rig_.GameW().mMissionResult[7] = 0xff;
  EXPECT_FALSE(CExtraInfo().CheckMode(1).cleared);
  rig_.GameW().mMissionResult[7] = 3;
  const CExtraInfo::SModeCheck rankThree = CExtraInfo().CheckMode(1);
  EXPECT_TRUE(rankThree.cleared);
  EXPECT_FALSE(rankThree.rankA);
}

TEST(RewardTableTest, TheKnownRowsAndTheMessagesByRow) {
  rigs::TempInstall install;
  GameTablesReset();
  struct Row {
    int row;
    uint32_t mask;
    int32_t flag;
  };
  // A named row's flag equals its row number, and its mask lists the conditions that grant it:
  // 0xC0F is bits 0 to 3, 10 and 11. Rows without a name have mask 0 and flag -1.
  const Row rows[] = {
      {0, 0x10000C, 0}, {9, 0xC0F, 9},      {32, 0x30, 32},     {47, 0x30, 47},      {48, 0xC, 48},
      {77, 0xC, 77},    {96, 0x400, 96},    {99, 0x2000, 99},   {105, 0x80000, 105}, {1, 0, -1},
      {78, 0, -1},      {106, 0, -1},       {127, 0, -1},
  };
  for (const Row& r : rows) {
    const SRewardRow* row = GetRewardRow(r.row);
    ASSERT_NE(row, nullptr) << r.row;
    EXPECT_EQ(row->mask, r.mask) << r.row;
    EXPECT_EQ(row->flag, r.flag) << r.row;
  }
  // Valid rows are 0 to 127; the neighbours on both sides give null instead of an empty row.
  EXPECT_EQ(GetRewardRow(-1), nullptr);
  EXPECT_EQ(GetRewardRow(128), nullptr);
  const int32_t messages[][2] = {{0, 20000}, {1, 20001}, {2, 20008},  {3, 20002},  {4, 20003},  {5, 20005},
                                 {8, -1},    {9, 20004}, {10, 20005}, {11, 20009}, {12, 20010}, {23, 20005},
                                 {24, 20006}, {29, 20006}, {30, 20007}, {127, 20007}};
  for (const auto& m : messages) EXPECT_EQ(GetRewardMessage(m[0]), m[1]) << "row " << m[0];
  GameTablesReset();
}

TEST(RewardTableTest, TheTablesNameTheOtherRowsAndCannotChangeTheKnownOnes) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[rewards]\n"
                    "1 3 1\n"         // bits 0 and 1 grant flag 1
                    "24 4096 24\n"
                    "0 12 0\n"        // a known row with other values
                    "9 3087 9\n"      // a known row as it is
                    "1 3 2\n"         // given twice
                    "128 1 1\n"       // outside the table
                    "2 4194304 2\n"   // a condition beyond bit 20
                    "3 1 128\n");     // an announced-condition bit
  // The reset comes after the file is written, so that the following lookups read it.
  GameTablesReset();
  EXPECT_EQ(GetRewardRow(1)->mask, 3u);
  // The first entry for a row wins; the later one with flag 2 is refused.
  EXPECT_EQ(GetRewardRow(1)->flag, 1);
  EXPECT_EQ(GetRewardRow(24)->mask, 4096u);
  EXPECT_EQ(GetRewardRow(0)->mask, 0x10000Cu);
  EXPECT_EQ(GetRewardRow(2)->flag, -1);
  EXPECT_EQ(GetRewardRow(3)->flag, -1);
  // Refused are the changed row 0, the second row 1, row 128, the mask 4194304 (bit 22) and flag
  // 128. Row 9 repeats its known values and is not counted.
  EXPECT_EQ(GameTablesRefusedCount(), 5);
  GameTablesReset();
}

TEST(RewardTableTest, WithoutTheTablesUnnamedRowsGrantNothingNotedOnce) {
  rigs::TempInstall install;
  GameTablesReset();
  // Cleared after the reset, so the log holds only what the lookups below write.
  WinDebugLogClear();
  // The sweep meets many unnamed rows and row 1 is then asked for again, yet one note must cover
  // them all.
  for (int row = 0; row < REWARD_ROW_COUNT; ++row) GetRewardRow(row);
  GetRewardRow(1);
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("[rewards]");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("[rewards]", first + 1), std::string::npos) << "noted once";
  EXPECT_EQ(GetRewardRow(1)->flag, -1);
  EXPECT_EQ(GetRewardRow(1)->mask, 0u);
  GameTablesReset();
}

}  // namespace
