#include "gs/GsTexture.h"

// not built yet
uint32_t Gs_LoadTextureFromSVRAM(const SVramTex*) { return 0; }

// not built yet
int Gs_UnloadTexture(const void*) { return 0; }
