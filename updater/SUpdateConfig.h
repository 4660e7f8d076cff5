#pragma once
// The installer's constant configuration: what it installs, where it finds the installation,
// and the version it brings.
#include <cstdint>

// One row of the file table: a payload id and a path below the installation folder ('/'
// between folders). Id 1 makes the path a folder; -1 ends the table. A program file that the
// update adds gets the execute bits; a file it replaces keeps the mode of the old one.
struct SUpdateFile {
  int32_t id;
  const char* path;
  bool program = false;
};
constexpr int32_t UPDATE_FILE_FOLDER = 1;
constexpr int32_t UPDATE_FILE_END = -1;

struct SUpdateConfig {
  const char* title;               // window caption and application-name field
  const char* installPathKey;      // settings key holding installPathValue
  const char* installPathValue;
  const char* productKey;          // settings key of the version values
  const char* patchVersionValue;
  const char* versionNumberValue;
  int16_t targetVersion[4];        // major, minor, build, revision
  const char* uninstallKey;        // settings key holding uninstallValue, the fallback
  const char* uninstallValue;
  const SUpdateFile* files;        // rows[0] is the game program, whose version is tested
  const char* settingsFile;        // the controller settings file: the player's own copy is kept
  char separator;                  // between the folder and a row's path
};

extern const SUpdateConfig kUpdateConfig;
