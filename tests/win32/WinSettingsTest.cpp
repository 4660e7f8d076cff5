/*
 * Checks how the settings code gets its values: from a registry text file named by an environment
 * variable, from an ini file beside the program, and from display and subtitle setters. The
 * functions under test share process-wide state, so the fixture points them at a temporary folder
 * and resets them around each test. A test then writes a file, calls the reading function and
 * compares what the getters return. Conversions that need no file, such as language numbers and
 * resolutions, run through tables of cases.
 */
#include "win32/WinSettings.h"

#include "host/ProgramPath.h"
#include "rigs/TempDir.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class WinSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both paths must be in place before a test reads anything. The reset and the cleared log then
    // drop what an earlier test left in the shared state.
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    host::SetProgramPathForTest(dir_.File("grm3se").c_str());
    WinSettingsResetForTest();
    WinDebugLogClear();
  }
  void TearDown() override {
    // The environment variable and the program path outlive the fixture object. Left set, they
    // would send later tests in the same process to this test's folder.
    unsetenv("GRM3SE_REGISTRY");
    host::SetProgramPathForTest(nullptr);
    WinSettingsResetForTest();
    WinDebugLogClear();
  }
  void WriteRegistry(const std::string& values) {
    dir_.Write("registry.ini", "[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\n" + values);
  }
  rigs::TempDir dir_;
};

TEST_F(WinSettingsTest, InstallerLanguageNumbersMapToLanguageIndices) {
  // The mapping is not in order: 0 gives 1 and 1 gives 0. Numbers past 10, here 11 and 0xFFFFFFFF,
  // fall back to index 1, which is also the language without a registry file.
  const struct Case {
    uint32_t registry;
    int index;
  } cases[] = {{0, 1},  {1, 0},  {2, 3},  {3, 2},  {4, 4},          {5, 5},
               {6, 9},  {7, 10}, {8, 8},  {9, 7},  {10, 6},         {11, 1},
               {0xFFFFFFFFu, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(WinLanguageIndex(c.registry), c.index) << "registry " << c.registry;
  }
}

TEST_F(WinSettingsTest, RegistryValuesAreReadAndMissingOnesKeepTheirDefaults) {
  WinReadRegistry();  // no file at all
  EXPECT_EQ(WinGetLanguage(), 1);
  EXPECT_EQ(WinGetPatchVersion(), -1);
  EXPECT_EQ(WinGetCdKeyVersion(), 0);
  EXPECT_STREQ(WinGetMovieFolder(), "");

  // The getter returns the mapped index, so the stored number 1 reads back as 0. The patch version
  // is left out and keeps its -1.
  WriteRegistry("Language=dword:00000001\nCdKeyVersion=dword:00000002\nmov=string:/srv/media\n");
  WinReadRegistry();
  EXPECT_EQ(WinGetLanguage(), 0);
  EXPECT_EQ(WinGetPatchVersion(), -1);
  EXPECT_EQ(WinGetCdKeyVersion(), 2);
  EXPECT_STREQ(WinGetMovieFolder(), "/srv/media");

  // The game's open is read-only: reading leaves the file as it was.
  const std::string before = dir_.Read("registry.ini");
  WinReadRegistry();
  EXPECT_EQ(dir_.Read("registry.ini"), before);
}

TEST_F(WinSettingsTest, AnOverlongMovieFolderReadsAsNone) {
  // The terminator takes one place: WIN_MOVIE_FOLDER_SIZE characters are one too many and read as
  // an empty folder, not as a shortened one. One character fewer is the longest name that fits.
  WriteRegistry("mov=string:" + std::string(WIN_MOVIE_FOLDER_SIZE, 'm') + "\n");
  WinReadRegistry();
  EXPECT_STREQ(WinGetMovieFolder(), "");
  WriteRegistry("mov=string:" + std::string(WIN_MOVIE_FOLDER_SIZE - 1, 'm') + "\n");
  WinReadRegistry();
  EXPECT_EQ(std::string(WinGetMovieFolder()).size(), static_cast<size_t>(WIN_MOVIE_FOLDER_SIZE - 1));
}

TEST_F(WinSettingsTest, IniPathIsTheProgramPathWithIniAndIsLoggedOnce) {
  EXPECT_EQ(WinGetIniPath(), dir_.File("grm3se.ini"));
  EXPECT_EQ(WinGetIniPath(), dir_.File("grm3se.ini"));
  // There is no ini file, so the default comes back. This is the third use of the path, yet the
  // log holds it once.
  EXPECT_EQ(WinReadIniInt("JC-U1012F", "START", 11), 11);
  EXPECT_EQ(WinDebugLogText(), dir_.File("grm3se.ini"));
}

TEST_F(WinSettingsTest, IniPathReplacesTheExtensionOfTheFileNameOnly) {
  // The dot in game.v1 belongs to a folder. Cutting at the last dot of the whole path would give
  // /opt/game.ini for the second case.
  const struct Case {
    const char* program;
    const char* ini;
  } cases[] = {{"/opt/game/grm3se.exe", "/opt/game/grm3se.ini"},
               {"/opt/game.v1/grm3se", "/opt/game.v1/grm3se.ini"}};
  for (const Case& c : cases) {
    WinSettingsResetForTest();
    host::SetProgramPathForTest(c.program);
    EXPECT_EQ(WinGetIniPath(), c.ini);
  }
}

TEST_F(WinSettingsTest, IniIntegersComeFromTheFileOrTheDefault) {
  const struct Case {
    const char* name;
    const char* content;  // null: no file
    int expected;
  } cases[] = {
      {"missing file", nullptr, 11},
      {"value", "[JC-U1012F]\nSTART=4\n", 4},
      {"section named in another case", "[jc-u1012f]\nstart=5\n", 5},
      {"missing key", "[JC-U1012F]\nSELECT=4\n", 11},
      {"corrupt file", "\x01\x02\xff[[[=\n\n=", 11},
  };
  for (const Case& c : cases) {
    // Each case starts without the file of the case before. There is no reset in between, so the
    // expected values also require that a changed file is read again.
    std::remove(dir_.File("grm3se.ini").c_str());
    if (c.content) dir_.Write("grm3se.ini", c.content);
    EXPECT_EQ(WinReadIniInt("JC-U1012F", "START", 11), c.expected) << c.name;
  }
}

TEST_F(WinSettingsTest, ResolutionsOutsideTheRuleBecome640By480) {
  // 1280x1024 and 1680x1050 are not 4:3. 1601x1201 misses by one (1601 x 3 = 4803, 1201 x 4 =
  // 4804), although whole-number division gives 400 for both sides. 512x384, 0x0 and -640x-480 do
  // satisfy the ratio, so they need a lower bound to be refused.
  const struct Case {
    int32_t width;
    int32_t height;
    int32_t expectedWidth;
    int32_t expectedHeight;
  } cases[] = {
      {800, 600, 800, 600},   {1600, 1200, 1600, 1200}, {640, 480, 640, 480},  {1280, 1024, 640, 480},
      {1680, 1050, 640, 480}, {1600, 1201, 640, 480},   {1601, 1201, 640, 480}, {512, 384, 640, 480},
      {-640, -480, 640, 480}, {0, 0, 640, 480},
  };
  for (const Case& c : cases) {
    int32_t w = c.width;
    int32_t h = c.height;
    WinValidateResolution(&w, &h);
    EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
  }
}

TEST_F(WinSettingsTest, DisplaySettingsStoreTheSizeItsFloatCopiesAndTheWindowedFlag) {
  EXPECT_TRUE(WinIsFullScreen());  // until the start-up applies the settings
  WinInitDisplaySettings();         // no save image: 640 by 480 windowed
  int32_t w = 0;
  int32_t h = 0;
  int32_t windowed = 0;
  WinGetDisplaySettings(&w, &h, &windowed);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(windowed, 1);
  EXPECT_FALSE(WinIsFullScreen());

  WinSetDisplaySettings(1024, 768, false);
  WinGetDisplaySettings(&w, &h, &windowed);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(windowed, 0);
  EXPECT_TRUE(WinIsFullScreen());
  EXPECT_EQ(WinGetRenderWidth(), 1024.0f);
  EXPECT_EQ(WinGetRenderHeight(), 768.0f);

  // A stored size that fails the rule starts at 640 by 480 in the stored windowed state.
  WinSetDisplaySettings(1280, 1024, false);
  WinGetDisplaySettings(&w, &h, &windowed);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(windowed, 0);
}

TEST_F(WinSettingsTest, SubtitlesStartOnAndStoreAnyNonZeroAsOn) {
  EXPECT_TRUE(WinIsSubtitlesOn());
  WinSetSubtitles(0);
  EXPECT_FALSE(WinIsSubtitlesOn());
  WinSetSubtitles(7);
  EXPECT_TRUE(WinIsSubtitlesOn());
}

}  // namespace
