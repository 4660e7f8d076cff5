#pragma once
// Difficulty classes: the save record keeps one set of map data and mission results per class.
// Difficulties 0, 1, 3 and 4 are their own class; difficulty 2 is class 5 with the one-hit flag
// and class 2 without it.

constexpr int DIFFICULTY_CLASS_COUNT = 6;
constexpr int DIFFICULTY_CLASS_NONE = 6;

// The class of a difficulty and one-hit flag; 6 for a difficulty outside 0..4.
int DifficultyToModeNo(int difficulty, int oneHit);
// The difficulty of classes 0 to 4; class 5 is difficulty 2 (its one-hit flag is the caller's
// to set). Any other value is reported and gives the new-game difficulty 1.
int ModeNoToDifficulty(int modeNo);
