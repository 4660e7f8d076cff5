#include "win32/WinMain.h"

#include "host/InstanceLock.h"
#include "host/ProgramPath.h"
#include "formats/BootFiles.h"
#include "rigs/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

class WinMainTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1); }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    host::SetProgramPathForTest(nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("GRM3SE_REGISTRY");
  }

  // Starts the game headless with its settings and lock files in the test's folder; its
  // standard error stream goes to the file "stderr" there. With a program path, that copy of the
  // game runs (its folder is its installation) and its debug log goes to the file "log".
  pid_t StartGame(const char* videoDriver = "offscreen", const char* program = GRM3SE_BINARY) {
    setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GRM3SE_DEBUG_LOG", dir_.File("log").c_str(), 1);
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("GRM3SE_DEBUG_LOG");
    if (spawned != 0) {
      return -1;
    }
    children_.push_back(pid);
    return pid;
  }

  // Waits until a process holds the game's instance lock.
  bool WaitForLock() {
    char path[4096];
    host::InstanceLockPath(GRM3SE_BINARY, path, sizeof path);
    return test::WaitUntil([&path] {
      const int fd = open(path, O_RDWR | O_CLOEXEC);
      if (fd < 0) return false;
      const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);
      return held;
    });
  }

  // The exit status, or -1 when the process is still running after `patience` of real time (a
  // short patience checks that it keeps running).
  int WaitForExit(pid_t pid, std::chrono::steady_clock::duration patience = test::kPatience) {
    int status = 0;
    if (!test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(10),
                         patience)) {
      return -1;
    }
    std::erase(children_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  // A copy of the game in the folder "install" of the test's folder, with the given data pack.
  std::string Install(const std::vector<uint8_t>& pack) {
    const std::string folder = dir_.File("install");
    std::filesystem::create_directories(folder + "/data");
    std::filesystem::copy_file(GRM3SE_BINARY, folder + "/grm3se");
    if (!pack.empty()) dir_.Write("install/data/GData.pak", std::string(pack.begin(), pack.end()));
    return folder + "/grm3se";
  }

  // Waits until the file holds the words; false when they do not come.
  bool WaitForText(const char* file, const std::string& words) {
    return test::WaitUntil([&] { return dir_.Read(file).find(words) != std::string::npos; },
                           std::chrono::milliseconds(20));
  }

  rigs::TempDir dir_;
  std::vector<pid_t> children_;
};

TEST_F(WinMainTest, ASecondStartExitsAtOnceWithStatus255) {
  dir_.Write("registry.ini", "\x01\x02 not settings [[[\n");  // a damaged settings file changes nothing
  const pid_t first = StartGame();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForLock());
  const pid_t second = StartGame();
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForExit(second), 255);
  // The first one still runs its frame loop.
  EXPECT_EQ(WaitForExit(first, std::chrono::milliseconds(300)), -1);
}

TEST_F(WinMainTest, AStartThatCannotGoOnSaysWhyOnOneLineAndFails) {
  const struct Case {
    const char* name;
    const char* runtimeFolder;
    const char* videoDriver;
    const char* words;
  } cases[] = {
      // Nobody, not even the superuser, creates files in /proc.
      {"the lock file cannot be made", "/proc", "offscreen", "lock file"},
      {"no window", nullptr, "no-such-video-driver", "main window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("XDG_RUNTIME_DIR", c.runtimeFolder != nullptr ? c.runtimeFolder : dir_.path().c_str(), 1);
    const pid_t game = StartGame(c.videoDriver);
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game), 1) << "neither success nor the status of a second copy";
    const std::string errors = dir_.Read("stderr");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("grm3se: ", 0), 0u) << errors;
    EXPECT_NE(errors.find(c.words), std::string::npos) << errors;
  }
}

TEST_F(WinMainTest, WithoutItsDataTheGameSaysWhatIsMissingAndKeepsRunning) {
  const std::string program = Install({});
  const pid_t game = StartGame("offscreen", program.c_str());
  ASSERT_GT(game, 0);
  // The whole line: it may be read while it is being written.
  EXPECT_TRUE(WaitForText("stderr", "; the game waits (quit to end it)\n")) << dir_.Read("stderr");
  const std::string errors = dir_.Read("stderr");
  EXPECT_NE(errors.find("the game data is missing in " + dir_.File("install") + "/"), std::string::npos) << errors;
  EXPECT_NE(errors.find("data/GData.pak"), std::string::npos) << errors;
  EXPECT_NE(errors.find("data2/filetable.txt"), std::string::npos) << errors;
  EXPECT_NE(errors.find("168, 169, 170, 171, 2831"), std::string::npos) << errors;
  // The debug log's copy is written after the line on standard error.
  EXPECT_TRUE(WaitForText("log", "the game data is missing")) << "and in the debug log";
  EXPECT_EQ(WaitForExit(game, std::chrono::milliseconds(300)), -1) << "it waits for the player to quit";
}

TEST_F(WinMainTest, WithItsDataTheGameBootsThroughTheOpeningToTheStartMenu) {
  const std::string program = Install(formats::DataPack(formats::BootFiles()));
  const pid_t game = StartGame("offscreen", program.c_str());
  ASSERT_GT(game, 0);
  EXPECT_TRUE(WaitForText("log", "SCENE_STARTMENU")) << dir_.Read("log") << dir_.Read("stderr");
  const std::string log = dir_.Read("log");
  EXPECT_NE(log.find("boot done"), std::string::npos) << log;
  EXPECT_LT(log.find("boot done"), log.find("SCENE_BOOT"));
  // Without movie files the logo and the attract movies end at once.
  EXPECT_LT(log.find("SCENE_BOOT"), log.find("SCENE_OPENING")) << log;
  EXPECT_LT(log.find("SCENE_OPENING"), log.find("SCENE_STARTMENU")) << log;
  EXPECT_EQ(log.find("the game data is missing"), std::string::npos) << log;
  EXPECT_EQ(WaitForExit(game, std::chrono::milliseconds(300)), -1);
}

TEST_F(WinMainTest, TheLockIsNamedAfterThePathWithBackslashesAsQuestionMarks) {
  host::SetProgramPathForTest("/opt/a\\b/grm3se");
  EXPECT_EQ(WinCheckSingleInstance(), 0);
  EXPECT_EQ(host::AcquireInstanceLock("/opt/a?b/grm3se"), EWOULDBLOCK);
  EXPECT_NE(WinCheckSingleInstance(), 0);
  // A copy in another folder is not the same instance.
  host::SetProgramPathForTest("/opt/c/grm3se");
  EXPECT_EQ(WinCheckSingleInstance(), 0);
}

}  // namespace
