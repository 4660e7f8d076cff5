#include "tests/support/GamePack.h"

#include "tests/support/PackWriter.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"

namespace test {

void MountGamePack(const TempInstall& install, const PackWriter& pack) {
  WinAfsReset();
  install.WriteFile("data/GData.pak", pack.Build());
  AfsInit();
}

}  // namespace test
