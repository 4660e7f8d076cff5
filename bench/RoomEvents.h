#pragma once
// A room's events with nothing to do, for the benchmarks of the event frame: every condition
// fails and the spot (0, 10, 5000) stands outside every door and area.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// An event file of one script: room 100's block of 200 events whose conditions all fail.
std::vector<uint8_t> QuietEventFile();

// 12 door boxes along +x, the config text of the doors.
std::string FarDoors();

// 32 area squares along -x.
std::vector<uint8_t> FarAreas();

}  // namespace bench
