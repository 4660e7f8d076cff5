#include "gs/GsMovie.h"

int32_t Gs_PresentMovieScene(host::GfxDevice*, const GsMovieScene*) { return 0; }  // not built yet
int32_t Gs_LoadSurfaceFromMemory(host::GfxSurface*, const uint32_t*, uint32_t, uint32_t) { return 0; }  // not built yet
