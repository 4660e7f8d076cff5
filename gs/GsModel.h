#pragma once
// Model geometry submission: the per-frame settings the game frame makes.
#include <cstdint>

void Gs_SetColorScale(float scale);
void Gs_SetShadowHeight(float height);
void Gs_SetShadowColor(uint32_t color);
