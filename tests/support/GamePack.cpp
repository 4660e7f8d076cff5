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

}  // namespace test
