#pragma once
// A busy room for the whole-game benchmarks: the sample installation whose first room holds a
// fight with many enemies of four kinds, written as loose files over the sample's pack.
//
// The room's enemy set spawns the enemies at once, keeps the room at that count (each enemy that
// dies is followed by another, in turn of the kinds) and caps what the spawners hatch at the same
// count. Two enemies in five are simple enemies (the five classes of enemy ids 0 to 16 in turn),
// one in five spawners (id 20: a carried part and spawn shells that hatch simple enemies), one in
// five two-bodied enemies (id 28) and one in five archers (id 31, shooting arrows). Each enemy's
// body is about 1,000 skinned vertices in strips, skinned by one, two or three joints.
#include <string>

namespace bench {

// Enemy ids of the busy room's four kinds.
constexpr int BUSY_SIMPLE_IDS[5] = {0, 4, 8, 12, 16};
constexpr int BUSY_SPAWNER_ID = 20;
constexpr int BUSY_TWIN_ID = 28;
constexpr int BUSY_ARCHER_ID = 31;
constexpr int BUSY_BODY_VERTICES = 1000;  // about, per enemy body

// Writes the sample installation with the busy first room of `enemies` enemies into `folder`.
// False with a one-line reason.
bool WriteBusyRoomInstall(const std::string& folder, int enemies, std::string* error);

}  // namespace bench
