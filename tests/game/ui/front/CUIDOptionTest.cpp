/*
 * Checks the options menu: moving over its items, changing volume, subtitles and screen
 * resolution, restoring the defaults, and what happens without usable files. Most tests open the
 * menu, put the cursor straight on an item, press a button and then read the result from the menu,
 * from gConfigData or from the window settings. These settings are shared by the whole process, so
 * TearDown resets them. Whether a mission is running is written directly into the menu, and it
 * decides which settings may change.
 */
#include "game/ui/front/CUIDOption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ui/UIDCommon.h"
#include "host/Window.h"
#include "low/CriAdx.h"
#include "low/GraphEnv.h"
#include "low/KernelCConfigData.h"
#include "rigs/FakeClock.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempDir.h"
#include "tests/support/TestLanguage.h"
#include "win32/WinKeyboard.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

namespace {

using Pad = test::MenuPad;
using formats::Bytes;

// The option file: four layouts (textures, then model), the list with 27 parts, the volume bars
// and labels with 16.
std::vector<Bytes> OptionChunks() {
  std::vector<Bytes> chunks;
  // The part counts are for layouts 0 to 3 in order, and each loop adds the textures first, as the
  // layout file expects.
  for (int parts : {4, 27, 4, 16}) {
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
    chunks.push_back(formats::LayoutModel(1, parts));
  }
  return chunks;
}

class CUIDOptionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gConfigData = CConfigData();
    WinKeySetDefaultBindings();
    WinSettingsResetForTest();
  }
  CUIDOption* Open(uint8_t inMission = 0) {
    CUIDOption* menu = CUIDOption::Create(file_.get());
    EXPECT_NE(menu, nullptr);
    pad.Frame();
    // Written after the set-up frame. Tests that depend on it write it again before the later step
    // that needs it.
    menu->mInMission = inMission;
    env.TakeSounds();
    return menu;
  }
  uint32_t Colour(CUIDOption* menu, int layout, int part) {
    const int32_t* c = menu->GetLayout(layout).GetModel()->GetPart(part)->color;
    // Packs the first channel into the lowest byte, so a part with only that channel at 0xA0 reads
    // as 0x0000A0.
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{OptionChunks()};
};

TEST_F(CUIDOptionTest, TheCursorSkipsTheTwoItemsNotOfferedAndCancelOnlyGoesToLeave) {
  struct Case {
    int from;
    Pad::Button button;
    // The items run from 0 to 10 and wrap. Items 1 and 6 are the ones passed over, so Down from 0
    // gives 2 and Up from 7 gives 5.
    int to;
  } cases[] = {{0, Pad::DOWN, 2}, {2, Pad::UP, 0}, {7, Pad::UP, 5}, {10, Pad::DOWN, 0}, {0, Pad::UP, 10}, {5, Pad::DOWN, 7}};
  CUIDOption* menu = Open();
  for (const Case& c : cases) {
    menu->mCursor = static_cast<int8_t>(c.from);
    pad.Press(c.button);
    EXPECT_EQ(menu->mCursor, c.to) << c.from;
  }
  // One sound for each case: passing over an item does not add a second.
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>(std::size(cases), 2));
  menu->mCursor = 3;
  pad.Press(Pad::CANCEL);
  EXPECT_EQ(menu->mCursor, 10);
  pad.Press(Pad::CANCEL);
  EXPECT_EQ(menu->mCursor, 10);
  EXPECT_EQ(menu->mValue, -1) << "still open";
  pad.Press(Pad::DECIDE);
  // The value is -1 while the menu is open and becomes the number of the item that ends it, here
  // 10 for leaving.
  EXPECT_EQ(menu->mValue, 10);
}

// The game options (item 0) and the controller (item 8) when the installation lacks their pages:
// their labels are dark and the cursor passes them by, at the start too.
TEST_F(CUIDOptionTest, ItemsWhosePagesTheInstallationLacksAreDarkAndPassedBy) {
  CUIDOption* menu = CUIDOption::Create(file_.get());
  ASSERT_NE(menu, nullptr);
  // Bit n stands for item n. It is set before the first frame so that the start position takes it
  // into account.
  menu->mMissing = 1u << 0 | 1u << 8;
  pad.Frame();
  EXPECT_EQ(menu->mCursor, 2) << "the start passes the game options by";
  struct Case {
    int from;
    Pad::Button button;
    // With item 8 missing, 7 leads to 9. Up from 2 passes item 1, which is not offered, and item
    // 0, which is missing, and wraps to 10.
    int to;
  } cases[] = {{7, Pad::DOWN, 9}, {9, Pad::UP, 7}, {2, Pad::UP, 10}, {10, Pad::DOWN, 2}};
  for (const Case& c : cases) {
    menu->mCursor = static_cast<int8_t>(c.from);
    pad.Press(c.button);
    EXPECT_EQ(menu->mCursor, c.to) << c.from;
  }
  // Labels: game options part 26, controller part 6, exit (not under the cursor) part 8.
  EXPECT_LT(Colour(menu, 1, 26), Colour(menu, 1, 8));
  EXPECT_LT(Colour(menu, 1, 6), Colour(menu, 1, 8));
}

TEST_F(CUIDOptionTest, VolumeWrapsBothWaysAndSubtitlesAreLockedInAMission) {
  CUIDOption* menu = Open();
  menu->mCursor = 4;
  // The levels run from 0 to 8, so Right from 8 wraps to 0 and Left from 0 wraps back to 8.
  gConfigData.volumeLevel = 8;
  pad.Press(Pad::RIGHT);
  EXPECT_EQ(gConfigData.volumeLevel, 0);
  // The fader is read right after the press, so a new level has to reach the sound at once and not
  // only the configuration.
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 0) << "the music is silent at level 0";
  pad.Press(Pad::LEFT);
  EXPECT_EQ(gConfigData.volumeLevel, 8);
  EXPECT_GT(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 0);

  struct Case {
    uint8_t inMission;
    bool changes;
    uint32_t label;  // the subtitles label under the cursor
  } cases[] = {{0, true, 0xA0A0A0}, {1, false, 0x0000A0}};
  for (const Case& c : cases) {
    menu->mInMission = c.inMission;
    menu->mCursor = 2;
    // The first case leaves the subtitles switched over, so each case compares with the state it
    // found and not with a fixed one.
    const bool before = WinIsSubtitlesOn();
    pad.Press(Pad::RIGHT);
    menu->mInMission = c.inMission;
    pad.Frame();
    EXPECT_EQ(WinIsSubtitlesOn() != before, c.changes) << int{c.inMission};
    EXPECT_EQ(Colour(menu, 1, 2), c.label) << int{c.inMission};
  }
}

TEST_F(CUIDOptionTest, DefaultsInAMissionKeepTheScreenPlaceKeysLanguageAndTurbo) {
  struct Case {
    uint8_t inMission;
    int8_t offsetX;
    int8_t language;
    uint8_t turbo;
    // What each field should hold afterwards. In a mission the values written below stay: 3, 2, 1
    // and 'Z'. Outside one they go back to 0, 1, 0 and 'A'.
    uint32_t firstKey;
  } cases[] = {{1, 3, 2, 1, 'Z'}, {0, 0, 1, 0, 'A'}};
  for (const Case& c : cases) {
    CUIDOption* menu = Open(c.inMission);
    gConfigData.screenOffsetX = 3;
    gConfigData.languageIndex = 2;
    gConfigData.speedFlag = 1;
    // Volume and pad keys are moved off their defaults too. They are restored in both cases, to 8
    // and 0x1000, which shows that the reset really ran during the mission.
    gConfigData.volumeLevel = 2;
    gConfigData.keys[0] = 0x40;
    WinKeyBindings()[0] = 'Z';
    menu->mCursor = 9;
    pad.Press(Pad::DECIDE);
    EXPECT_EQ(menu->mStep[1], 1) << "the prompt opens on No";
    // Moves from No to Yes, without which the decision would close the prompt and change nothing.
    pad.Press(Pad::LEFT);
    menu->mInMission = c.inMission;
    pad.Press(Pad::DECIDE);
    EXPECT_EQ(menu->mStep[1], 0);
    EXPECT_EQ(gConfigData.volumeLevel, 8) << int{c.inMission};
    EXPECT_EQ(gConfigData.keys[0], 0x1000) << int{c.inMission};
    EXPECT_EQ(gConfigData.screenOffsetX, c.offsetX) << int{c.inMission};
    EXPECT_EQ(gConfigData.languageIndex, c.language) << int{c.inMission};
    EXPECT_EQ(gConfigData.speedFlag, c.turbo) << int{c.inMission};
    EXPECT_EQ(WinKeyBindings()[0], c.firstKey) << int{c.inMission};
    menu->RequestKill();
    pad.Frames(2);
    gConfigData = CConfigData();
  }
}

TEST_F(CUIDOptionTest, TheResolutionHelpTextsAreKeptAsTheyShipAndAnUnlistedSizeShowsTheWindowSize) {
  EXPECT_STREQ(CUIDOption::ResolutionHelp(1), "<PS 200 350><IT 0><SZ 22>To change screen resolutions.<NE>");
  EXPECT_STREQ(CUIDOption::ResolutionHelp(5), "<PS 200 350><IT 0><SZ 22>Cambiar la resolucóin de pantalla<NE>");
  EXPECT_STREQ(CUIDOption::ResolutionHelp(3), "<PS 200 350><IT 0><SZ 22>Bildschirmauflösung ändern<NE>");
  EXPECT_STREQ(CUIDOption::ResolutionHelp(10), "<PS 200 350><IT 0><SZ 22>Zmień rozdzielczość ekranu.<NE>");
  // Language 6 has no text of its own here and gets that of language 1.
  EXPECT_STREQ(CUIDOption::ResolutionHelp(6), CUIDOption::ResolutionHelp(1));
  WinStoreClientSize(720, 400);
  char name[32] = {};
  // The index -1 is no listed mode, so the name is made from the client size stored just above.
  ASSERT_GT(CUIDOption::ResolutionName(-1, name, sizeof name), 0);
  EXPECT_STREQ(name, "720x400");
}

TEST_F(CUIDOptionTest, AChangedResolutionResizesTheWindowAndAnUnchangedOneDoesNothing) {
  rigs::TempDir dir;
  // Sends the stored settings to a temporary directory, so the test does not touch those of the
  // user running it.
  setenv("GRM3SE_REGISTRY", dir.File("registry.ini").c_str(), 1);
  rigs::FakeClock clock;
  constexpr uint32_t X = host::PIXEL_FORMAT_XRGB8888;
  const host::DisplayMode desktop{1024, 768, 60, X};
  const host::DisplayMode modes[] = {{1024, 768, 60, X}, {800, 600, 60, X}, {640, 480, 60, X}};
  host::SetDisplayModesForTest(&desktop, modes, 3);
  // The list is read again only here, so the scripted modes must be set before it and the 640 by
  // 480 setting applied after it.
  WinEnumDisplayModes();
  WinSetDisplaySettings(640, 480, true);
  ASSERT_NE(WinGetMainWindow(), nullptr) << "the scripted pad's window";
  const int start = WinFindDisplayMode();
  ASSERT_GE(start, 0);
  CUIDOption* menu = Open();
  // The menu opens on the mode in use, which the first decision below relies on.
  EXPECT_EQ(menu->mModeChosen, start);
  menu->mCursor = 5;
  pad.Press(Pad::DECIDE);
  EXPECT_EQ(menu->mResolutionChanged, 0) << "the same mode";
  pad.Press(Pad::RIGHT);
  const int chosen = menu->mModeChosen;
  // Right goes one further and wraps after the third mode: from index 2 it would give 0.
  EXPECT_EQ(chosen, (start + 1) % 3);
  pad.Press(Pad::DECIDE);
  // Moving only picks a mode, and it is the decision that applies it.
  EXPECT_EQ(menu->mResolutionChanged, 1);
  EXPECT_EQ(WinFindDisplayMode(), chosen);
  int32_t width = 0;
  int32_t height = 0;
  WinGetDisplayMode(chosen, &width, &height);
  int clientWidth = 0;
  int clientHeight = 0;
  // The real size of the window is compared as well, since the setting alone would not show that
  // it was resized.
  host::GetClientSize(WinGetMainWindow(), &clientWidth, &clientHeight);
  EXPECT_EQ(clientWidth, width);
  EXPECT_EQ(clientHeight, height);
  // Takes the scripted modes away, then reads the list again and restores the size, so that later
  // tests do not see the three modes.
  host::SetDisplayModesForTest(nullptr, nullptr, 0);
  WinEnumDisplayModes();
  WinSetDisplaySettings(640, 480, true);
  unsetenv("GRM3SE_REGISTRY");
}

TEST_F(CUIDOptionTest, ASetUpFailureLeavesTheMenuUndrawnAndAfterAReopenToo) {
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDOption* menu = CUIDOption::Create(empty.get());
  ASSERT_NE(menu, nullptr);
  pad.Frame();
  // A failed set-up gives the value of the leave item, so the menu reports itself finished without
  // a press.
  EXPECT_EQ(menu->mValue, 10);
  EXPECT_FALSE(test::ScreenEnv::Drawn(menu));
  // Reopening must not clear the failure: the value is 10 again a frame later and there is still
  // nothing to draw.
  menu->Reopen();
  pad.Frame();
  EXPECT_EQ(menu->mValue, 10);
  EXPECT_FALSE(test::ScreenEnv::Drawn(menu));
}

}  // namespace
