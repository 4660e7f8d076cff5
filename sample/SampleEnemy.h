#pragma once
// The room's simple enemy: the load group's package.
#include <cstdint>
#include <vector>

namespace sample {

// The simple enemies' load group: the shared bodies, equipment and collision, a motion bank whose
// motions name every joint of the 23-joint body, and a character table whose group 0 holds an
// entry for each of the 100 motions the simple enemies ask for; each entry plays its motion set
// on both layers of the table and stops at the motion's end.
std::vector<uint8_t> SampleEnemyGroupFile();

}  // namespace sample
