// A frame of menu text: 450 glyphs through CFont::DrawString, the glyph cache, the font's flush
// (its packet half into draw bucket 24) and the glyph flush (the cache's quads into Gs_ layer
// 23). The font is the Shift-JIS system font, read from a temporary installation; the Gs_ frame
// is ended outside the measured time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/core/GameMemory.h"
#include "gs/GsDevice.h"
#include "high/text/CFont.h"
#include "host/ProgramPath.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"
#include "win32/WinAfs.h"
#include "win32/WinFileTable.h"
#include "win32/WinGlyph.h"

namespace {

constexpr int kFontGlyphs = 7896;
constexpr int kGlyphBytes = 100;

bool LoadSystemFont() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grm_font_bench";
  std::filesystem::create_directories(folder / "data2");
  std::vector<char> font(static_cast<size_t>(kFontGlyphs) * kGlyphBytes, static_cast<char>(0xFF));
  std::ofstream(folder / "data2/font.bin", std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));
  std::ofstream(folder / "data2/filetable.txt") << "260 font.bin\n";
  host::SetProgramPathForTest((folder / "grm3se").c_str());
  WinFileTableReset();
  AfsInit();
  gFont.Init();
  for (int frame = 0; frame < 100; ++frame) {
    if (gFont.LoadFont(1, 450, 16380)) break;
    AfsUpdate();
  }
  host::SetProgramPathForTest(nullptr);
  std::filesystem::remove_all(folder);
  return gFont.IsReady();
}

void BM_FontFrameOf450Glyphs(benchmark::State& state) {
  KernelSetDisplayMode(1, false);
  GraphSetupFrameBuffers(1);
  if (!GameMemReady()) GameMemInit();
  GraphCreatePackets();
  GraphResetPasses();
  GraphResetOtLists();
  if (!LoadSystemFont()) {
    state.SkipWithError("no font");
    return;
  }
  // Nine lines of 50 characters: the letters and figures of a menu page.
  const std::string line = "Mission 12 Select a weapon and press START to go on";
  std::vector<std::string> lines;
  for (int i = 0; i < 9; ++i) lines.push_back(line.substr(0, 50));
  int glyphs = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < lines.size(); ++i) {
      gFont.SetPos(40, static_cast<int>(40 + 40 * i));
      gFont.DrawString(lines[i].c_str());
    }
    glyphs = gFont.GetGlyphsThisHalf();
    gFont.Flush();
    WinGlyphFlush();
    state.PauseTiming();
    Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
    GraphResetPasses();
    GraphResetOtLists();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_FontFrameOf450Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
