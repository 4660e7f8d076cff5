/*
 * Tests the main window, its display settings and mode list, and the version text of the about
 * box. Each test starts from a reset platform and a registry path inside its own temporary folder,
 * so stored settings do not pass from one test to the next. Window behaviour is driven by sending
 * messages to the handle that WinCreateMainWindow returns and then reading the result through the
 * Win and host queries. Tests that involve waiting install a fake clock first.
 */
#include "win32/WinWindow.h"

#include "rigs/FakeClock.h"
#include "rigs/PlatformReset.h"
#include "rigs/TempDir.h"
#include "win32/WinFrame.h"
#include "win32/WinSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class WinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp only names the registry file and does not write it; the about box test fills it in for
    // each of its cases.
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    rigs::ResetPlatform();
  }
  void TearDown() override {
    // The variable goes before the folder does: dir_ is destroyed with the fixture object, after
    // TearDown has returned.
    unsetenv("GRM3SE_REGISTRY");
    rigs::ResetPlatform();
  }
  rigs::TempDir dir_;
};

TEST_F(WinWindowTest, MainWindowHasTheTitleAndClientSize) {
  host::WindowHandle window = WinCreateMainWindow(640, 480);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WinGetMainWindow(), window);
  EXPECT_STREQ(host::GetWindowTitle(window), "Gravemourn 3 Special Edition");
  int w = 0;
  int h = 0;
  host::GetClientSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(WinWindowTest, CloseOpensTheQuitPromptAndKeepsTheWindow) {
  host::WindowHandle window = WinCreateMainWindow(640, 480);
  ASSERT_NE(window, nullptr);
  host::ShowMainWindow(window, true);
  // A close request is answered with 0 and raises the quit flag only; the window has to stay up,
  // since the prompt is shown in it.
  EXPECT_EQ(host::SendWindowMessage(window, host::MSG_CLOSE, 0, 0), 0);
  EXPECT_TRUE(WinIsQuitRequested());
  EXPECT_TRUE(host::IsMainWindowVisible(window));
  // Notifications and paints are taken without effect.
  EXPECT_EQ(host::SendWindowMessage(window, host::MSG_MOVIE_NOTIFY, 0, 0), 0);
  EXPECT_EQ(host::SendWindowMessage(window, host::MSG_PAINT, 0, 0), 0);
  EXPECT_EQ(host::SendWindowMessage(window, host::MSG_ACTIVATE, 0, 0), 0);
}

TEST_F(WinWindowTest, ResolutionChangeValidatesStoresAndResizes) {
  rigs::FakeClock clock;
  WinSetDisplaySettings(640, 480, true);
  host::WindowHandle window = WinCreateMainWindow(640, 480);
  ASSERT_NE(window, nullptr);
  // The order of the cases matters. 1280x1024 comes after 800x600 and must give 640x480, which
  // shows that a refused size falls back to that default and does not keep the previous one.
  // Neither refused size is exactly four by three: 1601 * 3 is 4803, but 1201 * 4 is 4804.
  const struct Case {
    uint32_t width;
    uint32_t height;
    int expectedWidth;
    int expectedHeight;
  } cases[] = {{800, 600, 800, 600}, {1280, 1024, 640, 480}, {1024, 768, 1024, 768}, {1601, 1201, 640, 480}};
  for (const Case& c : cases) {
    // Sleeps add up in the clock, so they are cleared to compare each case with its own four
    // waits.
    clock.ClearSleeps();
    // The new size travels in one parameter, height in the upper 16 bits and width in the lower:
    // 800x600 is sent as 0x02580320.
    host::SendWindowMessage(window, host::MSG_DISPLAY_CHANGE, 0, static_cast<intptr_t>(c.height << 16 | c.width));
    int32_t w = 0;
    int32_t h = 0;
    int32_t windowed = 0;
    WinGetDisplaySettings(&w, &h, &windowed);
    EXPECT_EQ(w, c.expectedWidth) << c.width;
    EXPECT_EQ(h, c.expectedHeight) << c.width;
    EXPECT_EQ(WinGetRenderWidth(), static_cast<float>(c.expectedWidth));
    int cw = 0;
    int ch = 0;
    host::GetClientSize(window, &cw, &ch);
    EXPECT_EQ(cw, c.expectedWidth);
    EXPECT_EQ(ch, c.expectedHeight);
    EXPECT_TRUE(host::IsMainWindowVisible(window));
    // The flag is already down when SendWindowMessage returns, so the whole change runs inside
    // that call.
    EXPECT_FALSE(WinIsDisplayChanging());
    // Device recreation 200 + 200 + 200 ms, then 100 ms while windowed.
    EXPECT_EQ(clock.sleeps(), (std::vector<uint32_t>{200, 200, 200, 100})) << c.width;
  }
}

TEST_F(WinWindowTest, ModeListKeeps32BitFourByThreeModesAtTheDesktopRate) {
  constexpr uint32_t X = host::PIXEL_FORMAT_XRGB8888;
  const host::DisplayMode desktop{1920, 1080, 60, X};
  // Each dropped entry fails one rule: 1920x1080 and 1280x1024 by shape, 1600x1200 at 75 by rate,
  // the second 1024x768 by format. 512x384 and 2048x1536 pass all of these and are dropped for
  // their size alone. Four of the ten remain, in input order.
  const host::DisplayMode modes[] = {
      {1920, 1080, 60, X}, {1600, 1200, 60, X}, {1600, 1200, 75, X}, {1280, 1024, 60, X},
      {1024, 768, 60, X},  {1024, 768, 60, 0},  {800, 600, 60, X},   {640, 480, 60, X},
      {512, 384, 60, X},   {2048, 1536, 60, X},
  };
  WinDisplayMode out[8];
  const int count = WinFilterDisplayModes(modes, 10, desktop, out, 8);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(out[0].width, 1600u);
  EXPECT_EQ(out[1].width, 1024u);
  EXPECT_EQ(out[2].width, 800u);
  EXPECT_EQ(out[3].width, 640u);
  EXPECT_EQ(out[3].refreshRate, 60u);
  // The list never takes more records than it has room for.
  EXPECT_EQ(WinFilterDisplayModes(modes, 10, desktop, out, 2), 2);
}

TEST_F(WinWindowTest, ModeAccessorsStayInsideTheList) {
  rigs::FakeClock clock;
  WinEnumDisplayModes();
  const int count = WinGetDisplayModeNum();
  // The real list depends on the machine, so only its bounds are tested; with no modes the loop
  // below does not run.
  EXPECT_GE(count, 0);
  EXPECT_LE(count, WIN_DISPLAY_MODE_MAX);
  // The buffer starts non-empty so that the comparison with "" proves a refused index clears it.
  char text[32] = "x";
  EXPECT_EQ(WinGetDisplayModeText(-1, text, sizeof text), 0);
  EXPECT_EQ(WinGetDisplayModeText(count, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  int32_t w = 1;
  int32_t h = 1;
  // The count is one past the last index; the width starts at 1 so that the expected 0 must have
  // been written.
  WinGetDisplayMode(count, &w, &h);
  EXPECT_EQ(w, 0);
  for (int i = 0; i < count; ++i) {
    WinGetDisplayMode(i, &w, &h);
    // The returned length leaves out the terminator: "640x480" gives 7.
    EXPECT_EQ(WinGetDisplayModeText(i, text, sizeof text), static_cast<int>((std::to_string(w) + "x" + std::to_string(h)).size()));
    EXPECT_EQ(std::string(text), std::to_string(w) + "x" + std::to_string(h));
  }
}

TEST_F(WinWindowTest, AboutBoxVersionTakesPatchAndCdKeyVersions) {
  // The middle number is the larger of the file's 3 and the patch value, so 5 replaces it and 2
  // does not. The value ffffffff must count as no patch, although read as unsigned it would be the
  // largest of all. The CD key version becomes the last number.
  const struct Case {
    const char* name;
    const char* values;
    const char* text;
  } cases[] = {
      {"no values", "", "Version 1.3.0"},
      {"patch above the file's minor", "PatchVersion=dword:00000005\n", "Version 1.5.0"},
      {"patch below the file's minor", "PatchVersion=dword:00000002\n", "Version 1.3.0"},
      {"patch none", "PatchVersion=dword:ffffffff\n", "Version 1.3.0"},
      {"cd key version", "CdKeyVersion=dword:00000007\n", "Version 1.3.7"},
  };
  for (const Case& c : cases) {
    // Settings are reset before each read so that a value from one case cannot show up in the
    // next.
    WinSettingsResetForTest();
    dir_.Write("registry.ini", std::string("[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\n") + c.values);
    WinReadRegistry();
    char text[64];
    WinAboutVersionText(text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

}  // namespace
