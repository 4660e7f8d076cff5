#pragma once
// The game's tables that the program carries only in part (the file-id map, the cutscene and
// enemy-group files, the mission rank records), completed from data2/gametables.txt: text, one
// "[section]" header per table, then one record per line: decimal fields separated by blanks or
// tabs, a descriptor written "flag:file"; "#" starts a comment. Every field is range-checked; a
// line that does not fit its section is refused and logged with the file and line. Without the
// file the built-in values alone are used (noted once in the debug log).
//
// The file is read once, at the first look-up of any of its tables. Each table's owner gives its
// section a line parser and a reset; later tables add their sections to the list in
// GameTables.cpp.
#include <cstdint>

#include "game/core/SFileDesc.h"

constexpr const char* GAME_TABLES_FILE = "data2/gametables.txt";
constexpr int GAME_TABLES_FIELD_MAX = 64;
constexpr int GAME_TABLES_LINE_MAX = 1024;

// The fields of one record line.
class GameTablesLine {
 public:
  int Count() const { return mCount; }
  // Field i as a whole number in [min, max].
  bool Int(int i, int32_t min, int32_t max, int32_t* out) const;
  // Field i as a finite decimal number.
  bool Float(int i, float* out) const;
  // Field i as a descriptor "flag:file" with a flag in -32768..32767 and a file in 0..32767.
  bool Desc(int i, SFileDesc* out) const;
  // Field i as it stands (a word).
  const char* Word(int i) const { return i >= 0 && i < mCount ? mFields[i] : ""; }

  // Splits the text (changed in place); false when it holds more than GAME_TABLES_FIELD_MAX fields.
  bool Split(char* text);

 private:
  int mCount = 0;
  const char* mFields[GAME_TABLES_FIELD_MAX] = {};
};

// A section of the file: its name, the parser of one of its records (false refuses the line)
// and the reset that brings the table back to its built-in values.
struct GameTablesSection {
  const char* name;
  bool (*parse)(const GameTablesLine& line);
  void (*reset)();
};

// Resets every table to its built-in values and reads the file, unless that was done; later
// calls do nothing.
void GameTablesRead();
// Whether the file was found (after GameTablesRead).
bool GameTablesFound();
// Lines refused in the last read.
int GameTablesRefusedCount();
// Forgets what was read: the next look-up starts again from the built-in values and reads the
// file anew (the installation changed, or between tests).
void GameTablesReset();
