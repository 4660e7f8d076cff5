#pragma once
// The grading of a cleared mission: the five criteria (time, orbs gained, style, damage taken,
// items used) against the thresholds of the mission's rank record, the overall rank, the rank kept
// in the mode's row of best ranks and the bonus of orbs. Ranks run 0 to 4 (4 the best); the rank
// kept is 5 when every criterion and the overall rank are 4.
#include <cstdint>

#include "game/core/CDifficult.h"

// Every graded value is limited to this before it is graded and shown.
constexpr int32_t MISSION_GRADE_VALUE_MAX = 9999999;
// The rank kept for an all-best clear.
constexpr int MISSION_RANK_ALL_BEST = 5;
// The missions that keep a rank in the row.
constexpr int MISSION_RANKED_FIRST = 1;
constexpr int MISSION_RANKED_LAST = 20;

// What the mission record holds of the play.
struct SMissionPlay {
  uint32_t frames = 0;  // mission time
  int32_t orbs = 0;     // red orbs gained
  float styleSum = 0.0f;
  float styleWeight = 0.0f;
  int32_t damage = 0;
  int32_t itemPoints = 0;
};

struct SMissionGrade {
  int32_t values[RANK_CRITERION_COUNT] = {};  // time code, orbs, style value, damage, item points
  int32_t ranks[RANK_CRITERION_COUNT] = {};
  int32_t overall = 0;  // 0-4
  int32_t stored = 0;   // 0-5: the rank to keep
  int32_t rankBonus = 0;
  uint8_t paysMissionBonus = 0;
  int32_t missionBonus = 0;  // 0 when the mission pays none
  int32_t totalBonus = 0;
};

// hh x 10000 + mm x 100 + ss of the frames at the frame rate (frames per second; 0 counts as 60),
// the hours at most 99.
int32_t MissionTimeCode(uint32_t frames, int frameRate);
// (sum / weight) x 100 truncated; 0 with a weight of 0.
int32_t MissionStyleValue(float sum, float weight);
// 4 below threshold 0, 3 below threshold 1, ... 0 (time, damage and items).
int32_t MissionRankBelow(int32_t value, const int32_t thresholds[4]);
// 4 above threshold 0, 3 above threshold 1, ... 0 (orbs and style).
int32_t MissionRankAbove(int32_t value, const int32_t thresholds[4]);
// The sum of the five ranks plus one each, times 0.2 in single precision, against the overall
// thresholds.
int32_t MissionOverallRank(const int32_t ranks[RANK_CRITERION_COUNT], const float thresholds[4]);

// Grades a play of a mission (0-21) at a difficulty (0-4) in a character group (0, or 1 for
// character type 3) at the frame rate. A criterion whose thresholds no one gives grades 0 (noted
// once in the debug log).
SMissionGrade GradeMission(int group, int mission, int difficulty, const SMissionPlay& play, int frameRate);
// Keeps the rank in the row of best ranks (21 signed bytes, -1 never ranked) when it is better than
// the mission's byte. False, and reported, for a mission outside 1-20: no byte is written.
bool StoreMissionRank(uint8_t row[21], int mission, int rank);
