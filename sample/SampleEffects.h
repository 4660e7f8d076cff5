#pragma once
// The sample rooms' effect packages.
#include <cstdint>
#include <vector>

namespace sample {

// The first room's third package: its effect list and effect data. The red orbs' value effect
// (number 45, that of the smallest orbs) and the pick-up's (187) show one looping red sprite that
// lasts until the orb is taken.
std::vector<uint8_t> SampleRoomEffects();

// The game's common effect package (file 167), loaded with every room: the figures' shadow blobs
// (effects 272 and 193: a low dark half-transparent strip at the feet), the red flash of an orb
// taken (185) and the spark of a blow that lands on an enemy (value 26, showing the flash).
constexpr int SAMPLE_COMMON_EFFECTS_FILE = 167;
std::vector<uint8_t> SampleCommonEffects();

}  // namespace sample
