#pragma once
// The room's placed scenery effects and the game's calls on the effect texture registry.
//
// Stage-effect list (item 7 of the room's data package, little-endian, read in place):
//   0   6 bytes   not read
//   6   u16       record count
//   8   8 bytes   not read
//   16  records of 40 bytes (SStgEfc)
#include <cstdint>

struct SStgEfc {
  int16_t kind;       // 0  0 particle, 1 effect, 2 generator, 3 value
  uint16_t no;        // 2  registration number
  float position[3];  // 4
  float rotation[3];  // 16 degrees, about x, y and z
  float scale[3];     // 28
};
static_assert(sizeof(SStgEfc) == 40);

constexpr uint32_t STG_EFC_HEADER_BYTES = 16;
// Rate-group bit of the placed effects: global rate 6 scales them too.
constexpr uint32_t STG_EFC_RATE_BIT = 0x40;

// Creates every effect of a list of `size` bytes; records past the end of the list are not read.
// Returns how many works were made.
int StgEfcCreateAll(const void* list, uint32_t size);
// Empties the effect texture table.
bool StgEfcInitTexture();
// Once a frame: the texture registry's temporary state starts over.
void StgEfcResetTexture();
// Frees the video memory of the textures the registry holds.
void StgEfcReleaseTexture();
