/*
 * Builds a data pack into a test installation and reopens the game's packs on it, with the map
 * form filling a PackWriter for the other.
 */
#include "tests/support/GamePack.h"

#include "formats/PackWriter.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace test {

using namespace formats;

void MountGamePack(const rigs::TempInstall& install, const formats::PackWriter& pack) {
  WinAfsReset();
  install.WriteFile("data/GData.pak", pack.Build());
  AfsInit();
}

void MountGamePack(const rigs::TempInstall& install, const std::map<int, std::vector<uint8_t>>& entries) {
  formats::PackWriter pack;
  // Keys outside 0 to 199 are never looked up, so their entries are left out.
  for (int i = 0; i < 200; ++i) {
    const auto entry = entries.find(i);
    if (entry != entries.end()) {
      pack.AddEntry(entry->second);
    } else {
      pack.AddEntry(100);
    }
  }
  MountGamePack(install, pack);
}

}  // namespace test
