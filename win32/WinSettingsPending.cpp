#include "win32/WinSettings.h"

int WinGetLanguage() { return 1; }  // not built yet

// not built yet
const std::string& WinGetIniPath() {
  static const std::string path;
  return path;
}

int WinReadIniInt(const char*, const char*, int defaultValue) { return defaultValue; }  // not built yet
