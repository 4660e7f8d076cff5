#include "game/GameMain.h"

void GameInit() {}  // not built yet
void GameUpdate() {}  // not built yet
void GameCountVblank() {}  // not built yet
void GameFrameBegin() {}  // not built yet
