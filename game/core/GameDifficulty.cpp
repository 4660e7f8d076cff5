#include "game/core/GameDifficulty.h"

#include "low/KernelAssert.h"

int DifficultyToModeNo(int difficulty, int oneHit) {
  if (difficulty == 2 && oneHit != 0) return 5;
  return difficulty >= 0 && difficulty <= 4 ? difficulty : DIFFICULTY_CLASS_NONE;
}

int ModeNoToDifficulty(int modeNo) {
  if (modeNo >= 0 && modeNo <= 4) return modeNo;
  if (modeNo == 5) return 2;
  KernelAssert(false, "false", "game/GameDifficulty", __LINE__);
  return 1;
}
