#pragma once
// The game's entry points for the platform layer.

// Gives the game core's static objects their start-up state in one fixed order; the program
// entry calls it once, right after HighInitStatics (tests call it to start afresh).
void GameInitStatics();
// Once, after the devices exist: boot, memory, middleware, application, clock, flip hook.
void GameInit();
// Once, when the frame loop has ended: ends the scene chain where it stands and gives back every
// block the game took from its heaps (works, loaded files, texts, the card's job), so that
// nothing is held when the program's objects go.
void GameExit();
// Once per game frame.
void GameUpdate();
// One vertical blank counted, so that the first frame wait passes (once before GameInit).
void GameFrameTick();
// Clears the frame-in-flight flag; the platform's frame step calls it before GameUpdate.
void GameFrameDone();
