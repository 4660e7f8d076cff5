/*
 * Checks the difficulty value that a rank record starts, raises and limits, and the lookup that
 * supplies those records. Set loads a start, a maximum and a rate; Update then moves the value up
 * by the player's style grade and the game speed, or by the stage counter in the palace mode, and
 * Down takes it back in fixed steps. The record tests cover the values known without any file and
 * the rules by which lines of a table file are taken or refused. System data, work rates and
 * tables are globals, so the fixture resets them on both sides of each test.
 */
#include "game/core/CDifficult.h"

#include <gtest/gtest.h>

#include "rigs/FakeRoom.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CWorkRate.h"
#include "rigs/TempInstall.h"

namespace {

// Fields other than these three are zero, so such a record serves the difficulty value but has no
// useful grading thresholds.
MissionRankRecord Record(float start, float maximum, float rate) {
  MissionRankRecord r{};
  r.start = start;
  r.maximum = maximum;
  r.rate = rate;
  return r;
}

class CDifficultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData = CSystemData();
    gWorkRate = CWorkRate();
    GameTablesReset();
  }
  void TearDown() override {
    gSystemData = CSystemData();
    gWorkRate = CWorkRate();
    GameTablesReset();
  }
  CDifficult difficult_;
};

// The floor lies 100 below the record's start, not at zero: 800 falls through 780, 760, 740 and
// 720 to 700 and stays there, while 100 ends at 0. The values are whole numbers, so exact
// comparison is sound.
TEST_F(CDifficultTest, DownFallsByTwentyToTheFloor) {
  const struct Case {
    float start;
    float values[6];
  } cases[] = {
      {100.0f, {80.0f, 60.0f, 40.0f, 20.0f, 0.0f, 0.0f}},
      {800.0f, {780.0f, 760.0f, 740.0f, 720.0f, 700.0f, 700.0f}},
  };
  for (const Case& c : cases) {
    const MissionRankRecord record = Record(c.start, c.start + 200.0f, 0.001f);
    difficult_.Init();
    difficult_.Set(&record);
    EXPECT_EQ(difficult_.Get(), c.start);
    for (float value : c.values) {
      difficult_.Down();
      EXPECT_EQ(difficult_.Get(), value) << c.start;
    }
  }
  difficult_.Set(nullptr);
  EXPECT_EQ(difficult_.Get(), 100.0f) << "no record: the defaults";
  EXPECT_EQ(difficult_.GetMaximum(), 110.0f);
  EXPECT_FLOAT_EQ(difficult_.GetRate(), 0.001f);
}

TEST_F(CDifficultTest, TheValueRisesFasterWithABetterGradeAndNeverPassesItsMaximum) {
  rigs::Room room;
  // Mission 0, difficulty 0: style thresholds 50, 45, 40 and 35.
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 0);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  // With a rate of 1 the growth per update is the grade's factor itself. The averages lie exactly
  // on the thresholds, which shows that reaching a threshold is enough for its grade.
  const struct Case {
    int grade;
    float average;
    float step;
  } cases[] = {{0, 0.0f, 1.0f}, {1, 35.0f, 1.0f}, {2, 40.0f, 1.5f}, {3, 45.0f, 3.0f}, {4, 50.0f, 5.0f}};
  const MissionRankRecord record = Record(100.0f, 1000.0f, 1.0f);
  CStylishCount& style = *room.player->GetStylishCount();
  for (const Case& c : cases) {
    style.SetAverage(c.average, 1.0f);
    ASSERT_EQ(style.GetGrade(), c.grade);
    // Setting the record again puts the value back to 100, so each case measures a single update.
    difficult_.Set(&record);
    difficult_.Update();
    EXPECT_FLOAT_EQ(difficult_.Get(), 100.0f + c.step) << "grade " << c.grade;
  }
  // The style still has grade 4 from the last case, so the step is 1.2 * 5 = 6 and the value
  // becomes 106.
  gWorkRate.mRate[0] = 1.2f;  // the faster game speed
  difficult_.Set(&record);
  difficult_.Update();
  EXPECT_FLOAT_EQ(difficult_.Get(), 100.0f + 1.2f * 5.0f);
  // The game speed is still 1.2, so at the lowest factor a step is 0.75 * 1.2 = 0.9: the first
  // update gives 100.9 and the second would give 101.8, but stops at 101.
  const MissionRankRecord low = Record(100.0f, 101.0f, 0.75f);
  difficult_.Set(&low);
  style.SetAverage(0.0f, 0.0f);
  for (int i = 0; i < 5; ++i) difficult_.Update();
  EXPECT_EQ(difficult_.Get(), 101.0f);
  const MissionRankRecord still = Record(300.0f, 1000.0f, 0.0f);
  difficult_.Set(&still);
  for (int i = 0; i < 5; ++i) difficult_.Update();
  EXPECT_EQ(difficult_.Get(), 300.0f) << "a rate of 0 keeps the start";
}

// In this mode the value is worked out anew from the counter: 9000 lifts the start of 300 to about
// 1000, and a counter back at 0 returns it to 300, so it can fall without a call to Down.
TEST_F(CDifficultTest, ThePalaceModeFollowsTheStageCounter) {
  rigs::Room room;
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  const MissionRankRecord record = Record(300.0f, 1200.0f, 0.5f);
  difficult_.Set(&record);
  room.event.AddPalaceCounter(9000);
  difficult_.Update();
  EXPECT_NEAR(difficult_.Get(), 1000.0f, 0.01f);
  room.event.AddPalaceCounter(-9000);
  difficult_.Update();
  EXPECT_EQ(difficult_.Get(), 300.0f);
  room.event.AddPalaceCounter(9999);
  // A rate of 0, which freezes the value in normal play, does not matter here: with 9999 on the
  // counter the value still reaches its maximum of 1000.
  const MissionRankRecord capped = Record(300.0f, 1000.0f, 0.0f);
  difficult_.Set(&capped);
  difficult_.Update();
  EXPECT_EQ(difficult_.Get(), 1000.0f);
}

TEST_F(CDifficultTest, TheKnownRankRecordsStandWithoutTheTables) {
  const struct Case {
    int mission, difficulty;
    float start, maximum, rate;
  } cases[] = {
      {1, 0, 100.0f, 200.0f, 0.0028f},   {1, 4, 800.0f, 1000.0f, 0.0056f},  {5, 0, 140.0f, 290.0f, 0.0009f},
      {20, 0, 600.0f, 600.0f, 0.0f},     {20, 4, 1200.0f, 1200.0f, 0.0f},   {21, 0, 300.0f, 1000.0f, 0.0f},
      {21, 1, 300.0f, 1000.0f, 0.0f},    {21, 2, 300.0f, 1000.0f, 0.0f},    {21, 3, 300.0f, 1000.0f, 0.0f},
      {21, 4, 300.0f, 1000.0f, 0.0f},
  };
  for (const Case& c : cases) {
    difficult_.Init();
    // A lookup that failed would hand Set a null and so load the defaults of 100 and 110; the
    // maximum check below would then catch it, as no row expects 110.
    difficult_.Set(GetMissionRankRecord(0, c.mission, c.difficulty));
    EXPECT_EQ(difficult_.Get(), c.start) << c.mission << "/" << c.difficulty;
    EXPECT_EQ(difficult_.GetMaximum(), c.maximum) << c.mission << "/" << c.difficulty;
    EXPECT_FLOAT_EQ(difficult_.GetRate(), c.rate) << c.mission << "/" << c.difficulty;
  }
  EXPECT_EQ(GetMissionRankRecord(0, 1, 1), nullptr) << "a record nobody gives";
  EXPECT_EQ(GetMissionRankRecord(1, 1, 0), nullptr) << "the second group's are not known";
}

TEST_F(CDifficultTest, RankRecordsComeFromTheTablesAndKeepTheKnownValues) {
  rigs::TempInstall install;
  // A line holds the group, mission and difficulty, then start, maximum and rate, eight results
  // and four thresholds, 18 fields in all; four damage values make it 22. Seven lines are given,
  // of which three are taken.
  install.WriteText("data2/gametables.txt",
                    "[rank]\n"
                    // The known values of mission 1, difficulty 0, with the 18-field form: taken.
                    "0 1 0 100 200 0.0028 110 140 200 220 500 350 250 200 4000 3000 2500 2000\n"
                    // Against the known thresholds of mission 1, difficulty 2: refused.
                    "0 1 2 1 2 3 140 210 240 310 1800 1400 1000 600 5000 4000 3000 1999\n"
                    // Against the known maximum: refused.
                    "0 1 4 800 999 0.0056 300 340 500 600 3900 2500 2000 1500 5000 4000 3000 2000\n"
                    "1 1 4 800 999 0.0056 1 2 3 4 5 6 7 8 9 10 11 12\n"
                    // The 22-field form gives the damage thresholds too.
                    "0 2 0 1 2 3 10 20 30 40 50 60 70 80 90 100 110 120 1 2 3 4\n"
                    "0 3 0 1 2 3 10 20 30 40 50 60 70 80 90 100 110 120 1 2 3\n"
                    "0 22 0 1 2 3 0 0 0 0 0 0 0 0 4 3 2 1\n");
  const MissionRankRecord* record = GetMissionRankRecord(0, 1, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->start, 100.0f);
  EXPECT_EQ(record->thresholds[0], 4000);
  EXPECT_EQ(record->results[7], 200);
  EXPECT_EQ(record->damage[0], 1) << "the known damage thresholds stay";
  EXPECT_EQ(GetMissionRankRecord(0, 1, 2), nullptr) << "refused: no difficulty values";
  ASSERT_NE(GetMissionRankRecord(0, 1, 4), nullptr);
  EXPECT_EQ(GetMissionRankRecord(0, 1, 4)->maximum, 1000.0f) << "the line against the known maximum is refused";
  ASSERT_NE(GetMissionRankRecord(1, 1, 4), nullptr) << "the second group is not known";
  EXPECT_EQ(GetMissionRankRecord(1, 1, 4)->results[7], 8);
  // Receives one bit for each criterion whose values are known, so a caller can tell a missing
  // threshold from one that is really zero.
  uint32_t known = 0;
  ASSERT_NE(GetMissionGradeRecord(1, 1, 4, &known), nullptr);
  EXPECT_EQ(known & (1u << RANK_CRITERION_DAMAGE), 0u) << "the 18-field form leaves the damage unknown";
  const MissionRankRecord* full = GetMissionGradeRecord(0, 2, 0, &known);
  ASSERT_NE(full, nullptr);
  // All five low bits are set, because the 22-field line supplies the damage values as well.
  EXPECT_EQ(known, 0x1Fu);
  EXPECT_EQ(full->damage[3], 4);
  EXPECT_EQ(full->thresholds[3], 120);
  EXPECT_EQ(GetMissionRankRecord(0, 3, 0), nullptr);
  // The four are the two lines that contradict known values, the one with 21 fields, which fits
  // neither form, and the one for mission 22.
  EXPECT_EQ(GameTablesRefusedCount(), 4);
}

}  // namespace
