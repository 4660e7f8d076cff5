#include "gs/GsTexture.h"

// not built yet
int Gs_UnloadTexture(GsTextureKey) { return 0; }

// not built yet
int32_t Gs_LoadTextureFromSVRAM(const SVramTex*) { return 0; }
