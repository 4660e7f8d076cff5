/*
 * Picks a row number, testing the flagged 2 before the plain range.
 */
#include "game/GameDifficulty.h"

// not built yet
int DifficultyToModeNo(int difficulty, int flag) {
  if (difficulty == 2 && flag != 0) {
    return 5;
  }
  return difficulty >= 0 && difficulty <= 4 ? difficulty : 6;
}
