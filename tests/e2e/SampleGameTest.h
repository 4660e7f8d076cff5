#pragma once
// The whole game on the sample installation: the program's start and frame loop, the real scene
// chain and the real data formats, driven through the pad and read back from the game's state.
// The fixture and the readers the whole-game tests share; the tests stand in files by what they
// look at.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/PlayerDefs.h"
#include "game/player/CPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/CStylishCount.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/hud/CUIDLockOnCursor.h"
#include "game/weapon/CPlWpGun.h"
#include "game/weapon/CPlWpNunchaku.h"
#include "game/weapon/CPlWpSword.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/item/CItem.h"
#include "game/ui/popup/CUIDGoldOrb.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkMove.h"
#include "game/ui/front/CUIDMemoryCard.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "game/ui/popup/CUIDPause.h"
#include "game/ui/popup/CUIDComnBg.h"
#include "game/ui/popup/CUIDItemGet.h"
#include "game/ui/result/CUIDResult.h"
#include "game/ui/shop/CUIDCustom.h"
#include "game/ui/front/CUIDTitle.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CMcAppli.h"
#include "mw/MSE/MseDrv.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinSound.h"
#include "win32/WinStream.h"
#include "game/core/CSystemData.h"
#include "game/core/GameDifficulty.h"
#include "game/world/SAttackStatus.h"
#include "gs/GsDevice.h"
#include "host/Keyboard.h"
#include "host/Window.h"
#include "low/GraphEnv.h"
#include "low/LittleEndian.h"
#include "low/Mcs.h"
#include "win32/WinFrame.h"
#include "win32/WinMovie.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"
#include "sample/SampleFigure.h"
#include "sample/SampleFont.h"
#include "sample/SampleHud.h"
#include "sample/SampleInstall.h"
#include "sample/SampleLogo.h"
#include "sample/SampleMissionStart.h"
#include "sample/SampleMisSelect.h"
#include "sample/SampleMusic.h"
#include "sample/SampleResult.h"
#include "sample/SampleTitle.h"
#include "sample/SampleWeapons.h"
#include "sample/SampleItemGet.h"
#include "sample/SamplePause.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/ReferencePicture.h"
#include "rigs/GameRun.h"
#include "tests/support/SlowMovieDecoder.h"
#include "rigs/HeapUse.h"
#include "rigs/TempDir.h"
#include "win32/WinDebugLog.h"

namespace sample_e2e {

// Pad buttons of the default language: decide cross, cancel triangle (also the melee attack,
// below); the hat's four directions further down.
constexpr int kDecideButton = 2;
constexpr int kCancelButton = 1;
// What a red orb is worth by its size (item kinds 0 to 4), and the first room's orbs together.
constexpr int32_t kRedOrbWorth[5] = {1, 5, 20, 100, 1000};
constexpr int32_t FirstRoomOrbs() {
  int32_t worth = 0;
  for (int kind : sample::SAMPLE_ORB_KINDS) worth += kRedOrbWorth[kind];
  return worth;
}
// Triangle: the melee attack.
constexpr int kAttackButton = 1;
// The sample's attack motion: 24 frames, not looped.
constexpr float kAttackFrames = 24.0f;
constexpr uint32_t kHatUp = 0;
constexpr uint32_t kHatRight = 9000;
constexpr uint32_t kHatDown = 18000;
constexpr uint32_t kHatLeft = 27000;
// The boot, the logo and the opening without movies end well within this.
constexpr int kBootFrames = 1200;

// The first character's movement speeds, a frame.
constexpr float kWalkSpeed = 3.5f;
constexpr float kRunSpeed = 8.5f;
// The rooms' floor height, and how far each frame presses a standing player into the floor (it
// holds the player there until the next frame's move).
constexpr float kFloor = 0.0f;
constexpr float kPressDown = 10.0f;
// A stick tilt that walks (full tilt held runs).
constexpr int kWalkTilt = 60;
constexpr int kFullTilt = 127;
// R1: hold to lock on.
constexpr int kLockOnButton = 5;
// Close enough for the sample's swing to reach an enemy's body.
constexpr float kStrikeReach = 120.0f;

inline float PlanarDistance(const FVECTOR& a, const FVECTOR& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Runs the player at full tilt towards a moving place until within `reach` of it or `limit`
// frames ran or the room stops running (a door took the player away), then lets go. The stick is read against the camera, which turns as the player runs:
// the turn between the stick's way and the room's is learnt from each frame's move.
template <class Place>
inline void SteerTo(rigs::GameRun& game, const CPlayer* player, Place place, float reach, int limit) {
  float turn = 0.0f;
  float wanted = 0.0f;
  FVECTOR last = player->mPos;
  const CSceneGameMain* room = rigs::GameRun::Room();
  for (int i = 0; i < limit && rigs::GameRun::Room() == room && room->GetState() == GAME_MAIN_MAIN; ++i) {
    const FVECTOR target = place();
    if (PlanarDistance(target, player->mPos) <= reach) break;
    if (i > 0 && PlanarDistance(player->mPos, last) > 1.0f) {
      const float went = std::atan2(player->mPos.z - last.z, player->mPos.x - last.x);
      turn += 0.3f * std::remainder(wanted - went, 6.2831855f);
    }
    last = player->mPos;
    wanted = std::atan2(target.z - player->mPos.z, target.x - player->mPos.x);
    game.pad().LeftStick(static_cast<int>(kFullTilt * std::cos(wanted + turn)), static_cast<int>(kFullTilt * std::sin(wanted + turn)));
    if (!game.Frame()) break;
  }
  game.pad().Release();
}

// Channels of a pixel (0xAARRGGBB).
inline int Red8(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
inline int Green8(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
inline int Blue8(uint32_t p) { return static_cast<int>(p & 0xFF); }

// The brightness of a pixel: its dimmest channel.
inline int Brightness(uint32_t p) { return std::min({Red8(p), Green8(p), Blue8(p)}); }

// The bands of rows that hold lit pixels, top first.
inline std::vector<std::pair<int, int>> LitBands(const std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<std::pair<int, int>> bands;
  for (int row = 0; row < height; ++row) {
    bool lit = false;
    for (int column = 0; column < width && !lit; ++column) lit = Brightness(pixels[static_cast<size_t>(row) * width + column]) > 0;
    if (!lit) continue;
    if (!bands.empty() && bands.back().second >= row - 3) {
      bands.back().second = row;
    } else {
      bands.emplace_back(row, row);
    }
  }
  return bands;
}

// A word of text in the last frame, between two columns of a band of rows: its brightest pixel;
// its letters, the runs of columns that hold a pixel brighter than `ink`; and the share of inked
// pixels in the box of its inked columns and rows. Readable letters stand apart and leave much of
// their box empty; a font of filled cells draws blocks.
struct Word {
  int brightest = 0;
  int letters = 0;
  float fill = 0.0f;
};

inline Word ReadWord(const std::vector<uint32_t>& pixels, int width, std::pair<int, int> band, int left, int right, int ink) {
  Word word;
  // Rows past the frame's edges hold nothing.
  const int height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
  band = {std::max(band.first, 0), std::min(band.second, height - 1)};
  bool inLetter = false;
  int inkedPixels = 0;
  int inkedColumns = 0;
  int top = band.second;
  int bottom = band.first;
  for (int column = std::max(left, 0); column < std::min(right, width); ++column) {
    int brightest = 0;
    for (int row = band.first; row <= band.second; ++row) {
      const int b = Brightness(pixels[static_cast<size_t>(row) * width + column]);
      brightest = std::max(brightest, b);
      if (b <= ink) continue;
      ++inkedPixels;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
    word.brightest = std::max(word.brightest, brightest);
    const bool inked = brightest > ink;
    if (inked && !inLetter) ++word.letters;
    if (inked) ++inkedColumns;
    inLetter = inked;
  }
  if (inkedPixels > 0) word.fill = static_cast<float>(inkedPixels) / static_cast<float>(inkedColumns * (bottom - top + 1));
  return word;
}

// The head-up display's layout units on screen: the drawing area's 512 units across the width,
// about the middle, y up; the pixel that holds a place.
struct HudScreen {
  int width;
  int height;
  int Column(float x) const { return static_cast<int>(std::floor(width / 2.0f + x * width / 512.0f)); }
  int Row(float y) const { return static_cast<int>(std::floor(height / 2.0f - y * width / 512.0f)); }
};

inline bool Green(uint32_t p) { return Green8(p) > Red8(p) + 60 && Green8(p) > Blue8(p) + 60; }

class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::GameRun::TakeHeldAtEnd();
    WinDebugLogClear();
    std::string error;
    ASSERT_TRUE(sample::WriteSampleInstall(install_.path(), &error)) << error;
  }
  std::string Folder() const { return install_.path() + "/"; }
  // Every road, wherever it stops, ends with the game's heaps given back whole.
  void TearDown() override { EXPECT_EQ(rigs::GameRun::TakeHeldAtEnd(), ""); }

 public:
  // The steps the tests share, also for the free helpers further down.
  static CSceneStartMenu* StartMenu() {
    return GameRunScene() == SCENE_STARTMENU ? static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene()) : nullptr;
  }
  static int GameRunScene() { return rigs::GameRun::Scene(); }
  // The title is up and reads the pad.
  static bool TitleUp() {
    CSceneStartMenu* menu = StartMenu();
    return menu != nullptr && menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
  }
  // The room is up and running its main state.
  static auto InRoom(int number) {
    return [number] {
      CSceneGameMain* room = rigs::GameRun::Room();
      return room != nullptr && room->GetRoomNo() == number && room->GetState() == GAME_MAIN_MAIN;
    };
  }
  // A press in one frame, released in the next few.
  static void Press(rigs::GameRun& game, int button, uint32_t hat = 0xFFFFFFFFu) {
    if (hat != 0xFFFFFFFFu) {
      game.pad().Hat(hat);
    } else {
      game.pad().Button(button, true);
    }
    game.Frame();
    game.pad().Release();
    for (int i = 0; i < 6; ++i) game.Frame();
  }

  // From the title: "new game", then the first choice of each question that follows.
  static void ChooseNewGame(rigs::GameRun& game) {
    for (int i = 0; i < 8 && GameRunScene() == SCENE_STARTMENU && StartMenu()->GetTitle() != nullptr &&
                    StartMenu()->GetTitle()->mChoice != TITLE_NEW_GAME;
         ++i) {
      Press(game, kDecideButton);
    }
  }
  // Boots, starts a new game and waits for the first room's main state.
  static void EnterFirstRoom(rigs::GameRun& game) {
    ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
    ChooseNewGame(game);
    ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0)
        << "scene " << GameRunScene() << "/" << rigs::GameRun::MissionScene() << "\n" << WinDebugLogText();
  }

 protected:
  rigs::TempDir install_;
};

// A pixel of the logo's letters: their colour (red over green over blue) at any strength.
inline bool LogoInk(uint32_t p) { return Red8(p) > 40 && Red8(p) > Green8(p) && Green8(p) > Blue8(p) + 10; }

// The last frame's pixels, read back once for the words of several boxes (in layout units).
struct Shot {
  explicit Shot(const rigs::GameRun& game) { pixels = game.Pixels(&width, &height); }
  Word Read(const float box[4], int ink) const {
    const HudScreen screen{width, height};
    return ReadWord(pixels, width, {screen.Row(box[3]), screen.Row(box[1])}, screen.Column(box[0]), screen.Column(box[2]), ink);
  }
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

// The last frame read back shows the words of a box. A screen draws every frame whole: the first
// frame read is taken, so a frame that leaves the words out fails the test.
inline bool RunToDrawnFrame(rigs::GameRun& game, const float box[4], int ink) {
  return Shot(game).Read(box, ink).letters > 0;
}

// The letters of words in the sample's font: the runs of inked columns (a space makes none).
inline int Letters(const std::string& words) { return static_cast<int>(words.size() - std::count(words.begin(), words.end(), ' ')); }

// Reading the menus' words: ink above the panels' colours; a chosen word brighter than
// kMenuSelected (a part colour of 0xA0 or 0xC0 of 0x80: full white) or, pulsing, than kPulseLeast
// (96 of 0x80); the others darker than kMenuDim (0x40 of 0x80: half).
constexpr int kMenuInk = 60;
constexpr int kMenuSelected = 230;
constexpr int kPulseLeast = 170;
constexpr int kMenuDim = 150;

// A menu's word in its box of the last frame: its letters apart, each leaving much of its box
// empty; bright when it is the chosen one, else dim. Small letters dimmed to half keep their
// strokes above a lower `ink`.
inline void ExpectMenuWord(const Shot& shot, const float box[4], const std::string& words, bool chosen, int brightLeast,
                           int ink = kMenuInk) {
  const Word word = shot.Read(box, ink);
  EXPECT_EQ(word.letters, Letters(words)) << words;
  EXPECT_LT(word.fill, 0.6f) << "a readable letter leaves much of its box empty: " << words;
  if (chosen) {
    EXPECT_GT(word.brightest, brightLeast) << words << " is the chosen one";
  } else {
    EXPECT_GT(word.brightest, 0) << words;
    EXPECT_LT(word.brightest, kMenuDim) << words << " is not the chosen one";
  }
}

// The lit (not black) pixels of the last frame, and the centre of them.
struct LitArea {
  int count = 0;
  float x = 0.0f;
  float y = 0.0f;
};

inline LitArea Lit(const rigs::GameRun& game) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  LitArea area;
  double x = 0.0;
  double y = 0.0;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if ((pixels[static_cast<size_t>(row) * width + column] & 0xFFFFFFu) == 0) continue;
      ++area.count;
      x += column;
      y += row;
    }
  }
  if (area.count > 0) {
    area.x = static_cast<float>(x / area.count);
    area.y = static_cast<float>(y / area.count);
  }
  return area;
}

// The figures are grey and the room's scenery is teal, green and red: a figure's pixel is lit and
// about as red as it is green and blue. The head-up display (white, green) keeps to the top rows.
constexpr int kHudRows = 48;
inline bool FigurePixel(uint32_t p) {
  const int spread = std::max({Red8(p), Green8(p), Blue8(p)}) - Brightness(p);
  return Brightness(p) > 24 && spread < 24;
}
inline bool FloorPixel(uint32_t p) { return Green8(p) > Red8(p) + 40 && Blue8(p) > Red8(p) + 40; }
// The room's enemy is orange: red well above green, green above blue.
inline bool EnemyPixel(uint32_t p) { return Red8(p) > 80 && Red8(p) > Green8(p) + 30 && Green8(p) > Blue8(p) + 20; }

// The enemy's pixels in the last frame (below the head-up display).
inline int EnemyPixels(const rigs::GameRun& game) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  int count = 0;
  for (int row = kHudRows; row < height; ++row) {
    for (int column = 0; column < width; ++column) count += EnemyPixel(pixels[static_cast<size_t>(row) * width + column]) ? 1 : 0;
  }
  return count;
}

struct RoomPicture {
  LitArea figure;     // the figure's pixels and their centre
  int lowest = -1;    // the figure's lowest row
  int floor = 0;      // pixels of the floor
  bool standsOnFloor = false;  // below the figure's lowest pixels lies the floor
};

inline RoomPicture ReadRoom(const rigs::GameRun& game) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const auto at = [&](int column, int row) { return pixels[static_cast<size_t>(row) * width + column]; };
  RoomPicture room;
  double x = 0.0;
  double y = 0.0;
  int lowestColumn = 0;
  for (int row = kHudRows; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const uint32_t p = at(column, row);
      if (FloorPixel(p)) ++room.floor;
      if (!FigurePixel(p)) continue;
      ++room.figure.count;
      x += column;
      y += row;
      if (row > room.lowest) {
        room.lowest = row;
        lowestColumn = column;
      }
    }
  }
  if (room.figure.count > 0) {
    room.figure.x = static_cast<float>(x / room.figure.count);
    room.figure.y = static_cast<float>(y / room.figure.count);
  }
  if (room.lowest >= 0 && room.lowest + 4 < height) room.standsOnFloor = FloorPixel(at(lowestColumn, room.lowest + 4));
  return room;
}

// The last frame as the documentation's picture `name`.png, in the folder that GRM_WRITE_DOCS
// names (a whole path: the game runs in its installation's folder; scripts/docs-pictures runs the
// tests that take them); nothing without it.
inline void WriteDocsPicture(const rigs::GameRun& game, const std::string& name) {
  const char* folder = std::getenv("GRM_WRITE_DOCS");
  if (folder == nullptr || *folder == '\0') return;
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  EXPECT_TRUE(test::WritePng((std::filesystem::path(folder) / (name + ".png")).string(), pixels, width, height)) << name;
}

// Frames drawn in turn and, behind the clock, every other frame drawn on one half of the
// double-buffered frame data, then on the other: each frame the device presents shows the
// still screen lit; a frame not drawn presents nothing.
inline void ExpectEveryPresentedFrameLit(rigs::GameRun& game) {
  // 1: the frame takes 30 ms (late), so the next one is updated without drawing.
  constexpr int kSlow[] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0};
  bool behind = false;
  int drawn[2] = {};
  for (size_t i = 0; i < std::size(kSlow); ++i) {
    const uint64_t presents = Gs_GetDevice()->PresentCount();
    const int half = gGraphEnv.bufferIndex & 1;
    if (kSlow[i] != 0) game.clock().Advance(30);
    ASSERT_TRUE(game.Frame());
    const bool presented = Gs_GetDevice()->PresentCount() != presents;
    EXPECT_EQ(presented, !behind) << "frame " << i;
    if (presented) {
      ++drawn[half];
      EXPECT_GT(Lit(game).count, 0) << "frame " << i << " (half " << half << ") is presented black";
    }
    behind = kSlow[i] != 0;
  }
  EXPECT_GE(drawn[0], 6);
  EXPECT_GE(drawn[1], 6);
}

// An item of the kind lying in the room, else null.
inline const CItem* RoomItem(int kind) {
  const CItem* found = nullptr;
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) {
    const auto* item = dynamic_cast<const CItem*>(work);
    if (item != nullptr && !work->IsGone() && item->mEntry.kind == kind) found = item;
  }
  return found;
}

// The room's enemy of the simplest kind, else null.
inline CEm000* RoomEnemy() {
  CSceneGameMain* room = rigs::GameRun::Room();
  if (room == nullptr) return nullptr;
  CEnemySetCtrl& sets = room->GetEnemySetCtrl();
  for (CNonPlayer* enemy = sets.IterateStart(); enemy != nullptr; enemy = sets.IterateNext()) {
    if (auto* simple = dynamic_cast<CEm000*>(enemy)) return simple;
  }
  return nullptr;
}

// Runs up to the room's enemy when out of the swing's reach, turns the player squarely to it and
// swings once: the frames until the strike takes vitality off it, -1 when the swing misses or no
// enemy is left. The enemy is looked up afresh each frame: a dead one leaves the room.
inline int SwingAt(rigs::GameRun& game, CPlayer* player) {
  const auto at = [player] {
    const CEm000* enemy = RoomEnemy();
    return enemy != nullptr ? enemy->mPos : player->mPos;
  };
  if (RoomEnemy() == nullptr) return -1;
  // The swing goes off as soon as the player is within reach: an enemy left standing there
  // swings first.
  if (PlanarDistance(at(), player->mPos) > kStrikeReach) {
    SteerTo(game, player, at, kStrikeReach, 150);
    game.Frame();
  }
  const CEm000* enemy = RoomEnemy();
  if (enemy == nullptr) return -1;
  player->mYaw = player->CalcYawToPos(&enemy->mPos);
  player->mVector[0].y = static_cast<float>(player->mYaw) * 6.2831855f / 65536.0f;
  const float vitality = enemy->mDamageResult.hp;
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  return game.RunUntil(
      [&] {
        const CEm000* now = RoomEnemy();
        return now != nullptr && now->mDamageResult.hp < vitality;
      },
      30);
}

// ---- From the mission's end to a save, and the save loaded again in a new start ----

// Where the save keeps the orbs in the system data's record.
constexpr int kRecordRedOrb = 76;
// The first progress word's bit for a cleared mission.
constexpr int32_t kMissionCleared = 0x100;
// The mission-select screen's save entry; the result screen's "mission select" item.
constexpr int kSaveRow = 10;
constexpr int kResultMissionSelect = 1;
constexpr int kResultMenuPhase = 7;
constexpr int kMenuReady = 4;  // the mission-select screen takes input
// The card's questions, answered "yes".
constexpr int kCardQuestions[] = {20009, 20010, 20049, 20050, 20062};

template <class Screen>
inline Screen* FindScreen() {
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    if (auto* screen = dynamic_cast<Screen*>(work); screen != nullptr && !work->IsGone()) return screen;
  }
  return nullptr;
}

// A menu screen once it takes input (its first step is `step`) and has faded in, else null.
template <class Page>
inline Page* PageReady(int step) {
  Page* page = FindScreen<Page>();
  return page != nullptr && page->mStep[0] == step && gFadeControl.IsEnd() != 0 ? page : nullptr;
}

// Frames with the input `press(frame)` sets (released on the frames between), until the condition
// holds; the frames run, or -1.
template <class Condition, class Press>
inline int Drive(rigs::GameRun& game, Condition condition, int limit, Press press) {
  for (int frame = 0; frame < limit; ++frame) {
    if (condition()) return frame;
    game.pad().Release();
    if (frame % 2 == 0) press();
    if (!game.Frame()) return -1;
  }
  return condition() ? limit : -1;
}

// A player reading each page: decide; at a yes/no question of the card, over to "yes" first.
inline void AnswerPage(rigs::GameRun& game) {
  const int message = gMcAppli.GetMessage();
  const bool question = std::find(std::begin(kCardQuestions), std::end(kCardQuestions), message) != std::end(kCardQuestions);
  if (question && gMcAppli.GetYesNoCursor() != 0) {
    game.pad().Hat(kHatLeft);
  } else {
    game.pad().Button(kDecideButton, true);
  }
}

// The card's messages that only tell what it is doing: a press there would fall on the page after.
constexpr int kCardProgress[] = {20000, 20001, 20031, 20041, 20044, 20046};

// A player at the keyboard on the card's pages, until `done`: at a yes/no question A (the stick's
// left) over to YES, then K; K on every other message it shows but its progress; `look` sees each
// frame first, the keys let go (it may run frames of its own). The frames run, or -1.
template <class Done, class Look>
inline int AnswerCardWithKeys(rigs::GameRun& game, Done done, int limit, Look look) {
  for (int frame = 0; frame < limit; ++frame) {
    if (done()) return frame;
    game.pad().Keys({});
    look();
    const int message = gMcAppli.GetMessage();
    const bool question = std::find(std::begin(kCardQuestions), std::end(kCardQuestions), message) != std::end(kCardQuestions);
    if (frame % 2 == 0 && question && gMcAppli.GetYesNoCursor() != 0) {
      game.pad().Keys({'A'});
    } else if (frame % 2 == 0 && message >= 0 &&
               std::find(std::begin(kCardProgress), std::end(kCardProgress), message) == std::end(kCardProgress)) {
      game.pad().Keys({'K'});
    }
    if (!game.Frame()) return -1;
  }
  game.pad().Keys({});
  return done() ? limit : -1;
}

// The card's message in the last frame: its pixels of the window's text colour (0x585858 of
// 0x80, 177 on screen) above the bottom guide line.
inline int CardMessageInk(const rigs::GameRun& game) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  int ink = 0;
  for (int row = 0; row < height * 5 / 6; ++row) {
    for (int column = 0; column < width; ++column) {
      const uint32_t p = pixels[static_cast<size_t>(row) * width + column];
      ink += std::abs(Red8(p) - 177) <= 2 && Red8(p) == Green8(p) && Green8(p) == Blue8(p) ? 1 : 0;
    }
  }
  return ink;
}

// The mission-select screen once it takes input, else null.
inline CUIDMisSelect* MisSelectReady() {
  CUIDMisSelect* screen = rigs::GameRun::Scene() == SCENE_MENUSELECT ? FindScreen<CUIDMisSelect>() : nullptr;
  return screen != nullptr && screen->mStep[0] == kMenuReady ? screen : nullptr;
}

// ---- A question or a description on a page's window box ----

// The window box of a page's popup in the last frame: the box picture (a dark blue) under the box
// colour (half), its pixels' count and bounds. The pages' own blues are brighter.
struct PopupBox {
  int pixels = 0;
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
};

inline PopupBox FindPopupBox(const Shot& shot) {
  PopupBox box;
  for (int row = 0; row < shot.height; ++row) {
    for (int column = 0; column < shot.width; ++column) {
      const uint32_t p = shot.pixels[static_cast<size_t>(row) * shot.width + column];
      if (Red8(p) > 24 || Green8(p) > 28 || Blue8(p) < 30 || Blue8(p) > 60) continue;
      ++box.pixels;
      box.left = std::min(box.left, column);
      box.right = std::max(box.right, column);
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
    }
  }
  return box;
}

// Pixels inside the box's bounds that `ink` takes: the popup's words on it.
template <class Ink>
inline int InkOnBox(const Shot& shot, const PopupBox& box, Ink ink) {
  int count = 0;
  for (int row = std::max(box.top, 0); row <= box.bottom; ++row) {
    for (int column = std::max(box.left, 0); column <= box.right; ++column) {
      count += ink(shot.pixels[static_cast<size_t>(row) * shot.width + column]) ? 1 : 0;
    }
  }
  return count;
}

// The chosen word of a question (white).
inline bool ChosenInk(uint32_t p) { return Brightness(p) > 240; }

// ---- The customize shop ----

// Circle: the interact button, which opens the shop on its mark. The shop's index entry ITEMS, and
// the steps of the index and of the items page that take input.
constexpr int kInteractButton = 3;
constexpr int kShopItemsEntry = 3;
constexpr int kShopIndexChoice = 2;
constexpr int kShopItemsList = 2;

// The shop's index once it takes input, else null.
inline CUIDCustomIndex* ShopIndex() { return PageReady<CUIDCustomIndex>(kShopIndexChoice); }

// The player standing on the shop's mark: the interact button until the shop's index takes input.
// The frames run, or -1.
inline int OpenShopOnItsMark(rigs::GameRun& game) {
  for (int i = 0; i < 20; ++i) game.Frame();
  return Drive(game, [] { return ShopIndex() != nullptr; }, 600, [&game] { game.pad().Button(kInteractButton, true); });
}

// From the index: down to ITEMS and decide; the items page once it lists its rows, else null.
inline CUIDCustomItem* OpenShopItems(rigs::GameRun& game) {
  if (Drive(game, [] { return ShopIndex() != nullptr && ShopIndex()->GetCursor() == kShopItemsEntry; }, 60,
            [&game] { game.pad().Hat(kHatDown); }) < 0) {
    return nullptr;
  }
  SampleGameTest::Press(game, kDecideButton);
  if (game.RunUntil([] { return PageReady<CUIDCustomItem>(kShopItemsList) != nullptr; }, 300) < 0) return nullptr;
  return FindScreen<CUIDCustomItem>();
}

// The items page's chosen row bought: decide, over to "yes" on the question, decide.
inline void BuyChosenShopRow(rigs::GameRun& game) {
  SampleGameTest::Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return gAppli.mYesNoActive != 0; }, 60), 0) << "the purchase asks first";
  SampleGameTest::Press(game, 0, kHatLeft);
  ASSERT_EQ(gAppli.mYesNoCursor, 0) << "yes";
  SampleGameTest::Press(game, kDecideButton);
  for (int i = 0; i < 10; ++i) game.Frame();
}

// The items page and the shop left: cancel to the index, cancel again back into room `room`.
inline void LeaveShopItems(rigs::GameRun& game, int room) {
  SampleGameTest::Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return ShopIndex() != nullptr; }, 300), 0) << WinDebugLogText();
  SampleGameTest::Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil(SampleGameTest::InRoom(room), 900), 0) << "room state " << rigs::GameRun::Room()->GetState();
}

}  // namespace sample_e2e
