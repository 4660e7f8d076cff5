#pragma once
// The dynamic difficulty of a mission: a value that rises while the player plays (faster with a
// better style grade) and falls back when a death is continued from the restart point. Enemy AI
// reads it once when created.
//
// The mission rank records set it up and grade a cleared mission. A record holds the three
// difficulty values, the thresholds of the five graded criteria and the bonuses. The program knows
// the difficulty values of a few records, the thresholds of a few more, and the values every
// record shares (item and overall thresholds, rank bonus, mission bonus by mission); the game
// tables (section [rank]) give the rest. A mission without difficulty values keeps the defaults.
#include <cstdint>

class GameTablesLine;

// One record per character group (1 while character type 3 is played), mission and difficulty;
// the layout of the game's own rank table (132 bytes).
struct MissionRankRecord {
  float start;
  float maximum;
  float rate;             // rise per frame
  int32_t results[8];     // time thresholds T0-T3 (mm x 100 + ss), then orb thresholds O0-O3
  int32_t thresholds[4];  // style thresholds S0-S3 in hundredths of the style average
  int32_t damage[4];      // damage thresholds D0-D3
  int32_t items[4];       // item-point thresholds I0-I3
  float overall[4];       // overall thresholds A0-A3
  int32_t rankBonus[5];   // by overall rank 4, 3, 2, 1, 0
  int32_t missionBonus;
};
static_assert(sizeof(MissionRankRecord) == 132, "the rank table's difficulty record");

constexpr int RANK_GROUP_COUNT = 2;
constexpr int RANK_MISSION_COUNT = 22;
constexpr int RANK_DIFFICULTY_COUNT = 5;

// The values every record shares.
constexpr int32_t RANK_ITEM_THRESHOLDS[4] = {100, 400, 900, 1500};
constexpr float RANK_OVERALL_THRESHOLDS[4] = {4.5f, 3.5f, 2.5f, 1.5f};
constexpr int32_t RANK_BONUS[5] = {5000, 3000, 2000, 1000, 500};
// By mission 0-21: whether the mission bonus is paid, and its amount.
constexpr uint8_t RANK_MISSION_BONUS_FLAG[RANK_MISSION_COUNT] = {1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0,
                                                                 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0};
constexpr int32_t RANK_MISSION_BONUS[RANK_MISSION_COUNT] = {3000, 0,    1000, 3000, 3500, 4000, 0,    4500,
                                                            5000, 5500, 0,    6000, 6500, 7000, 0,    0,
                                                            7500, 8000, 8500, 9000, 9500, 9500};

// The graded criteria of a record.
enum : int {
  RANK_CRITERION_TIME = 0,
  RANK_CRITERION_ORBS = 1,
  RANK_CRITERION_STYLE = 2,
  RANK_CRITERION_DAMAGE = 3,
  RANK_CRITERION_ITEMS = 4,
  RANK_CRITERION_COUNT = 5,
};

// The record's difficulty values, or null when neither the program nor the tables give them.
const MissionRankRecord* GetMissionRankRecord(int group, int mission, int difficulty);
// The record for grading: always a record for a group, mission and difficulty in range (null
// otherwise), with the shared values filled in. `known` (optional) gets one bit per criterion
// (1 << RANK_CRITERION_...) whose thresholds the program or the tables give.
const MissionRankRecord* GetMissionGradeRecord(int group, int mission, int difficulty, uint32_t* known = nullptr);
// [rank]: "group mission difficulty start maximum rate T x 4 O x 4 S x 4" (18 fields) or the same
// followed by "D x 4" (22 fields). Values the program knows (difficulty values or thresholds) must
// be given as the program has them, or the line is refused.
bool MissionRankParseLine(const GameTablesLine& line);
void MissionRankReset();

class IDifficult {
 public:
  virtual ~IDifficult() = default;
  virtual void Init() = 0;
  virtual void Update() = 0;
  virtual void Set(const MissionRankRecord* record) = 0;
  virtual void Down() = 0;
  virtual float Get() = 0;
  virtual void Reset() = 0;
};

class CDifficult : public IDifficult {
 public:
  // Every field 0.
  void Init() override;
  // The per-frame rise (the game-main scene's main state, outside events and the staff roll).
  void Update() override;
  // Value and level := start, floor := start - 100 (not below 0); null gives the defaults.
  void Set(const MissionRankRecord* record) override;
  // After a death continued from the restart point: 20 lower, not below the floor.
  void Down() override;
  float Get() override { return mValue; }
  // Rate 0.001, value and level 100, maximum 110, floor 0.
  void Reset() override;

  float GetLevel() const { return mLevel; }
  float GetRate() const { return mRate; }
  float GetMaximum() const { return mMaximum; }
  float GetFloor() const { return mFloor; }

 private:
  float mValue = 0.0f;
  float mLevel = 0.0f;
  float mRate = 0.0f;
  float mMaximum = 0.0f;
  float mFloor = 0.0f;
};
