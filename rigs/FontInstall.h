#pragma once
// Font files written into a test installation and loaded as the game loads them.
#include <vector>

#include "formats/FontWriter.h"

namespace rigs {

class TempInstall;

// Writes each file as "data2/<name>" and lists them in "data2/filetable.txt".
void WriteDataFiles(const TempInstall& install, const std::vector<formats::DataFile>& files);

// The system font's data file (Japanese and English, number 260): a Shift-JIS font with every
// glyph solid, so that every character shows as a block.
formats::DataFile SolidSystemFontFile();
// Loads the installed system font file into the system font (kind 1) through the loader; false
// when it does not become ready.
bool LoadSystemFont();

// Installs a Shift-JIS font with every glyph solid as the Japanese and English font file and loads
// it into the system font (kind 1) through the loader; false when it does not become ready.
bool LoadSolidSystemFont(const TempInstall& install);

}  // namespace rigs
