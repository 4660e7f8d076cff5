#pragma once
// Menu sounds: 0 cursor move, 1 decide.

void PlayMenuSound(int kind);
