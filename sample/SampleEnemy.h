#pragma once
// The room's simple enemy: the load group's package. The enemy is a stocky orange figure on the
// first character's skeleton (all but its last joint) with a club in its left hand; it stands,
// walks up to the player and swings the club down on it.
#include <cstdint>
#include <vector>

namespace sample {

// The enemy's colour (0xRRGGBB, as its texture holds it).
constexpr uint32_t SAMPLE_ENEMY_COLOUR = 0xC07020;
// Its attack motion: the club comes down between these frames, when its strike is on.
constexpr int SAMPLE_ENEMY_STRIKE_FROM = 18;
constexpr int SAMPLE_ENEMY_STRIKE_FRAMES = 6;

// The simple enemies' load group: the shared bodies, equipment, character table and collision,
// with motions that name every joint of the 23-joint body.
std::vector<uint8_t> SampleEnemyGroupFile();

}  // namespace sample
