#pragma once
// Movie playback: what the rendering layer asks of it.
#include "host/GraphicsDevice.h"

// Loads the last presented movie frame (or a black picture) into a surface; false on failure.
bool MovieCopyLastFrame(host::GfxSurface* destination);
