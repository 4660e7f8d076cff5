#include "tests/support/MovieFixture.h"

#include "game/core/GameMain.h"
#include "gs/GsDevice.h"
#include "rigs/GameHeaps.h"
#include "rigs/PlatformReset.h"
#include "win32/WinClock.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test {

void MovieFixture::SetUp() {
  rigs::ResetPlatform();
  // The presenter runs real game frames: set the game up for every test, as the entry does. An
  // earlier test of this program may have started graphics of its own (which clears the frame
  // count and the vertical-blank mode) or given the game's memory back, so nothing set up by an
  // earlier movie test can be relied on. The game sets its memory up itself: give back what
  // earlier tests took. One vertical blank is counted so that the first frame's wait passes; the
  // game's start-up installs its vertical-blank hook, which lets each later wait pass and is
  // removed again after the test.
  rigs::ResetGameMemory();
  GameFrameTick();
  GameInit();
  WinSetDisplaySettings(640, 480, true);
  ASSERT_NE(WinCreateMainWindow(640, 480), nullptr);
  ASSERT_GE(Gs_Startup(WinGetMainWindow()), 0);
  ASSERT_NE(Gs_GetDevice(), nullptr);
  setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
  dir_.Write("registry.ini", "[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\nmov=string:" + dir_.path() + "\n");
  WinReadRegistry();
}

void MovieFixture::TearDown() {
  MovieResetForTest();
  Gs_Shutdown();
  rigs::ResetPlatform();
  WinSetFrameHook(nullptr);
  unsetenv("GRM3SE_REGISTRY");
  WinSettingsResetForTest();
}

void MovieFixture::WriteClip(const std::string& stem, const MovieClip& clip) {
  dir_.Write("mov/" + stem + ".mpg", "");
  ASSERT_TRUE(WriteMovieClip(dir_.File("mov/" + stem + ".mpg"), clip));
}

void MovieFixture::WriteFile(const std::string& stem, const std::string& bytes) {
  dir_.Write("mov/" + stem + ".mpg", bytes);
}

uint32_t MovieFixture::BackBufferPixel(uint32_t x, uint32_t y) {
  host::GfxDevice* device = Gs_GetDevice();
  host::GfxSurface* back = nullptr;
  uint32_t pixel = 0;
  if (device != nullptr && device->GetBackBuffer(&back) >= 0) {
    device->ReadPixels(back, x, y, 1, 1, &pixel);
    back->Release();
  }
  return pixel & 0xFFFFFF;
}

bool MovieFixture::Near(uint32_t pixel, uint32_t rgb, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) {
      return false;
    }
  }
  return true;
}

bool MovieFixture::ServeUntilState(int state) {
  return ServeUntil([state] { return MovieGetState() == state; });
}

bool MovieFixture::ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds patience, void (*serve)()) {
  return WaitUntil(
      [&] {
        (serve != nullptr ? serve : MovieService)();
        return done();
      },
      std::chrono::milliseconds(1), patience);
}

}  // namespace test
