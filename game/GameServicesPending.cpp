#include "game/GameServices.h"

// Without a game world there is no mission, room, event or restart point.
void RequestPause() {}  // not built yet
bool IsGameMainRunning() { return false; }  // not built yet
bool IsScenePlayKind() { return false; }  // not built yet
bool IsDemoPlaying() { return false; }  // not built yet
int GetMissionNo() { return 0; }  // not built yet
int GetRoomNo() { return 0; }  // not built yet
int GetEventNo() { return -1; }  // not built yet
int GetEventRoomNo() { return -1; }  // not built yet
int GetRestartRoomNo() { return -1; }  // not built yet
int GetMisSelectResult() { return -1; }  // not built yet
