#pragma once
// The mission-result row of a difficulty: 0..4 with the flag giving 5 for 2; 6 otherwise.

int DifficultyToModeNo(int difficulty, int flag);
