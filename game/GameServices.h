#pragma once
// Queries and requests of the game core that the platform layer makes.

void RequestPause();
bool IsGameMainRunning();
bool IsScenePlayKind();
bool IsDemoPlaying();
int GetMissionNo();
int GetRoomNo();
int GetEventNo();
int GetEventRoomNo();
int GetRestartRoomNo();
int GetMisSelectResult();
// Queues the quit question with the selection (0 No, 1 Yes) on the system font.
void DrawQuitPrompt(int selection);
// Ends and sends the text queued on the system font.
void FlushSystemFont();
