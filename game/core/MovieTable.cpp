/*
 * Keeps one entry per movie number, holding a file name and picture size, and drives the game's
 * movie player from it. MovieReset puts every entry back to its defaults, and MovieParseLine then
 * fills entries one table line at a time. The lookups call GameTablesRead before they touch the
 * entries, and opening, starting and placing a movie go through those lookups. A movie without a
 * file name ends in a closed player instead of an open one.
 */
#include "game/core/MovieTable.h"

#include <cstdio>
#include <cstring>

#include "game/core/GameTables.h"
#include "low/KernelCConfigData.h"
#include "low/KernelStep.h"
#include "win32/WinDebugLog.h"
#include "low/GraphEnv.h"

namespace {

constexpr uint16_t kScreenWidth = 512;
constexpr uint16_t kDefaultHeight = 448;

MovieTableEntry gMovies[MOVIE_TABLE_COUNT];
char gNames[MOVIE_TABLE_COUNT][MOVIE_FILE_NAME_MAX];
bool gReportedUnnamed = false;

// A bare file name: no folder, nothing the path builder could take for one.
bool IsMovieFileName(const char* name) {
  const size_t length = std::strlen(name);
  // Five characters is the shortest name with something before ".sfd". The upper bound leaves room
  // for the terminating zero, so the copy into gNames is not cut.
  if (length < 5 || length >= MOVIE_FILE_NAME_MAX || std::strcmp(name + length - 4, ".sfd") != 0) return false;
  if (name[0] == '.') return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void MovieReset() {
  for (int i = 0; i < MOVIE_TABLE_COUNT; ++i) {
    gNames[i][0] = '\0';
    // The entry points at its gNames buffer, so a name that MovieParseLine copies there shows in
    // the entry without a further assignment.
    gMovies[i] = MovieTableEntry{i, gNames[i], 0, kScreenWidth, kDefaultHeight, 0, 0, 0};
  }
  gReportedUnnamed = false;
}

bool MovieParseLine(const GameTablesLine& line) {
  int32_t number = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Every check comes before the first write, so a refused line leaves its entry as it was.
  if (line.Count() != 4 || !line.Int(0, 0, MOVIE_TABLE_COUNT - 1, &number) || !IsMovieFileName(line.Word(1)) ||
      !line.Int(2, 16, kScreenWidth, &width) || !line.Int(3, 16, kScreenWidth, &height)) {
    return false;
  }
  if (gNames[number][0] != '\0') return false;  // given twice
  // The logo and the game-over movies keep the sizes the scenes place them by.
  if (number >= MOVIE_LOGO && number <= 7 && (width != kScreenWidth || height != kDefaultHeight)) return false;
  std::snprintf(gNames[number], MOVIE_FILE_NAME_MAX, "%s", line.Word(1));
  gMovies[number].width = static_cast<uint16_t>(width);
  gMovies[number].height = static_cast<uint16_t>(height);
  return true;
}

const MovieTableEntry* GetMovieTable() {
  GameTablesRead();
  return gMovies;
}

const MovieTableEntry* GetMovieEntry(int number) {
  GameTablesRead();
  return number >= 0 && number < MOVIE_TABLE_COUNT ? &gMovies[number] : nullptr;
}

int GetMovieHeight(int number) {
  const MovieTableEntry* entry = GetMovieEntry(number);
  return entry != nullptr ? entry->height : kDefaultHeight;
}

bool OpenGameMovie(int number) {
  KernelStepArg("OpenGameMovie", number);
  const MovieTableEntry* entry = GetMovieEntry(number);
  if (entry == nullptr || entry->fileName[0] == '\0') {
    if (!gReportedUnnamed) {
      // One message serves all unnamed movies until MovieReset clears the flag.
      gReportedUnnamed = true;
      char text[128];
      std::snprintf(text, sizeof text, "movie %d has no file in data2/gametables.txt [movies]; it is skipped", number);
      WinDebugLog(text);
    }
    gCriSofdec.Close();
    return false;
  }
  return gCriSofdec.Open(GetMovieTable(), number, gConfigData.soundType == 3 ? 1 : 0);
}

bool StartGameMovie(int number, uint32_t startFlags) {
  if (!OpenGameMovie(number)) return false;
  gCriSofdec.SetFrameCount(gGraphEnv.frameCounter);
  gCriSofdec.Start(startFlags);
  return true;
}

void PlaceGameMovie(int number) {
  const int height = GetMovieHeight(number);
  // Centres the picture vertically in a square of 512: a height of 448 gives y = (512 - 448) / 2 =
  // 32.
  gCriSofdec.Update(0, (kScreenWidth - height) / 2, kScreenWidth, height);
}
