#include "game/GameServices.h"

// Without a game world there is no game-main scene, event or restart point.
bool IsGameMainRunning() { return false; }  // not built yet
int GetEventNo() { return -1; }  // not built yet
int GetEventRoomNo() { return -1; }  // not built yet
int GetRestartRoomNo() { return -1; }  // not built yet
