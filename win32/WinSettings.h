#pragma once
// The installation settings (read once from the settings store), the language, the INI file,
// and the display settings (client size and full-screen state).
#include <cstdint>
#include <string>

// The key the installer writes and the game reads.
constexpr const char* WIN_SETTINGS_KEY = "SOFTWARE\\MERIDO\\Gravemourn 3 Special Edition";
constexpr int WIN_MOVIE_FOLDER_SIZE = 1024;

// Reads "Language", "PatchVersion", "CdKeyVersion" and "mov"; a missing key or value keeps the
// defaults (language 0, patch version -1, CD-key version 0, no movie folder).
void WinReadRegistry();
// The game's language index (0 Japanese, 1 English, ... 10 Polish) from the stored "Language".
int WinGetLanguage();
// The language index of a "Language" value.
int WinLanguageIndex(uint32_t registryLanguage);
int32_t WinGetPatchVersion();
int32_t WinGetCdKeyVersion();
// The "mov" value: the folder holding the "mov" movie folder; empty when missing.
const char* WinGetMovieFolder();

bool WinIsSubtitlesOn();
void WinSetSubtitles(int flag);

// The program's path with its extension replaced by ".ini"; computed and logged once.
const std::string& WinGetIniPath();
int WinReadIniInt(const char* section, const char* key, int defaultValue);

// Start-up: defaults, then the display area of the save image, validated and applied.
void WinInitDisplaySettings();

// Display settings.
void WinValidateResolution(int32_t* width, int32_t* height);
void WinSetDisplaySettings(int32_t width, int32_t height, bool windowed);
void WinGetDisplaySettings(int32_t* width, int32_t* height, int32_t* windowed);
// Stores a size as it stands (the caller has validated it) with its floating copies.
void WinStoreClientSize(int32_t width, int32_t height);
bool WinIsFullScreen();
void WinSetFullScreenFlag(bool fullScreen);
// The floating copies of the client size, read by the device set-up and the mode search.
float WinGetRenderWidth();
float WinGetRenderHeight();
bool WinHasMenu();
void WinSetMenuFlag(bool hasMenu);

// Puts every setting of this file back to its start value (between tests).
void WinSettingsResetForTest();
