#pragma once
// The room's simple enemy: the load group's package.
#include <cstdint>
#include <vector>

namespace sample {

// The simple enemies' load group: the shared bodies, equipment, character table and collision,
// with motions that name every joint of the 23-joint body.
std::vector<uint8_t> SampleEnemyGroupFile();

}  // namespace sample
