#pragma once
// The style counter embedded in every player.
#include <cstdint>

class CStylishCount {
 public:
  int32_t mRank = 0;    // 0..7
  int32_t mPoints = 0;  // 700 a rank

  // The style grade 0..4 of the player's damage-weighted style average against the thresholds
  // of the current mission rank record.
  int GetGrade() const;
};
