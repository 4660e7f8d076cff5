/*
 * Completes the game's built-in tables from a text file. A section header picks a row of
 * kSections, and the lines after it are split into fields and handed to that row's parser.
 * GameTablesRead resets the tables before reading and does its work once, until GameTablesReset
 * clears the state. A line that fails is counted and logged, and reading goes on with the next.
 */
#include "game/core/GameTables.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/CDifficult.h"
#include "game/core/CEventMissionLight.h"
#include "game/scene/CExtraInfo.h"
#include "game/event/CMapData.h"
#include "game/item/CCustomize.h"
#include "game/scene/CStaffRoll.h"
#include "game/ui/status/CUIDStatusFileSec.h"
#include "game/event/EventScript.h"
#include "game/core/GameFileId.h"
#include "game/core/MovieTable.h"
#include "game/enemy/em035/Em035Tables.h"
#include "game/enemy/EnemyHitMarks.h"
#include "game/event/RoomData.h"
#include "game/ui/front/CUIDTitle.h"
#include "game/player/CPlayerParams.h"
#include "game/player/PlayerAttackStatus.h"
#include "win32/WinDebugLog.h"
#include "win32/WinInstallFiles.h"
#include "win32/WinTextLines.h"

namespace {

// All resets run before the first line is parsed, so the reset shared by the map sections, called
// once for each of their rows, cannot wipe records already read.
const GameTablesSection kSections[] = {
    {"file-ids", FileIdParseLine, FileIdReset},
    {"cutscenes", DemoFileParseLine, DemoFileReset},
    {"enemy-groups", EnemyGroupParseLine, EnemyGroupReset},
    {"rank", MissionRankParseLine, MissionRankReset},
    {"common-script", CommonScriptParseLine, CommonScriptReset},
    {"pickup-keys", PickupKeyParseLine, PickupKeyReset},
    {"map-room-keys", MapRoomKeyParseLine, MapTablesReset},
    {"map-keys", MapKeyParseLine, MapTablesReset},
    {"map-choice", MapChoiceParseLine, MapTablesReset},
    {"map-links", MapLinkParseLine, MapTablesReset},
    {"map-menu", MapMenuParseLine, MapTablesReset},
    {"map-list", MapListParseLine, MapTablesReset},
    {"map-bits", MapBitParseLine, MapTablesReset},
    {"map-draw", MapDrawParseLine, MapTablesReset},
    {"map-views", MapViewParseLine, MapTablesReset},
    {"map-room-names", MapRoomNameParseLine, MapTablesReset},
    {"map-markers", MapMarkerParseLine, MapTablesReset},
    {"room-effects", RoomEffectParseLine, RoomEffectReset},
    {"movies", MovieParseLine, MovieReset},
    {"rewards", RewardParseLine, RewardReset},
    {"staff-roll", StaffRollParseLine, StaffRollReset},
    {"file-entries", StatusFileEntryParseLine, StatusFileEntryReset},
    {"title-sequence", TitleSequenceParseLine, TitleSequenceReset},
    {"player-params", PlayerParamParseLine, PlayerParamReset},
    {"player-status", PlayerStatusParseLine, PlayerStatusReset},
    {"player-react", PlayerReactParseLine, PlayerReactReset},
    {"player-attack", PlayerAttackParseLine, PlayerAttackReset},
    {"player-burst", PlayerBurstParseLine, PlayerBurstReset},
    {"customize", CustomizeTableParseLine, CustomizeTableReset},
    {"enemy-hitmarks", EnemyHitMarkParseLine, EnemyHitMarkReset},
    {"em035-attack", Em035AttackParseLine, Em035AttackReset},
    {"em035-params", Em035ParamParseLine, Em035ParamReset},
};

// A missing file leaves read true and found false, so the installation is not searched again on
// each look-up.
struct TablesState {
  bool read = false;
  bool found = false;
  int refused = 0;
};
TablesState gState;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Refuse(int lineNo, const char* why) {
  ++gState.refused;
  char line[160];
  std::snprintf(line, sizeof line, "%s:%d: %s; the line is refused", GAME_TABLES_FILE, lineNo, why);
  WinDebugLog(line);
}

void ReadFile(const std::string& path) {
  WinTextLines lines(path, WinTextLines::Comments::Trailing);
  const GameTablesSection* section = nullptr;
  bool skipping = false;  // inside a section this program does not know
  while (lines.Next()) {
    const int lineNo = lines.LineNo();
    if (!lines.Fits(GAME_TABLES_LINE_MAX)) {
      Refuse(lineNo, "an overlong or binary line");
      continue;
    }
    std::string name;
    if (lines.Section(&name)) {
      section = nullptr;
      // Taken as unknown until a name matches. Records of an unknown section are passed over
      // without counting as refused.
      skipping = true;
      for (const GameTablesSection& s : kSections) {
        if (name == s.name) section = &s;
      }
      if (section != nullptr) {
        skipping = false;
      } else {
        char line[160];
        std::snprintf(line, sizeof line, "%s:%d: section [%.60s] is not used by this program", GAME_TABLES_FILE,
                      lineNo, name.c_str());
        WinDebugLog(line);
      }
      continue;
    }
    if (skipping) continue;
    // Reached only before the first header, since an unknown section is caught by skipping above.
    if (section == nullptr) {
      Refuse(lineNo, "a record before any section");
      continue;
    }
    GameTablesLine fields;
    // The fields point into the split text and own no copies, so a parser must copy a word it
    // wants to keep.
    if (!fields.Split(lines.Text().data()) || !section->parse(fields)) {
      Refuse(lineNo, "a record that does not fit its table");
    }
  }
}

}  // namespace

// Ends each field by writing zeros over the blanks after it and stores a pointer to its start: "12
// fixed 3:40" gives three fields. Text without fields succeeds with a count of 0.
bool GameTablesLine::Split(char* text) {
  mCount = 0;
  char* p = text;
  while (*p != '\0') {
    while (IsBlank(*p)) *p++ = '\0';
    if (*p == '\0') break;
    // Checked before storing, so a 65th field cannot write past the array; trailing blanks after
    // the 64th have already ended the loop.
    if (mCount == GAME_TABLES_FIELD_MAX) return false;
    mFields[mCount++] = p;
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
  return true;
}

// On failure the output keeps its old value, as in Float and Desc.
bool GameTablesLine::Int(int i, int32_t min, int32_t max, int32_t* out) const {
  if (i < 0 || i >= mCount) return false;
  long value = 0;
  if (!WinTextInt(mFields[i], min, max, &value)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool GameTablesLine::Float(int i, float* out) const {
  if (i < 0 || i >= mCount) return false;
  const char* text = mFields[i];
  // Decimal only: no hexadecimal, infinity or not-a-number spellings.
  for (const char* p = text; *p != '\0'; ++p) {
    if (std::strchr("0123456789+-.eE", *p) == nullptr) return false;
  }
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(text, &end);
  // The character check above still lets malformed numbers through: "+-" converts nothing, "1.2.3"
  // leaves a rest, and "1e50" overflows and sets errno, which is why it is cleared first.
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Cuts the field at its first colon: "1:250" becomes flag 1 and file 250.
bool GameTablesLine::Desc(int i, SFileDesc* out) const {
  if (i < 0 || i >= mCount) return false;
  const char* colon = std::strchr(mFields[i], ':');
  if (colon == nullptr) return false;
  char flagText[16];
  const size_t flagLength = static_cast<size_t>(colon - mFields[i]);
  if (flagLength == 0 || flagLength >= sizeof flagText) return false;
  std::memcpy(flagText, mFields[i], flagLength);
  flagText[flagLength] = '\0';
  // A second line object lets both halves go through the range check of Int. The flag needs its
  // own terminated copy, while the file part already ends where the field does.
  GameTablesLine parts;
  parts.mCount = 2;
  parts.mFields[0] = flagText;
  parts.mFields[1] = colon + 1;
  int32_t flag = 0;
  int32_t file = 0;
  if (!parts.Int(0, INT16_MIN, INT16_MAX, &flag) || !parts.Int(1, 0, INT16_MAX, &file)) return false;
  *out = SFileDesc{static_cast<int16_t>(flag), static_cast<int16_t>(file)};
  return true;
}

void GameTablesRead() {
  if (gState.read) return;
  // Set before the resets and parsers run, so a look-up made from one of them returns at once
  // instead of starting a second read.
  gState.read = true;
  for (const GameTablesSection& s : kSections) s.reset();
  std::string path;
  if (!WinFindInstallFile(GAME_TABLES_FILE, &path)) {
    WinDebugLog("data2/gametables.txt is missing: files outside the built-in numbers cannot be named, and the "
                "dynamic difficulty keeps its defaults");
    return;
  }
  gState.found = true;
  ReadFile(path);
}

bool GameTablesFound() { return gState.found; }

int GameTablesRefusedCount() { return gState.refused; }

// Clears the state alone; the tables keep their contents until the next GameTablesRead resets
// them.
void GameTablesReset() { gState = TablesState{}; }
