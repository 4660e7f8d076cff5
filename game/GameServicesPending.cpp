#include "game/GameServices.h"

int GetMisSelectResult() { return -1; }  // not built yet
bool IsDemoPlaying() { return false; }  // not built yet
int GetMissionNo() { return 0; }  // not built yet
