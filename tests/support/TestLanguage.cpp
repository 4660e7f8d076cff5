/*
 * Writes a settings file holding the number for a language index, then has the settings read from
 * it.
 */
#include "tests/support/TestLanguage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/WinSettings.h"

namespace test {

TestLanguage::TestLanguage(int languageIndex) {
  // The installer's number whose index is the one asked for.
  uint32_t number = 0;
  while (number <= 10 && WinLanguageIndex(number) != languageIndex) ++number;
  char value[16];
  // Eight hex digits: 10 becomes 0000000a. When no number from 0 to 10 matches, the search ends at
  // 11.
  std::snprintf(value, sizeof value, "%08x", number);
  dir_.Write("registry.ini", std::string("[SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition]\nLanguage=dword:") + value + "\n");
  setenv("GRM3SE_REGISTRY", dir_.File("registry.ini").c_str(), 1);
  WinReadRegistry();
}

TestLanguage::~TestLanguage() {
  unsetenv("GRM3SE_REGISTRY");
  WinSettingsResetForTest();
}

}  // namespace test
