#pragma once
// The game's initialisation and per-frame update, called by the platform layer.

void GameInit();
void GameUpdate();
void GameCountVblank();
void GameFrameBegin();
