/*
 * Holds the installation values, subtitle flag, INI path and display settings in variables shared
 * by the functions here. WinReadRegistry fills the installation values, and until it runs the
 * getters return the initial ones. At start-up WinInitDisplaySettings passes the default area
 * through the save image and sends the result to WinSetDisplaySettings, which validates before
 * storing. The INI path is worked out at its first use.
 */
#include "win32/WinSettings.h"

#include "host/IniFile.h"
#include "host/ProgramPath.h"
#include "host/Settings.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSaveImage.h"

#include <cstring>

namespace {

struct RegistryValues {
  uint32_t language = 0;
  // WinGetPatchVersion casts this to signed, so an unread version is reported as -1.
  uint32_t patchVersion = 0xFFFFFFFFu;
  uint32_t cdKeyVersion = 0;
  char movieFolder[WIN_MOVIE_FOLDER_SIZE] = {};
};

struct DisplaySettings {
  int32_t width = 640;
  int32_t height = 480;
  float renderWidth = 640.0f;
  float renderHeight = 480.0f;
  // Full screen until the start-up applies the settings, which default to windowed.
  bool fullScreen = true;
  bool hasMenu = false;
};

RegistryValues gRegistry;
DisplaySettings gDisplay;
bool gSubtitles = true;
std::string gIniPath;
bool gIniPathKnown = false;

}  // namespace

void WinReadRegistry() {
  // Read-only: the game never writes its installation settings.
  host::SettingsKey* key = host::OpenSettingsKey(WIN_SETTINGS_KEY, false);
  if (key == nullptr) {
    return;
  }
  // A missing value leaves what was there before.
  host::ReadSettingsInt32(key, "Language", &gRegistry.language);
  host::ReadSettingsInt32(key, "PatchVersion", &gRegistry.patchVersion);
  host::ReadSettingsInt32(key, "CdKeyVersion", &gRegistry.cdKeyVersion);
  if (!host::ReadSettingsString(key, "mov", gRegistry.movieFolder, sizeof gRegistry.movieFolder)) {
    // Unlike the numbers, a folder that cannot be read is emptied, so neither an earlier nor a
    // partly written path remains.
    gRegistry.movieFolder[0] = '\0';
  }
  host::CloseSettingsKey(key);
}

// The initial value 0 selects the first table entry and gives 1. Value 1 gives 0 and value 2 gives
// 3, while 11 or more fails the bound check and gives 1. The argument is unsigned, so one
// comparison covers the whole table.
int WinLanguageIndex(uint32_t registryLanguage) {
  // Installer language number 1..10 to the game's index; anything else is English.
  static const int kIndex[11] = {1, 0, 3, 2, 4, 5, 9, 10, 8, 7, 6};
  return registryLanguage <= 10 ? kIndex[registryLanguage] : 1;
}

int WinGetLanguage() { return WinLanguageIndex(gRegistry.language); }
int32_t WinGetPatchVersion() { return static_cast<int32_t>(gRegistry.patchVersion); }
int32_t WinGetCdKeyVersion() { return static_cast<int32_t>(gRegistry.cdKeyVersion); }
const char* WinGetMovieFolder() { return gRegistry.movieFolder; }

bool WinIsSubtitlesOn() { return gSubtitles; }
void WinSetSubtitles(int flag) { gSubtitles = flag != 0; }

const std::string& WinGetIniPath() {
  if (!gIniPathKnown) {
    // Set before the path is fetched, so a failure is not retried: the path stays empty for later
    // calls.
    gIniPathKnown = true;
    char path[4096];
    if (host::GetProgramPath(path, sizeof path) != 0) {
      gIniPath = path;
      // Replace the extension of the file name, or add one when it has none.
      const std::string::size_type slash = gIniPath.find_last_of("/\\");
      const std::string::size_type dot = gIniPath.rfind('.');
      // A dot counts as an extension only after the last separator. "dir.x/game" keeps its folder
      // name and becomes "dir.x/game.ini", while "dir/game.exe" becomes "dir/game.ini".
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        gIniPath.erase(dot);
      }
      gIniPath += ".ini";
    }
    WinDebugLog(gIniPath.c_str());
  }
  return gIniPath;
}

int WinReadIniInt(const char* section, const char* key, int defaultValue) {
  return host::IniReadInt(WinGetIniPath(), section ? section : "", key ? key : "", defaultValue);
}

void WinInitDisplaySettings() {
  WinSaveImageSetDisplayArea(640, 480, 1);
  // The defaults must be in the image before this call. Its result is not checked; the area the
  // image holds afterwards is validated below.
  WinSaveImageReadWrite(true);
  int32_t width = 0;
  int32_t height = 0;
  int32_t windowed = 0;
  WinSaveImageGetDisplayArea(&width, &height, &windowed);
  WinSetDisplaySettings(width, height, windowed != 0);
}

void WinValidateResolution(int32_t* width, int32_t* height) {
  // 4:3 from 640 to 1600 pixels wide, compared in unsigned arithmetic.
  const uint32_t w = static_cast<uint32_t>(*width);
  const uint32_t h = static_cast<uint32_t>(*height);
  // A negative size turns into a huge unsigned number and fails the range test. 640x480 passes
  // because 480 * 4 / 3 is 640; 1280x1024 gives 1365 and falls back to 640x480.
  if (w < 640 || w > 1600 || w != h * 4u / 3u) {
    *width = 640;
    *height = 480;
  }
}

void WinStoreClientSize(int32_t width, int32_t height) {
  gDisplay.width = width;
  gDisplay.height = height;
  gDisplay.renderWidth = static_cast<float>(width);
  gDisplay.renderHeight = static_cast<float>(height);
}

void WinSetDisplaySettings(int32_t width, int32_t height, bool windowed) {
  // The sizes are by-value copies, so a correction reaches the stored settings but not the
  // caller's variables.
  WinValidateResolution(&width, &height);
  WinStoreClientSize(width, height);
  gDisplay.fullScreen = !windowed;
}

void WinGetDisplaySettings(int32_t* width, int32_t* height, int32_t* windowed) {
  *width = gDisplay.width;
  *height = gDisplay.height;
  *windowed = gDisplay.fullScreen ? 0 : 1;
}

bool WinIsFullScreen() { return gDisplay.fullScreen; }
void WinSetFullScreenFlag(bool fullScreen) { gDisplay.fullScreen = fullScreen; }
float WinGetRenderWidth() { return gDisplay.renderWidth; }
float WinGetRenderHeight() { return gDisplay.renderHeight; }
bool WinHasMenu() { return gDisplay.hasMenu; }
void WinSetMenuFlag(bool hasMenu) { gDisplay.hasMenu = hasMenu; }

// Clearing the known flag also makes the next WinGetIniPath call work out and log the path again.
void WinSettingsResetForTest() {
  gRegistry = RegistryValues{};
  gDisplay = DisplaySettings{};
  gSubtitles = true;
  gIniPath.clear();
  gIniPathKnown = false;
}
