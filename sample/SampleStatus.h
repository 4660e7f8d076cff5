#pragma once
// The sample's status menu (STATUS in the pause menu): the index of its pages, the items page (the
// four tonics and charms the player carries, with their counts and a picture of the one under the
// cursor), the weapons page (the guns and the melee weapons owned and equipped, the style and its
// experience), the map page (the three rooms as pieces of one map, those entered listed by name
// and drawn, with a picture of the room under the cursor) and the file tab's index (its six
// entries with a line of help each), in the sample's letters. The file tab's pages behind its
// index have no files: an entry of the file index comes back to the file index.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/MessageWriter.h"

namespace sample {

// The index's heading, clear of the room's head-up display, which stays in the top left corner
// over the menu; its five entries by cursor value 1 to 5, their rows below the display's corner
// (layout units: the drawing area's 512 units across about its middle, y up; a 4:3 window shows
// 192 up and down) and their help lines. The label under the cursor grows about its middle and
// stays clear of its mark.
constexpr const char* SAMPLE_STATUS_HEADING = "STATUS";
constexpr float SAMPLE_STATUS_INDEX_HEADING_BOX[4] = {-70.0f, 160.0f, 30.0f, 182.0f};
constexpr const char* SAMPLE_STATUS_ENTRIES[5] = {"ITEMS", "WEAPONS", "MAP", "FILE", "EXIT"};
constexpr const char* SAMPLE_STATUS_HELP[5] = {"The items you carry: use them here.", "Your weapons and your style.",
                                               "The map of the rooms.", "Files and records.", "Back to the game."};
constexpr float SAMPLE_STATUS_ENTRY_LEFT = -180.0f;
constexpr float SAMPLE_STATUS_ENTRY_RIGHT = -30.0f;
constexpr float SAMPLE_STATUS_ENTRY_HEIGHT = 24.0f;
constexpr float SampleStatusEntryY(int entry) { return 70.0f - 40.0f * static_cast<float>(entry); }
// An entry's mark, left of its label, in the same row.
constexpr float SAMPLE_STATUS_MARK_LEFT = -228.0f;
constexpr float SAMPLE_STATUS_MARK_RIGHT = -204.0f;
// The items page's heading and the weapons page's title of its gun page, in their boxes, clear of
// the room's head-up display, which stays in the corners over the menu.
constexpr const char* SAMPLE_STATUS_ITEMS_HEADING = "ITEMS";
constexpr float SAMPLE_STATUS_HEADING_BOX[4] = {-232.0f, 74.0f, -150.0f, 94.0f};
// The items page's rows: the text rows the page writes the names on, each in a bar this many
// layout units above and below the name's middle; the names' x on the 512-wide screen.
constexpr int SAMPLE_STATUS_ITEM_ROWS = 7;
constexpr float SAMPLE_STATUS_ITEM_NAME_ROWS[SAMPLE_STATUS_ITEM_ROWS] = {40.0f, 61.0f, 81.0f, 101.0f, 121.0f, 142.0f, 162.0f};
constexpr float SAMPLE_STATUS_ITEM_NAME_X[SAMPLE_STATUS_ITEM_ROWS] = {224.0f, 232.0f, 232.0f, 224.0f, 216.0f, 196.0f, 160.0f};
constexpr float SAMPLE_STATUS_ITEM_ROW_HALF = 12.0f;
constexpr const char* SAMPLE_STATUS_GUNS_TITLE = "GUNS";
constexpr float SAMPLE_STATUS_WEAPONS_TITLE_BOX[4] = {10.0f, 148.0f, 180.0f, 168.0f};
// The weapons page's style panel on the guns' page (0) and the melee page (1), each about the line
// of experience the page writes on it (text row 178, from x 400 or 176 of the 512-wide screen):
// its left and right edges; its rows from the top, bottom and top each: the caption with the
// style's name, the level, and under the experience line the gauge.
constexpr float SAMPLE_WEAPONS_STYLE_LEFT[2] = {136.0f, -88.0f};
constexpr float SAMPLE_WEAPONS_STYLE_RIGHT[2] = {252.0f, 30.0f};
constexpr float SAMPLE_WEAPONS_STYLE_NAME_ROW[2] = {-92.0f, -78.0f};
constexpr float SAMPLE_WEAPONS_STYLE_LEVEL_ROW[2] = {-109.0f, -95.0f};
constexpr float SAMPLE_WEAPONS_STYLE_GAUGE_ROW[2] = {-140.0f, -131.0f};
constexpr float SAMPLE_WEAPONS_STYLE_CAPTION_WIDTH = 52.0f;

// The file index's six entries by cursor value 0 to 5, their rows (below the corner of the
// head-up display, which stays over the menu) and their help lines.
constexpr const char* SAMPLE_FILE_ENTRIES[6] = {"SECRETS", "FOES", "ARMS", "ITEMS", "PLACES", "LESSONS"};
constexpr const char* SAMPLE_FILE_HELP[6] = {"Missions found off the way.", "The enemies met.", "The weapons found.",
                                              "The items found.",           "The rooms seen.",  "How to play."};
constexpr float SAMPLE_FILE_ENTRY_LEFT = -180.0f;
constexpr float SAMPLE_FILE_ENTRY_RIGHT = -30.0f;
constexpr float SAMPLE_FILE_ENTRY_HEIGHT = 24.0f;
constexpr float SampleFileEntryY(int entry) { return 60.0f - 36.0f * static_cast<float>(entry); }

// The map: the sample's rooms 100 to 102 are map rooms 0 to 2 of map 2 (whose name is message
// 21000 and whose file is 2000), chosen by a map group of their own. The rooms stand in a column
// down the page's right half, a piece a room, in map units about the map's centre, which the page
// puts at SAMPLE_MAP_CENTRE in layout units at 0.7 times their size. Zoomed on a room (1.2 times)
// the map grows up and down but keeps right of the room list and the room's picture on the left.
constexpr int SAMPLE_MAP = 2;
constexpr int SAMPLE_MAP_GROUP = 10;
constexpr int SAMPLE_MAP_ROOMS = 3;
constexpr int SAMPLE_MAP_NAME_MESSAGE = 21000;
constexpr const char* SAMPLE_MAP_NAME = "SAMPLE HALLS";
constexpr const char* SAMPLE_MAP_ROOM_NAMES[SAMPLE_MAP_ROOMS] = {"FIRST ROOM", "SECOND ROOM", "LAST ROOM"};
constexpr float SAMPLE_MAP_CENTRE[2] = {100.0f, -5.0f};
constexpr float SAMPLE_MAP_SCALE = 0.7f;
constexpr float SAMPLE_MAP_ZOOM = 1.2f;
constexpr float SAMPLE_MAP_ROOM_HALF_WIDTH = 90.0f;
constexpr float SAMPLE_MAP_ROOM_HALF_HEIGHT = 30.0f;
constexpr float SAMPLE_MAP_FRAME_MARGIN = 15.0f;  // the frame about the rooms
constexpr float SampleMapRoomY(int room) { return 110.0f * static_cast<float>(1 - room); }
// The page's heading (top right, clear of the list of maps that the page writes from the top
// middle), the title picture's words (bottom right, above the guide line) and the room picture's
// panel (bottom left, under the room list), in layout units.
constexpr float SAMPLE_MAP_HEADING_BOX[4] = {170.0f, 152.0f, 230.0f, 174.0f};
constexpr float SAMPLE_MAP_TITLE_BOX[4] = {60.0f, -150.0f, 230.0f, -125.0f};
// The map's window on the page: the map, zoomed or panned, shows there, clear of the heading, the
// room list, the map's title and the guide line (panned far to the left it also reaches the room
// picture's place, the page's only other opening).
constexpr float SAMPLE_MAP_VIEW_BOX[4] = {-40.0f, -156.0f, 250.0f, 142.0f};
constexpr float SAMPLE_ROOM_PICTURE_BOX[4] = {-230.0f, -170.0f, -80.0f, -70.0f};

// The pack's files of the status menu and the [file-ids] lines that name them.
std::vector<std::pair<int, std::vector<uint8_t>>> SampleStatusFiles();
std::string SampleStatusFileIds();
// The game tables' map sections for the sample's rooms.
std::string SampleStatusMapTables();
// The texts the status pages and the shop share (the items' and weapons' guide lines, the style
// line), for the mission's message file.
std::vector<formats::MessageItem> SampleStatusTexts();

}  // namespace sample
