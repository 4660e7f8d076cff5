// The whole game on the sample installation: the program's start and frame loop, the real scene
// chain and the real data formats, driven through the pad and read back from the game's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/CEm000.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/PlayerDefs.h"
#include "game/player/CPlayer.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/CStylishCount.h"
#include "game/ui/CUIDCockpit00.h"
#include "game/ui/CUIDLockOnCursor.h"
#include "game/weapon/CPlWpGun.h"
#include "game/weapon/CPlWpNunchaku.h"
#include "game/weapon/CPlWpSword.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneStartMenu.h"
#include "game/item/CItem.h"
#include "game/ui/CUIDGoldOrb.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkMove.h"
#include "game/ui/CUIDMemoryCard.h"
#include "game/ui/CUIDMisSelect.h"
#include "game/ui/CUIDMissionStart.h"
#include "game/ui/CUIDPause.h"
#include "game/ui/CUIDComnBg.h"
#include "game/ui/CUIDItemGet.h"
#include "game/ui/CUIDResult.h"
#include "game/ui/CUIDTitle.h"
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
#include "tests/support/BmpWriter.h"
#include "tests/support/GameRun.h"
#include "tests/support/SlowMovieDecoder.h"
#include "tests/support/HeapUse.h"
#include "tests/support/TempDir.h"
#include "win32/WinDebugLog.h"

namespace {

// Pad buttons of the default language: decide cross, cancel triangle; the hat's right.
constexpr int kDecideButton = 2;
// A red orb of the smallest size is worth 1.
constexpr int32_t kRedOrbWorth = 1;
// Triangle: the melee attack.
constexpr int kAttackButton = 1;
// The sample's attack motion: 24 frames, not looped.
constexpr float kAttackFrames = 24.0f;
constexpr uint32_t kHatRight = 9000;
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

float PlanarDistance(const FVECTOR& a, const FVECTOR& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Runs the player at full tilt towards a moving place until within `reach` of it or `limit`
// frames ran or the room stops running (a door took the player away), then lets go. The stick is read against the camera, which turns as the player runs:
// the turn between the stick's way and the room's is learnt from each frame's move.
template <class Place>
void SteerTo(test::GameRun& game, const CPlayer* player, Place place, float reach, int limit) {
  float turn = 0.0f;
  float wanted = 0.0f;
  FVECTOR last = player->mPos;
  const CSceneGameMain* room = test::GameRun::Room();
  for (int i = 0; i < limit && test::GameRun::Room() == room && room->GetState() == GAME_MAIN_MAIN; ++i) {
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
int Red8(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int Green8(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int Blue8(uint32_t p) { return static_cast<int>(p & 0xFF); }

// The brightness of a pixel: its dimmest channel.
int Brightness(uint32_t p) { return std::min({Red8(p), Green8(p), Blue8(p)}); }

// The bands of rows that hold lit pixels, top first.
std::vector<std::pair<int, int>> LitBands(const std::vector<uint32_t>& pixels, int width, int height) {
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

Word ReadWord(const std::vector<uint32_t>& pixels, int width, std::pair<int, int> band, int left, int right, int ink) {
  Word word;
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

bool Green(uint32_t p) { return Green8(p) > Red8(p) + 60 && Green8(p) > Blue8(p) + 60; }

class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::GameRun::TakeHeldAtEnd();
    WinDebugLogClear();
    std::string error;
    ASSERT_TRUE(sample::WriteSampleInstall(install_.path(), &error)) << error;
  }
  std::string Folder() const { return install_.path() + "/"; }
  // Every road, wherever it stops, ends with the game's heaps given back whole.
  void TearDown() override { EXPECT_EQ(test::GameRun::TakeHeldAtEnd(), ""); }

  static CSceneStartMenu* StartMenu() {
    return GameRunScene() == SCENE_STARTMENU ? static_cast<CSceneStartMenu*>(gAppli.GetRootScene().GetScene()) : nullptr;
  }
  static int GameRunScene() { return test::GameRun::Scene(); }
  // The title is up and reads the pad.
  static bool TitleUp() {
    CSceneStartMenu* menu = StartMenu();
    return menu != nullptr && menu->GetMenuState() == 1 && menu->GetStep() == 2 && menu->GetTitle() != nullptr;
  }
  // The room is up and running its main state.
  static auto InRoom(int number) {
    return [number] {
      CSceneGameMain* room = test::GameRun::Room();
      return room != nullptr && room->GetRoomNo() == number && room->GetState() == GAME_MAIN_MAIN;
    };
  }
  // A press in one frame, released in the next few.
  static void Press(test::GameRun& game, int button, uint32_t hat = 0xFFFFFFFFu) {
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
  static void ChooseNewGame(test::GameRun& game) {
    for (int i = 0; i < 8 && GameRunScene() == SCENE_STARTMENU && StartMenu()->GetTitle() != nullptr &&
                    StartMenu()->GetTitle()->mChoice != TITLE_NEW_GAME;
         ++i) {
      Press(game, kDecideButton);
    }
  }
  // Boots, starts a new game and waits for the first room's main state.
  static void EnterFirstRoom(test::GameRun& game) {
    ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
    ChooseNewGame(game);
    ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0)
        << "scene " << GameRunScene() << "/" << test::GameRun::MissionScene() << "\n" << WinDebugLogText();
  }

  test::TempDir install_;
};

// A pixel of the logo's letters: their colour (red over green over blue) at any strength.
bool LogoInk(uint32_t p) { return Red8(p) > 40 && Red8(p) > Green8(p) && Green8(p) > Blue8(p) + 10; }

// The last frame's pixels, read back once for the words of several boxes (in layout units).
struct Shot {
  explicit Shot(const test::GameRun& game) { pixels = game.Pixels(&width, &height); }
  Word Read(const float box[4], int ink) const {
    const HudScreen screen{width, height};
    return ReadWord(pixels, width, {screen.Row(box[3]), screen.Row(box[1])}, screen.Column(box[0]), screen.Column(box[2]), ink);
  }
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

// In the whole-game run every other frame read back shows none of a screen's layouts (only what
// the screen draws after them, such as a preview or a picture); the cause is not found yet. Runs
// on to a frame that shows the words of a box (at most two frames).
bool RunToDrawnFrame(test::GameRun& game, const float box[4], int ink) {
  return game.RunUntil([&] { return Shot(game).Read(box, ink).letters > 0; }, 2) >= 0;
}

// The letters of words in the sample's font: the runs of inked columns (a space makes none).
int Letters(const std::string& words) { return static_cast<int>(words.size() - std::count(words.begin(), words.end(), ' ')); }

// Reading the menus' words: ink above the panels' colours; a chosen word brighter than
// kMenuSelected (a part colour of 0xA0 or 0xC0 of 0x80: full white) or, pulsing, than kPulseLeast
// (96 of 0x80); the others darker than kMenuDim (0x40 of 0x80: half).
constexpr int kMenuInk = 60;
constexpr int kMenuSelected = 230;
constexpr int kPulseLeast = 170;
constexpr int kMenuDim = 150;

// A menu's word in its box of the last frame: its letters apart, each leaving much of its box
// empty; bright when it is the chosen one, else dim.
void ExpectMenuWord(const Shot& shot, const float box[4], const std::string& words, bool chosen, int brightLeast) {
  const Word word = shot.Read(box, kMenuInk);
  EXPECT_EQ(word.letters, Letters(words)) << words;
  EXPECT_LT(word.fill, 0.6f) << "a readable letter leaves much of its box empty: " << words;
  if (chosen) {
    EXPECT_GT(word.brightest, brightLeast) << words << " is the chosen one";
  } else {
    EXPECT_GT(word.brightest, 0) << words;
    EXPECT_LT(word.brightest, kMenuDim) << words << " is not the chosen one";
  }
}

TEST_F(SampleGameTest, BootsThroughTheLogoMovieAndTheOpeningToTheTitleMenu) {
  test::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  // Each boot frame: how much of the logo shows, and the brightest of its letters.
  struct LogoFrame {
    int inked = 0;
    int red = 0;
  };
  std::vector<LogoFrame> logo;
  int widest = 0;
  std::vector<uint32_t> widestPixels;
  int width = 0;
  int height = 0;
  const int frames = game.RunUntil(
      [&] {
        if (GameRunScene() != SCENE_BOOT || game.ended()) return TitleUp();
        const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
        LogoFrame frame;
        for (uint32_t p : pixels) {
          if (!LogoInk(p)) continue;
          ++frame.inked;
          frame.red = std::max(frame.red, Red8(p));
        }
        if (frame.inked > 0) logo.push_back(frame);
        if (frame.inked > widest) {
          widest = frame.inked;
          widestPixels = pixels;
        }
        return false;
      },
      kBootFrames);
  ASSERT_GE(frames, 0) << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("the game data is missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("movie 2 has no file"), std::string::npos) << "the logo has its movie\n" << log;
  EXPECT_LT(log.find("SCENE_BOOT"), log.find("SCENE_STARTMENU")) << log;

  // The two-second logo plays in the boot, before the title: most of its 120 frames show letters.
  ASSERT_GE(logo.size(), 80u);
  EXPECT_LE(logo.size(), 130u);
  // It fades in and out: dim at both ends, near the letters' full colour (0xE0 red) between.
  const auto peak = std::max_element(logo.begin(), logo.end(), [](const LogoFrame& a, const LogoFrame& b) { return a.red < b.red; });
  EXPECT_NEAR(peak->red, 0xE0, 24);
  EXPECT_LT(logo.front().red, peak->red / 2);
  EXPECT_LT(logo.back().red, peak->red / 2);
  EXPECT_GT(peak - logo.begin(), 10);
  EXPECT_GT(logo.end() - peak, 10);

  // The name's six letters stand side by side in one band of rows, five times as wide as high in
  // the movie, whose 512 x 448 picture fills the window.
  ASSERT_FALSE(widestPixels.empty());
  int top = height;
  int bottom = -1;
  int left = width;
  int right = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!LogoInk(widestPixels[static_cast<size_t>(row) * width + column])) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  ASSERT_GT(bottom, top);
  const float aspect = static_cast<float>(right - left + 1) / static_cast<float>(bottom - top + 1);
  const float stretch = (static_cast<float>(width) / sample::SAMPLE_LOGO_WIDTH) / (static_cast<float>(height) / sample::SAMPLE_LOGO_HEIGHT);
  EXPECT_NEAR(aspect, 35.0f / 7.0f * stretch, 0.3f) << width << " x " << height;
  std::vector<uint32_t> inkOnly(widestPixels.size());
  std::transform(widestPixels.begin(), widestPixels.end(), inkOnly.begin(), [](uint32_t p) { return LogoInk(p) ? 0xFFFFFFFFu : 0u; });
  const Word logoName = ReadWord(inkOnly, width, {top, bottom}, left, right + 1, 128);
  EXPECT_EQ(logoName.letters, 6) << sample::SAMPLE_LOGO_TEXT;
  EXPECT_LT(logoName.fill, 0.8f) << "letters, not blocks";

  // The title fades in: the program's name in large letters, the keys' line, and the main menu's
  // entries, each in its own box; three entries, four in language index 0 (which adds "quit").
  const auto drawn = [&game] { return RunToDrawnFrame(game, sample::SAMPLE_TITLE_NAME_BOX, kMenuInk); };
  for (int i = 0; i < 20; ++i) game.Frame();
  ASSERT_TRUE(drawn());
  const Shot title(game);
  const Word name = title.Read(sample::SAMPLE_TITLE_NAME_BOX, kMenuInk);
  EXPECT_EQ(name.letters, Letters("GRAVEMOURN 3"));
  EXPECT_LT(name.fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_EQ(title.Read(sample::SAMPLE_TITLE_GUIDE_BOX, kMenuInk).letters, Letters(sample::SAMPLE_TITLE_GUIDE_WORDS));
  const int entries = WinGetLanguage() == 0 ? 4 : 3;
  // The entry under the cursor bright (0xA0 of 0x80), the others dim (0x40 of 0x80).
  const auto expectCursorOn = [&](int cursor) {
    const Shot shot(game);
    for (int entry = 0; entry < 4; ++entry) {
      if (entry < entries) {
        ExpectMenuWord(shot, sample::SAMPLE_TITLE_MENU_BOXES[entry], sample::SAMPLE_TITLE_MENU_WORDS[entry], entry == cursor, kMenuSelected);
      } else {
        EXPECT_EQ(shot.Read(sample::SAMPLE_TITLE_MENU_BOXES[entry], kMenuInk).letters, 0) << "entry " << entry << " is not offered";
      }
    }
  };
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  expectCursorOn(TITLE_NEW_GAME);
  // Right moves the bright word along with the cursor, and wraps from the last entry to the first.
  for (int step = 1; step <= entries; ++step) {
    Press(game, 0, kHatRight);
    ASSERT_EQ(StartMenu()->GetTitle()->mCursor, step % entries);
    ASSERT_TRUE(drawn());
    expectCursorOn(step % entries);
  }
}

// The frame loop's steps cost next to nothing while the logo plays and no picture is due; a
// starved decoder thread must not let them run through the logo's time (and the boot's budget of
// frames) without its pictures.
TEST_F(SampleGameTest, ALogoDecoderStarvedOfTimeStillPlaysTheLogoInItsOwnFrames) {
  test::SlowMovieDecoder slow(40);
  test::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  int playing = 0;
  EXPECT_GE(game.RunUntil(
                [&] {
                  if (MovieGetState() == 2) ++playing;
                  return TitleUp();
                },
                kBootFrames),
            0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  // Two seconds of logo at 60 frames a second, and the few frames the clock stands while the
  // loop works off the movie's start (its device resets sleep).
  EXPECT_GE(playing, 120);
  EXPECT_LE(playing, 120 + static_cast<int>(WIN_LATE_TOLERANCE_OTHERWISE) + 2) << "frames the logo played";
}

TEST_F(SampleGameTest, ANewGameLeadsIntoTheRoomWhereThePlayerWalksRunsTakesTheDoorAndPauses) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  ChooseNewGame(game);

  // The mission-start card comes first: its card, name and prompt are set and drawn; the prompt
  // offers "START" and "SHOP" in the sample's letters.
  ASSERT_GE(game.RunUntil([] { return test::GameRun::MissionStartCard() != nullptr; }, 1200), 0)
      << "scene " << GameRunScene() << "/" << test::GameRun::MissionScene() << "\n" << WinDebugLogText();
  EXPECT_EQ(test::GameRun::MissionStartCard()->mPromptDrawn, 1);
  EXPECT_EQ(test::GameRun::MissionStartCard()->mTwoChoices, 1);
  for (int i = 0; i < 40; ++i) game.Frame();  // the card fades in
  {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
    const HudScreen screen{width, height};
    const auto word = [&](const float box[4]) {
      return ReadWord(pixels, width, {screen.Row(box[3]), screen.Row(box[1])}, screen.Column(box[0]), screen.Column(box[2]), 40);
    };
    const Word start = word(sample::SAMPLE_PROMPT_START_BOX);
    const Word shop = word(sample::SAMPLE_PROMPT_SHOP_BOX);
    EXPECT_EQ(start.letters, 5) << "START";
    EXPECT_LT(start.fill, 0.6f);
    EXPECT_EQ(shop.letters, 4) << "SHOP";
    EXPECT_LT(shop.fill, 0.6f);
  }
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0)
      << "scene " << GameRunScene() << "/" << test::GameRun::MissionScene() << "\n" << WinDebugLogText();

  // Standing on the floor: each frame presses the player 10 into it and the floor holds it.
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(player->mAction, eActNeutral);
  EXPECT_NEAR(player->mPos.x, 400.0f, 0.01f) << "at the room's start position";
  EXPECT_NEAR(player->mPos.z, 400.0f, 0.01f);
  EXPECT_NEAR(player->mPos.y, kFloor - kPressDown, 0.01f);

  // A stick short of full tilt walks: 3.5 a frame once the run start is over.
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR before = player->mPos;
  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_NEAR(PlanarDistance(before, player->mPos) / 30.0f, kWalkSpeed, 0.05f);
  EXPECT_NEAR(player->mPos.y, kFloor - kPressDown, 0.01f) << "still on the floor";

  // Walking on reaches the door across the room: the next room, its loads done, the player at the
  // door's start position.
  const int frames = game.RunUntil(
      [] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900);
  ASSERT_GE(frames, 0) << WinDebugLogText();
  game.pad().Release();
  player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(player->mPos.x, -300.0f, 0.01f);
  EXPECT_NEAR(player->mPos.z, 60.0f, 0.01f);

  // Full tilt held for the run-up time runs: 8.5 a frame.
  for (int i = 0; i < 10; ++i) game.Frame();
  game.pad().LeftStick(0, -127);
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR running = player->mPos;
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_NEAR(PlanarDistance(running, player->mPos) / 10.0f, kRunSpeed, 0.05f);

  game.pad().Release();

  // The keyboard moves the player as well: W is up, at full tilt.
  for (int i = 0; i < 30; ++i) game.Frame();
  const FVECTOR standing = player->mPos;
  game.pad().Keys({'W'});
  for (int i = 0; i < 20; ++i) game.Frame();
  game.pad().Keys({});
  EXPECT_GT(PlanarDistance(standing, player->mPos), 20.0f * kWalkSpeed * 0.5f);

  // Running on into the room's wall (1000 from the middle): the body, a sphere of radius 60, keeps
  // the figure out of it; at most one frame's run past the point where the sphere meets the wall.
  game.pad().LeftStick(0, -kFullTilt);
  for (int i = 0; i < 300; ++i) game.Frame();
  game.pad().Release();
  const float reach = std::max(std::fabs(player->mPos.x), std::fabs(player->mPos.z));
  EXPECT_LE(reach, 1000.0f - 60.0f + kRunSpeed) << player->mPos.x << ", " << player->mPos.z;
  EXPECT_GE(reach, 900.0f) << "it ran up to a wall";

  // START (Escape on the keyboard) opens the pause menu.
  for (int i = 0; i < 30; ++i) game.Frame();
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  EXPECT_GE(game.RunUntil([] { return test::GameRun::Room()->GetState() == GAME_MAIN_PAUSE; }, 60), 0);
}

// The reports the road makes, each once, one a line: the engine's failed checks ("check <source>:
// <line> <condition>"), then the debug log's lines but for the game's trace of its scenes and
// start (scene and room-state names, "boot done", the settings file it reads).
std::set<std::string> RoadReports(const AssertRecorder& asserts) {
  std::set<std::string> reports;
  for (const AssertReport& report : asserts.reports) {
    reports.insert("check " + report.file + ":" + std::to_string(report.line) + " " + report.expr);
  }
  const std::string& log = WinDebugLogText();
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 2;
    const bool trace = line.rfind("SCENE_", 0) == 0 || line.rfind("GAME_MAIN_", 0) == 0 || line == "boot done" ||
                       (line.size() > 4 && line.compare(line.size() - 4, 4, ".ini") == 0);
    if (!line.empty() && !trace) reports.insert(line);
  }
  return reports;
}

// What the sample does not give the road yet, each with its reason. A report not listed is a
// fault of the sample or the engine; a listed one that no longer comes is to be struck off.
const std::set<std::string> kRoadReportsLeft = {
    // The mission-start scene shows the three tutorial pages of mission 1 (files 817, 7004,
    // 7005): the sample has none, each page ends at once.
    "check game/CUIDTutorial:384 false",
    // Nothing binds the first character's status parameters (timers, distances, gauge rates):
    // each read gives 0.
    "check game/CPlayer:358 n < pData->DataNum",
    // The first red orb asks for its notice (logical 500), which the sample lacks: the notice is
    // skipped. Given, it would stop the room at its start for the road's walk.
    "check game/CItemGet:256 false",
    // The style's sound file (logical 209 + style) and the second variants of weapons 6 on (200
    // on) are the mission cards' language rows: they load no sound bank.
    "check game/CLoadSE:129 pPhd",
    // The mission-start card's textures are released while their upload is queued.
    "check low/GraphCVram:140 false",
    // The simple enemies' character table holds one entry of one motion set (layer 0): the
    // enemy's other motions (its appearance, its walk) and its second layer find nothing, and the
    // entry's end runs on past the program. A full table lets the appearance from the ground
    // wait on motions that do not lift the enemy out of it.
    "check game/CCharTblMgr:146 entry inside the table",
    "check game/CCharTblMgr:177 a run ends within COMMANDS_PER_RUN_MAX",
    "check game/CCharTblMgr:281 pMT_SET != NULL",
    // Tables the sample leaves out: the log names each once.
    "movie 8 has no file in data2/gametables.txt [movies]; it is skipped",
    "data2/gametables.txt [title-sequence] is not complete: the title's hidden sequence never completes",
    "data2/gametables.txt has no [common-script]: the common rooms have no events and the secret missions cannot start",
    "data2/gametables.txt gives no [player-status] blocks: the characters take every hit as dealt",
    "data2/gametables.txt gives no [player-params] jump rows: jumps of every character read 0",
    "room 100 has no [room-effects] record in data2/gametables.txt: the default sound setting is used",
    "data2/gametables.txt has no map tables: the map shows no rooms",
    "gametables: no [enemy-hitmarks] section; enemies make no table hit marks",
    "weapon holds: data2/weapon_holds.txt gives no records of gun; its holds without a built-in record are not shown",
};

std::string Lines(const std::set<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The sample holds the data its road reads: from the boot through the title, the card and both
// rooms the engine reports nothing but what is listed as left.
TEST_F(SampleGameTest, TheRoadFromTheBootThroughBothRoomsReportsOnlyWhatTheSampleLeavesOut) {
  AssertRecorder asserts;
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  // Walking ahead crosses the first room (its orbs and the enemy) to the door.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << Lines(RoadReports(asserts));
  game.pad().Release();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  std::set<std::string> unexpected;
  std::set<std::string> gone = kRoadReportsLeft;
  for (const std::string& report : RoadReports(asserts)) {
    if (gone.erase(report) == 0) unexpected.insert(report);
  }
  EXPECT_EQ(Lines(unexpected), "") << "reports the road should not make";
  // The card's upload race does not come on every run, and the log names a missing table once
  // in the process: only the checks are looked for.
  std::set<std::string> goneChecks;
  for (const std::string& report : gone) {
    if (report.rfind("check ", 0) == 0 && report != "check low/GraphCVram:140 false") goneChecks.insert(report);
  }
  EXPECT_EQ(Lines(goneChecks), "") << "reports listed as left that no longer come";
}

// The lit (not black) pixels of the last frame, and the centre of them.
struct LitArea {
  int count = 0;
  float x = 0.0f;
  float y = 0.0f;
};

LitArea Lit(const test::GameRun& game) {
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
bool FigurePixel(uint32_t p) {
  const int spread = std::max({Red8(p), Green8(p), Blue8(p)}) - Brightness(p);
  return Brightness(p) > 24 && spread < 24;
}
bool FloorPixel(uint32_t p) { return Green8(p) > Red8(p) + 40 && Blue8(p) > Red8(p) + 40; }

struct RoomPicture {
  LitArea figure;     // the figure's pixels and their centre
  int lowest = -1;    // the figure's lowest row
  int floor = 0;      // pixels of the floor
  bool standsOnFloor = false;  // below the figure's lowest pixels lies the floor
};

RoomPicture ReadRoom(const test::GameRun& game) {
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

// The last frame as a 24-bit BMP file (rows bottom first).
void SaveScreenshot(const test::GameRun& game, const std::filesystem::path& path) {
  int width = 0;
  int height = 0;
  const std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  test::BmpSpec bmp;
  bmp.width = width;
  bmp.height = height;
  for (int row = height - 1; row >= 0; --row) {
    for (int column = 0; column < width; ++column) {
      const uint32_t p = pixels[static_cast<size_t>(row) * width + column];
      bmp.pixels.push_back(static_cast<uint8_t>(p));
      bmp.pixels.push_back(static_cast<uint8_t>(p >> 8));
      bmp.pixels.push_back(static_cast<uint8_t>(p >> 16));
    }
  }
  const std::vector<uint8_t> bytes = test::WriteBmp(bmp);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Frames drawn in turn and, behind the clock, every other frame drawn on one half of the
// double-buffered frame data, then on the other: each frame the device presents shows the
// still screen lit; a frame not drawn presents nothing.
void ExpectEveryPresentedFrameLit(test::GameRun& game) {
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

TEST_F(SampleGameTest, TheScreenShowsTheTitleAndThePlayerWhoWalksOnScreenAndAttacks) {
  // The game works in its own folder: the picture goes where the test was started.
  const std::filesystem::path screenshot = std::filesystem::current_path() / "sample-room.bmp";
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  // The title fades in.
  EXPECT_GE(game.RunUntil([&game] { return Lit(game).count > 0; }, 120), 0) << "the title draws";
  ExpectEveryPresentedFrameLit(game);

  ChooseNewGame(game);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  const RoomPicture room = ReadRoom(game);
  const LitArea standing = room.figure;
  EXPECT_GT(standing.count, 500) << "the player's figure is drawn";
  // The scenery is drawn, and the figure stands on its floor.
  EXPECT_GT(room.floor, 640 * 480 / 4) << "the floor covers much of the screen";
  EXPECT_TRUE(room.standsOnFloor) << "lowest figure row " << room.lowest;
  SaveScreenshot(game, screenshot);

  // Walking moves the figure's pixels across the screen.
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 40; ++i) game.Frame();
  game.pad().Release();
  const LitArea walked = ReadRoom(game).figure;
  EXPECT_GT(walked.count, 500);
  EXPECT_GT(std::hypot(walked.x - standing.x, walked.y - standing.y), 10.0f)
      << "from " << standing.x << "," << standing.y << " to " << walked.x << "," << walked.y;

  // Triangle attacks: the attack state plays the attack motion (24 frames, played once).
  for (int i = 0; i < 30; ++i) game.Frame();
  ASSERT_EQ(player->mAction, eActNeutral);
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  const int frames = game.RunUntil([player] { return player->mAction == eActAttack; }, 10);
  ASSERT_GE(frames, 0) << "action " << player->mAction;
  game.Frame();
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  EXPECT_FLOAT_EQ(motion->mEnd[0], kAttackFrames);
  EXPECT_EQ(motion->mLoop[0], 0);
  const float frame = motion->mFrame[0];
  game.Frame();
  EXPECT_GT(motion->mFrame[0], frame) << "the attack motion plays";
  // It ends and the player stands again.
  EXPECT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 120), 0) << "action " << player->mAction;
}


// An item of the kind lying in the room, else null.
const CItem* RoomItem(int kind) {
  const CItem* found = nullptr;
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) {
    const auto* item = dynamic_cast<const CItem*>(work);
    if (item != nullptr && !work->IsGone() && item->mEntry.kind == kind) found = item;
  }
  return found;
}

TEST_F(SampleGameTest, ThePickUpIsPlacedThroughItsKeyInTheGameTables) {
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  EXPECT_EQ(WinDebugLogText().find("no [pickup-keys]"), std::string::npos) << WinDebugLogText();
  // The room's item set placed it where the set says, bound to the key table's row 0.
  const CItem* pickup = RoomItem(sample::SAMPLE_PICKUP_KIND);
  ASSERT_NE(pickup, nullptr) << WinDebugLogText();
  EXPECT_FLOAT_EQ(pickup->mEntry.position.x, -400.0f);
  EXPECT_FLOAT_EQ(pickup->mEntry.position.z, 400.0f);
  constexpr int32_t kKeyRow = 1 << 16 | 0;  // a pick-up's id: category 1, key-table row 0
  EXPECT_EQ(pickup->mFlagId, kKeyRow);
}

TEST_F(SampleGameTest, AHitThatEmptiesTheVitalityPlaysTheDeathAndOpensTheContinueDialog) {
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  const float vitality = player->mDamageResult.hp;
  ASSERT_GT(vitality, 0.0f);

  // A blow worth more than the whole vitality, taken through the player's damage entry as an
  // enemy's landed hit is: the first reaction kind, no spark, no guard kind.
  SAttackStatus blow{};
  blow.damage = vitality + 100.0f;
  blow.playerReaction = 1;
  blow.sparkDirection = -1;
  blow.guardKind = 255;
  const FVECTOR at = player->mPos;
  player->Damage(&blow, nullptr, &at);
  EXPECT_FLOAT_EQ(player->mDamageResult.hp, 0.0f);
  EXPECT_EQ(player->mAction, eActDeath) << "standing on the floor, the death starts at once";

  // The fall plays the damage motion (20 frames, once) until the body lies on the floor.
  ASSERT_GE(game.RunUntil([player] { return player->mActStep == 1; }, 10), 0) << "step " << int{player->mActStep};
  game.Frame();
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  EXPECT_FLOAT_EQ(motion->mEnd[0], 20.0f);
  EXPECT_EQ(motion->mLoop[0], 0);
  const float frame = motion->mFrame[0];
  game.Frame();
  EXPECT_GT(motion->mFrame[0], frame) << "the death motion plays";

  // Once fallen, the room turns to its death state and the continue dialog opens and waits.
  ASSERT_GE(game.RunUntil([] { return test::GameRun::Room()->GetState() == GAME_MAIN_DEAD; }, 120), 0)
      << "action " << player->mAction << " step " << int{player->mActStep};
  EXPECT_GE(game.RunUntil([] { return test::GameRun::ContinueDialog() != nullptr; }, 300), 0) << WinDebugLogText();
  EXPECT_EQ(WinDebugLogText().find("CUIDGoldOrb"), std::string::npos) << WinDebugLogText();
  EXPECT_EQ(player->mAction, eActDeath) << "the player stays down while the dialog asks";
}

// The room's enemy of the simplest kind, else null.
CEm000* RoomEnemy() {
  CSceneGameMain* room = test::GameRun::Room();
  if (room == nullptr) return nullptr;
  CEnemySetCtrl& sets = room->GetEnemySetCtrl();
  for (CNonPlayer* enemy = sets.IterateStart(); enemy != nullptr; enemy = sets.IterateNext()) {
    if (auto* simple = dynamic_cast<CEm000*>(enemy)) return simple;
  }
  return nullptr;
}

// Runs up to the enemy when out of the swing's reach, turns the player squarely to it and swings
// once: the frames until the strike takes vitality off it, -1 when the swing misses.
int SwingAt(test::GameRun& game, CPlayer* player, const CEm000* enemy) {
  if (PlanarDistance(enemy->mPos, player->mPos) > kStrikeReach) {
    SteerTo(game, player, [&] { return enemy->mPos; }, kStrikeReach, 150);
    for (int i = 0; i < 10; ++i) game.Frame();
  }
  player->mYaw = player->CalcYawToPos(&enemy->mPos);
  player->mVector[0].y = static_cast<float>(player->mYaw) * 6.2831855f / 65536.0f;
  const float vitality = enemy->mDamageResult.hp;
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  return game.RunUntil([&] { return enemy->mDamageResult.hp < vitality; }, 30);
}

TEST_F(SampleGameTest, TheRoomsEnemyStandsOnTheFloorApproachesThePlayerAndTakesItsAttack) {
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  // The room's set spawns it from the package its load group's file holds.
  ASSERT_GE(game.RunUntil([] { return RoomEnemy() != nullptr; }, 60), 0) << WinDebugLogText();
  CEm000* enemy = RoomEnemy();
  EXPECT_EQ(enemy->mEnemyCreateData.EnemyID, sample::SAMPLE_ENEMY_ID);
  EXPECT_EQ(enemy->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_NE(enemy->mDrawBody.IsModelSet(), 0);
  EXPECT_NEAR(enemy->mPos.x, sample::SAMPLE_ENEMY_X, 50.0f);
  EXPECT_NEAR(enemy->mPos.z, sample::SAMPLE_ENEMY_Z, 50.0f);
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_NEAR(enemy->mPos.y, kFloor, 1.0f) << "standing on the room's floor";

  // Left alone, it closes in on the player.
  const float apart = PlanarDistance(enemy->mPos, player->mPos);
  EXPECT_GE(game.RunUntil([&] { return PlanarDistance(enemy->mPos, player->mPos) < apart - 150.0f; }, 300), 0)
      << "still " << PlanarDistance(enemy->mPos, player->mPos) << " apart of " << apart;

  // The player runs up to it (the stick is read against the turning camera: the way curves), turns
  // squarely to it, and swings: the swing's strike takes vitality off the enemy.
  const float vitality = enemy->mDamageResult.hp;
  ASSERT_GT(vitality, 0.0f);
  const auto toEnemy = [&] { return PlanarDistance(enemy->mPos, player->mPos); };
  int hit = -1;
  for (int swing = 0; swing < 4 && hit < 0; ++swing) hit = SwingAt(game, player, enemy);
  EXPECT_GE(hit, 0) << "vitality " << enemy->mDamageResult.hp << " of " << vitality << ", "
                    << toEnemy() << " apart\n" << WinDebugLogText();
}

TEST_F(SampleGameTest, ClosingTheWindowOnTheTitleAsksInReadableTextAndEndsTheFrameLoop) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  EXPECT_EQ(WinDebugLogText().find("CFont"), std::string::npos) << "the font loads: " << WinDebugLogText();
  host::PostWindowMessage(WinGetMainWindow(), host::MSG_CLOSE, 0, 0);
  game.Frame();
  ASSERT_TRUE(WinIsQuitRequested());
  ASSERT_GE(game.RunUntil([&] { return Lit(game).count > 0; }, 10), 0) << "the prompt is drawn";

  // Only the prompt is drawn: the question "Quit Game ?" above "Yes" and "No" at drawing-area x
  // 210 and 276, 22 wide a pair of letters; the chosen word white (0x80 of 0x80), the other grey
  // (0x41), the shadows dark (0x12).
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const std::vector<std::pair<int, int>> bands = LitBands(pixels, width, height);
  ASSERT_EQ(bands.size(), 2u) << "the question and the answers";
  const auto column = [width](float x) { return static_cast<int>(x * static_cast<float>(width) / 512.0f); };
  const int slack = width / 100;
  constexpr float kLetter = 11.0f;
  constexpr int kWhite = 230;
  constexpr int kGrey = 150;  // 0x41 / 0x80 of full
  constexpr int kInk = 100;   // above any shadow, below half a white letter pixel
  const auto yes = [&] { return ReadWord(pixels, width, bands[1], column(210.0f) - slack, column(210.0f + 3 * kLetter) + slack, kInk); };
  const auto no = [&] { return ReadWord(pixels, width, bands[1], column(276.0f) - slack, column(276.0f + 2 * kLetter) + slack, kInk); };
  const Word question = ReadWord(pixels, width, bands[0], 0, width, 0);
  EXPECT_GT(question.brightest, 0);
  EXPECT_LT(question.brightest, kGrey) << "the question is grey";
  // The prompt opens on "no".
  EXPECT_GT(no().brightest, kWhite);
  EXPECT_EQ(no().letters, 2);
  EXPECT_LT(no().fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_LT(yes().brightest, kGrey);

  // Over to "yes", then decide.
  Press(game, 0, kHatRight);
  ASSERT_EQ(WinGetQuitSelection(), 1);
  pixels = game.Pixels(&width, &height);
  EXPECT_GT(yes().brightest, kWhite);
  EXPECT_EQ(yes().letters, 3);
  EXPECT_LT(yes().fill, 0.6f) << "a readable letter leaves much of its box empty";
  EXPECT_LT(no().brightest, kGrey);
  ASSERT_FALSE(test::HeapUse::Now().Empty()) << "the title holds its files";
  game.pad().Button(kDecideButton, true);
  EXPECT_GE(game.RunUntil([&] { return game.ended(); }, 600), 0) << "the quit message ends the loop";
  // The program's end gives back every block the game took from its heaps.
  EXPECT_TRUE(test::HeapUse::Now().Empty()) << test::HeapUse::Now().Text();
}

// The sounds keyed on, as (bank, entry), written down at the sound driver's voice seam; each then
// goes on to the engine's own voice handling.
std::vector<std::pair<int, int>> gKeyedOn;

void RecordKeyOn(MseVoiceRequest* request, const uint8_t* entry) {
  for (int n = 0; n < 512; ++n) {
    if (MseDrvGetEntry(request->bank, n) == entry) gKeyedOn.emplace_back(request->bank, n);
  }
  MseVoiceJitter(request, entry);
}

struct KeyOnRecorder {
  KeyOnRecorder() {
    gKeyedOn.clear();
    MseDrvSetVoiceCallback(RecordKeyOn);
  }
  ~KeyOnRecorder() {
    MseDrvSetVoiceCallback(MseVoiceJitter);
    gKeyedOn.clear();
  }
  bool Played(int bank, int entry) const {
    return std::find(gKeyedOn.begin(), gKeyedOn.end(), std::make_pair(bank, entry)) != gKeyedOn.end();
  }
};

// The stream row `row` has `stream` open and was started on it (a stream played once may have
// ended since: the game's frames run slower than the sound under the sanitizer); `looped`: and
// it still plays.
::testing::AssertionResult StreamStarted(int row, int stream, bool looped) {
  if (WinStreamGetCurrent(row) != stream) return ::testing::AssertionFailure() << "row " << row << " holds stream " << WinStreamGetCurrent(row);
  const WinVoiceRecord* record = WinVoiceGetRecord(row);
  if (record->opened == 0.0f || record->playing == 0) {
    return ::testing::AssertionFailure() << "stream " << stream << " opened " << record->opened << ", started " << record->playing;
  }
  if (looped && !WinStreamIsPlaying(row)) return ::testing::AssertionFailure() << "stream " << stream << " does not play";
  return ::testing::AssertionSuccess();
}

TEST_F(SampleGameTest, TheRoadsSoundsPlayTheMenuBankTheMusicAndTheSpeech) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  // The title's music.
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_TITLE_STREAM, true));
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("LoadBank"), std::string::npos) << log;
  // The system bank's eight tones and the menu bank's three calls are in the sound store.
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_SYSTEM), 8);
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_ENEMY), 3);

  KeyOnRecorder sounds;
  // A move along the menu sounds the cursor (system entry 2), and its tone plays.
  Press(game, 0, kHatRight);
  EXPECT_EQ(StartMenu()->GetTitle()->mCursor, 1);
  EXPECT_TRUE(sounds.Played(SND_BANK_SYSTEM, 2));
  // Back to "new game" and decide: the decide sound (entry 4) and one of the title's calls
  // (menu bank entry 0, 2 or 4).
  game.pad().Hat(kHatLeft);
  game.Frame();
  game.pad().Release();
  for (int i = 0; i < 6; ++i) game.Frame();
  ASSERT_EQ(StartMenu()->GetTitle()->mCursor, TITLE_NEW_GAME);
  gKeyedOn.clear();
  ChooseNewGame(game);
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_TRUE(sounds.Played(SND_BANK_SYSTEM, 4));
  EXPECT_TRUE(sounds.Played(SND_BANK_ENEMY, 0) || sounds.Played(SND_BANK_ENEMY, 2) || sounds.Played(SND_BANK_ENEMY, 4))
      << gKeyedOn.size() << " sounds";

  // The mission start's music under its card; in the room, the room's music on the first channel
  // and the line of speech its event starts on the second.
  ASSERT_GE(game.RunUntil([] { return test::GameRun::MissionStartCard() != nullptr; }, 1200), 0) << WinDebugLogText();
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_MISSION_START_STREAM, false));
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();
  // The room's event starts both in one of the room's first frames (a stream number stays on its
  // row from an earlier run: the voices' records tell the start).
  ASSERT_GE(game.RunUntil(
                [] {
                  return WinStreamGetCurrent(0) == sample::SAMPLE_ROOM_MUSIC_STREAM &&
                         WinStreamGetCurrent(1) == sample::SAMPLE_ROOM_SPEECH_STREAM && WinVoiceGetRecord(1)->playing != 0;
                },
                60),
            0)
      << "rows hold streams " << WinStreamGetCurrent(0) << " and " << WinStreamGetCurrent(1);
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_ROOM_MUSIC_STREAM, true));
  EXPECT_TRUE(StreamStarted(1, sample::SAMPLE_ROOM_SPEECH_STREAM, false));
  // The speech plays once (two and a half seconds); the music goes on.
  ASSERT_GE(game.RunUntil([] { return !WinStreamIsPlaying(1); }, 600), 0);
  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_TRUE(StreamStarted(0, sample::SAMPLE_ROOM_MUSIC_STREAM, true));
}

// The letter drawn in a box of layout units about (x, y), read pixel by pixel ('#' lit, '.' not),
// its 5 x 7 letter pixels filling `share` of the box's width and height (the rest its margins);
// and the same picture from the sample's letter table.
struct Glyph {
  std::string drawn;
  std::string expected;
};

Glyph ReadGlyph(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x, float y, float letterWidth,
                float letterHeight, char letter) {
  const uint8_t* rows = sample::SampleLetterRows(static_cast<uint8_t>(letter));
  Glyph glyph;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5; ++c) {
      const float px = x - letterWidth / 2.0f + (static_cast<float>(c) + 0.5f) * letterWidth / 5.0f;
      const float py = y + letterHeight / 2.0f - (static_cast<float>(r) + 0.5f) * letterHeight / 7.0f;
      glyph.drawn += Brightness(pixels[static_cast<size_t>(screen.Row(py)) * screen.width + screen.Column(px)]) > 100 ? '#' : '.';
      glyph.expected += rows != nullptr && (rows[r] >> (4 - c) & 1) != 0 ? '#' : '.';
    }
    glyph.drawn += '\n';
    glyph.expected += '\n';
  }
  return glyph;
}

// A digit of the HUD's digit quads (its 5 x 7 letter pixels fill 20 x 28 of the 24 x 40 cell).
Glyph ReadHudDigit(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x, float y, char letter) {
  return ReadGlyph(pixels, screen, x, y, sample::SAMPLE_HUD_DIGIT_WIDTH * 20.0f / 24.0f, sample::SAMPLE_HUD_DIGIT_HEIGHT * 28.0f / 40.0f,
                   letter);
}

// The brightest pixel in a box of layout units.
int BrightestIn(const std::vector<uint32_t>& pixels, const HudScreen& screen, float x0, float y0, float x1, float y1) {
  int brightest = 0;
  for (int row = screen.Row(y1); row <= screen.Row(y0); ++row) {
    for (int column = screen.Column(x0); column <= screen.Column(x1); ++column) {
      brightest = std::max(brightest, Brightness(pixels[static_cast<size_t>(row) * screen.width + column]));
    }
  }
  return brightest;
}

// Whether a frame shows the head-up display: its vitality bar is in it. The display's layouts reach
// the read-back frame every second frame.
bool ShowsHud(const std::vector<uint32_t>& pixels, int width, int height) {
  const HudScreen screen{width, height};
  const int row = screen.Row(sample::SAMPLE_HUD_GAUGE_Y);
  for (int column = screen.Column(sample::SAMPLE_HUD_GAUGE_X); column < width / 2 && !pixels.empty(); ++column) {
    if (Green(pixels[static_cast<size_t>(row) * width + column])) return true;
  }
  return false;
}

// The pixels of the next frame that shows the head-up display.
std::vector<uint32_t> HudPixels(test::GameRun& game, int* width, int* height) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 3; ++i) {
    game.Frame();
    pixels = game.Pixels(width, height);
    if (ShowsHud(pixels, *width, *height)) return pixels;
  }
  ADD_FAILURE() << "no frame shows the vitality gauge";
  return pixels;
}

TEST_F(SampleGameTest, WalkingThroughTheRedOrbsRaisesTheOrbCountByTheirWorthOnTheHud) {
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  ASSERT_NE(gAppli.mpGameW, nullptr);
  ASSERT_NE(test::GameRun::Room()->GetHud(), nullptr);
  // The orbs near the start drift to the player while the room fades in: counted from here.
  const int32_t before = gAppli.mpGameW->mRedOrb;

  // The vitality gauge in the top left corner, once the room has faded in: the green bar from the
  // gauge's left end, a row of ten segments (10,000) long at full length.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const HudScreen screen{width, height};
  const int gaugeRow = screen.Row(sample::SAMPLE_HUD_GAUGE_Y);
  const auto gaugeShown = [&] {
    pixels = game.Pixels(&width, &height);
    for (int column = 0; column < width / 2; ++column) {
      if (Green(pixels[static_cast<size_t>(gaugeRow) * width + column])) return true;
    }
    return false;
  };
  const int fadeIn = game.RunUntil(gaugeShown, 120);
  ASSERT_GE(fadeIn, 0) << "the gauge is drawn";
  for (int i = 0; i < 30; ++i) game.Frame();  // the fade's last steps
  pixels = game.Pixels(&width, &height);
  float vitality = 0.0f;
  test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN]->GetActor()->GetHp(&vitality);
  ASSERT_GT(vitality, 0.0f);
  int barStart = -1;
  int barEnd = -1;
  for (int column = 0; column < width / 2; ++column) {
    if (!Green(pixels[static_cast<size_t>(gaugeRow) * width + column])) continue;
    if (barStart < 0) barStart = column;
    barEnd = column;
  }
  const float row = 10.0f * sample::SAMPLE_HUD_SEGMENT;
  EXPECT_NEAR(barStart, screen.Column(sample::SAMPLE_HUD_GAUGE_X), 2) << "after " << fadeIn << " frames";
  EXPECT_NEAR(barEnd, screen.Column(sample::SAMPLE_HUD_GAUGE_X + row * std::min(vitality, 10000.0f) / 10000.0f), 2)
      << "vitality " << vitality;

  // The orbs lie on the way from the start to the door: walk until all are taken.
  game.pad().LeftStick(0, -kWalkTilt);
  const int frames = game.RunUntil(
      [before] { return gAppli.mpGameW->mRedOrb >= before + kRedOrbWorth * sample::SAMPLE_ORB_COUNT; }, 200);
  game.pad().Release();
  EXPECT_GE(frames, 0) << "orbs " << gAppli.mpGameW->mRedOrb << "\n" << WinDebugLogText();
  game.Frame();
  const int32_t count = before + kRedOrbWorth * sample::SAMPLE_ORB_COUNT;
  ASSERT_LT(count, 10) << "one digit";

  // The count in the top right corner: its last digit's letter, read pixel by pixel; no digit
  // before it.
  pixels = HudPixels(game, &width, &height);
  const Glyph digit = ReadHudDigit(pixels, screen, sample::SAMPLE_HUD_ORB_X, sample::SAMPLE_HUD_ORB_Y, static_cast<char>('0' + count));
  EXPECT_EQ(digit.drawn, digit.expected) << "the count " << count;
  const float letterHeight = sample::SAMPLE_HUD_DIGIT_HEIGHT * 28.0f / 40.0f;
  const Word tens = ReadWord(pixels, width,
                             {screen.Row(sample::SAMPLE_HUD_ORB_Y + letterHeight / 2.0f), screen.Row(sample::SAMPLE_HUD_ORB_Y - letterHeight / 2.0f)},
                             screen.Column(sample::SAMPLE_HUD_ORB_X - 1.5f * sample::SAMPLE_HUD_DIGIT_WIDTH),
                             screen.Column(sample::SAMPLE_HUD_ORB_X - 0.5f * sample::SAMPLE_HUD_DIGIT_WIDTH), 0);
  EXPECT_EQ(tens.brightest, 0) << "no second digit";

  for (int i = 0; i < 30; ++i) game.Frame();
  EXPECT_EQ(gAppli.mpGameW->mRedOrb, count);
}

TEST_F(SampleGameTest, ATruncatedPackIsReportedAndTheGameWaitsWithoutCrashing) {
  const std::string pack = install_.File("data/GData.pak");
  std::filesystem::resize_file(pack, std::filesystem::file_size(pack) / 2);
  test::GameRun game(Folder());
  ASSERT_EQ(game.started(), 0);
  EXPECT_GE(game.RunUntil([] { return gAppli.mStep == APPLI_BOOT_MISSING_DATA; }, 600), 0) << WinDebugLogText();
  EXPECT_NE(WinDebugLogText().find("the game data is missing"), std::string::npos) << WinDebugLogText();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  EXPECT_EQ(GameRunScene(), -1) << "no scene starts on a damaged pack";
}

TEST_F(SampleGameTest, AFigureModelWithAJointCountPastItsEndIsRefusedAndTheRoomStillRuns) {
  // Item 1 of each of the first character's main packages: the joint count byte (+0x11) says 255.
  const std::string path = install_.File("data/GData.pak");
  std::string pack = install_.Read("data/GData.pak");
  ASSERT_FALSE(pack.empty());
  for (int file = sample::SAMPLE_CHARACTER_FILE; file < sample::SAMPLE_CHARACTER_FILE + sample::SAMPLE_CHARACTER_FILE_COUNT;
       ++file) {
    const uint32_t at = ReadU32LE(reinterpret_cast<const uint8_t*>(&pack[8 + 8 * file]));
    const uint32_t model = ReadU32LE(reinterpret_cast<const uint8_t*>(&pack[at + 8 + 4 * 1]));
    ASSERT_NE(model, 0u);
    pack[at + model + 0x11] = static_cast<char>(255);
  }
  install_.Write("data/GData.pak", pack);

  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(game.Frame());
  game.pad().Release();
  // Refused by the model check when its joint tables run past the file's end, else by the player,
  // whose form has bones for 24 joints.
  const std::string& log = WinDebugLogText();
  EXPECT_TRUE(log.find("model file refused: joint tables inside the file") != std::string::npos ||
              log.find("model file refused: more joints than a player form's bones") != std::string::npos)
      << log;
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
constexpr uint32_t kHatDown = 18000;
// The card's questions, answered "yes".
constexpr int kCardQuestions[] = {20009, 20010, 20049, 20050, 20062};

template <class Screen>
Screen* FindScreen() {
  for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
    if (auto* screen = dynamic_cast<Screen*>(work); screen != nullptr && !work->IsGone()) return screen;
  }
  return nullptr;
}

// Frames with the input `press(frame)` sets (released on the frames between), until the condition
// holds; the frames run, or -1.
template <class Condition, class Press>
int Drive(test::GameRun& game, Condition condition, int limit, Press press) {
  for (int frame = 0; frame < limit; ++frame) {
    if (condition()) return frame;
    game.pad().Release();
    if (frame % 2 == 0) press();
    if (!game.Frame()) return -1;
  }
  return condition() ? limit : -1;
}

// A player reading each page: decide; at a yes/no question of the card, over to "yes" first.
void AnswerPage(test::GameRun& game) {
  const int message = gMcAppli.GetMessage();
  const bool question = std::find(std::begin(kCardQuestions), std::end(kCardQuestions), message) != std::end(kCardQuestions);
  if (question && gMcAppli.GetYesNoCursor() != 0) {
    game.pad().Hat(kHatLeft);
  } else {
    game.pad().Button(kDecideButton, true);
  }
}

// The mission-select screen once it takes input, else null.
CUIDMisSelect* MisSelectReady() {
  CUIDMisSelect* screen = test::GameRun::Scene() == SCENE_MENUSELECT ? FindScreen<CUIDMisSelect>() : nullptr;
  return screen != nullptr && screen->mStep[0] == kMenuReady ? screen : nullptr;
}

TEST_F(SampleGameTest, ASaveFromTheMissionSelectLoadsAgainInANewStartToTheSameOrbsAndProgress) {
  const std::string save = install_.File("save0.sav");
  int32_t orbs = 0;
  AssertRecorder asserts;
  {
    test::GameRun game(Folder());
    EnterFirstRoom(game);
    if (HasFatalFailure()) return;
    // Through the orbs to the door, into the second room.
    game.pad().LeftStick(0, -kWalkTilt);
    ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
        << WinDebugLogText();
    game.pad().Release();
    orbs = gAppli.mpGameW->mRedOrb;
    ASSERT_EQ(orbs, kRedOrbWorth * sample::SAMPLE_ORB_COUNT);
    // Its door in the far corner leads to the last room, which ends the mission in the result.
    const CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
    const FVECTOR door{sample::SAMPLE_EXIT_DOOR_X, 0.0f, sample::SAMPLE_EXIT_DOOR_Z, 0.0f};
    SteerTo(game, player, [&door] { return door; }, 0.0f, 300);
    ASSERT_GE(game.RunUntil([] { return test::GameRun::MissionScene() == SCENE_RESULT; }, 300), 0)
        << "scene " << GameRunScene() << "/" << test::GameRun::MissionScene() << " at " << player->mPos.x << ","
        << player->mPos.z << "\n" << WinDebugLogText();

    // The result labels its rows and names its menu's items in the sample's letters; the item
    // under the cursor pulses bright (a grey of 96 to 255 of 0x80), the others dim (0x40); the
    // cursor starts on the last item and Left moves the bright word to the one before.
    const auto resultMenu = [] {
      CUIDResult* screen = FindScreen<CUIDResult>();
      return screen != nullptr && screen->mPhase == kResultMenuPhase ? screen : nullptr;
    };
    ASSERT_GE(Drive(game, [&] { return resultMenu() != nullptr; }, 1500, [&game] { AnswerPage(game); }), 0)
        << "scene " << GameRunScene() << "\n" << WinDebugLogText();
    const auto expectResultCursorOn = [&game](int cursor) {
      ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_RESULT_LABEL_BOXES[0], kMenuInk));
      const Shot shot(game);
      for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(shot.Read(sample::SAMPLE_RESULT_LABEL_BOXES[row], kMenuInk).letters, Letters(sample::SAMPLE_RESULT_LABELS[row]))
            << sample::SAMPLE_RESULT_LABELS[row];
      }
      for (int item = 0; item < 3; ++item) {
        ExpectMenuWord(shot, sample::SAMPLE_RESULT_MENU_BOXES[item], sample::SAMPLE_RESULT_MENU_WORDS[item], item == cursor, kPulseLeast);
      }
    };
    ASSERT_EQ(resultMenu()->GetCursor(), 2);
    expectResultCursorOn(2);
    game.pad().Release();
    Press(game, 0, kHatLeft);
    ASSERT_EQ(resultMenu()->GetCursor(), kResultMissionSelect);
    expectResultCursorOn(kResultMissionSelect);
    if (HasFatalFailure()) return;

    // The result's pages read, its menu's "mission select" chosen: the mission counts as cleared.
    ASSERT_GE(Drive(game, MisSelectReady, 1500, [&game] {
                CUIDResult* screen = FindScreen<CUIDResult>();
                if (screen != nullptr && screen->mPhase == kResultMenuPhase && screen->GetCursor() != kResultMissionSelect) {
                  game.pad().Hat(kHatLeft);
                } else {
                  AnswerPage(game);
                }
              }),
              0)
        << "scene " << GameRunScene() << "\n" << WinDebugLogText();
    // The result adds its bonus to the orbs picked up.
    EXPECT_GT(gSystemData.GetI32(kRecordRedOrb), orbs);
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);

    EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & kMissionCleared, 0);
    orbs = gSystemData.GetI32(kRecordRedOrb);

    // The mission select names its entries in the sample's letters, a row each: the entries
    // always offered are there, the one under the cursor bright (0xC0 of 0x80) and the others dim
    // (0x40); the cursor's difficulty shows its mission, the one after the cleared mission.
    const auto expectMisSelectCursorOn = [&game](int cursor) {
      ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_MIS_SELECT_HEADING_BOX, kMenuInk));
      const Shot shot(game);
      for (int entry : {1, 7, 8, 10, 11}) {
        const std::array<float, 4> box =
            sample::SampleMisSelectBox(entry, sample::SAMPLE_MIS_SELECT_NAME_LEFT, sample::SAMPLE_MIS_SELECT_NAME_RIGHT);
        ExpectMenuWord(shot, box.data(), sample::SAMPLE_MIS_SELECT_NAMES[entry], entry == cursor, kMenuSelected);
      }
    };
    ASSERT_GE(game.RunUntil([] { return gFadeControl.IsEnd() != 0; }, 120), 0) << "the mission select fades in";
    const int difficultyRow = MisSelectReady()->mRow;
    ASSERT_LT(difficultyRow, 6) << "the cursor starts on the difficulty played";
    expectMisSelectCursorOn(difficultyRow);
    const Word mission = Shot(game).Read(sample::SampleMisSelectBox(difficultyRow, sample::SAMPLE_MIS_SELECT_NUMBER_LEFT,
                                                                  sample::SAMPLE_MIS_SELECT_NUMBER_RIGHT).data(), kMenuInk);
    EXPECT_EQ(mission.letters, Letters("MISSION " + std::to_string(sample::SAMPLE_MISSION + 1)));
    EXPECT_GT(mission.brightest, kMenuSelected);

    // Down to the save entry and decide: the card's page asks, creates the save and writes it, then
    // the mission select comes back.
    ASSERT_GE(Drive(game, [] { return MisSelectReady() != nullptr && MisSelectReady()->mRow == kSaveRow; }, 60,
                    [&game] { game.pad().Hat(kHatDown); }),
              0);
    expectMisSelectCursorOn(kSaveRow);
    if (HasFatalFailure()) return;
    game.pad().Button(kDecideButton, true);
    game.Frame();
    ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 120, [] {}), 0) << WinDebugLogText();
    ASSERT_GE(Drive(game, [&save] { return std::filesystem::exists(save) && MisSelectReady() != nullptr; }, 1500,
                    [&game] { AnswerPage(game); }),
              0)
        << "card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
  }
  ASSERT_TRUE(std::filesystem::exists(save));

  // A new start on the same installation, with the system data a new process has.
  gSystemData = CSystemData();
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_NE(gSystemData.GetI32(kRecordRedOrb), orbs) << "nothing is loaded before the title's load";
  // "Load" on the title, then the card's page: the first slot, "yes"; the mission select follows.
  ASSERT_GE(Drive(game, [] { return StartMenu() == nullptr || StartMenu()->GetTitle()->mCursor == TITLE_LOAD; }, 20,
                  [&game] { game.pad().Hat(kHatRight); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr; }, 300, [] {}), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  ASSERT_GE(Drive(game, MisSelectReady, 1500, [&game] { AnswerPage(game); }), 0)
      << "scene " << GameRunScene() << " card message " << gMcAppli.GetMessage() << "\n" << WinDebugLogText();
  EXPECT_EQ(gSystemData.GetI32(kRecordRedOrb), orbs);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), sample::SAMPLE_MISSION + 1);
  EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & kMissionCleared, 0);
  // The screen offers the mission after the cleared one, in the difficulty played.
  const int mode = DifficultyToModeNo(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), gSystemData.GetU8(SYSTEM_DATA_ONE_HIT));
  ASSERT_GE(mode, 0);
  EXPECT_EQ(MisSelectReady()->mHighestMission[mode], sample::SAMPLE_MISSION + 1);
  // Every screen on the way set itself up from the sample's files: none took its way out.
  for (const char* source : {"game/CSceneResult", "game/CUIDResult", "game/CSceneMisSelect", "game/CMisSelect",
                             "game/CUIDMisSelect", "game/CUIDMemoryCard"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
}


// ---- The first character's weapons and the figure's arms ----

// A place given in a bone's frame, in the world (the matrix's rows are the bone's axes, then its
// place).
FVECTOR InBoneFrame(const FMATRIX& bone, float x, float y, float z) {
  FVECTOR at{};
  for (int k = 0; k < 3; ++k) (&at.x)[k] = x * bone.m[0][k] + y * bone.m[1][k] + z * bone.m[2][k] + bone.m[3][k];
  return at;
}

float Distance(const FVECTOR& a, const FVECTOR& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// The sword blade's blue in the last frame: its pixels and their mean row; and the topmost row
// that shows the figure's grey below the head-up display, between its side pieces (the room's
// scenery is of other colours).
struct FigureRows {
  int blade = 0;
  float bladeRow = 0.0f;
  int top = -1;
};

// The last frame below the head-up display's top band (the transformation gauge's orbs are its
// lowest) and between its side pieces (the style icon on the left, the rank emblem and its bar on
// the right).
struct RoomView {
  explicit RoomView(const test::GameRun& game) {
    pixels = game.Pixels(&width, &height);
    const HudScreen screen{width, height};
    firstRow = screen.Row(sample::SAMPLE_HUD_DF_Y - sample::SAMPLE_HUD_DF_SIZE / 2.0f) + 2;
    left = screen.Column(sample::SAMPLE_HUD_EXP_X + 10.0f * sample::SAMPLE_HUD_EXP_PITCH + 8.0f);
    right = screen.Column(sample::SAMPLE_HUD_RANK_X - sample::SAMPLE_HUD_RANK_WIDTH);
  }
  uint32_t At(int row, int column) const { return pixels[static_cast<size_t>(row) * width + column]; }
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int firstRow = 0;
  int left = 0;
  int right = 0;
};

// The sword blade's blue.
bool BladePixel(uint32_t p) { return Blue8(p) > Red8(p) + 60 && Blue8(p) > Green8(p) + 30; }

FigureRows ReadFigureRows(const test::GameRun& game) {
  const RoomView view(game);
  FigureRows rows;
  double sum = 0.0;
  for (int row = view.firstRow; row < view.height; ++row) {
    for (int column = view.left; column < view.right; ++column) {
      const uint32_t p = view.At(row, column);
      if (FigurePixel(p) && rows.top < 0) rows.top = row;
      if (BladePixel(p)) {
        ++rows.blade;
        sum += row;
      }
    }
  }
  if (rows.blade > 0) rows.bladeRow = static_cast<float>(sum / rows.blade);
  return rows;
}

// The pixels of the last frame's left third below the head-up display (the style icon's column
// left out), where a figure standing in the middle of the screen draws nothing.
std::vector<uint32_t> LeftThird(const test::GameRun& game) {
  const RoomView view(game);
  std::vector<uint32_t> third;
  for (int row = view.firstRow; row < view.height; ++row) {
    for (int column = view.left; column < view.width / 3; ++column) third.push_back(view.At(row, column));
  }
  return third;
}

// The pixels of the left third in the colours of the figure's weapons: the sword's blue blade and
// the pistols' red-grey metal (the room's floor there is teal, crossed by a dark red band).
int WeaponPixelsOnTheLeft(const test::GameRun& game) {
  int count = 0;
  for (const uint32_t p : LeftThird(game)) {
    const bool blade = BladePixel(p);
    const bool metal = Red8(p) > Green8(p) + 8 && Red8(p) > Blue8(p) + 8 && Green8(p) > Red8(p) / 2;
    count += blade || metal ? 1 : 0;
  }
  return count;
}

TEST_F(SampleGameTest, TheFirstCharacterHoldsItsSwordCarriesItsPistolsAndSwingsItsArms) {
  AssertRecorder asserts;
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);

  // The set-up makes every weapon of the equipment from its file: the sword and the pistols, and
  // the staff and the shotgun that it keeps ready for the empty second slots.
  auto* sword = dynamic_cast<CPlWpSword*>(player->mpWeapon[0]);
  auto* pistols = dynamic_cast<CPlWpGun*>(player->mpWeapon[2]);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(pistols, nullptr);
  EXPECT_NE(dynamic_cast<CPlWpNunchaku*>(player->mpWeapon[1]), nullptr);
  EXPECT_NE(dynamic_cast<CPlWpShotGun*>(player->mpWeapon[3]), nullptr);
  for (const char* source : {"game/CPlWpSword", "game/CPlWpNunchaku", "game/CPlWpGun", "game/CPlWpShotGun"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
  // The sword's trail binds its model from the sword's effect package.
  EXPECT_FALSE(asserts.Saw("model file bound"));
  const std::string& log = WinDebugLogText();
  EXPECT_EQ(log.find("weapon_holds.txt refused"), std::string::npos) << log;
  for (const char* weapon : {"sword", "nunchaku", "shotgun"}) {
    EXPECT_EQ(log.find(std::string("gives no records of ") + weapon), std::string::npos) << log;
  }

  // On entering the room the character stands in the sword's stance, the sword in the right fist.
  ASSERT_GE(game.RunUntil([player] { return test::GameRun::Room()->GetState() == GAME_MAIN_MAIN && player->mAction == eActNeutral; }, 120), 0);
  for (int i = 0; i < 10; ++i) game.Frame();
  const auto bone = [player](int joint) { return *player->GetBoneMatrix(joint); };
  // The figure stands on its legs: the hips at their height above the player's place (they
  // bob down by at most 1 while standing).
  EXPECT_NEAR(bone(sample::SAMPLE_JOINT_HIPS).m[3][1] - player->mPos.y, 94.5f, 0.6f);
  ASSERT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_IN_HAND);
  EXPECT_EQ(sword->mBoneA, sample::SAMPLE_JOINT_RIGHT_HAND);
  EXPECT_LT(Distance(Translation(sword->mWorld), InBoneFrame(bone(sample::SAMPLE_JOINT_RIGHT_HAND), 0.0f, sample::SAMPLE_SWORD_FIST_Y, 0.0f)), 0.5f);
  const FigureRows standing = ReadFigureRows(game);
  EXPECT_GT(standing.blade, 30) << "the blade is drawn";
  ASSERT_GT(standing.top, 0);
  EXPECT_GT(standing.bladeRow, standing.top + 20) << "the blade hangs low, at the hand";

  // The pistols of mission 1's costume sit on the back joint, either side (the character's costume
  // pose); the staff and the shotgun, in slots that read empty, are not drawn.
  ASSERT_EQ(player->mCostume, 1);
  EXPECT_EQ(pistols->mDrawn, 1);
  EXPECT_EQ(pistols->mHoldIndex, 50);
  EXPECT_LT(Distance(Translation(pistols->mWorld[0]), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), -13.5f, 0.0f, -13.0f)), 0.5f);
  EXPECT_LT(Distance(Translation(pistols->mWorld[1]), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), 13.0f, 0.0f, -13.0f)), 0.5f);
  EXPECT_FLOAT_EQ(pistols->GetSlide(0), sample::SAMPLE_PISTOL_SLIDE_REST);
  EXPECT_EQ(player->mpWeapon[1]->mDrawn, 0);
  EXPECT_EQ(player->mpWeapon[3]->mDrawn, 0);
  // Nothing of the figure, its sword and its pistols reaches far from it: no stray triangle runs
  // from the sword hand across the room to the screen's left edge.
  EXPECT_EQ(WeaponPixelsOnTheLeft(game), 0);

  // The attack raises the sword arm: at the top of the swing the right hand is over its shoulder
  // (its upper arm turned 2.6 back from hanging), the left stays low, and the raised arm and
  // sword show above the head.
  game.pad().Button(kAttackButton, true);
  game.Frame();
  game.pad().Release();
  ASSERT_GE(game.RunUntil([player] { return player->mAction == eActAttack; }, 10), 0) << "action " << player->mAction;
  const CMotion* motion = player->mForm[0].GetMotionPlayer();
  // (An orb's pick-up may hold the room for a few frames on the way.)
  ASSERT_GE(game.RunUntil([motion] { return motion->mFrame[0] >= sample::SAMPLE_ATTACK_RAISED_FRAME; }, 60), 0);
  EXPECT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_IN_HAND);
  const float shoulder = bone(sample::SAMPLE_JOINT_RIGHT_UPPER_ARM).m[3][1];
  EXPECT_GT(bone(sample::SAMPLE_JOINT_RIGHT_HAND).m[3][1], shoulder + 30.0f);
  EXPECT_LT(bone(sample::SAMPLE_JOINT_LEFT_HAND).m[3][1], bone(sample::SAMPLE_JOINT_LEFT_UPPER_ARM).m[3][1] - 40.0f);
  const FigureRows raised = ReadFigureRows(game);
  EXPECT_LT(raised.top, standing.top - 10) << "the raised arm shows over the head";
  EXPECT_GT(raised.blade, 30);
  EXPECT_LT(raised.bladeRow, standing.top) << "the blade is over the head";
  EXPECT_EQ(WeaponPixelsOnTheLeft(game), 0) << "the swing and its trail stay at the figure";
  // The sword's trail finds its model, which the sword's effect package brings.
  EXPECT_FALSE(asserts.From("game/CAfterImage"));
  EXPECT_FALSE(asserts.Saw("model file bound"));
  ASSERT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 120), 0);

  // Walking carries the sword on the back, and the arms swing against each other: along the way the
  // figure faces, the hands part by up to twice an arm's swing (52 long, 0.5 each way).
  game.pad().LeftStick(0, -kWalkTilt);
  float parted = 0.0f;
  int strayPixels = 0;
  for (int i = 0; i < 40; ++i) {
    game.Frame();
    const FMATRIX hips = bone(sample::SAMPLE_JOINT_HIPS);
    const FVECTOR left = Translation(bone(sample::SAMPLE_JOINT_LEFT_HAND));
    const FVECTOR right = Translation(bone(sample::SAMPLE_JOINT_RIGHT_HAND));
    parted = std::max(parted, std::fabs((left.x - right.x) * hips.m[2][0] + (left.y - right.y) * hips.m[2][1] + (left.z - right.z) * hips.m[2][2]));
    strayPixels = std::max(strayPixels, WeaponPixelsOnTheLeft(game));
  }
  EXPECT_EQ(strayPixels, 0) << "nothing of the sword and pistols on the left while walking";
  EXPECT_EQ(sword->mHoldIndex, sample::SAMPLE_HOLD_CARRIED);
  EXPECT_EQ(sword->mBoneA, sample::SAMPLE_JOINT_BACK);
  EXPECT_LT(Distance(Translation(sword->mWorld), InBoneFrame(bone(sample::SAMPLE_JOINT_BACK), 0.0f, 0.0f, sample::SAMPLE_SWORD_BACK_Z)), 0.5f);
  EXPECT_GT(parted, 35.0f);
  game.pad().Release();
}

// Quitting while the card's load page waits for an answer: the card's job stops and the program's
// end gives back every block the game took from its heaps, the job's work memory too.
TEST_F(SampleGameTest, QuittingOnTheCardsLoadPageStopsItsJobAndGivesEveryHeapBlockBack) {
  test::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ASSERT_GE(Drive(game, [] { return StartMenu() == nullptr || StartMenu()->GetTitle()->mCursor == TITLE_LOAD; }, 20,
                  [&game] { game.pad().Hat(kHatRight); }),
            0);
  game.pad().Button(kDecideButton, true);
  game.Frame();
  // The job runs once the library reports a status to the page.
  ASSERT_GE(Drive(game, [] { return FindScreen<CUIDMemoryCard>() != nullptr && McsGetStatus() != 0; }, 300, [] {}), 0)
      << "scene " << GameRunScene() << "\n" << WinDebugLogText();
  host::PostWindowMessage(WinGetMainWindow(), host::MSG_CLOSE, 0, 0);
  game.Frame();
  ASSERT_TRUE(WinIsQuitRequested());
  Press(game, 0, kHatRight);
  ASSERT_EQ(WinGetQuitSelection(), 1);
  ASSERT_NE(McsGetStatus(), 0u) << "the job still runs under the prompt";
  game.pad().Button(kDecideButton, true);
  ASSERT_GE(game.RunUntil([&] { return game.ended(); }, 600), 0) << "the quit message ends the loop";
  EXPECT_TRUE(test::HeapUse::Now().Empty()) << test::HeapUse::Now().Text();
  EXPECT_EQ(McsGetStatus(), 0u) << "the job is cancelled";
}

// ---- the head-up display's other pieces ----

// The cursors' magenta: red and blue well above green.
bool CursorMagenta(uint32_t p) { return Red8(p) > 150 && Blue8(p) > 150 && Green8(p) < 90; }

TEST_F(SampleGameTest, TheHudDrawsTheStyleIconTransformationGaugeTimerCounterLockOnCursorAndRankWhereTheLayoutPutsThem) {
  AssertRecorder asserts;
  test::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  CSceneGameMain* room = test::GameRun::Room();
  CPlayer* player = room->GetMediator().mpPlayer[PL_MAIN];
  CUIDCockpit00* hud = room->GetHud();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(hud, nullptr);
  ASSERT_GE(game.RunUntil([] { return RoomEnemy() != nullptr; }, 60), 0);
  CEm000* enemy = RoomEnemy();
  for (int i = 0; i < 60; ++i) game.Frame();  // the room's fade-in

  // The player's style shows its icon (styles 0-5 show icons 1, 2, 0, 3, 4, 5), which the sample
  // draws as the digit icon + 1; icons 0-3 with one level pip lit (level 0) of three.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = HudPixels(game, &width, &height);
  const HudScreen screen{width, height};
  constexpr int kStyleIcon[6] = {1, 2, 0, 3, 4, 5};
  ASSERT_GE(player->mStyle, 0);
  ASSERT_LT(player->mStyle, 4) << "the icons with level pips";
  ASSERT_EQ(player->mStyleLevel, 0);
  const float iconLetter = sample::SAMPLE_HUD_STYLE_SIZE * 25.0f / 64.0f;
  const Glyph icon = ReadGlyph(pixels, screen, sample::SAMPLE_HUD_STYLE_X, sample::SAMPLE_HUD_STYLE_Y, iconLetter, iconLetter * 7.0f / 5.0f,
                               static_cast<char>('1' + kStyleIcon[player->mStyle]));
  EXPECT_EQ(icon.drawn, icon.expected) << "the style icon";
  const auto pipLit = [&](int n) {
    const float x = sample::SAMPLE_HUD_PIP_X + sample::SAMPLE_HUD_PIP_PITCH * static_cast<float>(n);
    return BrightestIn(pixels, screen, x - 1.0f, sample::SAMPLE_HUD_PIP_Y - 1.0f, x + 1.0f, sample::SAMPLE_HUD_PIP_Y + 1.0f) > 150;
  };
  EXPECT_TRUE(pipLit(0));
  EXPECT_FALSE(pipLit(1));
  EXPECT_FALSE(pipLit(2));

  // The transformation gauge at 2500 of 4000 (the player's gauge as picked-up orbs would raise
  // it; the sample's first character starts without one): four orb rings, two full discs, the
  // third half (drawn at half the alpha), none in the fourth; the decoration shows from three
  // orbs on.
  player->mDtGaugeMax = 4000.0f;
  player->mDtGauge = 2500.0f;
  for (int i = 0; i < 40; ++i) game.Frame();  // past the new orb's flash
  pixels = HudPixels(game, &width, &height);
  const auto orbX = [](int orb) { return sample::SAMPLE_HUD_DF_X + sample::SAMPLE_HUD_DF_PITCH * static_cast<float>(orb); };
  const float y = sample::SAMPLE_HUD_DF_Y;
  const float ringAt = (sample::SAMPLE_HUD_DF_SIZE / 2.0f + sample::SAMPLE_HUD_DF_FILL / 2.0f) / 2.0f;
  for (int orb = 0; orb < 5; ++orb) {
    const int ring = BrightestIn(pixels, screen, orbX(orb) + ringAt - 0.5f, y - 0.5f, orbX(orb) + ringAt + 0.5f, y + 0.5f);
    EXPECT_EQ(ring > 150, orb < 4) << "orb " << orb << "'s ring: " << ring;
  }
  const auto disc = [&](int orb) { return BrightestIn(pixels, screen, orbX(orb) - 1.0f, y - 1.0f, orbX(orb) + 1.0f, y + 1.0f); };
  EXPECT_GT(disc(0), 200);
  EXPECT_GT(disc(1), 200);
  EXPECT_GT(disc(2), disc(3) + 40) << "the half disc";
  EXPECT_LT(disc(2), disc(0) - 40) << "the half disc";
  EXPECT_GT(BrightestIn(pixels, screen, sample::SAMPLE_HUD_DF_RULE_X - 0.5f, y - 2.0f, sample::SAMPLE_HUD_DF_RULE_X + 0.5f, y + 2.0f), 150)
      << "the decoration";

  // The event timer and counter as the event commands set them: a count-down of 600 frames
  // shows 00:10:00; an orb counter with target 5 shows 0/5.
  hud->SetTimer(CUIDCockpit00::TIMER_DOWN, 600, CUIDCockpit00::TIMER_RED, 0);
  hud->mTimerShown = 1;
  hud->SetCounter(CUIDCockpit00::COUNTER_ORBS, 0, 5);
  pixels = HudPixels(game, &width, &height);
  const char clock[] = "001000";  // from the first digit
  for (int part = 0; part < 6; ++part) {
    const Glyph digit = ReadHudDigit(pixels, screen, sample::SampleHudTimerX(part), sample::SAMPLE_HUD_TIMER_Y, clock[5 - part]);
    EXPECT_EQ(digit.drawn, digit.expected) << "timer digit " << part;
  }
  for (int part = 6; part < 8; ++part) {
    const Glyph colon = ReadHudDigit(pixels, screen, sample::SampleHudTimerX(part), sample::SAMPLE_HUD_TIMER_Y, ':');
    EXPECT_EQ(colon.drawn, colon.expected) << "timer colon " << part;
  }
  const struct {
    int part;
    char letter;  // a space: nothing drawn
  } counter[] = {{3, '0'}, {4, ' '}, {5, ' '}, {6, '/'}, {0, '5'}, {1, ' '}, {2, ' '}};
  for (const auto& c : counter) {
    const Glyph digit = ReadHudDigit(pixels, screen, sample::SampleHudCounterX(c.part), sample::SAMPLE_HUD_COUNTER_Y, c.letter);
    EXPECT_EQ(digit.drawn, digit.expected) << "counter part " << c.part;
  }
  hud->mTimerShown = 0;
  hud->EndCounter();

  // The lock-on cursor: run up to the enemy and hold the lock-on button: the magenta brackets, 40
  // units square, centre on the enemy's lock-on point as the view projects it (units about 2048,
  // y stretched by -1.7142857 to the display's); the three pips of full vitality below them.
  SteerTo(game, player, [&] { return enemy->mPos; }, kStrikeReach * 2.0f, 150);
  game.pad().Button(kLockOnButton, true);
  struct Box {
    int left, right, top, bottom;
  };
  const auto redBox = [&] {
    Box box{width, -1, height, -1};
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        if (!CursorMagenta(pixels[static_cast<size_t>(row) * width + column])) continue;
        box = {std::min(box.left, column), std::max(box.right, column), std::min(box.top, row), std::max(box.bottom, row)};
      }
    }
    return box;
  };
  // The cursor is placed in a frame's move, before the camera follows the player, at the point
  // the enemy registered at the end of the frame before: where the view before the frame puts it.
  Box cursor{0, -1, 0, -1};
  FVECTOR point{};
  IVECTOR projected{};
  for (int i = 0; i < 40 && cursor.right < 0; ++i) {
    point = enemy->mLockOn.mPos;
    gAppli.WorldToScreen(&projected, &point);
    game.Frame();
    pixels = game.Pixels(&width, &height);
    if (ShowsHud(pixels, width, height)) cursor = redBox();
  }
  ASSERT_GE(cursor.right, 0) << "no cursor; lock-on held " << player->IsLockOnHeld();
  const float cursorX = static_cast<float>(projected.x - 2048);
  const float cursorY = static_cast<float>(projected.y - 2048) * -1.7142857f;
  EXPECT_NEAR((cursor.left + cursor.right + 1) / 2.0f, screen.Column(cursorX), 2.0f);
  EXPECT_NEAR((cursor.top + cursor.bottom + 1) / 2.0f, screen.Row(cursorY), 2.0f);
  // Its scale by the distance from the eye: 1.0 within 300, 0.5 beyond 1000, linear between.
  const CCamera* camera = gAppli.GetView().GetCamera();
  ASSERT_NE(camera, nullptr);
  const float distance = Vu0Distance(&camera->mEye, &point);
  const float scale = distance < 300.0f ? 1.0f : (distance > 1000.0f ? 0.5f : 1.0f - 0.5f * (distance - 300.0f) / 700.0f);
  const float size = sample::SAMPLE_HUD_CURSOR_SIZE * scale * static_cast<float>(width) / 512.0f;
  EXPECT_NEAR(cursor.right - cursor.left + 1, size, 2.0f) << "at " << distance;
  EXPECT_NEAR(cursor.bottom - cursor.top + 1, size, 2.0f) << "at " << distance;
  const float middleX = (static_cast<float>(cursor.left + cursor.right + 1) / 2.0f - width / 2.0f) * 512.0f / width;
  const float middleY = (height / 2.0f - static_cast<float>(cursor.top + cursor.bottom + 1) / 2.0f) * 512.0f / width;
  for (int pip = 0; pip < 3; ++pip) {
    const float x = middleX + sample::SAMPLE_HUD_CURSOR_PIP_PITCH * scale * static_cast<float>(pip - 1);
    const float py = middleY + sample::SAMPLE_HUD_CURSOR_PIP_Y * scale;
    EXPECT_GT(BrightestIn(pixels, screen, x - 0.5f, py - 0.5f, x + 0.5f, py + 0.5f), 150) << "pip " << pip;
  }
  game.pad().Release();

  // The style rank, raised by the player's own blows on the room's enemy: a mission starts at
  // rank 0 with 300 points, where they do not drain; each landed blow pays the points its attack
  // row carries, the first at once; past 700 the rank rises to 1. Its emblem, the framed digit 1,
  // plays; from frame 20 of it the points bar shows just under it.
  CStylishCount* count = player->GetStylishCount();
  ASSERT_EQ(count->mRank, 0);
  ASSERT_FLOAT_EQ(count->mPoints, 300.0f);
  int landed = 0;
  for (int swing = 0; swing < 12 && count->mRank == 0 && enemy->mDamageResult.hp > 0.0f; ++swing) {
    ASSERT_GE(game.RunUntil([player] { return player->mAction == eActNeutral; }, 60), 0) << "action " << player->mAction;
    ASSERT_EQ(RoomEnemy(), enemy) << "the enemy is gone after " << landed << " blows";
    if (SwingAt(game, player, enemy) < 0) continue;
    if (++landed == 1) {
      EXPECT_FLOAT_EQ(count->mPoints, 300.0f + sample::SAMPLE_BLOW_STYLE_POINTS) << "the first blow's points";
    }
  }
  ASSERT_EQ(count->mRank, 1) << landed << " blows landed, " << count->mPoints << " points";
  for (int i = 0; i < 25; ++i) game.Frame();
  pixels = HudPixels(game, &width, &height);
  const Glyph rank = ReadGlyph(pixels, screen, sample::SAMPLE_HUD_RANK_X, sample::SAMPLE_HUD_RANK_Y,
                               sample::SAMPLE_HUD_RANK_WIDTH * 20.0f / 32.0f, sample::SAMPLE_HUD_RANK_HEIGHT * 28.0f / 48.0f, '1');
  EXPECT_EQ(rank.drawn, rank.expected) << "the rank emblem";
  const float below = sample::SAMPLE_HUD_RANK_Y - sample::SAMPLE_HUD_RANK_HEIGHT / 2.0f;
  int bar = 0;
  for (int row = screen.Row(below); row <= screen.Row(below - 12.0f); ++row) {
    for (int column = screen.Column(sample::SAMPLE_HUD_RANK_X - 26.0f); column <= screen.Column(sample::SAMPLE_HUD_RANK_X + 26.0f); ++column) {
      const uint32_t p = pixels[static_cast<size_t>(row) * width + column];
      bar += Red8(p) > 150 && Blue8(p) < Red8(p) - 100 ? 1 : 0;  // red to yellow
    }
  }
  EXPECT_GT(bar, 0) << "the points bar under the emblem";

  // The pieces the road never shows (the aura and the charge overlay while the gauge transforms
  // or charges, the multi-lock cursors of a multi-lock weapon) are there as their screens read
  // them: ten parts each; the overlay's burst joints 1-7, a joint a multi-lock slot.
  const struct {
    const char* name;
    CUIDLayout* layout;
    int parts;
    int joints;
  } unseen[] = {
      {"aura", &hud->GetLayout(CUIDCockpit00::LAYOUT_AURA), 10, 1},
      {"charge overlay", &hud->GetLayout(CUIDCockpit00::LAYOUT_CHARGE), 10, 8},
      {"multi-lock cursors", FindScreen<CUIDLockOnCursor>() != nullptr ? &FindScreen<CUIDLockOnCursor>()->GetMultiLayout() : nullptr, 10, 11},
  };
  for (const auto& piece : unseen) {
    ASSERT_NE(piece.layout, nullptr) << piece.name;
    ASSERT_TRUE(piece.layout->IsSet()) << piece.name;
    EXPECT_EQ(piece.layout->GetModel()->GetPartNum(), piece.parts) << piece.name;
    EXPECT_EQ(piece.layout->GetModel()->GetJointNum(), piece.joints) << piece.name;
  }

  // None of the screens took its way out or asserted on the sample's file.
  for (const char* source : {"game/CUIDCockpit00", "game/CUIDLockOnCursor", "game/CUIDStylishCombo"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
  EXPECT_EQ(WinDebugLogText().find("head-up display"), std::string::npos) << WinDebugLogText();
}

}  // namespace

// ---- The pause menu ----

namespace {

// The pause menu while it runs, else null.
CUIDPause* PauseMenu() { return FindScreen<CUIDPause>(); }

// The letters of a line of words: its characters other than spaces.
int LetterCount(const std::string& words) { return static_cast<int>(std::count_if(words.begin(), words.end(), [](char c) { return c != ' '; })); }

// The pad hat's up.
constexpr uint32_t kHatUp = 0;

}  // namespace

TEST_F(SampleGameTest, ThePickUpsNoticeAndThePauseMenuShowTheirLayoutsAndGiveBackPlay) {
  AssertRecorder asserts;
  test::GameRun game(Folder());
  game.AnswerNotices(false);
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  const CItem* pickup = RoomItem(sample::SAMPLE_PICKUP_KIND);
  ASSERT_NE(pickup, nullptr);
  const FVECTOR place = pickup->mEntry.position;
  // The first red orb (one drifts to the player as the room fades in) asks for a notice the sample
  // has no file for: the notice is skipped with its report, and play goes on.
  for (int i = 0; i < 60; ++i) game.Frame();
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 300), 0) << WinDebugLogText();
  asserts.Clear();
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels = game.Pixels(&width, &height);
  const HudScreen screen{width, height};
  const auto at = [&](float x, float y) { return pixels[static_cast<size_t>(screen.Row(y)) * width + screen.Column(x)]; };
  // The room draws every second frame: the screen is read from the next frame that shows `drawn`.
  const auto look = [&](auto drawn) {
    for (int i = 0; i < 2; ++i) {
      pixels = game.Pixels(&width, &height);
      if (drawn()) return true;
      game.Frame();
    }
    return false;
  };

  // Running onto the pick-up takes it and opens its notice: the common frame, a white rim about a
  // dark blue panel, and over it the red gem; its text shows.
  ASSERT_EQ(RoomItem(sample::SAMPLE_PICKUP_KIND), pickup) << "still there";
  SteerTo(game, test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN], [place] { return place; }, 10.0f, 400);
  const auto noticeShown = [] {
    const CUIDItemGet* notice = FindScreen<CUIDItemGet>();
    return test::GameRun::Room()->GetState() == GAME_MAIN_ITEMGET && notice != nullptr && notice->IsMessageShown();
  };
  ASSERT_GE(game.RunUntil(noticeShown, 300), 0) << WinDebugLogText();
  ASSERT_NE(FindScreen<CUIDComnBg>(), nullptr);
  EXPECT_TRUE(FindScreen<CUIDComnBg>()->IsOpened());
  const sample::SampleBox& panel = sample::SAMPLE_NOTICE_PANEL;
  const sample::SampleBox& gem = sample::SAMPLE_NOTICE_GEM;
  const auto blue = [](uint32_t p) { return Blue8(p) > Red8(p) + 60 && Blue8(p) > Green8(p) + 60; };
  const auto red = [](uint32_t p) { return Red8(p) > Green8(p) + 60 && Red8(p) > Blue8(p) + 60; };
  ASSERT_TRUE(look([&] { return blue(at(0.0f, panel.bottom + 20.0f)); })) << "the frame's panel";
  EXPECT_TRUE(blue(at(panel.left + 10.0f, 0.0f)));
  EXPECT_TRUE(blue(at(panel.right - 10.0f, panel.top - 10.0f)));
  EXPECT_GE(Brightness(at(panel.left - 2.0f, 0.0f)), 200) << "the rim";
  EXPECT_GE(Brightness(at(0.0f, panel.top + 2.0f)), 200);
  EXPECT_TRUE(red(at((gem.left + gem.right) / 2.0f, (gem.bottom + gem.top) / 2.0f))) << "the gem";
  EXPECT_TRUE(blue(at(gem.left - 6.0f, (gem.bottom + gem.top) / 2.0f))) << "beside the gem";
  EXPECT_NE(gMessageMgr.Find(11000 + sample::SAMPLE_PICKUP_KIND), nullptr) << "the pick-up's text";

  // Decide (from the frame after the text shows, when the notice reads the pad) closes the notice
  // and its frame; play goes on.
  game.Frame();
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 120), 0) << WinDebugLogText();
  game.Frame();
  EXPECT_EQ(FindScreen<CUIDItemGet>(), nullptr);
  EXPECT_EQ(FindScreen<CUIDComnBg>(), nullptr);
  for (int i = 0; i < 30; ++i) game.Frame();
  ASSERT_TRUE(InRoom(sample::SAMPLE_FIRST_ROOM)()) << "play goes on";

  // START (Escape) pauses: the menu is made from the resident pause file.
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  ASSERT_GE(game.RunUntil([] { return test::GameRun::Room()->GetState() == GAME_MAIN_PAUSE && PauseMenu() != nullptr; }, 60), 0);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_STATUS);

  // Each entry in its box, in the sample's letters on the menu's panel: the entry under the cursor
  // lit (a pulse of at least 0xA0, drawn full white), the others grey (0x40, half white). The
  // panel's middle is lit on a drawn frame.
  const auto panelShown = [&] { return (at(0.0f, 0.0f) & 0xFFFFFFu) != 0; };
  constexpr int kInk = 60;  // above the panel (about 32), below the grey of an entry (about 128)
  const auto read = [&](const sample::SampleBox& box) {
    return ReadWord(pixels, width, {screen.Row(box.top), screen.Row(box.bottom)}, screen.Column(box.left), screen.Column(box.right), kInk);
  };
  const auto entry = [&](int cursor) { return read(sample::SamplePauseEntryBox(cursor)); };
  ASSERT_GE(game.RunUntil([&] { return look(panelShown) && entry(UID_PAUSE_STATUS).brightest >= 230; }, 120), 0) << "the menu opens";
  const Word heading = read(sample::SamplePauseHeadingBox());
  EXPECT_EQ(heading.letters, 5) << "PAUSE";
  for (int cursor = 0; cursor < sample::SAMPLE_PAUSE_ENTRIES; ++cursor) {
    const Word word = entry(cursor);
    const std::string words = sample::SAMPLE_PAUSE_WORDS[cursor];
    EXPECT_EQ(word.letters, LetterCount(words)) << words;
    EXPECT_LT(word.fill, 0.6f) << words;
    if (cursor == UID_PAUSE_STATUS) continue;
    EXPECT_GT(word.brightest, 90) << words << " is drawn grey";
    EXPECT_LT(word.brightest, 170) << words << " is not lit";
  }
  // The questions' answers stay hidden in the list.
  EXPECT_EQ(read(sample::SamplePauseYesBox()).letters, 0);
  EXPECT_EQ(read(sample::SamplePauseNoBox()).letters, 0);

  // Down lights the next entry; up from the first wraps to the last.
  Press(game, 0, kHatDown);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_SAVE);
  ASSERT_TRUE(look(panelShown));
  EXPECT_GE(entry(UID_PAUSE_SAVE).brightest, 230);
  EXPECT_LT(entry(UID_PAUSE_STATUS).brightest, 170);
  Press(game, 0, kHatUp);
  Press(game, 0, kHatUp);
  EXPECT_EQ(PauseMenu()->mCursor, UID_PAUSE_RESUME);
  ASSERT_TRUE(look(panelShown));
  EXPECT_GE(entry(UID_PAUSE_RESUME).brightest, 230);
  EXPECT_LT(entry(UID_PAUSE_SAVE).brightest, 170);

  // "QUIT MISSION" asks first: the entry stays, the question shows below it with "YES" and "NO",
  // "NO" lit; the other entries are hidden. Deciding "NO" gives the list back.
  for (int i = 0; i < 3; ++i) Press(game, 0, kHatUp);
  ASSERT_EQ(PauseMenu()->mCursor, UID_PAUSE_QUIT);
  Press(game, kDecideButton);
  EXPECT_EQ(PauseMenu()->mConfirmCursor, 1);
  ASSERT_TRUE(look(panelShown));
  EXPECT_EQ(entry(UID_PAUSE_QUIT).letters, LetterCount(sample::SAMPLE_PAUSE_WORDS[UID_PAUSE_QUIT]));
  EXPECT_EQ(read(sample::SamplePauseQuitQuestionBox()).letters, LetterCount(sample::SAMPLE_PAUSE_QUIT_QUESTION));
  EXPECT_EQ(entry(UID_PAUSE_STATUS).letters, 0) << "hidden";
  EXPECT_EQ(entry(UID_PAUSE_RESUME).letters, 0) << "hidden";
  const Word yes = read(sample::SamplePauseYesBox());
  const Word no = read(sample::SamplePauseNoBox());
  EXPECT_EQ(yes.letters, 3);
  EXPECT_EQ(no.letters, 2);
  EXPECT_LT(yes.brightest, 170);
  EXPECT_GE(no.brightest, 230);
  Press(game, kDecideButton);
  ASSERT_TRUE(look(panelShown));
  EXPECT_EQ(entry(UID_PAUSE_STATUS).letters, LetterCount(sample::SAMPLE_PAUSE_WORDS[UID_PAUSE_STATUS])) << "the list again";
  EXPECT_EQ(read(sample::SamplePauseNoBox()).letters, 0);
  EXPECT_EQ(PauseMenu()->mResult, UID_PAUSE_NONE);

  // START closes the menu on "RESUME" from any entry, and play goes on in the room.
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  ASSERT_GE(game.RunUntil(InRoom(sample::SAMPLE_FIRST_ROOM), 120), 0) << WinDebugLogText();
  game.Frame();
  EXPECT_EQ(PauseMenu(), nullptr);
  CPlayer* player = test::GameRun::Room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  const FVECTOR before = player->mPos;
  game.pad().LeftStick(0, -kWalkTilt);
  for (int i = 0; i < 20; ++i) game.Frame();
  game.pad().Release();
  EXPECT_GT(PlanarDistance(before, player->mPos), 10.0f) << "the player walks again";

  for (const char* source : {"game/CUIDPause", "game/CItemGet", "game/CUIDComnBg", "game/CUIDItemGet"}) {
    EXPECT_FALSE(asserts.From(source)) << source << "\n" << WinDebugLogText();
  }
  EXPECT_EQ(WinDebugLogText().find("could not be read"), std::string::npos) << WinDebugLogText();
}
