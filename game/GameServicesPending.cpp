#include "game/GameServices.h"

// Without a game world there is no game-main scene.
bool IsGameMainRunning() { return false; }  // not built yet
