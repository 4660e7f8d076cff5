// The whole game on the sample under random pad input for many frames: no crash, no sanitizer
// report, the game heaps holding no more than at the first title at each return to it, and the
// general heap's live memory steady; the input reaches the rooms, the shop, the pause and status
// menus and the title again, and the soak counts what it reached. GRM_E2E_SOAK_FRAMES gives the
// frame count (GRM_E2E_SOAK_FRAMES=100000 for the full soak); without it a short soak runs, long
// enough to start a game. GRM_E2E_SOAK_SEED gives the input's seed (printed at the start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its runtime exports them; the compiler ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "game/core/CAppli.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em000/CEm000.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "game/ui/front/CUIDTitle.h"
#include "game/ui/popup/CUIDPause.h"
#include "game/ui/result/CUIDResult.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/player/CPlayer.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/status/CUIDStatusIndex.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkMove.h"
#include "low/CMcAppli.h"
#include "sample/SampleInstall.h"
#include "rigs/GameRun.h"
#include "rigs/HeapUse.h"
#include "rigs/TempDir.h"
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

// The general heap's live memory in kilobytes. In the sanitizer build this is the allocator's own
// count: the resident set there also holds the freed blocks the sanitizer keeps back for checking
// (up to 256 MB, filled slowly by a game that takes most of its memory from its own heaps), which
// grows for the whole of a long soak without any leak. Elsewhere it is the resident set.
long LiveKilobytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return ResidentKilobytes();
#endif
}

bool OnTitle() {
  if (rigs::GameRun::Scene() != SCENE_STARTMENU) return false;
  auto* menu = static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene());
  return menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
}

template <class Screen>
const Screen* ScreenOf() {
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    const auto* screen = dynamic_cast<const Screen*>(work);
    if (screen != nullptr && !work->IsGone()) return screen;
  }
  return nullptr;
}

template <class Screen>
bool ScreenUp() {
  return ScreenOf<Screen>() != nullptr;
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
    CSceneGameMain* room = rigs::GameRun::Room();
    // A room scene starts in its set-up state and ends through its tear-down: the next room's
    // scene may take the same memory (the release build hands a freed block out again at once),
    // so the scene's address alone does not tell two rooms apart.
    if (room == nullptr || room->GetState() == GAME_MAIN_INIT || room->GetState() == GAME_MAIN_DELETE ||
        room->GetState() == GAME_MAIN_END) {
      was->left = true;
    }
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
    count(rigs::GameRun::ContinueDialog() != nullptr, &was->dialog, &deaths);
    count(rigs::GameRun::MissionScene() == SCENE_RESULT, &was->result, &results);
  }
};

// Pad buttons of the default language: square, triangle (attack; cancel), cross (decide; jump),
// circle (interact), SELECT (the taunt), START; the hat's up and left.
constexpr int kAttack = 1;
constexpr int kCancel = 1;
constexpr int kDecide = 2;
constexpr int kInteract = 3;
constexpr int kSelect = 10;
constexpr int kStart = 11;
constexpr int kButtons = 12;
constexpr uint32_t kHatUp = 0;
constexpr uint32_t kHatRight = 9000;
constexpr uint32_t kHatDown = 18000;
constexpr uint32_t kHatLeft = 27000;

// The result screen's menu once it takes input, else null; its "mission select" item.
constexpr int kResultMenuPhase = 7;
constexpr int kResultMissionSelect = 1;
const CUIDResult* ResultMenu() {
  const CUIDResult* screen = ScreenOf<CUIDResult>();
  return screen != nullptr && screen->mPhase == kResultMenuPhase ? screen : nullptr;
}

// The memory card's questions, answered "yes" (on "no", the save's question would come back after
// each slot chosen).
constexpr int kCardQuestions[] = {20009, 20010, 20049, 20050, 20062};
bool CardQuestion() {
  return std::find(std::begin(kCardQuestions), std::end(kCardQuestions), gMcAppli.GetMessage()) != std::end(kCardQuestions);
}

// The mission card's choices.
constexpr int kCardStart = 1;
constexpr int kCardShop = 2;

float Planar(const FVECTOR& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// The room's enemy of the simplest kind, else null.
const CEm000* RoomEnemy(CSceneGameMain* room) {
  CEnemySetCtrl& sets = room->GetEnemySetCtrl();
  for (CNonPlayer* enemy = sets.IterateStart(); enemy != nullptr; enemy = sets.IterateNext()) {
    if (const auto* simple = dynamic_cast<const CEm000*>(enemy)) return simple;
  }
  return nullptr;
}

// The soak's input: random, leaning towards the ways on. Each room played draws an intent from
// the seed, drawn again after a while in the same room: in the first room to take the door, to
// fight the enemy (running at it, the attack pressed near it) or to stand by it and be hit; in the
// second room to take its far door or to call at the shop's mark (the interact button pressed on
// it until the shop opens; back in the room, on to the door). The stick leans towards the intent's
// place within a random spread (up on the stick is -z in every room). An input in eight in a room
// is a random stick and button, cross and SELECT left out (the sample's first character stays in
// its take-off and in its taunt), and now and then START pauses. Outside play half the inputs
// lean on (see `Menus`), half are random sticks and buttons.
class Steering {
 public:
  void Input(rigs::ScriptedPad& pad, std::mt19937& random) {
    pad.Release();
    const bool pressedLast = pressed_;
    pressed_ = false;
    CSceneGameMain* room = rigs::GameRun::Room();
    const CPlayer* player = room != nullptr && room->GetState() == GAME_MAIN_MAIN ? room->GetMediator().mpPlayer[PL_MAIN] : nullptr;
    if (room == nullptr) roomNumber_ = -1;  // the next room played draws afresh
    if (player == nullptr) {
      Menus(pad, random, pressedLast);
      return;
    }
    // In play: the next mission card and the next pause draw their choices afresh.
    cardChoice_ = 0;
    pauseDrawn_ = false;
    if (room->GetRoomNo() != roomNumber_ || ++inputs_ > (intent_ == kBeHit ? kBeHitInputs : kIntentInputs)) Draw(*room, random);
    const bool first = room->GetRoomNo() == sample::SAMPLE_FIRST_ROOM;
    const CEm000* enemy = first ? RoomEnemy(room) : nullptr;
    // Without the enemy (not spawned yet, or felled) the way on is the door.
    const Intent intent = (intent_ == kFight || intent_ == kBeHit) && enemy == nullptr ? kToDoor : intent_;
    const bool standingBy = intent == kBeHit && Planar(player->mPos, enemy->mPos.x, enemy->mPos.z) <= kStandBy;
    const bool onMark = intent == kToShop &&
                        Planar(player->mPos, sample::SAMPLE_SECOND_START_X, sample::SAMPLE_SECOND_START_Z) <= sample::SAMPLE_SHOP_HALF / 2.0f;
    if (!standingBy && !onMark && random() % 8 == 0) {
      RandomInput(pad, random, false);
      return;
    }
    if (!standingBy && !onMark && !pressedLast && random() % kPauseOdds == 0) {
      pad.Button(kStart, true);
      pressed_ = true;
      return;
    }
    switch (intent) {
      case kToDoor:
        if (first) {
          Lean(pad, random, *player, sample::SAMPLE_START_X, -600.0f);
        } else {
          Lean(pad, random, *player, sample::SAMPLE_EXIT_DOOR_X, sample::SAMPLE_EXIT_DOOR_Z);
        }
        break;
      case kFight:
        if (Planar(player->mPos, enemy->mPos.x, enemy->mPos.z) > kSwingReach) {
          Lean(pad, random, *player, enemy->mPos.x, enemy->mPos.z);
        } else if (!pressedLast) {
          pad.Button(kAttack, true);
          pressed_ = true;
        }
        break;
      case kBeHit:
        // Up to the enemy, then still: it wakes, comes up and swings until the player falls.
        if (!standingBy) Lean(pad, random, *player, enemy->mPos.x, enemy->mPos.z);
        break;
      case kToShop:
        // Onto the mark, then the interact button, pressed and let go, until the shop opens.
        if (!onMark) {
          Lean(pad, random, *player, sample::SAMPLE_SECOND_START_X, sample::SAMPLE_SECOND_START_Z);
        } else if (!pressedLast) {
          pad.Button(kInteract, true);
          pressed_ = true;
        }
        break;
    }
  }

 private:
  enum Intent { kToDoor, kFight, kBeHit, kToShop };
  // An intent holds for this many inputs in one room, then another is drawn; standing by the
  // enemy holds longer (its blows take a while to fell the player).
  static constexpr int kIntentInputs = 300;
  static constexpr int kBeHitInputs = 1500;
  // One input in this many at play pauses (START).
  static constexpr int kPauseOdds = 60;
  static constexpr float kSwingReach = 110.0f;
  static constexpr float kStandBy = 250.0f;

  // Of ten draws in the first room: the door, the fight, standing by the enemy; in the second
  // room: the door, else the shop's mark.
  static constexpr int kFirstRoomDoor = 5;
  static constexpr int kFirstRoomFight = 2;
  static constexpr int kSecondRoomDoor = 5;
  void Draw(CSceneGameMain& room, std::mt19937& random) {
    roomNumber_ = room.GetRoomNo();
    inputs_ = 0;
    const int draw = static_cast<int>(random() % 10);
    if (roomNumber_ == sample::SAMPLE_FIRST_ROOM) {
      intent_ = draw < kFirstRoomDoor ? kToDoor : draw < kFirstRoomDoor + kFirstRoomFight ? kFight : kBeHit;
    } else {
      intent_ = draw < kSecondRoomDoor ? kToDoor : kToShop;
    }
  }

  // The stick towards a place on the floor, within about 0.8 of its bearing either way.
  static void Lean(rigs::ScriptedPad& pad, std::mt19937& random, const CPlayer& player, float x, float z) {
    const float angle = std::atan2(z - player.mPos.z, x - player.mPos.x) + (static_cast<float>(random() % 101) - 50.0f) / 60.0f;
    pad.LeftStick(static_cast<int>(127.0f * std::cos(angle)), static_cast<int>(127.0f * std::sin(angle)));
  }

  // A random stick and, one time in three, a random button (in a room neither cross nor SELECT).
  void RandomInput(rigs::ScriptedPad& pad, std::mt19937& random, bool crossToo) {
    pad.LeftStick(static_cast<int>(random() % 255) - 127, static_cast<int>(random() % 255) - 127);
    if (random() % 3 != 0) return;
    int button = static_cast<int>(random() % kButtons);
    if (!crossToo && (button == kDecide || button == kSelect)) button = static_cast<int>(random() % 2);
    pad.Button(button, true);
    pressed_ = true;
  }

  // One mission card in this many goes to the shop; one pause in this many to the status menu.
  static constexpr int kCardShopOdds = 3;
  static constexpr int kPauseStatusOdds = 2;

  // Leaning on outside play: the title's cursor up to "new game"; on the mission card over to the
  // choice drawn for it (SHOP one time in three, else START), then decide; out of the shop (which
  // turns the card to START and the room's intent to the door) and of a room's status, save and
  // options menus; in the pause menu, when drawn for the status menu (one pause in two), the
  // cursor onto STATUS and decide, else decide or START; the result menu's cursor over to
  // "mission select" (it opens on the last item); the memory card's questions answered "yes"; at
  // the mission select cancel one time in three (back to the title); else decide.
  void Menus(rigs::ScriptedPad& pad, std::mt19937& random, bool pressedLast) {
    CSceneGameMain* room = rigs::GameRun::Room();
    const int state = room != nullptr ? room->GetState() : -1;
    const CUIDMissionStart* card = rigs::GameRun::MissionStartCard();
    const bool shop = ScreenUp<CUIDCustomIndex>();
    // Draws come before the random inputs, so that each card and pause draws once.
    if (card != nullptr && cardChoice_ == 0) cardChoice_ = random() % kCardShopOdds == 0 ? kCardShop : kCardStart;
    if (shop) {
      cardChoice_ = kCardStart;
      intent_ = kToDoor;
    }
    const CUIDPause* pause = state == GAME_MAIN_PAUSE ? ScreenOf<CUIDPause>() : nullptr;
    if (pause != nullptr && !pauseDrawn_) {
      pauseDrawn_ = true;
      pauseToStatus_ = random() % kPauseStatusOdds == 0;
    }
    if (state == GAME_MAIN_STATUS) pauseToStatus_ = false;
    if (random() % 2 == 0) {
      RandomInput(pad, random, true);
      return;
    }
    if (pressedLast) return;  // a press needs a release before it
    pressed_ = true;
    if (OnTitle() && static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene())->GetTitle()->mCursor != TITLE_NEW_GAME) {
      pad.Hat(kHatUp);
    } else if (CardQuestion() && gMcAppli.GetYesNoCursor() != 0) {
      pad.Hat(kHatLeft);
    } else if (card != nullptr && !shop && card->mChoice != cardChoice_) {
      pad.Hat(cardChoice_ == kCardStart ? kHatLeft : kHatRight);
    } else if (shop || state == GAME_MAIN_STATUS || state == GAME_MAIN_SAVE || state == GAME_MAIN_OPTIONS) {
      pad.Button(kCancel, true);
    } else if (rigs::GameRun::Scene() == SCENE_MENUSELECT && random() % 3 == 0) {
      pad.Button(kCancel, true);
    } else if (pause != nullptr && pauseToStatus_ && pause->mCursor != UID_PAUSE_STATUS) {
      // The shorter way round the six items.
      pad.Hat(pause->mCursor >= 3 ? kHatDown : kHatUp);
    } else if (state == GAME_MAIN_PAUSE) {
      pad.Button(pauseToStatus_ || random() % 2 == 0 ? kDecide : kStart, true);
    } else if (const CUIDResult* result = ResultMenu(); result != nullptr && result->GetCursor() > kResultMissionSelect) {
      pad.Hat(kHatLeft);
    } else {
      pad.Button(kDecide, true);
    }
  }

  int roomNumber_ = -1;  // the room the intent was drawn for, -1 after a room scene ended
  Intent intent_ = kToDoor;
  int inputs_ = 0;        // inputs since the intent was drawn
  bool pressed_ = false;  // the last input pressed a button or the hat
  int cardChoice_ = 0;    // the mission card's choice drawn, 0 before the card's first input
  bool pauseDrawn_ = false;
  bool pauseToStatus_ = false;
};

TEST(SampleSoak, RandomInputReachesTheGamesScreensAndKeepsItWholeAndItsMemorySteady) {
  const char* setting = std::getenv("GRM_E2E_SOAK_FRAMES");
  constexpr int kShortSoak = 2000;
  const int frames = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : kShortSoak;
  rigs::TempDir install;
  std::string error;
  ASSERT_TRUE(sample::WriteSampleInstall(install.path(), &error)) << error;
  WinDebugLogClear();
  rigs::GameRun game(install.path() + "/");
  ASSERT_EQ(game.started(), 0);

  // The input is random from a seed: GRM_E2E_SOAK_SEED gives it (printed, to run a soak again).
  const char* seedSetting = std::getenv("GRM_E2E_SOAK_SEED");
  const unsigned seed = seedSetting != nullptr ? static_cast<unsigned>(std::strtoul(seedSetting, nullptr, 10)) : 52u;
  std::printf("soak: seed %u\n", seed);
  std::fflush(stdout);
  std::mt19937 random(seed);
  Steering steering;
  bool titleSeen = false;
  bool wasOnTitle = false;
  rigs::HeapUse titleUse;
  long residentAtTenth = 0;
  // The general heap's live memory rises and falls with the screen (a movie's decoder, a room's
  // pictures), so it is judged where the game comes back to the same screen: at each return to the
  // title after the first fifth of the run it is at most 5% above its highest at the title before.
  long titleLive = 0;
  long titleLiveLimit = 0;
  Reached reached;
  Reached::Seen seen;
  std::vector<std::string> returns;
  for (int frame = 1; frame <= frames; ++frame) {
    // A new input every few frames, leaning towards the ways on (see `Steering`).
    if (frame % 4 == 0) steering.Input(game.pad(), random);
    ASSERT_TRUE(game.Frame()) << "the loop ended at frame " << frame;
    reached.Look(&seen);
    const bool onTitle = OnTitle();
    if (onTitle && !wasOnTitle) {
      const long live = LiveKilobytes();
      if (frame <= frames / 5) {
        titleLive = std::max(titleLive, live);
      } else if (frames >= 10000) {
        EXPECT_LE(live, titleLive + titleLive / 20) << "the general heap's live memory at the title, frame " << frame;
        titleLiveLimit = std::max(titleLiveLimit, live);
      }
      if (!titleSeen) {
        titleUse = rigs::HeapUse::Now();
        titleSeen = true;
      } else {
        ++reached.titleReturns;
        // The title's own files may be loaded or not yet at the frame its menu is up: nothing
        // more than at the first title, never more.
        const rigs::HeapUse use = rigs::HeapUse::Now();
        EXPECT_TRUE(use.NoMoreThan(titleUse)) << "return " << reached.titleReturns << " to the title at frame " << frame << ": "
                                              << use.Text() << "first: " << titleUse.Text();
        returns.push_back(std::to_string(frame) + ": resident " + std::to_string(ResidentKilobytes()) + " kB, live " +
                          std::to_string(LiveKilobytes()) + " kB");
      }
    }
    wasOnTitle = onTitle;
    if (std::getenv("GRM_E2E_SOAK_TRACE") != nullptr && frame % 100 == 0) {
      CSceneGameMain* room = rigs::GameRun::Room();
      const CPlayer* player = room != nullptr ? room->GetMediator().mpPlayer[PL_MAIN] : nullptr;
      std::printf("frame %d scene %d/%d room %d state %d player %.0f %.0f action %d; so far %d rooms, %d title returns, %d deaths\n",
                  frame, rigs::GameRun::Scene(), rigs::GameRun::MissionScene(), room != nullptr ? room->GetRoomNo() : -1,
                  room != nullptr ? room->GetState() : -1, player != nullptr ? player->mPos.x : 0.0f,
                  player != nullptr ? player->mPos.z : 0.0f, player != nullptr ? player->mAction : -1, reached.rooms,
                  reached.titleReturns, reached.deaths);
      std::fflush(stdout);
    }
    if (frame == frames / 10) residentAtTenth = ResidentKilobytes();
    if (frames >= 10 && frame % (frames / 10) == 0) {
      std::printf("soak: frame %d, resident %ld kB, live %ld kB, heaps %s\n", frame, ResidentKilobytes(), LiveKilobytes(),
                  rigs::HeapUse::Now().Text().c_str());
      std::fflush(stdout);
    }
  }
  const long residentAtEnd = ResidentKilobytes();
  std::string rooms;
  for (int room : reached.roomNumbers) rooms += " " + std::to_string(room);
  std::printf(
      "soak: %d frames; %d rooms entered (rooms%s), %d returns to the title, %d deaths, %d pauses, %d status menus, "
      "%d shops, %d results; resident %ld kB at frame %d, %ld kB at the end; live at the title at most %ld kB "
      "in the first fifth, %ld kB after it\n",
      frames, reached.rooms, rooms.c_str(), reached.titleReturns, reached.deaths, reached.pauses, reached.statusMenus,
      reached.shops, reached.results, residentAtTenth, frames / 10, residentAtEnd, titleLive, titleLiveLimit);
  std::string memory;
  for (const std::string& line : returns) memory += "  title return at frame " + line + "\n";
  std::printf("%s", memory.c_str());
  EXPECT_TRUE(titleSeen) << "the title came up";
  if (frames >= 10000) {
    // A long soak gets everywhere the sample leads: both rooms, a death, the menus, a mission's
    // result and the title again.
    EXPECT_GE(reached.rooms, 4);
    EXPECT_TRUE(reached.roomNumbers.count(sample::SAMPLE_FIRST_ROOM) != 0 && reached.roomNumbers.count(sample::SAMPLE_SECOND_ROOM) != 0)
        << "rooms" << rooms;
    EXPECT_GE(reached.titleReturns, 2);
    EXPECT_GE(reached.deaths, 1);
    EXPECT_GE(reached.pauses, 1);
    EXPECT_GE(reached.statusMenus, 1);
    EXPECT_GE(reached.shops, 1);
    EXPECT_GE(reached.results, 1);
  }
}

}  // namespace
