#pragma once
// Textures registered by key; the VRAM manager's entries are their own keys.
#include <cstdint>

struct SVramTex;

uint32_t Gs_LoadTextureFromSVRAM(const SVramTex* record);
int Gs_UnloadTexture(const void* key);
