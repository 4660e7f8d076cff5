/*
 * Checks how the names the game uses for movies and still pictures become paths on disk. The
 * fixture points GRM3SE_REGISTRY at a file in a temporary folder; SetMovieFolder rewrites that
 * file and reads it again, so one test can go through several folders. Movie paths follow that
 * setting, still paths follow the program path set through host.
 */
#include "win32/WinMediaPath.h"

#include "host/ProgramPath.h"
#include "rigs/TempDir.h"
#include "win32/WinSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class WinMediaPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    WinSettingsResetForTest();
  }
  void TearDown() override {
    unsetenv("GRM3SE_REGISTRY");
    WinSettingsResetForTest();
    host::SetProgramPathForTest(nullptr);
  }
  void SetMovieFolder(const std::string& folder) {
    dir_.Write("registry.ini", "[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\nmov=string:" + folder + "\n");
    WinReadRegistry();
  }
  rigs::TempDir dir_;
};

TEST_F(WinMediaPathTest, MoviesOpenAsMpgInTheMovFolder) {
  // The name is matched with its case: Dolby.sfd becomes logo.mpg, while dolby.sfd keeps its stem.
  // An empty folder yields the bare file name, without mov in front.
  const struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/srv/game", "Dolby.sfd", "/srv/game/mov/logo.mpg"},
      {"/srv/game", "dolby.sfd", "/srv/game/mov/dolby.mpg"},
      {"/srv/game", "opening.sfd", "/srv/game/mov/opening.mpg"},
      {"/srv/game", "clip.abc", "/srv/game/mov/clip.mpg"},
      {"", "logo.sfd", "logo.mpg"},
      {"", "Dolby.sfd", "logo.mpg"},
  };
  for (const Case& c : cases) {
    SetMovieFolder(c.folder);
    char path[512];
    EXPECT_TRUE(WinMakeMoviePath(path, sizeof path, c.name)) << c.name;
    EXPECT_STREQ(path, c.path) << c.folder << " " << c.name;
  }
}

TEST_F(WinMediaPathTest, AnOverlongMovieFolderCannotOverflowThePath) {
  // The longest folder the size allows, with one place left for the terminator.
  SetMovieFolder(std::string(WIN_MOVIE_FOLDER_SIZE - 1, 'm'));
  char path[512 + 8];
  std::memset(path, 'x', sizeof path);
  EXPECT_FALSE(WinMakeMoviePath(path, 512, "opening.sfd"));
  EXPECT_STREQ(path, "");
  EXPECT_EQ(path[512], 'x');  // nothing written beyond the buffer
  // Too short to hold a three-character extension: refused as well.
  SetMovieFolder("");
  EXPECT_FALSE(WinMakeMoviePath(path, 512, "ab"));
}

TEST_F(WinMediaPathTest, StillPicturesLiveUnderTheProgramFolderWhateverTheMovieFolder) {
  SetMovieFolder("/srv/game");
  host::SetProgramPathForTest("/opt/grm3se/grm3se");
  char path[512];
  EXPECT_EQ(WinMakeStillPath(path, sizeof path, "id5500.bin"), std::string("/opt/grm3se/mov/ipu/id5500.bin").size());
  EXPECT_STREQ(path, "/opt/grm3se/mov/ipu/id5500.bin");
  // The whole path needs 31 bytes with its terminator. 16 are too few, so the result is 0 and an
  // empty string, not a cut path.
  char small[16];
  EXPECT_EQ(WinMakeStillPath(small, sizeof small, "id5500.bin"), 0u);
  EXPECT_STREQ(small, "");
}

}  // namespace
