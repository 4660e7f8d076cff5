/*
 * Turns the figures of a played mission into five values, a rank from 0 to 4 for each, an overall
 * rank and the bonuses. GradeMission converts time and style to integers, caps the values,
 * compares them with the mission's rank record and averages the ranks. StoreMissionRank is a
 * separate step that keeps the best rank in a row of bytes.
 */
#include "game/core/MissionGrade.h"

#include <algorithm>
#include <string>

#include "low/KernelAssert.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/MissionGrade";
constexpr int kDefaultFrameRate = 60;

// A criterion without thresholds is noted once per record and criterion.
bool gNoted[RANK_GROUP_COUNT][RANK_MISSION_COUNT][RANK_DIFFICULTY_COUNT][RANK_CRITERION_COUNT];

// The flags are never cleared here, so grading the same mission again does not repeat the message.
void NoteMissing(int group, int mission, int difficulty, int criterion) {
  bool& noted = gNoted[group][mission][difficulty][criterion];
  if (noted) return;
  noted = true;
  static constexpr const char* kNames[RANK_CRITERION_COUNT] = {"time", "orb", "style", "damage", "item"};
  const std::string text = std::string("rank record ") + std::to_string(group) + " " + std::to_string(mission) + " " +
                           std::to_string(difficulty) + " has no " + kNames[criterion] +
                           " thresholds: that criterion grades 0";
  WinDebugLog(text.c_str());
}

}  // namespace

// Packs the time as decimal hhmmss: 223500 frames at 60 a second are 3725 seconds, giving 10205
// for 1:02:05. Hours stop at 99, and a rate of 0 or less counts as 60.
int32_t MissionTimeCode(uint32_t frames, int frameRate) {
  const uint32_t rate = frameRate > 0 ? static_cast<uint32_t>(frameRate) : kDefaultFrameRate;
  const uint32_t seconds = frames / rate;
  const uint32_t ss = seconds % 60;
  const uint32_t mm = seconds / 60 % 60;
  const uint32_t hh = std::min<uint32_t>(seconds / 3600, 99);
  return static_cast<int32_t>(hh * 10000 + mm * 100 + ss);
}

int32_t MissionStyleValue(float sum, float weight) {
  if (weight == 0.0f) return 0;
  const float value = sum / weight * 100.0f;
  // Out of the integer range (a weight near 0): the nearest limit.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  // 2147483520 is the largest float below 2 to the 31st; converting a value outside the integer
  // range would be undefined. The negated test above also catches not-a-number, which gives 0.
  if (value >= 2147483520.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// For criteria where less is better. The first match wins, so thresholds must ascend: with 100,
// 200, 300, 400 a value of 150 ranks 3, and 400 itself ranks 0.
int32_t MissionRankBelow(int32_t value, const int32_t thresholds[4]) {
  for (int i = 0; i < 4; ++i) {
    if (value < thresholds[i]) return 4 - i;
  }
  return 0;
}

// The mirror case, where more is better and thresholds must descend: with 400, 300, 200, 100 a
// value of 350 ranks 3.
int32_t MissionRankAbove(int32_t value, const int32_t thresholds[4]) {
  for (int i = 0; i < 4; ++i) {
    if (value > thresholds[i]) return 4 - i;
  }
  return 0;
}

// Each rank counts one higher, so the average runs from 1 to 5: ranks 4, 4, 3, 3, 2 sum to 21 and
// average 4.2. The thresholds must be on that scale.
int32_t MissionOverallRank(const int32_t ranks[RANK_CRITERION_COUNT], const float thresholds[4]) {
  int32_t sum = 0;
  for (int i = 0; i < RANK_CRITERION_COUNT; ++i) sum += ranks[i] + 1;
  const float average = static_cast<float>(sum) * 0.2f;
  for (int i = 0; i < 4; ++i) {
    if (average > thresholds[i]) return 4 - i;
  }
  return 0;
}

SMissionGrade GradeMission(int group, int mission, int difficulty, const SMissionPlay& play, int frameRate) {
  SMissionGrade grade;
  grade.values[RANK_CRITERION_TIME] = MissionTimeCode(play.frames, frameRate);
  grade.values[RANK_CRITERION_ORBS] = play.orbs;
  grade.values[RANK_CRITERION_STYLE] = MissionStyleValue(play.styleSum, play.styleWeight);
  grade.values[RANK_CRITERION_DAMAGE] = play.damage;
  grade.values[RANK_CRITERION_ITEMS] = play.itemPoints;
  // Capped before ranking, so the ranks are judged on the same numbers the grade reports.
  for (int32_t& value : grade.values) value = std::min(value, MISSION_GRADE_VALUE_MAX);

  uint32_t known = 0;
  const MissionRankRecord* record = GetMissionGradeRecord(group, mission, difficulty, &known);
  if (record == nullptr) {
    KernelAssert(false, "false", kSource, __LINE__);
    return grade;
  }
  // One array, results, holds two sets: four time thresholds, then four for orbs. The order here
  // must follow the criterion numbers.
  const int32_t* thresholds[RANK_CRITERION_COUNT] = {record->results, record->results + 4, record->thresholds,
                                                     record->damage, record->items};
  for (int c = 0; c < RANK_CRITERION_COUNT; ++c) {
    if ((known & (1u << c)) == 0) {
      NoteMissing(group, mission, difficulty, c);
      grade.ranks[c] = 0;
    } else if (c == RANK_CRITERION_ORBS || c == RANK_CRITERION_STYLE) {
      grade.ranks[c] = MissionRankAbove(grade.values[c], thresholds[c]);
    } else {
      grade.ranks[c] = MissionRankBelow(grade.values[c], thresholds[c]);
    }
  }
  grade.overall = MissionOverallRank(grade.ranks, record->overall);
  grade.stored = grade.overall;
  // The average can reach the top rank without five top ranks, so the stored rank marks the
  // perfect case apart while overall stays 4.
  if (grade.overall == 4 && std::all_of(grade.ranks, grade.ranks + RANK_CRITERION_COUNT, [](int32_t r) { return r == 4; })) {
    grade.stored = MISSION_RANK_ALL_BEST;
  }
  // The bonuses are listed best first: rank 4 takes entry 0, rank 0 entry 4.
  grade.rankBonus = record->rankBonus[4 - grade.overall];
  grade.totalBonus = grade.rankBonus;
  if (RANK_MISSION_BONUS_FLAG[mission] != 0) {
    grade.paysMissionBonus = 1;
    grade.missionBonus = record->missionBonus;
    grade.totalBonus += grade.missionBonus;
  }
  return grade;
}

bool StoreMissionRank(uint8_t row[21], int mission, int rank) {
  if (mission < MISSION_RANKED_FIRST || mission > MISSION_RANKED_LAST) {
    KernelAssert(false, "false", kSource, __LINE__);
    return false;
  }
  // The byte is read as signed, so 0xFF counts as -1 and even rank 0 replaces it. A lower or equal
  // rank changes nothing, yet the call still returns true.
  if (rank > static_cast<int8_t>(row[mission])) row[mission] = static_cast<uint8_t>(rank);
  return true;
}
