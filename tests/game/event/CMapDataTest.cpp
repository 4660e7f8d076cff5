/*
 * Writes small gametables.txt files into a temporary install and checks what CMapData returns for
 * the map screen: pictures, views, room pieces, names and markers. Each test writes its file
 * first, then resets the game tables so that the new text is read, and resets them again before
 * the install goes away. Values missing from the file fall back to built-in defaults or to -1.
 */
#include "game/event/CMapData.h"

#include <gtest/gtest.h>

#include "game/core/GameTables.h"
#include "rigs/TempInstall.h"

namespace {

TEST(MapDataScreenTest, TitlePicturesAndDefaultScalesOfEveryMap) {
  rigs::TempInstall install;
  // Map 3's row supplies x, y and z. Maps without a row, such as 4, keep x 0.
  install.WriteText("data2/gametables.txt", "[map-views]\n3 10 -20.5 7\n25 1 2 3\n");
  GameTablesReset();
  // Indexed by map number. If MAP_NUM grows, the added entries silently become 0, so extend this
  // list with it.
  const int pictures[MAP_NUM] = {0, 0, 0, 1, 1, 1, 1, 1, 3, 3, 3, 6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 5};
  for (int map = 0; map < MAP_NUM; ++map) {
    EXPECT_EQ(CMapData::GetMapPicture(map), pictures[map]) << map;
    // The scales come from the map number alone, and the exceptions below do not overlap, so their
    // order is free.
    float scale = 0.7f;
    if (map == 8 || map == 9 || map == 10 || map == 21 || map == 23) scale = 0.375f;
    if (map == 12 || map == 13) scale = 0.5f;
    if (map == 24) scale = 0.775f;
    if (map == 25) scale = 0.55f;
    EXPECT_FLOAT_EQ(CMapData::GetMapView(map).scale, scale) << map;
  }
  EXPECT_EQ(CMapData::GetMapPicture(-1), -1);
  EXPECT_EQ(CMapData::GetMapPicture(MAP_NUM), -1);
  const SMapView view = CMapData::GetMapView(3);
  EXPECT_FLOAT_EQ(view.x, 10.0f);
  EXPECT_FLOAT_EQ(view.y, -20.5f);
  EXPECT_FLOAT_EQ(view.z, 7.0f);
  EXPECT_FLOAT_EQ(CMapData::GetMapView(25).scale, 0.55f) << "the scale given in the file does not replace the built-in one";
  EXPECT_FLOAT_EQ(CMapData::GetMapView(4).x, 0.0f);
  GameTablesReset();
}

TEST(MapDataScreenTest, RoomPiecesZoomsNamesAndMarkersFromTheTables) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[map-keys]\n7 4 12\n"
                    "[map-draw]\n0 7 5 44 1 156 255 250 0 0 0 0 0 0 0 0\n0 8 5 1 0 1 0 0 0 0 0 0 0 0 0 0\n"
                    "[map-room-names]\n7 611\n[map-room-names]\n8 1000\n"
                    "[map-markers]\n5 3 9\n5 64 1\n"
                    "[map-links]\n5 3 0 4 7 -1\n");
  GameTablesReset();
  CMapData map;
  // Key 7 belongs to group 4, which includes map 5, and the last number of its row is the piece.
  // Key 8 has no such row and yields -1.
  EXPECT_EQ(map.FindRoomPiece(5, 7), 12);
  EXPECT_EQ(map.FindRoomPiece(5, 8), -1);
  EXPECT_EQ(map.FindRoomPiece(26, 7), -1);
  SMapView view{1.0f, 2.0f, 3.0f, 4.0f};
  ASSERT_TRUE(map.GetRoomView(5, 7, &view));
  // The offsets are signed 16-bit values, low byte first: 44 + 1 * 256 = 300, and 156 with 255 is
  // 0xFF9C, or -100. The scale is in thousandths, so 250 gives 0.25, and z is left as the caller
  // set it.
  EXPECT_FLOAT_EQ(view.x, 300.0f);
  EXPECT_FLOAT_EQ(view.y, -100.0f);
  EXPECT_FLOAT_EQ(view.z, 3.0f);
  EXPECT_FLOAT_EQ(view.scale, 0.25f);
  // The view is refilled so that the checks after both refused calls can show that a failed lookup
  // leaves it untouched.
  view = SMapView{1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_FALSE(map.GetRoomView(5, 8, &view)) << "scale 0: no zoom";
  EXPECT_FALSE(map.GetRoomView(6, 7, &view)) << "no record on that map";
  EXPECT_FLOAT_EQ(view.x, 1.0f);
  EXPECT_FLOAT_EQ(view.scale, 4.0f);
  EXPECT_EQ(CMapData::GetRoomNameIndex(7), 611);
  EXPECT_EQ(CMapData::GetRoomNameIndex(8), -1) << "index 1000 refused";
  EXPECT_EQ(CMapData::GetRoomNameIndex(MAP_ROOM_KEY_NUM), -1);
  // The arguments are marker, then map, while the file row gives map 5 first and marker 3 second.
  EXPECT_EQ(CMapData::GetMarkerPart(3, 5), 9);
  EXPECT_EQ(CMapData::GetMarkerPart(4, 5), -1);
  EXPECT_EQ(CMapData::GetMarkerPart(64, 5), -1);
  EXPECT_EQ(CMapData::GetMarkerPart(3, -1), -1);
  EXPECT_EQ(map.GetMarkerFlags(3, 5), MAP_LINK_KNOWN) << "marker 3 is link 3, always known";
  EXPECT_EQ(map.GetMarkerFlags(4, 5), 0) << "the B end of a link carries only the came-through mark";
  GameTablesReset();
}

}  // namespace
