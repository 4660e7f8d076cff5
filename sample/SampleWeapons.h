#pragma once
// The first character's weapon files: the sword, the three-section staff, the twin pistols and
// the shotgun as simple shapes in the model format, and the holds that place them on the figure.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sample {

// The weapon files of the first character: weapon n is file 97 + n.
constexpr int SAMPLE_SWORD_FILE = 97;
constexpr int SAMPLE_STAFF_FILE = 98;
constexpr int SAMPLE_PISTOLS_FILE = 102;
constexpr int SAMPLE_SHOTGUN_FILE = 103;

// Hand states that the character table sets: the sword on the back (the carried pose), the sword
// in the right hand.
constexpr uint8_t SAMPLE_HOLD_CARRIED = 1;
constexpr uint8_t SAMPLE_HOLD_IN_HAND = 2;
// The hand byte's flag that renews the weapon's trail while it swings.
constexpr uint8_t SAMPLE_HOLD_SWING = 0x80;

// The sword: a blade along +z from its guard, the grip behind it (game units); the blade's
// colour is a blue that nothing else in the sample rooms has (texture bytes R, G, B, A).
constexpr float SAMPLE_SWORD_BLADE = 70.0f;
constexpr uint32_t SAMPLE_SWORD_BLADE_RGBA = 0x80FF5020u;
// On the back the sword hangs from the back joint, its grip up and its blade down, a little
// behind the trunk; in hand it points forward from the fist.
constexpr float SAMPLE_SWORD_BACK_Z = -4.0f;
constexpr float SAMPLE_SWORD_FIST_Y = -5.0f;
// The pistols' slide: the x of the slide's joint, which the model file keeps at the byte that
// the recoil moves.
constexpr float SAMPLE_PISTOL_SLIDE_REST = 0.5f;

std::vector<std::pair<int, std::vector<uint8_t>>> SampleWeaponFiles();
// data2/weapon_holds.txt: the sword's, the staff's and the shotgun's hold records (the pistols'
// holds are built in).
std::string SampleWeaponHolds();

}  // namespace sample
