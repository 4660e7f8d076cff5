#include "tests/support/MovieFixture.h"

#include "game/GameMain.h"
#include "tests/support/PlatformReset.h"
#include "win32/WinClock.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test {

void MovieFixture::SetUp() {
  ResetPlatform();
  // The presenter runs real game frames: set the game up once, as the entry does.
  static WinFrameHook gameHook = [] {
    GameCountVblank();
    GameInit();
    return WinSetFrameHook(nullptr);
  }();
  // The vertical-blank hook lets each game frame's wait pass; it is removed again after the test.
  WinSetFrameHook(gameHook);
  setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
  dir_.Write("registry.ini", "[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\nmov=string:" + dir_.path() + "\n");
  WinReadRegistry();
}

void MovieFixture::TearDown() {
  ResetPlatform();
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

bool MovieFixture::ServeUntilState(int state, int milliseconds) {
  return ServeUntil([state] { return MovieGetState() == state; }, milliseconds);
}

bool MovieFixture::ServeUntil(const std::function<bool()>& done, int milliseconds, void (*serve)()) {
  for (int waited = 0; waited < milliseconds; ++waited) {
    (serve != nullptr ? serve : MovieService)();
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace test
