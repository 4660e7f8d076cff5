#pragma once
// Textures registered by key; the VRAM manager's entries are their own keys.
#include <cstdint>

struct SVramTex;

// A key is any pointer-sized value naming a picture.
using GsTextureKey = uintptr_t;

int Gs_UnloadTexture(GsTextureKey key);
int32_t Gs_LoadTextureFromSVRAM(const SVramTex* record);
