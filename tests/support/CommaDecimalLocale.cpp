#include "tests/support/CommaDecimalLocale.h"

#include "rigs/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <string>

extern char** environ;

namespace test {
namespace {

// Only the numeric category is defined; the compiler fills the others from the built-in C
// locale (and says so, which goes nowhere).
constexpr const char* kSource =
    "LC_NUMERIC\n"
    "decimal_point \",\"\n"
    "thousands_sep \".\"\n"
    "grouping 3;3\n"
    "END LC_NUMERIC\n";

// The folder that holds the compiled locale "comma", or empty when it could not be made.
const std::string& LocaleFolder() {
  static rigs::TempDir folder;
  static const std::string made = [] {
    const std::string source = folder.Write("comma.src", kSource);
    const std::string output = folder.File("comma");
    char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-c"), const_cast<char*>("-i"),
                    const_cast<char*>(source.c_str()), const_cast<char*>(output.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) {
      return std::string();
    }
    int status = 0;
    waitpid(pid, &status, 0);  // warnings give a non-zero status; the locale is judged by use
    return folder.path();
  }();
  return made;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
  const std::string& folder = LocaleFolder();
  if (folder.empty()) {
    return;
  }
  setenv("LOCPATH", folder.c_str(), 1);
  active_ = std::setlocale(LC_NUMERIC, "comma") != nullptr && std::strtod("1,5", nullptr) == 1.5;
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
}

}  // namespace test
