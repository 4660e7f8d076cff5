#include "win32/WinFrame.h"

#include "host/Keyboard.h"
#include "game/core/GameMain.h"
#include "host/Window.h"
#include "rigs/FakeClock.h"
#include "rigs/GameHeaps.h"
#include "rigs/PlatformReset.h"
#include "win32/WinClock.h"
#include "win32/WinInput.h"
#include "win32/WinSettings.h"
#include "win32/WinWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

class WinFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::ResetPlatform(); }
  void TearDown() override {
    host::SetScriptedKeyboard(nullptr);
    rigs::ResetPlatform();
    WinSetFrameHook(nullptr);  // the game's start-up installs its vertical-blank hook
  }
  // A shown main window, windowed at 640 by 480, with no messages waiting.
  host::WindowHandle OpenWindow() {
    WinSetDisplaySettings(640, 480, true);
    host::WindowHandle window = WinCreateMainWindow(640, 480);
    if (window != nullptr) {
      host::ShowMainWindow(window, true);
      host::Message m;
      while (host::PeekWindowMessage(&m)) {
      }
    }
    return window;
  }
};

TEST_F(WinFrameTest, SteadyTenMillisecondFramesSleepSixOrSevenAndAverageASixtiethOfASecond) {
  rigs::FakeClock clock(5000);
  WinFramePacer pacer;
  WinPaceStart(&pacer);
  constexpr int kFrames = 600;
  for (int i = 0; i < kFrames; ++i) {
    clock.Advance(10);
    WinPaceFrame(&pacer, true);
    EXPECT_EQ(pacer.late, 0u);
  }
  ASSERT_EQ(clock.sleeps().size(), static_cast<size_t>(kFrames));
  for (uint32_t slept : clock.sleeps()) {
    EXPECT_TRUE(slept == 6 || slept == 7) << slept;
  }
  // 600 frames at 1000/60 ms take 10 s, give or take the last frame's remainder.
  const uint32_t elapsed = clock.now() - 5000;
  EXPECT_NEAR(static_cast<double>(elapsed) / kFrames, 1000.0 / 60.0, 17.0 / kFrames);
}

TEST_F(WinFrameTest, LateFramesAreUpdatedButNotDrawnUntilTheDebtIsForgivenOrPaid) {
  const struct Case {
    const char* name;
    bool inPlay;
    uint32_t start;
    uint32_t firstFrame;  // ms; the frames after it take 10 ms
    std::vector<bool> drawn;
  } cases[] = {
      // In play the third late measurement forgives the debt: two frames go undrawn.
      {"in play, one 40 ms frame", true, 1000, 40, {true, false, false, true, true}},
      // Outside play the 10 ms frames pay the debt back before eight late frames.
      {"outside play, one 40 ms frame", false, 1000, 40, {true, false, false, false, false, true, true}},
      // A clock jump of a second: forgiven after 3 late frames in play, 8 otherwise.
      {"in play, clock jump", true, 1000, 1000, {true, false, false, true}},
      {"outside play, clock jump", false, 1000, 1000,
       {true, false, false, false, false, false, false, false, true}},
      {"in play, clock wrapping", true, 0xFFFFFFF0u, 40, {true, false, false, true, true}},
  };
  for (const Case& c : cases) {
    rigs::FakeClock clock(c.start);
    WinFramePacer pacer;
    WinPaceStart(&pacer);
    std::vector<bool> drawn;
    for (size_t i = 0; i < c.drawn.size(); ++i) {
      drawn.push_back(pacer.late == 0);  // the pump draws only when the loop is not behind
      clock.Advance(i == 0 ? c.firstFrame : 10);
      WinPaceFrame(&pacer, c.inPlay);
    }
    EXPECT_EQ(drawn, c.drawn) << c.name;
  }
}

TEST_F(WinFrameTest, QuitPromptStartsOnNoAndCancelOrNoClosesIt) {
  WinRequestQuit();
  EXPECT_EQ(WinQuitPromptStep({}), WIN_QUIT_ASKING);
  EXPECT_EQ(WinGetQuitSelection(), 0);
  EXPECT_EQ(WinQuitPromptStep({true, false, false}), WIN_QUIT_ASKING);
  EXPECT_EQ(WinGetQuitSelection(), 1);
  // Cancel wins over decide, whatever the selection.
  EXPECT_EQ(WinQuitPromptStep({false, true, true}), WIN_QUIT_NO);
  EXPECT_TRUE(WinIsQuitRequested());
  EXPECT_EQ(WinQuitPromptStep({}), WIN_QUIT_SETUP);
  EXPECT_FALSE(WinIsQuitRequested());
  EXPECT_FALSE(WinQuitPausedMovie());

  // Opened again, the cursor is back on No; decide on No closes it too.
  WinRequestQuit();
  EXPECT_EQ(WinQuitPromptStep({}), WIN_QUIT_ASKING);
  EXPECT_EQ(WinGetQuitSelection(), 0);
  EXPECT_EQ(WinQuitPromptStep({false, false, true}), WIN_QUIT_NO);
  EXPECT_EQ(WinQuitPromptStep({}), WIN_QUIT_SETUP);
  EXPECT_FALSE(WinIsQuitRequested());

  // Moving twice comes back to No.
  WinRequestQuit();
  WinQuitPromptStep({true, false, false});
  WinQuitPromptStep({true, false, false});
  EXPECT_EQ(WinGetQuitSelection(), 0);
}

TEST_F(WinFrameTest, YesDestroysTheWindowThroughTheShutdownAndTheLoopEnds) {
  rigs::FakeClock clock;
  host::WindowHandle window = OpenWindow();
  ASSERT_NE(window, nullptr);
  // The close box asks first; it does not destroy the window.
  host::PostWindowMessage(window, host::MSG_CLOSE, 0, 0);
  EXPECT_TRUE(WinPumpMessages(false));
  EXPECT_TRUE(WinIsQuitRequested());
  EXPECT_TRUE(host::IsMainWindowVisible(window));

  EXPECT_EQ(WinQuitPromptStep({true, false, false}), WIN_QUIT_ASKING);
  EXPECT_EQ(WinQuitPromptStep({false, false, true}), WIN_QUIT_YES);
  EXPECT_TRUE(host::IsMainWindowVisible(window));
  clock.ClearSleeps();
  // The destroy message is sent on the next step: the shutdown hides the window, waits for a
  // movie thread to stop, releases everything and posts the quit message. The first movie
  // service serves the stop request, whose device reset sleeps twice.
  EXPECT_EQ(WinQuitPromptStep({}), WIN_QUIT_YES);
  EXPECT_FALSE(host::IsMainWindowVisible(window));
  EXPECT_EQ(clock.sleeps(), (std::vector<uint32_t>{500, 200, 200, 100, 100, 100, 100, 100, 500}));
  EXPECT_FALSE(WinPumpMessages(false));
}

TEST_F(WinFrameTest, TheFrameLoopReturnsZeroAtTheQuitMessage) {
  rigs::FakeClock clock;
  host::WindowHandle window = OpenWindow();
  ASSERT_NE(window, nullptr);
  host::PostWindowMessage(window, host::MSG_DESTROY, 0, 0);
  EXPECT_EQ(WinFrameLoop(), 0);
  EXPECT_FALSE(host::IsMainWindowVisible(window));
}

TEST_F(WinFrameTest, HeldAltEnterTogglesFullScreenEveryFrameStep) {
  rigs::FakeClock clock;
  host::WindowHandle window = OpenWindow();
  ASSERT_NE(window, nullptr);
  std::array<uint8_t, host::KEY_CODE_COUNT> keys{};
  keys[host::KEY_RETURN] = 1;
  keys[host::KEY_LMENU] = 1;
  keys[host::KEY_MENU] = 1;
  host::SetScriptedKeyboard(keys.data());

  std::vector<bool> flags;
  std::vector<bool> windowFullScreen;
  for (int step = 0; step < 4; ++step) {
    WinKeySnapshot();
    WinAltEnterCheck();
    flags.push_back(WinIsFullScreen());
    windowFullScreen.push_back(host::IsFullScreen(window));
    EXPECT_FALSE(WinIsDisplayChanging());
  }
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false}));
  // The first step only records the windowed state; from then on each change goes through the
  // resolution-change message, which takes the window along.
  EXPECT_EQ(windowFullScreen, (std::vector<bool>{false, false, true, false}));

  // Enter alone, or with a hidden (inactive) window, does nothing.
  keys[host::KEY_LMENU] = 0;
  keys[host::KEY_MENU] = 0;
  host::SetScriptedKeyboard(keys.data());
  WinKeySnapshot();
  WinAltEnterCheck();
  EXPECT_FALSE(WinIsFullScreen());
  keys[host::KEY_RMENU] = 1;
  host::SetScriptedKeyboard(keys.data());
  host::ShowMainWindow(window, false);
  WinKeySnapshot();
  WinAltEnterCheck();
  EXPECT_FALSE(WinIsFullScreen());
}

TEST_F(WinFrameTest, SceneContextCountsFramesSinceItLastChanged) {
  EXPECT_TRUE(WinSceneContextChanged());  // from the start values
  EXPECT_EQ(WinGetSceneFrames(), 0u);
  EXPECT_FALSE(WinSceneContextChanged());
  EXPECT_FALSE(WinSceneContextChanged());
  EXPECT_EQ(WinGetSceneFrames(), 2u);
}

TEST_F(WinFrameTest, GameFramesCountUpAndTheFrameStepRunsThemOnlyWithoutAPrompt) {
  // As the entry does: one vertical blank counted, then the game set up with its flip hook, on
  // memory laid out afresh (as at program start: nothing an earlier test made is in it).
  rigs::ResetGameMemory();
  GameFrameTick();
  GameInit();
  EXPECT_EQ(WinGameFrame(), 1u);
  EXPECT_EQ(WinGameFrame(), 2u);
  WinFrameStep();
  EXPECT_EQ(WinGameFrame(), 4u);
  WinRequestQuit();
  WinFrameStep();  // the prompt instead of the game
  EXPECT_EQ(WinGameFrame(), 5u);
  EXPECT_FALSE(WinIsInPlay());
}

WinSceneState Scene(int mission, int room, bool playing = false) {
  return WinSceneState{mission, room, -1, -1, 5, -1, playing, 0};
}

TEST_F(WinFrameTest, RoomAndCutsceneRenderingSettings) {
  WinRenderSettings r{};

  WinComputeRenderSettings(Scene(1, 3), &r);
  EXPECT_FALSE(r.screenCopy);
  EXPECT_TRUE(r.colorCorrection);
  EXPECT_TRUE(r.mist);
  EXPECT_TRUE(r.bloom);
  EXPECT_FALSE(r.edgePass);
  EXPECT_EQ(r.lightsOff, 0);
  EXPECT_EQ(r.colorScale, 2.0f);
  EXPECT_EQ(r.shadowHeight, 0.0f);
  EXPECT_EQ(r.shadowColor, 0xff080808u);
  EXPECT_EQ(r.lightAttenuation, 1.0f / 65536.0f);
  EXPECT_EQ(r.lightScale, 1.0f);

  // Room 5 in any mission draws materials at scale 1.
  for (int mission : {0, 3, 20}) {
    WinComputeRenderSettings(Scene(mission, 5), &r);
    EXPECT_EQ(r.colorScale, 1.0f) << mission;
  }
  // Mission 18's rooms 412 to 420, outside cutscenes.
  WinComputeRenderSettings(Scene(18, 412), &r);
  EXPECT_TRUE(r.screenCopy);
  EXPECT_FALSE(r.colorCorrection);
  WinComputeRenderSettings(Scene(18, 420, true), &r);
  EXPECT_FALSE(r.screenCopy);
  WinComputeRenderSettings(Scene(18, 421), &r);
  EXPECT_FALSE(r.screenCopy);
  // The lights-off switch in mission 7, room 105.
  WinComputeRenderSettings(Scene(7, 105, true), &r);
  EXPECT_EQ(r.lightsOff, 1);

  // Shadow rows: chosen in the cutscene list, or playing in the mission at the place.
  WinSceneState s = Scene(1, 0, true);
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.shadowHeight, 101.0f);
  EXPECT_EQ(r.shadowColor, 0xff060606u);
  s = Scene(1, 0, false);
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.shadowHeight, 0.0f);
  s.chosenCutscene = 2;
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.shadowHeight, 101.0f);
  s = Scene(10, 209, true);
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.shadowHeight, -1.5f);
  EXPECT_EQ(r.shadowColor, 0xff080808u);  // unchanged by this row
  s = Scene(3, 7, true);
  s.restartRoom = -1;
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.shadowHeight, 29730.0f);

  // Cutscene 39: black shadows only inside its time windows.
  s = Scene(14, 0, true);
  s.restartRoom = -1;
  for (uint32_t frames : {2960u, 2961u, 3364u, 3365u, 4120u, 4121u}) {
    s.frames = frames;
    WinComputeRenderSettings(s, &r);
    const bool black = (frames > 2960 && frames < 3365) || frames > 4120;
    EXPECT_EQ(r.shadowColor, black ? 0xff000000u : 0xff080808u) << frames;
  }

  // Cutscene 17: the lights burn brighter between frames 3400 and 3700 of event room 144.
  s = Scene(7, 0, true);
  s.eventRoom = 144;
  s.frames = 3500;
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.lightAttenuation, 0.0f);
  EXPECT_EQ(r.lightScale, 8.0f);
  s.frames = 3700;
  WinComputeRenderSettings(s, &r);
  EXPECT_EQ(r.lightScale, 1.0f);

  // Cutscene 58: no bloom in mission 20's event room 12.
  s = Scene(20, 0, true);
  s.eventRoom = 12;
  WinComputeRenderSettings(s, &r);
  EXPECT_FALSE(r.bloom);
}

TEST_F(WinFrameTest, EdgePassWindowsShiftByFifteenFramesWhenChosenFromTheList) {
  const struct Case {
    bool chosen;
    uint32_t frames;
    bool edge;
  } cases[] = {
      {false, 1542, false}, {false, 1543, true}, {false, 1551, true}, {false, 1552, false},
      {false, 2546, true},  {false, 2595, true}, {false, 2596, false}, {true, 1543, false},
      {true, 1558, true},   {true, 1566, true},  {true, 1567, false},  {true, 2610, true},
  };
  for (const Case& c : cases) {
    WinSceneState s = Scene(12, 0, !c.chosen);
    s.event = 3;
    s.chosenCutscene = c.chosen ? 34 : -1;
    s.frames = c.frames;
    WinRenderSettings r{};
    WinComputeRenderSettings(s, &r);
    EXPECT_EQ(r.edgePass, c.edge) << (c.chosen ? "chosen " : "playing ") << c.frames;
  }
}

}  // namespace
