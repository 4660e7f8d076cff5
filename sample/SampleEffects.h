#pragma once
// The sample rooms' effect packages.
#include <cstdint>
#include <vector>

namespace sample {

// The first room's third package: its effect list and effect data. The red orbs' value effects
// (number 45, that of the smallest orbs, 188 and 189, those of sizes 3 and 4) and the pick-up's
// (187) each show a looping sprite of the orb's size that lasts until the orb is taken: the
// package's picture (effect texture SAMPLE_ORB_TEXTURE), a red disc.
constexpr int16_t SAMPLE_ORB_TEXTURE = 900;
constexpr int SAMPLE_ORB_TEXTURE_SIDE = 16;
std::vector<uint8_t> SampleRoomEffects();

// The game's common effect package (file 167), loaded with every room: the figures' shadow blobs
// (effects 272 and 193: a low dark half-transparent strip at the feet), the red flash of an orb
// taken (185), the spark of a blow that lands on an enemy (value 26) or on the player (values 350
// and 351), each showing the flash, and the grey dust (274) of an enemy landing (value 273).
constexpr int SAMPLE_COMMON_EFFECTS_FILE = 167;
std::vector<uint8_t> SampleCommonEffects();

}  // namespace sample
