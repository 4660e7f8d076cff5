// Font files as the loader brings them in: a Shift-JIS glyph table, a UTF-8 font with its
// character table or a glyph-table font, installed as the data file of its font kind, loaded,
// and asked for glyphs and to draw texts of every width. The input's first byte picks the font
// kind; the rest is the file.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/work/HighStatics.h"
#include "formats/FontWriter.h"
#include "rigs/FontInstall.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinFileTable.h"
#include "win32/WinGlyph.h"

namespace {

struct FontKind {
  int kind;
  int file;
};
// Shift-JIS, UTF-8 with a character table, and the three glyph-table fonts.
constexpr FontKind kKinds[] = {{1, 260}, {2, 261}, {7, 10000}, {8, 10001}, {9, 10002}};
constexpr int kKindCount = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static rigs::TempInstall install;
  static const bool started = [] {
    rigs::StartGraphics();
    return true;
  }();
  (void)started;
  const FontKind& kind = kKinds[data[0] % kKindCount];
  HighInitStatics();
  WinGlyphResetForTest();
  WinFileTableReset();
  rigs::WriteDataFiles(install, {{kind.file, "font.bin", std::vector<uint8_t>(data + 1, data + size)}});
  WinAfsReset();
  AfsInit();
  bool loaded = false;
  for (int frame = 0; frame < 200 && !loaded; ++frame) {
    loaded = gFont.LoadFont(kind.kind, 450, 16380);
    if (!loaded) AfsUpdate();
  }
  if (loaded) {
    const int codes[] = {0, 'A', '?', 0x3A9, 0x414, 0x8560, 0x889F, 0xFFFF, -1};
    for (int code : codes) gFont.FindGlyph(code);
    gFont.SetPos(0, 0);
    gFont.DrawString("AB?\xC3\xA9\xD0\x94\xE3\x81\x82 \x82\xA0\x88\x9F\xFF");
    gFont.SetHeight(40);
    gFont.DrawString("Aa\xE2\x82\xAC");
    WinGlyphWork work{};
    while (WinGlyphTakeWork(0, &work)) {
    }
    while (WinGlyphTakeWork(1, &work)) {
    }
  }
  gLoad.Init();
  WinAfsReset();
  WinGlyphResetForTest();
  HighInitStatics();
  return 0;
}
