#pragma once
// Queries and requests of the game core that the platform layer and the engine make.

bool IsGameMainRunning();
// The current scene is an ordinary one (scene kind 0); the kinds 1 to 5 mark the special scenes.
bool IsNormalScene();
bool IsDemoPlaying();
int GetMissionNo();
int GetRoomNo();
// The music volume the options set, in percent: the current value of fader 0 of each stream
// channel once the options are applied. A screen that dips the music on that fader comes back to it.
int GetMusicVolume();
// The event the current game world's event object runs (its done-bit number), the room it holds,
// the room last left through a door and the restart point's room; -1 without one.
int GetCurrentEventNo();
int GetEventNo();
int GetEventRoomNo();
int GetPreviousRoomNo();
int GetRestartRoomNo();
// The room the mission-select screen chose when both of its flags are set, else -1.
int GetMisSelectResult();
// Writes the text as one line to the debug log.
void DebugLog(const char* text);
