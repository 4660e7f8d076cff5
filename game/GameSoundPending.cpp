#include "game/GameSound.h"

void PlayMenuSound(int) {}  // not built yet
