#pragma once
// The style counter embedded in every player.

class CStylishCount {
 public:
  // The style grade 0..4 of the player's damage-weighted style average against the thresholds
  // of the current mission rank record.
  int GetGrade() const;
};
