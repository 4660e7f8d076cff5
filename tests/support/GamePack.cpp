#include "tests/support/GamePack.h"

#include "formats/PackWriter.h"
#include "tests/support/TempInstall.h"
#include "win32/WinAfs.h"

namespace test {

using namespace formats;

void MountGamePack(const TempInstall& install, const formats::PackWriter& pack) {
  WinAfsReset();
  install.WriteFile("data/GData.pak", pack.Build());
  AfsInit();
}

}  // namespace test
