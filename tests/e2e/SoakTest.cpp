// The whole game on the sample under random pad input for many frames: no crash, no sanitizer
// report, the game heaps holding no more than at the first title at each return to it, and the
// process memory steady; the input reaches the rooms, the shop, the pause and status menus and the
// title again, and the soak counts what it reached. GRM_E2E_SOAK_FRAMES gives the frame count
// (GRM_E2E_SOAK_FRAMES=100000 for the full soak); without it a short soak runs, long enough to
// start a game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "game/core/CAppli.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/CUIDStatusIndex.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkMove.h"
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

template <class Screen>
bool ScreenUp() {
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    if (dynamic_cast<Screen*>(work) != nullptr && !work->IsGone()) return true;
  }
  return false;
}

// What the soak reached: each counted as it comes (a state entered, not the frames in it).
struct Reached {
  int rooms = 0;          // rooms entered (each room the game built and played)
  std::set<int> roomNumbers;
  int titleReturns = 0;
  int deaths = 0;         // continue dialogs opened
  int pauses = 0;
  int statusMenus = 0;
  int shops = 0;
  int results = 0;        // missions cleared to the result screen

  // One frame's look at the game; `was` holds the last frame's answers.
  struct Seen {
    const CSceneGameMain* played = nullptr;  // the room last counted
    bool left = true;                        // no room scene since then
    bool pause = false, status = false, shop = false, dialog = false, result = false;
  };
  void Look(Seen* was) {
    CSceneGameMain* room = test::GameRun::Room();
    if (room == nullptr) was->left = true;
    // A room counts when it plays after a room scene ended, or when another one plays.
    if (room != nullptr && room->GetState() == GAME_MAIN_MAIN && (was->left || room != was->played)) {
      ++rooms;
      roomNumbers.insert(room->GetRoomNo());
      was->played = room;
      was->left = false;
    }
    const auto count = [](bool now, bool* before, int* counter) {
      if (now && !*before) ++*counter;
      *before = now;
    };
    count(room != nullptr && room->GetState() == GAME_MAIN_PAUSE, &was->pause, &pauses);
    count(ScreenUp<CUIDStatusIndex>(), &was->status, &statusMenus);
    count(ScreenUp<CUIDCustomIndex>(), &was->shop, &shops);
    count(test::GameRun::ContinueDialog() != nullptr, &was->dialog, &deaths);
    count(test::GameRun::MissionScene() == SCENE_RESULT, &was->result, &results);
  }
};

TEST(SampleSoak, RandomInputReachesTheGamesScreensAndKeepsItWholeAndItsMemorySteady) {
  const char* setting = std::getenv("GRM_E2E_SOAK_FRAMES");
  constexpr int kShortSoak = 2000;
  const int frames = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : kShortSoak;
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
  long residentAtTenth = 0;
  Reached reached;
  Reached::Seen seen;
  std::vector<std::string> returns;
  for (int frame = 1; frame <= frames; ++frame) {
    // A new input every few frames: a stick direction and now and then a button. In a room at
    // play the stick leans towards the room's way on (the first room's door, the second room's
    // far door), the camera keeping up on the stick towards -z; cross, which jumps there, is left
    // out (the sample's first character stays in its take-off).
    if (frame % 4 == 0) {
      game.pad().Release();
      CSceneGameMain* room = test::GameRun::Room();
      const bool playing = room != nullptr && room->GetState() == GAME_MAIN_MAIN;
      const CPlayer* player = playing ? room->GetMediator().mpPlayer[PL_MAIN] : nullptr;
      if (player != nullptr && random() % 4 != 0) {
        const bool first = room->GetRoomNo() == sample::SAMPLE_FIRST_ROOM;
        const float x = first ? sample::SAMPLE_START_X : sample::SAMPLE_EXIT_DOOR_X;
        const float z = first ? -600.0f : sample::SAMPLE_EXIT_DOOR_Z;
        const float angle = std::atan2(z - player->mPos.z, x - player->mPos.x) + (static_cast<float>(random() % 101) - 50.0f) / 60.0f;
        game.pad().LeftStick(static_cast<int>(127.0f * std::cos(angle)), static_cast<int>(127.0f * std::sin(angle)));
      } else {
        game.pad().LeftStick(static_cast<int>(random() % 255) - 127, static_cast<int>(random() % 255) - 127);
      }
      if (random() % 3 == 0) {
        constexpr int kCross = 2;
        int button = static_cast<int>(random() % 12);
        if (playing && button == kCross) button = static_cast<int>(random() % 2);
        game.pad().Button(button, true);
      }
    }
    ASSERT_TRUE(game.Frame()) << "the loop ended at frame " << frame;
    reached.Look(&seen);
    const bool onTitle = OnTitle();
    if (onTitle && !wasOnTitle) {
      if (!titleSeen) {
        titleUse = test::HeapUse::Now();
        titleSeen = true;
      } else {
        ++reached.titleReturns;
        // The title's own files may be loaded or not yet at the frame its menu is up: nothing
        // more than at the first title, never more.
        const test::HeapUse use = test::HeapUse::Now();
        EXPECT_TRUE(use.NoMoreThan(titleUse)) << "return " << reached.titleReturns << " to the title at frame " << frame << ": "
                                              << use.Text() << "first: " << titleUse.Text();
        returns.push_back(std::to_string(frame) + ": " + std::to_string(ResidentKilobytes()) + " kB");
      }
    }
    wasOnTitle = onTitle;
    if (std::getenv("GRM_E2E_SOAK_TRACE") != nullptr && frame % 100 == 0) {
      CSceneGameMain* room = test::GameRun::Room();
      const CPlayer* player = room != nullptr ? room->GetMediator().mpPlayer[PL_MAIN] : nullptr;
      std::printf("frame %d scene %d/%d room %d state %d player %.0f %.0f action %d\n", frame, test::GameRun::Scene(),
                  test::GameRun::MissionScene(), room != nullptr ? room->GetRoomNo() : -1, room != nullptr ? room->GetState() : -1,
                  player != nullptr ? player->mPos.x : 0.0f, player != nullptr ? player->mPos.z : 0.0f,
                  player != nullptr ? player->mAction : -1);
    }
    if (frame == frames / 10) residentAtTenth = ResidentKilobytes();
    if (frames >= 10 && frame % (frames / 10) == 0) {
      std::printf("soak: frame %d, resident %ld kB, heaps %s\n", frame, ResidentKilobytes(), test::HeapUse::Now().Text().c_str());
      std::fflush(stdout);
    }
  }
  const long residentAtEnd = ResidentKilobytes();
  std::string rooms;
  for (int room : reached.roomNumbers) rooms += " " + std::to_string(room);
  std::printf(
      "soak: %d frames; %d rooms entered (rooms%s), %d returns to the title, %d deaths, %d pauses, %d status menus, "
      "%d shops, %d results; resident %ld kB at frame %d, %ld kB at the end\n",
      frames, reached.rooms, rooms.c_str(), reached.titleReturns, reached.deaths, reached.pauses, reached.statusMenus,
      reached.shops, reached.results, residentAtTenth, frames / 10, residentAtEnd);
  std::string memory;
  for (const std::string& line : returns) memory += "  title return at frame " + line + "\n";
  std::printf("%s", memory.c_str());
  EXPECT_TRUE(titleSeen) << "the title came up";
  if (frames >= 10000) {
    EXPECT_LE(residentAtEnd, residentAtTenth + residentAtTenth / 20);
    // A long soak gets everywhere the sample leads: both rooms, the menus and the title again.
    EXPECT_GE(reached.rooms, 4);
    EXPECT_TRUE(reached.roomNumbers.count(sample::SAMPLE_FIRST_ROOM) != 0 && reached.roomNumbers.count(sample::SAMPLE_SECOND_ROOM) != 0)
        << "rooms" << rooms;
    EXPECT_GE(reached.titleReturns, 2);
    EXPECT_GE(reached.pauses, 1);
    EXPECT_GE(reached.statusMenus, 1);
    EXPECT_GE(reached.shops, 1);
  }
}

}  // namespace
