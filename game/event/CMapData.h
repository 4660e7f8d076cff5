#pragma once
// The map data of a mission: which map rooms were explored and which links passed, the map and
// map room the player is in, and the answers the map screen asks for. The tables the program
// carries in part are completed from the game tables file (sections below); without them there
// is no map (noted once in the debug log).
#include <cstdint>

class GameTablesLine;

constexpr int MAP_NUM = 26;
constexpr int MAP_ROOM_KEY_NUM = 147;
constexpr int MAP_GROUP_NUM = 64;
constexpr int MAP_LINK_NUM = 20;
constexpr int MAP_MENU_ROWS = 4;
constexpr int MAP_MENU_COLUMNS = 16;
constexpr int MAP_ROOM_LIST = 20;
constexpr int MAP_DRAW_RECORD_BYTES = 16;
constexpr int MAP_MARKER_NUM = 64;
// Map 8 keeps its links 32..63 in the word of map 22.
constexpr int MAP_SPILL_FROM = 8;
constexpr int MAP_SPILL_TO = 22;

// Link state bits.
enum : int {
  MAP_LINK_KNOWN = 0x1,
  MAP_LINK_VISITED = 0x2,
  MAP_LINK_SEALED = 0x4,
  MAP_LINK_SEALED_OPEN = 0x8,
  MAP_LINK_CAME_THROUGH = 0x10,
};

// How the map screen shows a map: the centre (x, y), a depth value kept with it and the scale.
struct SMapView {
  float x;
  float y;
  float z;
  float scale;
};

constexpr int MAP_PICTURE_NUM = 7;

class CMapData {
 public:
  CMapData() { Clear(); }

  void Clear();
  void Update(int room, int mission, int height);
  bool IsExplored(int map, int key) const;
  bool IsMapExplored(int map) const;
  void SetVisited(int map, int link);
  bool IsVisited(int map, int link) const;
  // Map number of column `index` of the current mission's menu row; 0xFF when that map has no
  // explored room, 0xFFFF past the row's end.
  int GetMapMenu(int index) const;
  int GetMapArea(int map) const;
  int GetRoomOnMap(int map, int index) const;
  const uint8_t* FindDrawRecord(int map, int key) const;
  int GetLinkedRoom(int link, int map) const;
  int GetLinkState(int link, int map) const;

  // The map room a room shows as on a map (see the substitution rules).
  int Substitute(int map, int key, int current) const;
  // The map room key of a room, -1 when it is on no map.
  static int GetRoomKey(int room);
  // The map a room key shows on, by its group's candidates (-1 for a key without a group).
  int ChooseMap(int key) const;
  static int ChooseMapByGroup(int group, int mission, int height);

  // ---- The map screen's questions ----
  // The title picture (0..6) of a map, -1 outside the maps.
  static int GetMapPicture(int map);
  // The default view of a map (scales built in, centres from the tables); a map outside the
  // maps gets the centre 0, 0 at scale 0.7.
  static SMapView GetMapView(int map);
  // The piece of the map model that draws a map room: the room's drawing number, -1 when it has
  // none or the map or room is outside the tables.
  int FindRoomPiece(int map, int key) const;
  // The zoom on a map room, from its drawing record (bytes 3-4 x and 5-6 y as signed 16-bit,
  // 7-8 the scale in thousandths); false, and the view untouched, without a record or with scale 0.
  bool GetRoomView(int map, int key, SMapView* view) const;
  // The name index of a map room (message 30000 + index, room picture 1000 + index), -1 none.
  static int GetRoomNameIndex(int key);
  // Marker i of a map's marker model is link i: the model part that shows it (-1 none) and its
  // state bits (0x1 shown, 0x2 passed, 0x4 and 0x8 sealed, 0x10 where the player came in).
  static int GetMarkerPart(int marker, int map);
  int GetMarkerFlags(int marker, int map) const { return GetLinkState(marker, map); }

  bool IsValid() const { return mValid != 0; }
  int GetCurrentMap() const { return mCurrentMap; }
  int GetCurrentRoom() const { return mCurrentRoom; }

  // Save record: explored words then visited words, 104 bytes each.
  void LoadRecord(const uint8_t explored[MAP_NUM * 4], const uint8_t visited[MAP_NUM * 4]);
  void StoreRecord(uint8_t explored[MAP_NUM * 4], uint8_t visited[MAP_NUM * 4]) const;

 private:
  uint32_t mExplored[MAP_NUM];
  uint32_t mVisited[MAP_NUM];
  int16_t mCurrentRoom;
  uint8_t mCurrentMap;
  uint8_t mValid;
  int32_t mMission;
  int32_t mHeight;
};

// Sections of the game tables file:
//   [map-room-keys]   "room key"              room 0..699, key 0..146
//   [map-keys]        "key group drawing"     group 0..63, drawing number -1..32767
//   [map-choice]      "group map kind threshold" (up to four per group, in order)
//   [map-links]       "map A kind B keyA keyB" (up to 20 per map, in order)
//   [map-menu]        "row map..."            up to 16 maps
//   [map-list]        "map area key..."       area 0..6, up to 20 room keys in screen order
//   [map-bits]        "map key bit"           the explored bit of a map room
//   [map-draw]        "set key map byte x 13" the drawing records; sets 1 and 2 are map 13's
//                                             alternatives for area variants 1 and 2
//   [map-views]       "map x y z"             the centre of a map's default view
//   [map-room-names]  "key index"             index 0..999 of a map room's name and picture
//   [map-markers]     "map marker part"       marker 0..63, part 0..255 of the marker model
bool MapRoomKeyParseLine(const GameTablesLine& line);
bool MapKeyParseLine(const GameTablesLine& line);
bool MapChoiceParseLine(const GameTablesLine& line);
bool MapLinkParseLine(const GameTablesLine& line);
bool MapMenuParseLine(const GameTablesLine& line);
bool MapListParseLine(const GameTablesLine& line);
bool MapBitParseLine(const GameTablesLine& line);
bool MapDrawParseLine(const GameTablesLine& line);
bool MapViewParseLine(const GameTablesLine& line);
bool MapRoomNameParseLine(const GameTablesLine& line);
bool MapMarkerParseLine(const GameTablesLine& line);
void MapTablesReset();
