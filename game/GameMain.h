#pragma once
// The game's entry points for the platform layer.

// Once, after the devices exist: boot, memory, middleware, application, clock, flip hook.
void GameInit();
// Once per game frame.
void GameUpdate();
// One vertical blank counted before the first frame wait.
void GameCountVblank();
// Clears the frame-submitted flag at the start of each game frame.
void GameFrameBegin();
