/*
 * Tests how the pad tool starts: which controllers it accepts, which message it shows and in which
 * language, and that it ends when there is no display. The fixture records message boxes and puts
 * a scripted controller in place of a real one; both are set through host functions, so they have
 * to be cleared after each test. The last two tests need a process of their own: one forks and
 * reports by exit status, the other spawns the built program and reads its standard error through
 * a pipe.
 */
#include "padtool/CPadConfigApp.h"

#include "host/MessageBox.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Shown {
  std::string caption;
  std::string text;
};

// The context is the fixture's vector, as handed to SetMessageRecorder. The strings are copied, so
// an entry stays valid after the caller's buffers are gone.
void Record(void* context, host::MessageKind kind, const char* caption, const char* text) {
  EXPECT_EQ(kind, host::MessageKind::Error);
  static_cast<std::vector<Shown>*>(context)->push_back({caption, text});
}

class CPadConfigAppTest : public ::testing::Test {
 protected:
  void SetUp() override { host::SetMessageRecorder(&Record, &shown_); }
  // The recorder points into the fixture and must be removed before shown_ is destroyed. LANG
  // would otherwise choose the language for later tests in the same process.
  void TearDown() override {
    host::SetMessageRecorder(nullptr, nullptr);
    host::SetScriptedController(nullptr);
    unsetenv("LANG");
  }
  std::vector<Shown> shown_;
};

TEST_F(CPadConfigAppTest, ControllersBelowFourAxesOrTwelveButtonsAreRefused) {
  using T = host::ControllerObjectType;
  const struct Case {
    const char* name;
    int axes;
    int buttons;
    const char* message;  // null: accepted
  } cases[] = {
      {"4 axes, 12 buttons", 4, 12, nullptr},
      {"4 axes, 11 buttons", 4, 11, "The connected gamepad is not supported."},
      {"3 axes, 12 buttons", 3, 12, "The connected gamepad is not supported."},
  };
  for (const Case& c : cases) {
    // The same axis type is repeated, since this check is about the counts and not about which
    // axes they are.
    std::vector<T> objects(static_cast<size_t>(c.axes), host::CONTROLLER_AXIS_X);
    objects.insert(objects.end(), static_cast<size_t>(c.buttons), host::CONTROLLER_BUTTON);
    const host::ScriptedController script{"Pad", objects.data(), static_cast<int>(objects.size())};
    host::SetScriptedController(&script);
    CPadConfigApp app;
    ASSERT_TRUE(app.Device().Open());
    // The list belongs to the fixture and would still hold the message of the case before.
    shown_.clear();
    EXPECT_EQ(app.CheckDevice(), c.message == nullptr) << c.name;
    if (c.message) {
      ASSERT_EQ(shown_.size(), 1u) << c.name;
      EXPECT_EQ(shown_[0].caption, "padbind Error");
      EXPECT_EQ(shown_[0].text, c.message);
    } else {
      EXPECT_TRUE(shown_.empty()) << c.name;
    }
  }
}

TEST_F(CPadConfigAppTest, NoControllerIsReportedInTheUsersLanguage) {
  CPadConfigApp app;
  EXPECT_FALSE(app.InitInstance());
  // The same object is started again, so the second message proves that the language is looked up
  // anew and not kept from the first start.
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text, "Please use a 4-axis dual analog gamepad with 12 or more buttons.");
  EXPECT_EQ(shown_[1].text, "ゲームコントローラーを接続してから\n起動してください。");
  EXPECT_EQ(std::string(CPadConfigApp::LoadString(CPadConfigApp::IDS_NOT_SUPPORTED)),
            "接続されているゲームパッドは動作保証外となります。\n"
            "１２ボタン以上、アナログスティックが４軸（２本）のゲームパッドをご用意ください。 \n\n");
}

TEST_F(CPadConfigAppTest, WithoutADisplayAFittingControllerIsToldSoAndTheToolEnds) {
  // Headless (offscreen video, as SDL also falls back to without a display) with a controller
  // the tool accepts: the window would wait for ever. A child runs it, with an alarm as a guard.
  const std::vector<host::ControllerObjectType> objects = {
      host::CONTROLLER_AXIS_X, host::CONTROLLER_AXIS_Y, host::CONTROLLER_AXIS_Z, host::CONTROLLER_AXIS_RZ,
      host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON,
      host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON,
      host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON, host::CONTROLLER_BUTTON};
  const host::ScriptedController script{"Pad", objects.data(), static_cast<int>(objects.size())};
  host::SetScriptedController(&script);
  // The child inherits the scripted controller and the recorder. What it records stays in its own
  // copy of shown_, so the verdict can only come back as an exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // If the tool waits in its window, SIGALRM kills the child, and the parent tells that apart
    // from a wrong message by WIFSIGNALED.
    alarm(static_cast<unsigned>(test::kPatience.count()));  // a busy machine may take long to start the window
    CPadConfigApp app;
    const bool ran = app.InitInstance();
    const bool told = shown_.size() == 1 && shown_[0].caption == "padbind Error" &&
                      shown_[0].text == "there is no display to show the window on.";
    // _exit leaves without running the cleanup inherited from the parent's test run.
    _exit(!ran && told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "the tool waited for a window nobody sees" : "no message, or another one");
}

TEST(PadbindProgram, HeadlessWithoutAControllerItSaysSoOnStandardErrorAndEnds) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LANG=C"};
  std::vector<char*> envp;
  // The pointers refer to the strings in env, which must stay unchanged until the spawn. The child
  // gets these three variables only, so the display and language of the caller do not reach it.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(PADBIND_BINARY), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, PADBIND_BINARY, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // As long as the parent holds a write end, read would never report the end of the output and the
  // loop below would hang.
  close(pipeFds[1]);
  std::string output;
  char buffer[512];
  // The pipe is drained before waitpid, because a child blocked on a full pipe would never exit.
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(output.find("padbind Error: Please use a 4-axis dual analog gamepad with 12 or more buttons.\n"),
            std::string::npos)
      << output;
}

}  // namespace
