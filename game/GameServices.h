#pragma once
// Game-core queries that the engine layers ask of the game.

// The number chosen on the mission-select screen while its cutscene choice is active, else -1.
int GetMisSelectResult();
// True while the current scene kind is the cutscene scene.
bool IsDemoPlaying();
// The current mission number.
int GetMissionNo();
