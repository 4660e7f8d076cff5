#pragma once
// Mode numbers: the save record keeps one set of map data and mission results per mode. Mode
// numbers 0 to 4 are the difficulties 0 to 4 without the difficulty flag (one-hit flag); mode 5 is
// difficulty 2 with the flag. Only the low byte of each argument counts.

constexpr int DIFFICULTY_CLASS_COUNT = 6;
constexpr int DIFFICULTY_CLASS_NONE = 6;

// Difficulties 0, 1, 3 and 4 give their own number whatever the flag; difficulty 2 gives 5 when
// the flag is exactly 1, else 2; any other difficulty gives 6.
int DifficultyToModeNo(int difficulty, int oneHit);
// Modes 0 to 4 give their difficulty, mode 5 difficulty 2 (the flag is the caller's to set); any
// other value gives 5, which no caller takes as a difficulty.
int ModeNoToDifficulty(int modeNo);
