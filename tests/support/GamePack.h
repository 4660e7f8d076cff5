#pragma once
// The game's main data pack in a test installation.
#include <cstdint>
#include <map>
#include <vector>

namespace formats {
class PackWriter;
}
namespace rigs {
class TempInstall;
}

namespace test {

// Writes the pack as the installation's data/GData.pak and opens the packs afresh on it.
void MountGamePack(const rigs::TempInstall& install, const formats::PackWriter& pack);
// The same for a pack of 200 entries: the given ones at their numbers, every other one 100 bytes.
void MountGamePack(const rigs::TempInstall& install, const std::map<int, std::vector<uint8_t>>& entries);

}  // namespace test
