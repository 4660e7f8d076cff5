/*
 * Maps difficulty and one-hit flag to a mode number and back; the way back drops the flag.
 */
#include "game/core/GameDifficulty.h"

int DifficultyToModeNo(int difficulty, int oneHit) {
  const int d = difficulty & 0xFF;
  const int flag = oneHit & 0xFF;
  if (d == 2) return flag == 1 ? 5 : 2;
  return d <= 4 ? d : DIFFICULTY_CLASS_NONE;
}

int ModeNoToDifficulty(int modeNo) {
  const int m = modeNo & 0xFF;
  if (m <= 4) return m;
  if (m == 5) return 2;
  return 5;
}
