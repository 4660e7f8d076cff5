#pragma once
// The file-id mapping: game code names data files by a logical number (with a language for texts
// and voices), by a room, by a cutscene or by an enemy load group; these tables turn the name into
// a file descriptor. The room rule and the numbers below are built in; the rest of each table
// comes from the game tables file (game/core/GameTables.h), and a name it does not give has no file.
#include <cstdint>

#include "game/core/SFileDesc.h"

class GameTablesLine;

constexpr int LANGUAGE_COUNT = 11;
// A language argument of 11 means the current language of the settings.
constexpr int LANGUAGE_CURRENT = 11;

// ---- Logical numbers ----
// The descriptor of a logical number in a language (0..10, or 11 for the current one); null
// for a number outside the map, a language outside 0..11, a choice the system data does not
// make (character type, orb mode), or an entry without a file.
const SFileDesc* GetFileIdDesc(int number, int language);
// Whether the installation holds the file of a logical number (in a language, or
// LANGUAGE_CURRENT): a menu offers no page whose file it lacks.
bool HasFileById(int number, int language);

// ---- Rooms ----
enum : int {
  ROOM_FILE_STAGE = 0,   // the stage package
  ROOM_FILE_CONFIG = 1,  // the config package
  ROOM_FILE_THIRD = 2,
  ROOM_FILE_SOUND = 3,   // the room's sound bank
  ROOM_FILE_COUNT = 4,
};
// One of the four files of a room; null for a room outside the rooms of the game.
const SFileDesc* GetRoomFileDesc(int room, int which);

// ---- The mission's message file ----
const SFileDesc* GetMessageFileDesc(int language);

// ---- Cutscenes ----
constexpr int DEMO_NUMBER_COUNT = 400;  // 0..299 in the first list, 300 and up in the second

struct SDemoFileRecord {
  SFileDesc package;                    // the cutscene package; file 0 when there is none
  int32_t room;                         // its room (whose stage package loads with it), -1 none
  SFileDesc language[LANGUAGE_COUNT];   // the cutscene's language file by language
};
// The record of a cutscene number (an empty one for a number without a cutscene); null outside
// 0..399.
const SDemoFileRecord* GetDemoFileRecord(int cutscene);
// True for the cutscenes that start with the main view initialised again.
bool IsViewInitDemo(int cutscene);

// ---- Enemy load groups ----
constexpr int ENEMY_GROUP_COUNT = 30;
constexpr int ENEMY_SOUND_COUNT = 32;  // entry 31 is the common file
// The data package of a group 0..29, and the sound bank of a group (31: the common file).
const SFileDesc* GetEnemyGroupDesc(int group);
const SFileDesc* GetEnemySoundDesc(int index);

// ---- Sections of the game tables file ----
// [file-ids]: "number kind descriptors", kind one of
//   fixed 1 | char 2 (character type 0, others) | row 11 (by language) | rowchar 22 (the row of
//   character type 0, then of the others) | rowselect 44 (four rows chosen by the orb mode) |
//   langselect 22 (per language the descriptors of orb modes 0 and 1).
// [cutscenes]: "number package room descriptor x 11".
// [enemy-groups]: "group package sound"; "31 sound" or "30 sound" for the sound-only entries.
// A record for a built-in number must keep the built-in files (and, for numbers the program
// names, the built-in kind); it may add files the program does not know, and its flags.
bool FileIdParseLine(const GameTablesLine& line);
void FileIdReset();
bool DemoFileParseLine(const GameTablesLine& line);
void DemoFileReset();
bool EnemyGroupParseLine(const GameTablesLine& line);
void EnemyGroupReset();
