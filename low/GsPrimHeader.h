#pragma once
// The headers of the 2-D/3-D primitive packet records: a low word 0x10000000, a high word
// naming the primitive and its register count, and the vertex count at byte 16.
#include <cstdint>

// Flat textured triangle strip.
void GsPrimHeaderTex(void* out, int vertices);
// Gouraud textured triangle strip.
void GsPrimHeaderTexGouraud(void* out, int vertices);
// Gouraud triangle strip; the count is a byte.
void GsPrimHeaderGouraud(void* out, uint8_t vertices);
// Flat triangle fan.
void GsPrimHeaderFan(void* out, int vertices);
