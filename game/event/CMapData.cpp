/*
 * Works out which map sheet and room the player is on, keeps bit sets of explored rooms and
 * visited links, and answers the map screen's questions about rooms, links, views and markers. The
 * parse functions fill one shared gMap from lines of data2/gametables.txt, after MapTablesReset
 * has put its empty marks in place; lookups reach it through Tables(), which asks for the file to
 * be read first. Update turns a room number into a key, the key into a group, and the group with
 * mission and height into a map, then sets the explored bit. The query methods depend on that
 * state, and LoadRecord and StoreRecord carry only the two bit sets.
 */
#include "game/event/CMapData.h"

#include <cstring>
#include <vector>

#include "game/core/CAppli.h"
#include "game/event/CEvent.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/core/GameTables.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"
#include "win32/WinDebugLog.h"

namespace {

constexpr const char* kSource = "game/CMapData";
constexpr int kRoomCount = 700;
constexpr uint8_t kNoCandidate = 0xFF;
constexpr int kCandidates = 4;

// One rule for picking a map within a group. Rules are tried in slot order and the last one that
// holds wins, so thresholds belong in rising order.
struct Candidate {
  uint8_t map;
  uint8_t kind;  // 0 mission >= t, 1 height >= t, 2 mission < 14 and height >= t, 3 mission >= 14 and height >= t
  int16_t threshold;
};

// Joins link numbers a and b on one map; keyA and keyB are the room keys whose exploration reveals
// it. A key of -1 matches no explore bit, so it counts as unexplored.
struct Link {
  int8_t a;  // negative: the list ends
  uint8_t kind;
  int8_t b;
  int16_t keyA;
  int16_t keyB;
};

// Ties a room key on one map to a bit of that map's 32-bit explored word, which is why a bit
// number stays within 0 to 31.
struct ExploreBit {
  uint8_t map;
  int16_t key;
  uint8_t bit;
};

// The set number is kept beside the packed bytes, not inside them, so callers given the bytes
// don't see which set they came from.
struct DrawRecord {
  uint8_t set;
  uint8_t bytes[MAP_DRAW_RECORD_BYTES];
};

struct MapTables {
  int16_t roomKey[kRoomCount];
  uint8_t keyGroup[MAP_ROOM_KEY_NUM];
  int16_t drawing[MAP_ROOM_KEY_NUM];
  Candidate choice[MAP_GROUP_NUM][kCandidates];
  Link links[MAP_NUM][MAP_LINK_NUM];
  uint8_t linkCount[MAP_NUM];
  uint16_t menu[MAP_MENU_ROWS][MAP_MENU_COLUMNS];
  uint8_t area[MAP_NUM];
  int16_t list[MAP_NUM][MAP_ROOM_LIST];
  // Searched from the front on each lookup; Update sets the bits of all matching entries, while
  // IsExplored trusts the first match.
  std::vector<ExploreBit> bits;
  std::vector<DrawRecord> draw;
  float viewX[MAP_NUM];
  float viewY[MAP_NUM];
  float viewZ[MAP_NUM];
  int16_t nameIndex[MAP_ROOM_KEY_NUM];
  int16_t markerPart[MAP_NUM][MAP_MARKER_NUM];
  // The any flags tell an absent section from one whose values happen to be defaults; the noted
  // flags hold each log message to one until the next reset.
  bool anyView = false;
  bool anyName = false;
  bool anyMarker = false;
  bool any = false;
  bool noted = false;
  bool viewNoted = false;
  bool nameNoted = false;
  bool markerNoted = false;
};

// The title picture of each map.
constexpr int8_t kMapPicture[MAP_NUM] = {0, 0, 0, 1, 1, 1, 1, 1, 3, 3, 3, 6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 5};

float DefaultScale(int map) {
  switch (map) {
    case 8:
    case 9:
    case 10:
    case 21:
    case 23:
      return 0.375f;
    case 12:
    case 13:
      return 0.5f;
    case 24:
      return 0.775f;
    case 25:
      return 0.55f;
    default:
      return 0.7f;
  }
}

constexpr float kRoomScaleUnit = 1000.0f;
constexpr int kNameIndexMax = 999;

MapTables gMap;

// Must run before any line is parsed. Zeroed storage would not do: key 0, group 0 and kind 0 are
// all valid values, so unset rooms would resolve to key 0 and no candidate slot would look free.
void ResetTables() {
  MapTables& t = gMap;
  std::fill(std::begin(t.roomKey), std::end(t.roomKey), int16_t{-1});
  std::fill(std::begin(t.keyGroup), std::end(t.keyGroup), uint8_t{0xFF});
  std::fill(std::begin(t.drawing), std::end(t.drawing), int16_t{-1});
  for (auto& group : t.choice) {
    for (Candidate& c : group) c = Candidate{0, kNoCandidate, 0};
  }
  // The two groups the program carries: by mission progress, and by height.
  t.choice[0][0] = {0, 0, 1};
  t.choice[0][1] = {1, 0, 2};
  t.choice[0][2] = {2, 0, 3};
  t.choice[0][3] = {11, 0, 14};
  t.choice[4][0] = {4, 1, -100};
  t.choice[4][1] = {5, 1, 8900};
  t.choice[4][2] = {6, 1, 17900};
  // A negative a ends a map's list, in addition to linkCount; both are reset so a scan stops at
  // once on an empty map.
  for (auto& map : t.links) {
    for (Link& link : map) link = Link{-1, 0, -1, -1, -1};
  }
  std::memset(t.linkCount, 0, sizeof t.linkCount);
  for (auto& row : t.menu) std::fill(std::begin(row), std::end(row), uint16_t{0xFFFF});
  std::fill(std::begin(t.area), std::end(t.area), uint8_t{255});
  for (auto& map : t.list) std::fill(std::begin(map), std::end(map), int16_t{-1});
  t.bits.clear();
  t.draw.clear();
  std::fill(std::begin(t.viewX), std::end(t.viewX), 0.0f);
  std::fill(std::begin(t.viewY), std::end(t.viewY), 0.0f);
  std::fill(std::begin(t.viewZ), std::end(t.viewZ), 0.0f);
  std::fill(std::begin(t.nameIndex), std::end(t.nameIndex), int16_t{-1});
  for (auto& map : t.markerPart) std::fill(std::begin(map), std::end(map), int16_t{-1});
  t.anyView = t.anyName = t.anyMarker = false;
  t.any = false;
  t.noted = false;
  t.viewNoted = t.nameNoted = t.markerNoted = false;
}

// A section the map screen needs is absent: said once, the screen goes on without it.
void NoteMissing(bool given, bool* noted, const char* what) {
  if (given || *noted) return;
  *noted = true;
  WinDebugLog(what);
}

// Lookups go through here rather than gMap so that the read is requested first. The arrays can be
// used even when no table was found, since the reset values make lookups answer "nothing".
const MapTables& Tables() {
  GameTablesRead();
  if (!gMap.any && !gMap.noted) {
    gMap.noted = true;
    WinDebugLog("data2/gametables.txt has no map tables: the map shows no rooms");
  }
  return gMap;
}

// The range check here is what makes the narrowing casts in the parsers lossless and the parsed
// numbers usable as array indexes.
bool Field(const GameTablesLine& line, int i, int32_t min, int32_t max, int32_t* out) { return line.Int(i, min, max, out); }

// Lets a parser mark the tables as present and report success in one return; call it only after
// the line has been stored.
bool Added() {
  gMap.any = true;
  return true;
}

// Gives null when there is no mission data, so callers test the result and fall back to a default.
CEventMission* EventObject() {
  CGameW* gameW = GameGetMissionData();
  return gameW != nullptr ? gameW->mpEventMission : nullptr;
}

int CurrentMission() { return GetMissionNo(); }

}  // namespace

// ---- Table sections ----
bool MapRoomKeyParseLine(const GameTablesLine& line) {
  // A key of -1 is accepted and means the room is on no map. A later line for the same room
  // replaces the earlier one.
  int32_t room = 0;
  int32_t key = 0;
  if (line.Count() != 2 || !Field(line, 0, 0, kRoomCount - 1, &room) || !Field(line, 1, -1, MAP_ROOM_KEY_NUM - 1, &key)) {
    return false;
  }
  gMap.roomKey[room] = static_cast<int16_t>(key);
  return Added();
}

// Sets both the group that decides the map and the drawing number. A drawing of -1 is allowed, but
// GetRoomOnMap asserts if such a room is ever explored and listed.
bool MapKeyParseLine(const GameTablesLine& line) {
  int32_t key = 0;
  int32_t group = 0;
  int32_t drawing = 0;
  if (line.Count() != 3 || !Field(line, 0, 0, MAP_ROOM_KEY_NUM - 1, &key) || !Field(line, 1, 0, MAP_GROUP_NUM - 1, &group) ||
      !Field(line, 2, -1, INT16_MAX, &drawing)) {
    return false;
  }
  gMap.keyGroup[key] = static_cast<uint8_t>(group);
  gMap.drawing[key] = static_cast<int16_t>(drawing);
  return Added();
}

// Appends to the first free slot of the group. Group 0 is already filled by the reset, so lines
// for it are refused, and group 4 has room for one more; file order is kept because the last rule
// that holds wins.
bool MapChoiceParseLine(const GameTablesLine& line) {
  int32_t group = 0;
  int32_t map = 0;
  int32_t kind = 0;
  int32_t threshold = 0;
  if (line.Count() != 4 || !Field(line, 0, 0, MAP_GROUP_NUM - 1, &group) || !Field(line, 1, 0, MAP_NUM - 1, &map) ||
      !Field(line, 2, 0, 3, &kind) || !Field(line, 3, INT16_MIN, INT16_MAX, &threshold)) {
    return false;
  }
  for (Candidate& c : gMap.choice[group]) {
    if (c.kind == kNoCandidate) {
      c = Candidate{static_cast<uint8_t>(map), static_cast<uint8_t>(kind), static_cast<int16_t>(threshold)};
      return Added();
    }
  }
  return false;
}

// Fields are map, a, kind, b, keyA, keyB. Ends are limited to 127 because they are stored in
// int8_t, where a larger number would turn negative and read as the end of the list.
bool MapLinkParseLine(const GameTablesLine& line) {
  int32_t v[6] = {};
  const int32_t min[6] = {0, 0, 0, 0, -1, -1};
  const int32_t max[6] = {MAP_NUM - 1, 127, 5, 127, MAP_ROOM_KEY_NUM - 1, MAP_ROOM_KEY_NUM - 1};
  if (line.Count() != 6) return false;
  for (int i = 0; i < 6; ++i) {
    if (!Field(line, i, min[i], max[i], &v[i])) return false;
  }
  uint8_t& count = gMap.linkCount[v[0]];
  if (count >= MAP_LINK_NUM) return false;
  gMap.links[v[0]][count++] = Link{static_cast<int8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<int8_t>(v[3]),
                                   static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5])};
  return Added();
}

bool MapMenuParseLine(const GameTablesLine& line) {
  int32_t row = 0;
  const int maps = line.Count() - 1;
  if (maps < 1 || maps > MAP_MENU_COLUMNS || !Field(line, 0, 0, MAP_MENU_ROWS - 1, &row)) return false;
  // Built in a local row first, so a bad entry late in the line leaves the stored row untouched.
  // Columns not given stay 0xFFFF.
  uint16_t entries[MAP_MENU_COLUMNS];
  std::fill(std::begin(entries), std::end(entries), uint16_t{0xFFFF});
  for (int i = 0; i < maps; ++i) {
    int32_t map = 0;
    if (!Field(line, i + 1, 0, MAP_NUM - 1, &map)) return false;
    entries[i] = static_cast<uint16_t>(map);
  }
  std::memcpy(gMap.menu[row], entries, sizeof entries);
  return Added();
}

// A line with only map and area is valid and empties the room list. A key of -1 leaves a gap at
// that position, which GetRoomOnMap reports as no room.
bool MapListParseLine(const GameTablesLine& line) {
  int32_t map = 0;
  int32_t area = 0;
  const int keys = line.Count() - 2;
  if (keys < 0 || keys > MAP_ROOM_LIST || !Field(line, 0, 0, MAP_NUM - 1, &map) || !Field(line, 1, 0, 6, &area)) {
    return false;
  }
  int16_t list[MAP_ROOM_LIST];
  std::fill(std::begin(list), std::end(list), int16_t{-1});
  for (int i = 0; i < keys; ++i) {
    int32_t key = 0;
    if (!Field(line, i + 2, -1, MAP_ROOM_KEY_NUM - 1, &key)) return false;
    list[i] = static_cast<int16_t>(key);
  }
  gMap.area[map] = static_cast<uint8_t>(area);
  std::memcpy(gMap.list[map], list, sizeof list);
  return Added();
}

bool MapBitParseLine(const GameTablesLine& line) {
  int32_t map = 0;
  int32_t key = 0;
  int32_t bit = 0;
  if (line.Count() != 3 || !Field(line, 0, 0, MAP_NUM - 1, &map) || !Field(line, 1, 0, MAP_ROOM_KEY_NUM - 1, &key) ||
      !Field(line, 2, 0, 31, &bit)) {
    return false;
  }
  gMap.bits.push_back(ExploreBit{static_cast<uint8_t>(map), static_cast<int16_t>(key), static_cast<uint8_t>(bit)});
  return Added();
}

// The line has as many fields as the record has bytes: the set is not stored in them, but the key
// takes two. From field 3 on, field i is therefore byte i.
bool MapDrawParseLine(const GameTablesLine& line) {
  int32_t set = 0;
  int32_t key = 0;
  int32_t map = 0;
  if (line.Count() != MAP_DRAW_RECORD_BYTES || !Field(line, 0, 0, 2, &set) ||
      !Field(line, 1, 0, MAP_ROOM_KEY_NUM - 1, &key) || !Field(line, 2, 0, MAP_NUM - 1, &map)) {
    return false;
  }
  DrawRecord record{static_cast<uint8_t>(set), {}};
  WriteU16LE(record.bytes, static_cast<uint16_t>(key));
  record.bytes[2] = static_cast<uint8_t>(map);
  for (int i = 3; i < MAP_DRAW_RECORD_BYTES; ++i) {
    int32_t byte = 0;
    if (!Field(line, i, 0, 255, &byte)) return false;
    record.bytes[i] = static_cast<uint8_t>(byte);
  }
  // Growing the vector can move the records, so a pointer from FindDrawRecord must not be kept
  // across parsing or a reset.
  gMap.draw.push_back(record);
  return Added();
}

bool MapViewParseLine(const GameTablesLine& line) {
  int32_t map = 0;
  float v[3] = {};
  if (line.Count() != 4 || !Field(line, 0, 0, MAP_NUM - 1, &map) || !line.Float(1, &v[0]) || !line.Float(2, &v[1]) ||
      !line.Float(3, &v[2])) {
    return false;
  }
  gMap.viewX[map] = v[0];
  gMap.viewY[map] = v[1];
  gMap.viewZ[map] = v[2];
  gMap.anyView = true;
  return Added();
}

bool MapRoomNameParseLine(const GameTablesLine& line) {
  int32_t key = 0;
  int32_t index = 0;
  if (line.Count() != 2 || !Field(line, 0, 0, MAP_ROOM_KEY_NUM - 1, &key) || !Field(line, 1, 0, kNameIndexMax, &index)) {
    return false;
  }
  gMap.nameIndex[key] = static_cast<int16_t>(index);
  gMap.anyName = true;
  return Added();
}

bool MapMarkerParseLine(const GameTablesLine& line) {
  int32_t map = 0;
  int32_t marker = 0;
  int32_t part = 0;
  if (line.Count() != 3 || !Field(line, 0, 0, MAP_NUM - 1, &map) || !Field(line, 1, 0, MAP_MARKER_NUM - 1, &marker) ||
      !Field(line, 2, 0, 255, &part)) {
    return false;
  }
  gMap.markerPart[map][marker] = static_cast<int16_t>(part);
  gMap.anyMarker = true;
  return Added();
}

void MapTablesReset() { ResetTables(); }

// ---- CMapData ----
void CMapData::Clear() {
  std::memset(mExplored, 0, sizeof mExplored);
  std::memset(mVisited, 0, sizeof mVisited);
  mCurrentRoom = -1;
  mCurrentMap = 0;
  mValid = 0;
  mMission = 0;
  mHeight = 0;
}

int CMapData::GetRoomKey(int room) {
  return room >= 0 && room < kRoomCount ? Tables().roomKey[room] : -1;
}

// Starts from the first candidate's map, which is the answer when no rule holds. For group 0,
// mission 5 passes thresholds 1, 2 and 3 but not 14, so map 2 is chosen; for group 4, height 10000
// passes -100 and 8900, giving map 5.
int CMapData::ChooseMapByGroup(int group, int mission, int height) {
  if (group < 0 || group >= MAP_GROUP_NUM) return -1;
  const Candidate* row = Tables().choice[group];
  if (row[0].kind == kNoCandidate) return -1;
  int map = row[0].map;
  for (int i = 0; i < kCandidates; ++i) {
    const Candidate& c = row[i];
    bool holds = false;
    switch (c.kind) {
      case 0:
        holds = mission >= c.threshold;
        break;
      case 1:
        holds = height >= c.threshold;
        break;
      case 2:
        holds = mission < 14 && height >= c.threshold;
        break;
      case 3:
        holds = mission >= 14 && height >= c.threshold;
        break;
      default:
        break;
    }
    if (holds) map = c.map;
  }
  return map;
}

// Reads mMission and mHeight, so Update has to store them before calling this.
int CMapData::ChooseMap(int key) const {
  if (key < 0 || key >= MAP_ROOM_KEY_NUM) return -1;
  const uint8_t group = Tables().keyGroup[key];
  return group == 0xFF ? -1 : ChooseMapByGroup(group, mMission, mHeight);
}

// Swaps a room key for the one that should be shown in its place; the first rule that applies
// wins. Several keys can share one spot on the map, and current says which of them the player is
// in.
int CMapData::Substitute(int map, int key, int current) const {
  static constexpr int16_t kShared[][2] = {
      {5, 132},  {23, 144}, {25, 133}, {39, 134}, {41, 146}, {52, 142}, {54, 56},  {58, 141},  {65, 137},
      {68, 136}, {71, 138}, {76, 145}, {86, 139}, {89, 140}, {98, 135}, {112, 121}, {114, 143},
  };
  if (key == 2 && IsExplored(map, 11)) return 11;
  if (key == 9 && IsExplored(map, 10)) return 10;
  CGameW* gameW = GameGetMissionData();
  CEventMission* event = EventObject();
  // Needs both conditions: item 36 is flagged as got, yet the count held is now zero.
  if (key == 22 && gameW != nullptr && event != nullptr && gameW->GetItemCount(36) == 0 && event->IsItemGot(36)) return 57;
  // Comes before the item 46 rule, so key 98 with current 135 gives 135 even when that item is
  // got. Otherwise keys 98 to 103 move to 106 to 111.
  for (const auto& pair : kShared) {
    if (pair[0] == key && current == pair[1]) return pair[1];
  }
  if (key >= 98 && key <= 103 && event != nullptr && event->IsItemGot(46)) return key + 8;
  if (key == 115 && current >= 122 && current <= 130) return current;
  return key;
}

// On failure only mValid is cleared: the current map and room keep their last values, so they mean
// nothing new while mValid is 0. Mission 0 counts as being on no map.
void CMapData::Update(int room, int mission, int height) {
  const int key = mission != 0 && room <= 699 ? GetRoomKey(room) : -1;
  if (key < 0) {
    mValid = 0;
    return;
  }
  mMission = mission;
  mHeight = height;
  const int map = ChooseMap(key);
  if (map < 0) {
    mValid = 0;
    return;
  }
  mValid = 1;
  mCurrentMap = static_cast<uint8_t>(map);
  // Passing the key as its own current room keeps the shared-spot pairs from applying, since their
  // two keys differ; only the explored and item rules can change it here. This runs before the
  // bits are set, so it judges by what was explored earlier.
  const int shown = Substitute(map, key, key);
  mCurrentRoom = static_cast<int16_t>(shown);
  for (const ExploreBit& bit : Tables().bits) {
    if (bit.map == map && bit.key == shown) mExplored[map] |= 1u << bit.bit;
  }
}

// A room with no explore bit on this map is always unexplored. A true result also proves the key
// came from a parsed line and is within the key range.
bool CMapData::IsExplored(int map, int key) const {
  if (map < 0 || map >= MAP_NUM) return false;
  for (const ExploreBit& bit : Tables().bits) {
    if (bit.map == map && bit.key == key) return (mExplored[map] >> bit.bit & 1u) != 0;
  }
  return false;
}

bool CMapData::IsMapExplored(int map) const { return map >= 0 && map < MAP_NUM && mExplored[map] != 0; }

// Links 32 to 63 of MAP_SPILL_FROM don't fit its own word and go to the word of MAP_SPILL_TO: link
// 35 becomes bit 3 there. IsVisited must use the same mapping.
void CMapData::SetVisited(int map, int link) {
  if (map == MAP_SPILL_FROM && link >= 32 && link < 64) {
    mVisited[MAP_SPILL_TO] |= 1u << (link - 32);
    return;
  }
  if (!KernelAssert(map >= 0 && map < MAP_NUM && link >= 0 && link < 32, "false", kSource, __LINE__)) return;
  mVisited[map] |= 1u << link;
}

bool CMapData::IsVisited(int map, int link) const {
  if (map == MAP_SPILL_FROM && link >= 32 && link < 64) return (mVisited[MAP_SPILL_TO] >> (link - 32) & 1u) != 0;
  return map >= 0 && map < MAP_NUM && link >= 0 && link < 32 && (mVisited[map] >> link & 1u) != 0;
}

// Two different "no" answers: 0xFFFF means the column has no map, 0xFF means there is one but
// nothing on it is explored yet.
int CMapData::GetMapMenu(int index) const {
  if (index < 0 || index >= MAP_MENU_COLUMNS) return 0xFFFF;
  const int mission = CurrentMission();
  // Rows cover missions up to 1, 2, 3 to 13, and 14 onward; mission 5 reads row 2. The live
  // mission number is used here, not the one Update stored.
  const int row = mission <= 1 ? 0 : mission == 2 ? 1 : mission < 14 ? 2 : 3;
  const uint16_t map = Tables().menu[row][index];
  if (map == 0xFFFF) return 0xFFFF;
  return IsMapExplored(map) ? map : 0xFF;
}

int CMapData::GetMapArea(int map) const {
  const int area = map >= 0 && map < MAP_NUM ? Tables().area[map] : 255;
  KernelAssert(area != 255, "false", kSource, __LINE__);
  return area;
}

// Substitutes first and checks exploration afterwards, so it is the shown key, not the listed one,
// that must be explored. That check also bounds the drawing index below.
int CMapData::GetRoomOnMap(int map, int index) const {
  if (map < 0 || map >= MAP_NUM || index < 0 || index >= MAP_ROOM_LIST) return -1;
  const int listed = Tables().list[map][index];
  if (listed < 0) return -1;
  const int key = Substitute(map, listed, mCurrentRoom);
  if (!IsExplored(map, key)) return -1;
  if (!KernelAssert(Tables().drawing[key] >= 0, "false", kSource, __LINE__)) return -1;
  return key;
}

// Only map 13 has alternative sets, picked by the area variant; any variant other than 1 or 2 uses
// set 0. The result points into the shared table and is not the caller's to free.
const uint8_t* CMapData::FindDrawRecord(int map, int key) const {
  int set = 0;
  if (map == 13) {
    CEventMission* event = EventObject();
    const int variant = event != nullptr ? event->GetAreaVariant(CurrentMission()) : 0;
    set = variant == 1 || variant == 2 ? variant : 0;
  }
  for (const DrawRecord& record : Tables().draw) {
    if (record.set == set && ReadI16LE(record.bytes) == key && record.bytes[2] == map) return record.bytes;
  }
  return nullptr;
}

// Returns the link number at the other end, or -1 when the table has none. The scan doesn't stop
// at a match, so with several entries the last one decides.
int CMapData::GetLinkedRoom(int link, int map) const {
  if (map < 0 || map >= MAP_NUM) return -1;
  if (map == 13 && (mCurrentRoom == 61 || mCurrentRoom == 70 || mCurrentRoom == 83)) {
    CEventMission* event = EventObject();
    const int variant = event != nullptr ? event->GetAreaVariant(CurrentMission()) : 0;
    // Row 0 holds the links as asked for, rows 1 and 2 what they become under that variant: link 5
    // turns into 7 in variant 1 and into 9 in variant 2.
    static constexpr int kTurn[3][3] = {{5, 7, 9}, {7, 9, 5}, {9, 5, 7}};
    for (int i = 0; i < 3 && variant >= 1 && variant <= 2; ++i) {
      if (link == kTurn[0][i]) {
        link = kTurn[variant][i];
        // Without this break the new number would be matched again: in variant 1, link 5 would go
        // to 7, then 9, then back to 5.
        break;
      }
    }
  }
  int other = -1;
  const MapTables& t = Tables();
  for (int i = 0; i < t.linkCount[map] && t.links[map][i].a >= 0; ++i) {
    const Link& entry = t.links[map][i];
    if (entry.a == link) other = entry.b;
    if (entry.b == link) other = entry.a;
  }
  return other;
}

// Combines the flags of all table entries that touch the link. Visits and door seals are recorded
// under an entry's a end, so those tests use entry.a even when the caller asked about b.
int CMapData::GetLinkState(int link, int map) const {
  if (map < 0 || map >= MAP_NUM) return 0;
  const MapTables& t = Tables();
  CEventMission* event = EventObject();
  const int mission = CurrentMission();
  CGameMediator* mediator = GetGameContext();
  CEvent* doors = mediator != nullptr ? mediator->mpDoorEvent : nullptr;
  // The fallback of 255 can't equal a link end, which is at most 127, so no link is marked as come
  // through when there is no event object.
  const int doorMapA = event != nullptr ? event->GetDoorMap(0) : 255;
  const int doorMapB = event != nullptr ? event->GetDoorMap(1) : 255;
  int state = 0;
  for (int i = 0; i < t.linkCount[map] && t.links[map][i].a >= 0; ++i) {
    const Link& entry = t.links[map][i];
    if (entry.a != link && entry.b != link) continue;
    const bool explored = IsExplored(map, entry.keyA) || IsExplored(map, entry.keyB);
    int flags = 0;
    switch (entry.kind) {
      case 0:
        flags |= MAP_LINK_KNOWN;
        break;
      case 2:
        if (explored) flags |= MAP_LINK_KNOWN;
        break;
      case 3:
        if (explored) flags |= MAP_LINK_KNOWN;
        if (explored && IsVisited(map, entry.a)) flags |= MAP_LINK_VISITED;
        // Depends on where the player is now, not on exploration: it holds while the current room
        // is on either side of the link.
        if (map == mCurrentMap && (entry.keyA == mCurrentRoom || entry.keyB == mCurrentRoom)) flags |= MAP_LINK_SEALED_OPEN;
        break;
      case 4:
      case 5: {
        if (explored) flags |= MAP_LINK_KNOWN;
        if (explored && IsVisited(map, entry.a)) flags |= MAP_LINK_VISITED;
        if (doors != nullptr) {
          // Walks the whole door list, because several doors can match and each adds its own flag.
          for (const SDoorEvent* door = doors->BeginDoorIterate(); door != nullptr; door = doors->NextDoor()) {
            if (door->sealed != 0 && door->mapModel[0] == map && door->mapModel[1] == entry.a) {
              flags |= door->sealType != 0 ? MAP_LINK_SEALED : MAP_LINK_SEALED_OPEN;
            }
          }
        }
        // Follows the door walk so that it sees a seal already found. Kind 4 is tied to the
        // mission 3 variant and kind 5 to the mission 9 variant.
        if ((flags & MAP_LINK_SEALED) == 0 && event != nullptr &&
            ((entry.kind == 4 && event->IsMission3Variant(mission)) || (entry.kind == 5 && event->IsMission9Variant(mission)))) {
          flags |= MAP_LINK_SEALED;
        }
        if (map == 13 && (flags & MAP_LINK_KNOWN) == 0 && doorMapA == 13 && doorMapB == entry.a) {
          flags |= MAP_LINK_CAME_THROUGH;
        }
        break;
      }
      default:
        break;
    }
    // Outside the switch, so it applies to every kind, including those that set no other flag.
    if (doorMapA == map && doorMapB == entry.a) flags |= MAP_LINK_CAME_THROUGH;
    if (entry.a == link) state |= flags & 0xF;
    // The b end learns only that the player came through; known, visited and sealed show solely
    // when asking about the a end.
    if (entry.b == link) state |= flags & MAP_LINK_CAME_THROUGH;
  }
  return state;
}

int CMapData::GetMapPicture(int map) { return map >= 0 && map < MAP_NUM ? kMapPicture[map] : -1; }

// An unknown map still gets a usable scale, 0.7, with its centre at zero.
SMapView CMapData::GetMapView(int map) {
  if (map < 0 || map >= MAP_NUM) return SMapView{0.0f, 0.0f, 0.0f, DefaultScale(map)};
  const MapTables& t = Tables();
  NoteMissing(t.anyView, &gMap.viewNoted, "data2/gametables.txt has no [map-views]: every map is centred on 0, 0");
  return SMapView{t.viewX[map], t.viewY[map], t.viewZ[map], DefaultScale(map)};
}

// The map is only range-checked; the drawing depends on the key alone.
int CMapData::FindRoomPiece(int map, int key) const {
  if (map < 0 || map >= MAP_NUM || key < 0 || key >= MAP_ROOM_KEY_NUM) return -1;
  return Tables().drawing[key];
}

// Reads x at byte 3, y at byte 5 and the scale at byte 7, in thousandths: 375 gives 0.375. A scale
// of zero means the record has no view, and view is left unwritten whenever this returns false.
bool CMapData::GetRoomView(int map, int key, SMapView* view) const {
  const uint8_t* record = FindDrawRecord(map, key);
  if (record == nullptr) return false;
  const uint16_t scale = ReadU16LE(record + 7);
  if (scale == 0) return false;
  view->x = ReadI16LE(record + 3);
  view->y = ReadI16LE(record + 5);
  view->scale = static_cast<float>(scale) / kRoomScaleUnit;
  return true;
}

// Gives -1 for a bad key as well as for a room with no name line, so the caller needs one check
// only.
int CMapData::GetRoomNameIndex(int key) {
  if (key < 0 || key >= MAP_ROOM_KEY_NUM) return -1;
  const MapTables& t = Tables();
  NoteMissing(t.anyName, &gMap.nameNoted, "data2/gametables.txt has no [map-room-names]: the map lists rooms without names");
  return t.nameIndex[key];
}

int CMapData::GetMarkerPart(int marker, int map) {
  if (map < 0 || map >= MAP_NUM || marker < 0 || marker >= MAP_MARKER_NUM) return -1;
  const MapTables& t = Tables();
  NoteMissing(t.anyMarker, &gMap.markerNoted, "data2/gametables.txt has no [map-markers]: the maps show no doors");
  return t.markerPart[map][marker];
}

// Each map takes four little-endian bytes in each array. Map, room and mValid are not restored, so
// Update has to run before the current position can be relied on.
void CMapData::LoadRecord(const uint8_t explored[MAP_NUM * 4], const uint8_t visited[MAP_NUM * 4]) {
  for (int i = 0; i < MAP_NUM; ++i) {
    mExplored[i] = ReadU32LE(explored + 4 * i);
    mVisited[i] = ReadU32LE(visited + 4 * i);
  }
}

// Must mirror LoadRecord byte for byte; the spilled links need no special care because they
// already sit in an ordinary word.
void CMapData::StoreRecord(uint8_t explored[MAP_NUM * 4], uint8_t visited[MAP_NUM * 4]) const {
  for (int i = 0; i < MAP_NUM; ++i) {
    WriteU32LE(explored + 4 * i, mExplored[i]);
    WriteU32LE(visited + 4 * i, mVisited[i]);
  }
}
