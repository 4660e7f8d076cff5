#pragma once
// Stand-ins for the items and the item-get sequencer as the event objects and the game-main scene
// call them: every call is written to one log ("ItemCreateAt 4", "ItemSetRoom 60", ...).
#include <string>
#include <vector>

namespace fake {

std::vector<std::string>& EventLog();
// Whether the log holds the entry.
bool Logged(const std::string& entry);

}  // namespace fake
