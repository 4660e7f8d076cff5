#pragma once
// Stand-ins for the item-get sequencer as the event objects and the game-main scene call it: every
// call is written to one log ("ItemGet 26 4", "ItemGetInit 0", ...).
#include <string>
#include <vector>

namespace fake {

std::vector<std::string>& EventLog();
// Whether the log holds the entry.
bool Logged(const std::string& entry);

}  // namespace fake
