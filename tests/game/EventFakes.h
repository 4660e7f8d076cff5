#pragma once
// Stand-ins for the game-main scene, the items and the item-get sequencer as the event objects
// call them: every call is written to one log ("RequestDoor 1", "ItemCreateAt 4", ...).
#include <string>
#include <vector>

namespace fake {

std::vector<std::string>& EventLog();
// Whether the log holds the entry.
bool Logged(const std::string& entry);

}  // namespace fake
