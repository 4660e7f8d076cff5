/*
 * Puts a solid font into a test installation and loads it through the game's file layer; the files
 * are written before that layer is reset and started.
 */
#include "rigs/FontInstall.h"

#include <string>

#include "high/text/CFont.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace rigs {

using namespace formats;

void WriteDataFiles(const TempInstall& install, const std::vector<DataFile>& files) {
  std::string table;
  for (const formats::DataFile& f : files) {
    install.WriteFile("data2/" + f.name, f.bytes);
    // One line for each file, such as "260 font.bin".
    table += std::to_string(f.number) + " " + f.name + "\n";
  }
  install.WriteText("data2/filetable.txt", table);
}

DataFile SolidSystemFontFile() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<int> all(7896);
    for (int i = 0; i < 7896; ++i) all[static_cast<size_t>(i)] = i;
    return formats::WriteSjisFont(all);
  }();
  return {260, "font.bin", bytes};
}

bool LoadSystemFont() {
  // Each pass asks again and then updates the file layer, at most 100 times, so a font that never
  // loads cannot hang the test.
  for (int frame = 0; frame < 100 && !gFont.LoadFont(1, 450, 16380); ++frame) AfsUpdate();
  return gFont.IsReady();
}

bool LoadSolidSystemFont(const TempInstall& install) {
  WriteDataFiles(install, {SolidSystemFontFile()});
  WinAfsReset();
  AfsInit();
  return LoadSystemFont();
}

}  // namespace rigs
