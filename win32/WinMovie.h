#pragma once
// Movie playback control.
#include <cstdint>

#include "host/GraphicsDevice.h"

// 2 playing, 3 pending (started but not playing), 0 none.
int MovieGetState();
void MovieRequestStop();
void MovieService();
uint8_t MovieIsActive();
void MoviePauseGraph();
void MovieRunGraph();
// Loads the last presented movie frame (or a black picture) into a surface; false on failure.
bool MovieCopyLastFrame(host::GfxSurface* destination);
