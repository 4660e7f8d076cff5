#pragma once
// The dynamic difficulty of a mission: a value that rises while the player plays (faster with a
// better style grade) and falls back when a death is continued from the restart point. Enemy AI
// reads it once when created. The mission rank records that set it up: the program knows start,
// maximum and rate of a few, the game tables (section [rank]) give the rest; a mission without a
// record keeps the defaults.
#include <cstdint>

class GameTablesLine;

// One record per character group (1 while character type 3 is played), mission and difficulty.
struct MissionRankRecord {
  float start;
  float maximum;
  float rate;             // rise per frame
  int32_t results[8];     // the result screen's values
  int32_t thresholds[4];  // style thresholds in hundredths of style points, highest grade first
};

constexpr int RANK_GROUP_COUNT = 2;
constexpr int RANK_MISSION_COUNT = 22;
constexpr int RANK_DIFFICULTY_COUNT = 5;

// The record, or null when the tables do not give it.
const MissionRankRecord* GetMissionRankRecord(int group, int mission, int difficulty);
// [rank]: "group mission difficulty start maximum rate result x 8 threshold x 4". The program
// knows start, maximum and rate of a few records; a record for them must keep those values.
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
