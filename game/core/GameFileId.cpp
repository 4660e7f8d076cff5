#include "game/core/GameFileId.h"

#include <cstring>
#include <initializer_list>

#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "high/work/CLoad.h"
#include "low/KernelCConfigData.h"

namespace {

// ---- Logical numbers ----

// Entry kinds with their descriptor counts.
enum FileIdKind : uint8_t {
  KIND_NONE = 0,
  KIND_FIXED,       // 1
  KIND_CHAR,        // 2: character type 0, the others
  KIND_ROW,         // 11: by language
  KIND_ROW_CHAR,    // 22: the row of character type 0, the row of the others
  KIND_ROW_SELECT,  // 44: four rows by the orb mode
  KIND_LANG_SELECT, // 22: per language, orb modes 0 and 1
};

struct KindInfo {
  const char* word;
  int count;
};
constexpr KindInfo kKinds[] = {
    {"", 0}, {"fixed", 1}, {"char", 2}, {"row", 11}, {"rowchar", 22}, {"rowselect", 44}, {"langselect", 22},
};

constexpr int kNumberLimit = 8192;  // logical numbers are below it
constexpr int kEntryMax = 2048;
constexpr int kDescMax = 16384;
// A built-in descriptor whose file the program does not know.
constexpr int16_t kUnknownFile = -1;

struct FileIdEntry {
  uint8_t kind;
  bool fromTables;  // a record of the tables file gave it
  uint16_t first;   // its first descriptor
};

struct FileIdMap {
  int16_t index[kNumberLimit];  // entry of each number, -1 none
  FileIdEntry entries[kEntryMax];
  SFileDesc descs[kDescMax];
  int entryCount;
  int descCount;
};
FileIdMap gMap;

SFileDesc* AddEntry(int number, FileIdKind kind) {
  const int count = kKinds[kind].count;
  if (number < 0 || number >= kNumberLimit || gMap.index[number] >= 0 || gMap.entryCount == kEntryMax ||
      gMap.descCount + count > kDescMax) {
    return nullptr;
  }
  gMap.index[number] = static_cast<int16_t>(gMap.entryCount);
  gMap.entries[gMap.entryCount++] = FileIdEntry{kind, false, static_cast<uint16_t>(gMap.descCount)};
  SFileDesc* descs = &gMap.descs[gMap.descCount];
  gMap.descCount += count;
  for (int i = 0; i < count; ++i) descs[i] = SFileDesc{0, kUnknownFile};
  return descs;
}

// The built-in numbers: every file number the program knows of its map.
void AddBuiltInNumbers() {
  SFileDesc* d = AddEntry(100, KIND_CHAR);  // the stay package of slot 3
  d[0].fileNo = 1495;
  d[1].fileNo = 1496;
  d = AddEntry(281, KIND_CHAR);
  d[0].fileNo = 1701;
  d[1].fileNo = 1702;
  AddEntry(880, KIND_CHAR);
  AddEntry(881, KIND_CHAR);
  AddEntry(885, KIND_ROW_SELECT);
  AddEntry(293, KIND_LANG_SELECT);
  for (int n = 200; n <= 221; ++n) AddEntry(n, KIND_ROW)[0].fileNo = static_cast<int16_t>(1497 + 8 * (n - 200));
  d = AddEntry(300, KIND_ROW);
  for (int language = 0; language <= 6; ++language) d[language].fileNo = static_cast<int16_t>(1715 + language);
  d[7].fileNo = 1716;
  d[8].fileNo = 1716;
  d = AddEntry(420, KIND_ROW);  // stay slot 5
  for (int language = 0; language <= 6; ++language) d[language].fileNo = static_cast<int16_t>(2075 + language);
  AddEntry(899, KIND_FIXED)[0].fileNo = 2819;  // stay slot 4
  AddEntry(920, KIND_FIXED)[0].fileNo = 2830;  // stay slot 2
  for (int n = 1100; n <= 1146; ++n) AddEntry(n, KIND_FIXED)[0].fileNo = static_cast<int16_t>(2853 + n - 1100);
  for (int n = 6908; n <= 6927; ++n) AddEntry(n, KIND_FIXED)[0].fileNo = static_cast<int16_t>(3479 + n - 6908);
  // The item-get notices of item kinds 0 to 61; kind 61 has no notice file in any language.
  for (int n = 500; n <= 561; ++n) AddEntry(n, KIND_ROW);
  d = &gMap.descs[gMap.entries[gMap.index[561]].first];
  for (int language = 0; language < LANGUAGE_COUNT; ++language) d[language].fileNo = 0;
}

int CurrentLanguage() { return gConfigData.languageIndex; }

// A descriptor that names a file, or null.
const SFileDesc* Named(const SFileDesc& desc) { return desc.fileNo > 0 ? &desc : nullptr; }

// ---- Rooms ----

constexpr int kAreaCount = 8;
constexpr int kAreaRooms[kAreaCount] = {13, 47, 42, 14, 50, 1, 13, 13};
constexpr int kConsecutiveAreas = 5;  // areas 0 to 4 take four consecutive files a room
constexpr int kFirstRoomFile = 272;
constexpr int kSharedRoom = 447;      // shares room 446's files and takes none of its own
// The rooms whose third file and sound bank the secret-mission rooms 600 to 612 use.
constexpr int kSecretBorrowed[13] = {4, 6, 126, 113, 3, 300, 204, 228, 216, 233, 131, 128, 300};

// The first of the four files of a room of areas 0 to 4 (in room order, room 447 skipped).
int ConsecutiveFile(int area, int index) {
  int sequence = index;
  for (int a = 0; a < area; ++a) sequence += kAreaRooms[a];
  if (area * 100 + index > kSharedRoom) --sequence;
  return kFirstRoomFile + 4 * sequence;
}

// The file of one of a room's four descriptors; 0 for a room outside the game.
int RoomFile(int room, int which) {
  if (room < 0 || which < 0 || which >= ROOM_FILE_COUNT) return 0;
  const int area = room / 100;
  const int index = room % 100;
  if (area >= kAreaCount || index >= kAreaRooms[area]) return 0;
  if (room == kSharedRoom) return RoomFile(kSharedRoom - 1, which);
  if (area < kConsecutiveAreas) return ConsecutiveFile(area, index) + which;
  if (room == 500 || room == 700 || room == 701) return RoomFile(0, which);
  if (area == 7) return 958 + 4 * (room - 702) + which;
  // Area 6: the secret-mission rooms have their own stage and config packages.
  if (which <= ROOM_FILE_CONFIG) return 932 + 2 * (room - 600) + which;
  return RoomFile(kSecretBorrowed[room - 600], which);
}

// ---- Cutscenes and enemy groups ----

SDemoFileRecord gDemo[DEMO_NUMBER_COUNT];
SFileDesc gGroupPackage[ENEMY_GROUP_COUNT];
SFileDesc gGroupSound[ENEMY_SOUND_COUNT];
bool gGroupGiven[ENEMY_SOUND_COUNT];

constexpr int16_t kCommonFile = 167;

void SetGroup(int group, int16_t package, int16_t sound) {
  gGroupPackage[group].fileNo = package;
  gGroupSound[group].fileNo = sound;
}

// A built-in descriptor takes the record's only when the file agrees (or is unknown).
bool Merge(SFileDesc* builtIn, const SFileDesc& given) {
  if (builtIn->fileNo != kUnknownFile && builtIn->fileNo != given.fileNo) return false;
  *builtIn = given;
  return true;
}

}  // namespace

const SFileDesc* GetFileIdDesc(int number, int language) {
  GameTablesRead();
  if (language == LANGUAGE_CURRENT) language = CurrentLanguage();
  if (language < 0 || language >= LANGUAGE_COUNT || number < 0 || number >= kNumberLimit) return nullptr;
  const int at = gMap.index[number];
  if (at < 0) return nullptr;
  const FileIdEntry& entry = gMap.entries[at];
  const SFileDesc* d = &gMap.descs[entry.first];
  const int character = gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0 ? 0 : 1;
  const int orbMode = gSystemData.GetU8(SYSTEM_DATA_ORB_MODE);
  switch (entry.kind) {
    case KIND_FIXED: return Named(d[0]);
    case KIND_CHAR: return Named(d[character]);
    case KIND_ROW: return Named(d[language]);
    case KIND_ROW_CHAR: return Named(d[character * LANGUAGE_COUNT + language]);
    case KIND_ROW_SELECT: return orbMode < 4 ? Named(d[orbMode * LANGUAGE_COUNT + language]) : nullptr;
    case KIND_LANG_SELECT: return orbMode < 2 ? Named(d[language * 2 + orbMode]) : nullptr;
    default: return nullptr;
  }
}

bool HasFileById(int number, int language) {
  const SFileDesc* desc = GetFileIdDesc(number, language);
  // An empty entry of the pack holds no file (the pack numbers every file up to its last).
  return desc != nullptr && gLoad.GetFileBytes(0, desc->fileNo) > 0;
}

bool FileIdParseLine(const GameTablesLine& line) {
  int32_t number = 0;
  if (!line.Int(0, 0, kNumberLimit - 1, &number)) return false;
  FileIdKind kind = KIND_NONE;
  for (int k = KIND_FIXED; k <= KIND_LANG_SELECT; ++k) {
    if (std::strcmp(line.Word(1), kKinds[k].word) == 0) kind = static_cast<FileIdKind>(k);
  }
  if (kind == KIND_NONE || line.Count() != 2 + kKinds[kind].count) return false;
  SFileDesc given[44];
  for (int i = 0; i < kKinds[kind].count; ++i) {
    if (!line.Desc(2 + i, &given[i])) return false;
  }
  SFileDesc* descs = nullptr;
  if (gMap.index[number] < 0) {
    descs = AddEntry(number, kind);
    if (descs == nullptr) return false;
  } else {
    FileIdEntry& entry = gMap.entries[gMap.index[number]];
    if (entry.fromTables || entry.kind != kind) return false;
    descs = &gMap.descs[entry.first];
    for (int i = 0; i < kKinds[kind].count; ++i) {
      if (descs[i].fileNo != kUnknownFile && descs[i].fileNo != given[i].fileNo) return false;
    }
  }
  for (int i = 0; i < kKinds[kind].count; ++i) descs[i] = given[i];
  gMap.entries[gMap.index[number]].fromTables = true;
  return true;
}

void FileIdReset() {
  std::memset(gMap.index, 0xFF, sizeof gMap.index);
  gMap.entryCount = 0;
  gMap.descCount = 0;
  AddBuiltInNumbers();
}

const SFileDesc* GetRoomFileDesc(int room, int which) {
  // Loads keep the descriptor's address, so every answer has a place of its own. Every file of
  // a room is a resource package.
  static const auto* const kRooms = [] {
    static SFileDesc rooms[kAreaCount][100][ROOM_FILE_COUNT];
    for (int area = 0; area < kAreaCount; ++area) {
      for (int index = 0; index < 100; ++index) {
        for (int w = 0; w < ROOM_FILE_COUNT; ++w) {
          rooms[area][index][w] = SFileDesc{0, static_cast<int16_t>(RoomFile(area * 100 + index, w))};
        }
      }
    }
    return &rooms;
  }();
  if (RoomFile(room, which) <= 0) return nullptr;
  return &(*kRooms)[room / 100][room % 100][which];
}

const SFileDesc* GetMessageFileDesc(int language) {
  static constexpr SFileDesc kMessageFiles[LANGUAGE_COUNT] = {
      {0, 220}, {0, 221}, {0, 222}, {0, 223}, {0, 224}, {0, 225}, {0, 226},
      {0, 12000}, {0, 12001}, {0, 12002}, {0, 12003},
  };
  if (language == LANGUAGE_CURRENT) language = CurrentLanguage();
  return language >= 0 && language < LANGUAGE_COUNT ? &kMessageFiles[language] : nullptr;
}

const SDemoFileRecord* GetDemoFileRecord(int cutscene) {
  GameTablesRead();
  return cutscene >= 0 && cutscene < DEMO_NUMBER_COUNT ? &gDemo[cutscene] : nullptr;
}

bool IsViewInitDemo(int cutscene) {
  switch (cutscene) {
    case 0: case 1: case 5: case 6: case 7: case 75: case 76: case 77: case 78: case 123: return true;
    default: return false;
  }
}

bool DemoFileParseLine(const GameTablesLine& line) {
  int32_t number = 0;
  SDemoFileRecord record{};
  if (line.Count() != 3 + LANGUAGE_COUNT || !line.Int(0, 0, DEMO_NUMBER_COUNT - 1, &number) ||
      !line.Desc(1, &record.package) || !line.Int(2, -1, 999, &record.room)) {
    return false;
  }
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    if (!line.Desc(3 + i, &record.language[i])) return false;
  }
  if (gDemo[number].package.fileNo != 0) return false;  // given twice
  gDemo[number] = record;
  return true;
}

void DemoFileReset() {
  for (SDemoFileRecord& record : gDemo) record = SDemoFileRecord{{0, 0}, -1, {}};
}

const SFileDesc* GetEnemyGroupDesc(int group) {
  GameTablesRead();
  return group >= 0 && group < ENEMY_GROUP_COUNT ? Named(gGroupPackage[group]) : nullptr;
}

const SFileDesc* GetEnemySoundDesc(int index) {
  GameTablesRead();
  return index >= 0 && index < ENEMY_SOUND_COUNT ? Named(gGroupSound[index]) : nullptr;
}

bool EnemyGroupParseLine(const GameTablesLine& line) {
  int32_t group = 0;
  if (!line.Int(0, 0, ENEMY_SOUND_COUNT - 1, &group) || gGroupGiven[group]) return false;
  SFileDesc package{};
  SFileDesc sound{};
  if (group < ENEMY_GROUP_COUNT) {
    if (line.Count() != 3 || !line.Desc(1, &package) || !line.Desc(2, &sound)) return false;
    SFileDesc builtInPackage = gGroupPackage[group];
    if (!Merge(&builtInPackage, package)) return false;
    if (!Merge(&gGroupSound[group], sound)) return false;
    gGroupPackage[group] = builtInPackage;
  } else if (line.Count() != 2 || !line.Desc(1, &sound) || !Merge(&gGroupSound[group], sound)) {
    return false;
  }
  gGroupGiven[group] = true;
  return true;
}

void EnemyGroupReset() {
  for (int i = 0; i < ENEMY_SOUND_COUNT; ++i) {
    gGroupSound[i] = SFileDesc{0, kUnknownFile};
    gGroupGiven[i] = false;
  }
  for (SFileDesc& package : gGroupPackage) package = SFileDesc{0, kUnknownFile};
  for (int group : {0, 4, 10, 15, 28, 29}) gGroupPackage[group].fileNo = 117;
  for (int group : {0, 4, 10, 15}) gGroupSound[group].fileNo = 141;
  SetGroup(17, 131, 155);
  SetGroup(18, 131, 155);
  SetGroup(23, 137, 161);
  SetGroup(24, 137, 161);
  gGroupSound[31].fileNo = kCommonFile;
}
