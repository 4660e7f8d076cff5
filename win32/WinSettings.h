#pragma once
// The installation settings, the language and the INI file.
#include <string>

// The game's language index (0 Japanese, 1 English, ... 10 Polish).
int WinGetLanguage();
// The program's path with its extension replaced by ".ini".
const std::string& WinGetIniPath();
int WinReadIniInt(const char* section, const char* key, int defaultValue);
