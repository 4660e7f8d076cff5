/*
 * Checks the path of the running program and the folder cut from it, first on the real path and
 * then on set ones, so that Windows paths can be tried on another system.
 */
#include "host/ProgramPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramPath, IsTheRunningProgramAndItsFolder) {
  char path[4096];
  char folder[4096];
  const size_t length = host::GetProgramPath(path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "test_host");
  const size_t folderLength = host::GetProgramFolder(folder, sizeof folder);
  ASSERT_GT(folderLength, 0u);
  EXPECT_EQ(folder[folderLength - 1], '/');
  // The folder keeps its closing slash, so it is a plain prefix of the path.
  EXPECT_EQ(std::string(path).substr(0, folderLength), folder);
}

TEST(ProgramPath, APathThatDoesNotFitIsRefused) {
  char small[4];
  // Four bytes cannot hold the path: the result is 0 and the buffer an empty string, not a cut
  // path.
  EXPECT_EQ(host::GetProgramPath(small, sizeof small), 0u);
  EXPECT_STREQ(small, "");
}

TEST(ProgramPath, TheFolderIsCutAfterTheLastSlashOrBackslash) {
  const struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/opt/game/grm3se", "/opt/game/"},
      {"C:\\Games\\GRM3SE\\grm3se.exe", "C:\\Games\\GRM3SE\\"},
      {"C:\\Games/mixed\\grm3se", "C:\\Games/mixed\\"},
  };
  for (const Case& c : cases) {
    host::SetProgramPathForTest(c.path);
    char folder[256];
    EXPECT_GT(host::GetProgramFolder(folder, sizeof folder), 0u);
    EXPECT_STREQ(folder, c.folder) << c.path;
  }
  host::SetProgramPathForTest(nullptr);
}

}  // namespace
