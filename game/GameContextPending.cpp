#include "game/GameContext.h"

GameSoundContext GameGetSoundContext() { return GameSoundContext{}; }  // not built yet

bool GameGetPlayerPosition(FVECTOR*) { return false; }  // not built yet
