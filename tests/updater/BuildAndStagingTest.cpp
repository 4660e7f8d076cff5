// What the build and `make run` do for the installer: the payload setting stays until changed
// and the build says what the installer carries; a staged installation is named in the
// settings file, so that the staged installer finds it.
#include "tests/support/FileVersionWriter.h"
#include "rigs/TempDir.h"
#include "updater/CUpdateDialog.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string kSource = GRM_TESTS_SOURCE_DIR "/..";
constexpr const char* kInstallKey = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition\\1.00.000";

// Runs a shell command line; its standard output and error together.
std::string RunCommand(const std::string& command, int* exitCode = nullptr) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int status = pclose(pipe);
  if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The commands make would run for a target, with the environment of a fresh shell.
std::string MakeDryRun(const std::string& arguments) {
  return RunCommand("env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS -u UPDATE_PAYLOAD make -s -n -C '" + kSource + "' " + arguments);
}

TEST(Build, ThePayloadSettingStaysInTheBuildFolderUntilGivenAgain) {
  const struct Case {
    const char* arguments;
    const char* setting;  // the cache setting the configure step passes; null: none, the cache's stays
  } cases[] = {
      {"padbind", nullptr},
      {"build", nullptr},
      {"run", nullptr},
      {"grm3se_130_update", nullptr},
      {"build UPDATE_PAYLOAD=/srv/payload", "-DUPDATE_PAYLOAD=/srv/payload "},
      {"padbind UPDATE_PAYLOAD=", "-DUPDATE_PAYLOAD= "},
  };
  for (const Case& c : cases) {
    const std::string commands = MakeDryRun(c.arguments);
    ASSERT_NE(commands.find("cmake -S . -B build/release"), std::string::npos) << c.arguments << "\n" << commands;
    if (c.setting == nullptr) {
      EXPECT_EQ(commands.find("UPDATE_PAYLOAD"), std::string::npos) << c.arguments << "\n" << commands;
    } else {
      EXPECT_NE(commands.find(c.setting), std::string::npos) << c.arguments << "\n" << commands;
    }
  }
  const std::string staged = std::filesystem::canonical(kSource).string() + "/build/install";
  EXPECT_NE(MakeDryRun("run").find("scripts/stage-install build/release " + staged), std::string::npos);
}

TEST(Build, TheConfigureStepSaysWhichPayloadTheInstallerCarries) {
  rigs::TempDir dir;
  dir.Write("payload/grm3se", "game");
  dir.Write("payload/data2/st004.pac", "pack");
  const std::string configure = "cmake -S '" + kSource + "' -B '" + dir.File("build") + "' -G Ninja -DGRM_TESTS=OFF";
  const struct Case {
    const char* name;
    std::string arguments;
    std::string said;
  } cases[] = {
      {"given", " -DUPDATE_PAYLOAD=" + dir.File("payload"),
       "grm3se_130_update carries the payload of " + dir.File("payload") + ": 2 of 22 files\n"},
      {"kept", "", "grm3se_130_update carries the payload of " + dir.File("payload") + ": 2 of 22 files\n"},
      {"cleared", " -DUPDATE_PAYLOAD=", "grm3se_130_update carries no payload (UPDATE_PAYLOAD is empty)"},
  };
  for (const Case& c : cases) {
    int exitCode = -1;
    const std::string output = RunCommand(configure + c.arguments, &exitCode);
    EXPECT_EQ(exitCode, 0) << c.name << "\n" << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << c.name << "\n" << output;
  }
}

class Staging : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = dir_.File("config/registry.ini");
    setenv("GRM3SE_REGISTRY", store_.c_str(), 1);
    dir_.Write("install/grm3se", test::ProgramWithVersion(1, 2, 0, 0));
  }
  void TearDown() override { unsetenv("GRM3SE_REGISTRY"); }
  std::string Stage() {
    int exitCode = -1;
    const std::string output = RunCommand("'" + kSource + "/scripts/stage-install-path' '" + dir_.File("install") + "'", &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    return dir_.Read("config/registry.ini");
  }
  rigs::TempDir dir_;
  std::string store_;
};

TEST_F(Staging, MakeRunNamesTheStagedInstallationWhenTheSettingsNameNone) {
  // No settings file yet: one with the line, and the installer finds the installation.
  const std::string line = "InstallPath=string:" + dir_.File("install") + "/\n";
  EXPECT_EQ(Stage(), std::string("[") + kInstallKey + "]\n" + line);
  {
    CUpdateDialog dialog;
    EXPECT_TRUE(dialog.CheckVersion()) << dialog.Message();
    EXPECT_EQ(dialog.InstallFolder(), dir_.File("install") + "/");
  }
  // An installation already named stays named.
  dir_.Write("config/registry.ini", std::string("[") + kInstallKey + "]\nInstallPath=string:/opt/game\n");
  EXPECT_EQ(Stage(), std::string("[") + kInstallKey + "]\nInstallPath=string:/opt/game\n");

  // The key's section without the value: the line goes below its header; the rest and the
  // file's mode stay.
  const std::string others = "# mine\n[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\nLanguage=dword:00000001\n";
  dir_.Write("config/registry.ini", others + "[" + kInstallKey + "]\nOther=dword:00000002\n");
  chmod(store_.c_str(), 0600);
  EXPECT_EQ(Stage(), others + "[" + kInstallKey + "]\n" + line + "Other=dword:00000002\n");
  struct stat info{};
  ASSERT_EQ(stat(store_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A second `make run` while the game runs from the staged folder: nothing there is rewritten under
// it, the script says so in one line and ends with 3, which `make run` takes as "do not start".
TEST_F(Staging, NothingIsStagedWhileTheGameRunsFromTheFolder) {
  dir_.Write("build/grm3se", "the new program");
  const std::string writer = dir_.Write("build/grm3se_sample", "#!/bin/sh\nmkdir -p \"$1/data2\" && echo new >\"$1/data2/sample.txt\"\n");
  chmod(writer.c_str(), 0755);
  dir_.Write("install/data2/sample.txt", "old\n");
  // The running copy: any program started from the folder under the game's name.
  const std::string running = dir_.File("install/grm3se");
  std::filesystem::copy_file("/bin/sleep", running, std::filesystem::copy_options::overwrite_existing);
  const auto stage = [this](int* exitCode) {
    return RunCommand("'" + kSource + "/scripts/stage-install' '" + dir_.File("build") + "' '" + dir_.File("install") + "'", exitCode);
  };
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    execl(running.c_str(), "grm3se", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The copy runs once its program is the folder's (the child's exec has taken place).
  const std::string exe = "/proc/" + std::to_string(game) + "/exe";
  std::error_code error;
  while (std::filesystem::read_symlink(exe, error).string() != running && !error) sched_yield();
  int exitCode = -1;
  const std::string said = error ? std::string() : stage(&exitCode);
  kill(game, SIGKILL);
  waitpid(game, nullptr, 0);
  ASSERT_FALSE(error) << "the copy ended before it ran: " << error.message();
  EXPECT_EQ(exitCode, 3) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("already runs"), std::string::npos) << said;
  EXPECT_EQ(dir_.Read("install/data2/sample.txt"), "old\n");
  EXPECT_NE(dir_.Read("install/grm3se"), "the new program");
  // Once it has ended, staging goes ahead.
  const std::string staged = stage(&exitCode);
  EXPECT_EQ(exitCode, 0) << staged;
  EXPECT_EQ(dir_.Read("install/data2/sample.txt"), "new\n");
  EXPECT_EQ(dir_.Read("install/grm3se"), "the new program");
}

}  // namespace
