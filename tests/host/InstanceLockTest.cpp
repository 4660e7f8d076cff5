/*
 * Checks the lock that keeps a second copy of the same install from running, keyed by the path
 * passed in. The fixture points XDG_RUNTIME_DIR at a temporary folder before each test, and two
 * tests then override it to reach the fallback and the failure path. AcquireInstanceLock gives 0
 * on success and an error number otherwise, and EWOULDBLOCK is the one that means "already held".
 */
#include "host/InstanceLock.h"

#include "rigs/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

class InstanceLock : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the folder is new too and a lock still held from
  // an earlier test does not collide with the same name here.
  void SetUp() override { setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  rigs::TempDir dir_;
};

TEST_F(InstanceLock, SecondHolderOfTheSameNameIsRefusedOtherNamesAreNot) {
  EXPECT_EQ(host::AcquireInstanceLock("/opt/a/grm3se"), 0);
  // Both calls come from one process, so the lock must conflict even there. POSIX record locks set
  // with fcntl would not, as they belong to the process.
  EXPECT_EQ(host::AcquireInstanceLock("/opt/a/grm3se"), EWOULDBLOCK);
  // A copy in another folder is another instance.
  EXPECT_EQ(host::AcquireInstanceLock("/opt/b/grm3se"), 0);
}

TEST_F(InstanceLock, LockFileLivesInTheRuntimeFolderNamedByAHash) {
  char first[512];
  char second[512];
  host::InstanceLockPath("/opt/a/grm3se", first, sizeof first);
  host::InstanceLockPath("/opt/b/grm3se", second, sizeof second);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(first).rfind(dir_.path() + "/grm3se-", 0), 0u) << first;
  EXPECT_STRNE(first, second);
  ASSERT_EQ(host::AcquireInstanceLock("/opt/a/grm3se"), 0);
  struct stat info{};
  ASSERT_EQ(stat(first, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(InstanceLock, FallsBackToTmpWithoutARuntimeFolder) {
  const struct Case {
    const char* name;
    const char* value;
  } cases[] = {{"unset", nullptr}, {"relative", "run/user"}, {"missing folder", "/nonexistent-runtime-folder"}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("XDG_RUNTIME_DIR", c.value, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    char path[512];
    host::InstanceLockPath("/opt/a/grm3se", path, sizeof path);
    EXPECT_EQ(std::string(path).rfind("/tmp/grm3se-", 0), 0u) << c.name << ": " << path;
  }
}

TEST_F(InstanceLock, AnUnwritableRuntimeFolderReportsWhyNotThatAnotherCopyRuns) {
  // Nobody, not even the superuser, creates files in /proc.
  setenv("XDG_RUNTIME_DIR", "/proc", 1);
  const int error = host::AcquireInstanceLock("/opt/a/grm3se");
  EXPECT_NE(error, 0);
  EXPECT_NE(error, EWOULDBLOCK);
}

}  // namespace
