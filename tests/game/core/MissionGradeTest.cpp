/*
 * Grades mission plays into five criterion ranks, an overall rank, a stored rank and a bonus, and
 * checks how the stored ranks enter a save row. A play becomes limited values, each value is
 * compared with its row of thresholds for a rank of 0 to 4, and the ranks together give the
 * overall rank. The helpers for the time code, the style value and the overall rank are also
 * called directly, so a wrong grade can be traced to its step.
 */
#include "game/core/MissionGrade.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/GameTables.h"
#include "tests/support/AssertRecorder.h"

namespace {

class MissionGradeTest : public ::testing::Test {
 protected:
  // The tables are reset on both sides of a test, so rows loaded elsewhere cannot replace the
  // compiled ones that the expected numbers rest on.
  void SetUp() override { GameTablesReset(); }
  void TearDown() override { GameTablesReset(); }
};

// Frames at 60 per second for a time of mm:ss.
uint32_t Frames(int minutes, int seconds) { return static_cast<uint32_t>((minutes * 60 + seconds) * 60); }

// The stored rank is 5 when all five criteria reach 4, and otherwise equals the overall rank. The
// bonus follows the overall rank: one point of damage lowers the stored rank to 4 but still pays
// 5000.
TEST_F(MissionGradeTest, GradesTheCriteriaAgainstTheCompiledRows) {
  struct Case {
    const char* name;
    int group, mission, difficulty;
    SMissionPlay play;
    int32_t ranks[5];
    int32_t overall;
    int32_t stored;
    int32_t totalBonus;
  };
  // Mission 1, difficulty 0: T 110 140 200 220, O 500 350 250 200, S 4000 3000 2500 2000,
  // D 1 1000 2000 3000; items 100 400 900 1500 everywhere.
  const SMissionPlay best{Frames(1, 9), 600, 45.0f, 1.0f, 0, 0};
  SMissionPlay hurt = best;
  hurt.damage = 1;
  // Comparisons are strict: 1:10 gives time code 110, which is not below T0 110, and 500 orbs are
  // not above O0 500, so both drop to rank 3.
  SMissionPlay onThresholds = best;
  onThresholds.frames = Frames(1, 10);
  onThresholds.orbs = 500;
  SMissionPlay noWeight = best;
  noWeight.styleWeight = 0.0f;
  SMissionPlay secondHalf = best;
  secondHalf.styleSum = 26.0f;  // 2600: above the second half's S0 2500, below the first's S1 3000
  const Case cases[] = {
      {"all best", 0, 1, 0, best, {4, 4, 4, 4, 4}, 4, 5, 5000},
      {"one point of damage", 0, 1, 0, hurt, {4, 4, 4, 3, 4}, 4, 4, 5000},
      {"time and orbs on T0 and O0", 0, 1, 0, onThresholds, {3, 3, 4, 4, 4}, 4, 4, 5000},
      {"style weight 0", 0, 1, 0, noWeight, {4, 4, 0, 4, 4}, 3, 3, 3000},
      {"second half's style", 1, 1, 0, secondHalf, {4, 4, 4, 4, 4}, 4, 5, 5000},
      {"first half, same style", 0, 1, 0, secondHalf, {4, 4, 2, 4, 4}, 4, 4, 5000},
      // Mission 20, difficulty 0: orbs below 0 are certain; the mission bonus 9500 is paid.
      {"mission 20 pays its bonus", 0, 20, 0, SMissionPlay{Frames(1, 59), 0, 25.5f, 1.0f, 2999, 99}, {4, 4, 4, 4, 4}, 4,
       5, 5000 + 9500},
  };
  for (const Case& c : cases) {
    const SMissionGrade grade = GradeMission(c.group, c.mission, c.difficulty, c.play, 60);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grade.ranks[i], c.ranks[i]) << c.name << " criterion " << i;
    EXPECT_EQ(grade.overall, c.overall) << c.name;
    EXPECT_EQ(grade.stored, c.stored) << c.name;
    EXPECT_EQ(grade.totalBonus, c.totalBonus) << c.name;
  }
}

// The thresholds lie between the possible results, which are multiples of 0.2, so rounding cannot
// tip a case: 23 x 0.2 = 4.6 passes 4.5, while 22 x 0.2 = 4.4 falls to rank 3.
TEST_F(MissionGradeTest, TheOverallRankTakesTheSumOfRanksPlusOneTimesAFifth) {
  const float thresholds[4] = {4.5f, 3.5f, 2.5f, 1.5f};
  const struct Case {
    int32_t ranks[5];
    int32_t overall;
  } cases[] = {
      {{2, 2, 2, 2, 2}, 2},  // 15: 3.0
      {{4, 4, 4, 4, 2}, 4},  // 23
      {{4, 4, 4, 4, 1}, 3},  // 22
      {{3, 3, 3, 3, 0}, 2},  // 17
      {{1, 1, 1, 1, 3}, 1},  // 12
      {{0, 0, 0, 0, 2}, 0},  // 7
  };
  for (const Case& c : cases) EXPECT_EQ(MissionOverallRank(c.ranks, thresholds), c.overall) << c.ranks[4];
}

// A time code is hours, minutes and seconds written as decimal pairs, so 1:09 is 109. Past the
// limit only the hours are held: 100:02:03 becomes 99, 02, 03.
TEST_F(MissionGradeTest, TimeCodesFollowTheFrameRateAndStopAtNinetyNineHours) {
  EXPECT_EQ(MissionTimeCode(Frames(1, 9), 60), 109);
  EXPECT_EQ(MissionTimeCode(3000, 50), 100) << "60 seconds at 50 frames a second";
  EXPECT_EQ(MissionTimeCode(3000, 60), 50);
  EXPECT_EQ(MissionTimeCode((100u * 3600u + 2u * 60u + 3u) * 60u, 60), 990203);
  EXPECT_EQ(MissionStyleValue(45.0f, 1.0f), 4500);
  EXPECT_EQ(MissionStyleValue(45.0f, 0.0f), 0);
}

TEST_F(MissionGradeTest, ValuesAreLimitedBeforeTheyAreGraded) {
  const SMissionPlay rich{Frames(1, 9), 2000000000, 45.0f, 1.0f, 0, 0};
  const SMissionGrade grade = GradeMission(0, 1, 0, rich, 60);
  EXPECT_EQ(grade.values[RANK_CRITERION_ORBS], 9999999);
}

// The orbs and the zero damage would be excellent anywhere else; without a row to compare with
// they still rank 0, not 4.
TEST_F(MissionGradeTest, ACriterionWithoutThresholdsGradesZero) {
  // Mission 5, difficulty 1 has neither compiled nor given time, orb or damage thresholds; its
  // style thresholds are the style counter's (40/35/30/20, in hundredths here), the items' shared.
  const SMissionPlay play{Frames(1, 0), 9999, 99.0f, 1.0f, 0, 0};
  const SMissionGrade grade = GradeMission(0, 5, 1, play, 60);
  for (int i : {RANK_CRITERION_TIME, RANK_CRITERION_ORBS, RANK_CRITERION_DAMAGE}) EXPECT_EQ(grade.ranks[i], 0) << i;
  EXPECT_EQ(grade.ranks[RANK_CRITERION_STYLE], 4) << "9900 is above S0 4000";
  EXPECT_EQ(grade.ranks[RANK_CRITERION_ITEMS], 4);
  EXPECT_EQ(grade.overall, 2) << "(1 + 1 + 5 + 1 + 5) x 0.2 = 2.6";
  // 2000 goes with overall rank 2; the 4000 is added on top, as the 9500 is for mission 20.
  EXPECT_EQ(grade.totalBonus, 2000 + 4000);
}

// The row is indexed by mission number, so slot 0 stays unused and 1 to 20 are valid. 0xff marks a
// mission never ranked and needs its own test, since as a number it is above every rank.
TEST_F(MissionGradeTest, TheBestRankIsKeptAndMissionsOutsideTheRowAreRefused) {
  uint8_t row[21];
  for (uint8_t& b : row) b = 0xff;
  EXPECT_TRUE(StoreMissionRank(row, 7, 5));
  EXPECT_TRUE(StoreMissionRank(row, 7, 4));
  EXPECT_EQ(row[7], 5) << "a later 4 leaves the 5";
  EXPECT_TRUE(StoreMissionRank(row, 3, 0));
  EXPECT_EQ(row[3], 0) << "0 is better than never ranked";
  // Recording starts after the valid stores, so the count of 2 is one report for each refused
  // mission.
  AssertRecorder asserts;
  uint8_t copy[21];
  std::copy(row, row + 21, copy);
  for (int mission : {0, 21}) EXPECT_FALSE(StoreMissionRank(row, mission, 4)) << mission;
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(std::equal(row, row + 21, copy));
}

}  // namespace
