#pragma once
// The style counter embedded in every player: landed hits and special actions give style points,
// 700 points make a rank (0..7), the points drain over time (faster at higher ranks) and a hit
// taken drops the rank. An action used again before its memory time has run out scores nothing:
// twenty records remember the last actions by key. A damage-weighted average of the rank gives the
// mission's style grade.
//
// An action key identifies an action: the player's hits use the address of the attack's status
// record, other callers their own numbers.
#include <cstdint>

constexpr int STYLISH_RANK_MAX = 7;
constexpr float STYLISH_RANK_POINTS = 700.0f;
constexpr float STYLISH_RESTART_POINTS = 300.0f;
constexpr int STYLISH_RECORD_NUM = 20;
constexpr uint64_t STYLISH_NO_KEY = ~uint64_t{0};

enum : int32_t {
  STYLISH_RECORD_FREE = 0,
  STYLISH_RECORD_PENDING = 1,   // counts once the action chain goes on (Activate)
  STYLISH_RECORD_DECAYING = 2,  // blocks its key until its time has run out
};

class CStylishCount {
 public:
  struct SRecord {
    int32_t state;
    uint64_t key;
    float time;  // remaining, in frames of the global rates
  };

  CStylishCount() {
    Reset();
    ClearAverage();
  }

  // Rank 0, 300 points, factor 1.0, every record free.
  void Reset();
  void ClearAverage();
  // Once a frame: the points drain unless paused; decaying records count down.
  void Update(bool paused);
  // The points of a landed hit (scaled, doubled, by the factor) unless checkFresh finds the key
  // used; the record is remembered pending. The average always takes the hit.
  void AddActionPoint(uint64_t key, uint8_t doubled, float memoryTime, float points, float damage, float rate,
                      float scale, bool checkFresh);
  // The points of a special action when its key is fresh; remembered decaying.
  void AddHitPoint(uint64_t key, float memoryTime, float points);
  // The player was hit: ranks 0..2 to 0, 3 to 1, 4 to 2, 5..7 to 3; 300 points.
  void OnDamage();
  // Pending records start decaying.
  void Activate();
  // False while a decaying record holds the key.
  bool IsFreshAction(uint64_t key) const;
  void Remember(uint64_t key, float time, int32_t state, bool keep);
  void AddAverage(float damage, float rate);
  void SetAverage(float sum, float weight);
  // 0..4: the average against the style thresholds of the mission, difficulty and character set.
  int GetGrade() const;

  int32_t mRank = 0;
  float mPoints = STYLISH_RESTART_POINTS;
  float mFactor = 1.0f;  // multiplies the points of hits
  SRecord mRecord[STYLISH_RECORD_NUM] = {};
  float mAverage = 0.0f;
  float mSum = 0.0f;
  float mWeight = 0.0f;

 private:
  void Promote();
};

// The style thresholds t0..t3 (each already divided by 100) of character set 0 or 1, mission
// 0..21 and difficulty 0..4; null outside the table.
const int16_t* StylishThresholds(int set, int mission, int difficulty);
