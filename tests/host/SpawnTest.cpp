#include "host/Spawn.h"

#include "rigs/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

bool WaitForFile(const std::string& path) {
  struct stat info{};
  return test::WaitUntil([&] { return stat(path.c_str(), &info) == 0; });
}

TEST(Spawn, ArgumentsReachTheProgramAsTheyStandInItsWorkingFolder) {
  rigs::TempDir dir;
  // Were the argument read by a shell, this would make two files, "a" and "b".
  const char* const argv[] = {"touch", "a;b", nullptr};
  ASSERT_TRUE(host::SpawnProgram(argv, dir.path().c_str()));
  EXPECT_TRUE(WaitForFile(dir.File("a;b")));
  struct stat info{};
  EXPECT_NE(stat(dir.File("a").c_str(), &info), 0);

  const char* const missing[] = {"no-such-program-anywhere", nullptr};
  EXPECT_FALSE(host::SpawnProgram(missing, nullptr));
}

}  // namespace
