// The whole game on the sample under random pad input for many frames: no crash, no sanitizer
// report, the game heaps holding no more than at the first title at each return to it, and the process
// memory steady. Long: it runs only when GRM_E2E_SOAK_FRAMES gives the frame count
// (GRM_E2E_SOAK_FRAMES=100000 for the full soak).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/core/CAppli.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneStartMenu.h"
#include "sample/SampleInstall.h"
#include "tests/support/GameRun.h"
#include "tests/support/HeapUse.h"
#include "tests/support/TempDir.h"
#include "win32/WinDebugLog.h"

namespace {

// The resident set of the process in kilobytes.
long ResidentKilobytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * 4;
}

bool OnTitle() {
  if (test::GameRun::Scene() != SCENE_STARTMENU) return false;
  auto* menu = static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene());
  return menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
}

TEST(SampleSoak, RandomInputKeepsTheGameWholeAndItsMemorySteady) {
  const char* setting = std::getenv("GRM_E2E_SOAK_FRAMES");
  const int frames = setting != nullptr ? std::atoi(setting) : 0;
  if (frames <= 0) GTEST_SKIP() << "set GRM_E2E_SOAK_FRAMES to run the soak";
  test::TempDir install;
  std::string error;
  ASSERT_TRUE(sample::WriteSampleInstall(install.path(), &error)) << error;
  WinDebugLogClear();
  test::GameRun game(install.path() + "/");
  ASSERT_EQ(game.started(), 0);

  std::mt19937 random(52);
  bool titleSeen = false;
  bool wasOnTitle = false;
  test::HeapUse titleUse;
  int titleReturns = 0;
  long residentAtTenth = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    // A new input every few frames: a stick direction, and now and then a button.
    if (frame % 4 == 0) {
      game.pad().Release();
      game.pad().LeftStick(static_cast<int>(random() % 255) - 127, static_cast<int>(random() % 255) - 127);
      if (random() % 3 == 0) game.pad().Button(static_cast<int>(random() % 12), true);
    }
    ASSERT_TRUE(game.Frame()) << "the loop ended at frame " << frame;
    const bool onTitle = OnTitle();
    if (onTitle && !wasOnTitle) {
      if (!titleSeen) {
        titleUse = test::HeapUse::Now();
        titleSeen = true;
      } else {
        ++titleReturns;
        // The title's own files may be loaded or not yet at the frame its menu is up: nothing
        // more than at the first title, never more.
        const test::HeapUse use = test::HeapUse::Now();
        EXPECT_TRUE(use.NoMoreThan(titleUse)) << "return " << titleReturns << " to the title at frame " << frame << ": "
                                              << use.Text() << "first: " << titleUse.Text();
      }
    }
    wasOnTitle = onTitle;
    if (frame == frames / 10) residentAtTenth = ResidentKilobytes();
    if (frames >= 10 && frame % (frames / 10) == 0) {
      std::printf("soak: frame %d, resident %ld kB, heaps %s\n", frame, ResidentKilobytes(), test::HeapUse::Now().Text().c_str());
      std::fflush(stdout);
    }
  }
  const long residentAtEnd = ResidentKilobytes();
  std::printf("soak: %d frames, %d returns to the title, resident %ld kB at frame %d, %ld kB at the end\n", frames,
              titleReturns, residentAtTenth, frames / 10, residentAtEnd);
  if (frames >= 10000) {
    EXPECT_LE(residentAtEnd, residentAtTenth + residentAtTenth / 20);
  }
}

}  // namespace
