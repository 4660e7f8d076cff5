#include "game/GameServices.h"

bool IsGameMainRunning() { return false; }  // not built yet
