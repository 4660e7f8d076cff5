#pragma once
// Movie playback control.
#include <cstdint>

// 2 playing, 3 pending (started but not playing), 0 none.
int MovieGetState();
void MovieRequestStop();
void MovieService();
uint8_t MovieIsActive();
void MoviePauseGraph();
void MovieRunGraph();
