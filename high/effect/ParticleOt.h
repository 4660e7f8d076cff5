#pragma once
// The particle OT: per frame half 64 DMA tags, a chain from tag 63 down to the end tag in tag 0.
// A chain linked at level L (0 to 62) runs right after tag L + 1, the last linked first: texture
// transfers at 62, the particle layer's opening pass at 61, the particles at their depth level and
// the closing pass at 0. Rebuilt at every frame begin; flushed into draw bucket 14 by the
// application's draw. Nothing reads it on this platform: particles reach the screen through the
// Gs_ particle operation.
#include <cstdint>

void ParticleOtReset();
// The opening and closing passes, and the current half's OT into its draw bucket.
void ParticleOtFlush();
// Links a chain of DMA tags at a level (above 62: reported, 62): first is its first quadword,
// lastTag the tag whose address takes the level's old successor.
void ParticleOtLink(int level, uint8_t* first, uint8_t* lastTag);
