#pragma once
// The sample rooms' effect packages.
#include <cstdint>
#include <vector>

namespace sample {

// The first room's third package: its effect list and effect data. The red orbs' value effect
// (number 45, that of the smallest orbs) and the pick-up's (187) show one looping red sprite that
// lasts until the orb is taken.
std::vector<uint8_t> SampleRoomEffects();

}  // namespace sample
