#pragma once
<<<<<<< HEAD
// Movie playback: what the rendering layer asks of it.
#include "host/GraphicsDevice.h"

// Loads the last presented movie frame (or a black picture) into a surface; false on failure.
bool MovieCopyLastFrame(host::GfxSurface* destination);
=======
// Movie playback control.
#include <cstdint>

// 2 playing, 3 pending (started but not playing), 0 none.
int MovieGetState();
void MovieRequestStop();
void MovieService();
uint8_t MovieIsActive();
void MoviePauseGraph();
void MovieRunGraph();
>>>>>>> main
