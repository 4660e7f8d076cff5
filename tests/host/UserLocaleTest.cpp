/*
 * Checks which environment variable decides the user's language and how its value is compared.
 */
#include "host/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(UserLocale, LanguageComesFromTheFirstLocaleVariableSet) {
  // LC_ALL goes before LC_MESSAGES and LC_MESSAGES before LANG, and an empty value counts as
  // unset. The language must match as a whole: jam_JM is not ja, while ja and ja_JP.UTF-8 are.
  const struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "ja", true},
      {nullptr, nullptr, "jam_JM", false},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
      {"en_GB.UTF-8", nullptr, "ja_JP.UTF-8", false},
      {"", "ja_JP.eucJP", "en_US", true},
      {nullptr, "C", "ja_JP", false},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_MESSAGES", c.lcMessages},
                                      std::pair{"LANG", c.lang}}) {
      if (value) setenv(name, value, 1); else unsetenv(name);
    }
    EXPECT_EQ(host::IsUserLanguage("ja"), c.japanese) << (c.lang ? c.lang : "-");
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace
