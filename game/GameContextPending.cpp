#include "game/GameContext.h"

GameSoundContext GameGetSoundContext() { return GameSoundContext{}; }  // not built yet
