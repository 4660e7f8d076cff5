#pragma once
// The game's main data pack in a test installation.
namespace formats {
class PackWriter;
}
namespace rigs {
class TempInstall;
}

namespace test {

// Writes the pack as the installation's data/GData.pak and opens the packs afresh on it.
void MountGamePack(const rigs::TempInstall& install, const formats::PackWriter& pack);

}  // namespace test
