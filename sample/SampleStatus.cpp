#include "sample/SampleStatus.h"

#include <array>

#include "high/model/CModel.h"
#include "sample/SampleSheet.h"
#include "formats/LayoutFile.h"
#include "formats/MapScreenTables.h"

namespace sample {

namespace {

using Bytes = std::vector<uint8_t>;

// The pack files of the menu's pages (logical numbers 818, 830, 6000 and the page pictures and
// weapon models after them).
constexpr int kIndexFile = 3880;
constexpr int kItemsFile = 3881;
constexpr int kWeaponsFile = 3882;
constexpr int kGunsPictureFile = 3883;
constexpr int kMeleePictureFile = 3884;
constexpr int kWeaponModelFile = 3885;  // + weapon number 0 to 10
constexpr int kFirstEquippedModelFile = 3896;
constexpr int kFileIndexFile = 3897;
// The map page's files (logical numbers 1908, 1901, 2000 and 1000 + each room's name index).
constexpr int kMapLayoutFile = 3910;
constexpr int kMapTitleFile = 3911;
constexpr int kMapFile = 3912;
constexpr int kRoomPictureFile = 3913;  // + the room's name index 0 to 2

// An index's frame: a rule under the heading and one beside the column.
SampleSheet IndexFrame() {
  SampleSheet frame(1, 2);
  const float rule[4] = {-230.0f, 152.0f, 230.0f, 155.0f};
  const float column[4] = {-10.0f, -160.0f, -7.0f, 140.0f};
  frame.Panel(0, rule);
  frame.Panel(1, column);
  return frame;
}

// An index's caption, right of the column.
SampleSheet IndexCaption(const char* text) {
  SampleSheet caption(1, 1);
  const float box[4] = {20.0f, 120.0f, 230.0f, 140.0f};
  caption.Text(0, text, box);
  return caption;
}

// ---- the index (818) ----

Bytes IndexFile() {
  // 0: the backdrop.
  SampleSheet backdrop(1, 2);
  SampleBackdrop(&backdrop, SAMPLE_STATUS_HEADING, SAMPLE_STATUS_INDEX_HEADING_BOX);
  // 1: the entries' labels, part e on joint e (e = 1 to 5) about the label's middle, which the
  // index enlarges under the cursor.
  SampleSheet labels(7, 6);
  for (int entry = 1; entry <= 5; ++entry) {
    const float y = SampleStatusEntryY(entry);
    const float box[4] = {SAMPLE_STATUS_ENTRY_LEFT, y - SAMPLE_STATUS_ENTRY_HEIGHT / 2.0f, SAMPLE_STATUS_ENTRY_RIGHT,
                          y + SAMPLE_STATUS_ENTRY_HEIGHT / 2.0f};
    labels.PlaceJoint(entry, (SAMPLE_STATUS_ENTRY_LEFT + SAMPLE_STATUS_ENTRY_RIGHT) / 2.0f, y);
    labels.Text(entry, SAMPLE_STATUS_ENTRIES[entry - 1], box, entry, true);
  }
  // 2: the frame; 3: the caption (the rival's menu hides it).
  SampleSheet frame = IndexFrame();
  SampleSheet caption = IndexCaption("FIRST CHARACTER");
  // 4: the entries' marks before the labels, part e on joint e; part 0 the index hides.
  SampleSheet icons(8, 6);
  icons.ReserveRows(24);
  icons.Cells(0, 0, 24, 24, " IWMFX", 2, true);
  for (int entry = 1; entry <= 5; ++entry) {
    const float y = SampleStatusEntryY(entry);
    const float box[4] = {SAMPLE_STATUS_MARK_LEFT, y - 12.0f, SAMPLE_STATUS_MARK_RIGHT, y + 12.0f};
    icons.PlaceJoint(entry, (SAMPLE_STATUS_MARK_LEFT + SAMPLE_STATUS_MARK_RIGHT) / 2.0f, y);
    icons.Quad(entry, box, SampleSheet::Cell(0, 0, 24, 24, entry), entry);
  }
  const float hidden[4] = {-240.0f, -200.0f, -220.0f, -180.0f};
  icons.Quad(0, hidden, SampleSheet::Cell(0, 0, 24, 24, 0));
  // Chunk 10: the entries' help.
  std::vector<formats::MessageItem> help;
  for (int entry = 0; entry < 5; ++entry) help.push_back({20000 + entry, {SAMPLE_STATUS_HELP[entry]}});
  return SampleLayoutFile({&backdrop, &labels, &frame, &caption, &icons}, true, {{10, SampleTextChunk(help)}});
}

// ---- the file index (870) ----

Bytes FileIndexFile() {
  // 0: the backdrop.
  // The heading stands clear of the room's head-up display, which stays over the menu.
  SampleSheet backdrop(1, 2);
  const float heading[4] = {-60.0f, 160.0f, 20.0f, 182.0f};
  SampleBackdrop(&backdrop, "FILE", heading);
  // 1: the entries' labels, part e + 1 on joint e + 2 (e = 0 to 5) about the label's middle, which
  // the page enlarges under the cursor; part 0 is left empty.
  SampleSheet labels(8, 7);
  for (int entry = 0; entry < 6; ++entry) {
    const float y = SampleFileEntryY(entry);
    const float box[4] = {SAMPLE_FILE_ENTRY_LEFT, y - SAMPLE_FILE_ENTRY_HEIGHT / 2.0f, SAMPLE_FILE_ENTRY_RIGHT,
                          y + SAMPLE_FILE_ENTRY_HEIGHT / 2.0f};
    labels.PlaceJoint(entry + 2, (SAMPLE_FILE_ENTRY_LEFT + SAMPLE_FILE_ENTRY_RIGHT) / 2.0f, y);
    labels.Text(entry + 1, SAMPLE_FILE_ENTRIES[entry], box, entry + 2, true);
  }
  // 2: the frame; 3: the caption (the rival's menu hides it).
  SampleSheet frame = IndexFrame();
  SampleSheet caption = IndexCaption("RECORDS");
  // 4: the entries' marks before the labels, part e on joint e + 1 (e = 0 to 5), showing cell e + 1
  // (the picture's first cell is left blank).
  SampleSheet icons(8, 6);
  icons.ReserveRows(48);
  icons.Cells(0, 0, 24, 24, " SFAIPL", 2, true);
  for (int entry = 0; entry < 6; ++entry) {
    const float y = SampleFileEntryY(entry);
    const float box[4] = {-228.0f, y - 12.0f, -204.0f, y + 12.0f};
    icons.PlaceJoint(entry + 1, -216.0f, y);
    icons.Quad(entry, box, SampleSheet::Cell(0, 0, 24, 24, entry + 1), entry + 1);
  }
  // Chunk 10: the entries' help.
  const std::vector<formats::MessageItem> help = {
      {20000, {SAMPLE_FILE_HELP[0]}}, {20001, {SAMPLE_FILE_HELP[1]}}, {20002, {SAMPLE_FILE_HELP[2]}},
      {20003, {SAMPLE_FILE_HELP[3]}}, {20004, {SAMPLE_FILE_HELP[4]}}, {20005, {SAMPLE_FILE_HELP[5]}}};
  return SampleLayoutFile({&backdrop, &labels, &frame, &caption, &icons}, true, {{10, SampleTextChunk(help)}});
}

// ---- the map page (1908, its title picture, the map and the rooms' pictures) ----

// The map page's layout, drawn in front of the page's pictures and the map: black over the whole
// page but the map's window and the room picture's place, so that the map, zoomed or panned, never
// runs over the heading, the room list or the guide line; on the black the heading and a rule
// under it. The map's name and the line under a list longer than six rooms in chunk 2.
Bytes MapLayoutFile() {
  const float* view = SAMPLE_MAP_VIEW_BOX;
  const float* room = SAMPLE_ROOM_PICTURE_BOX;
  const float masks[7][4] = {
      {-256.0f, view[3], 256.0f, 224.0f},           // above the map's window
      {-256.0f, room[3], view[0], view[3]},         // the room list's column, above its picture
      {-256.0f, room[1], room[0], room[3]},         // left of the room's picture
      {room[2], room[1], view[0], room[3]},         // between the picture and the map's window
      {view[2], room[1], 256.0f, view[3]},          // right of the map's window
      {view[0], room[1], view[2], view[1]},         // under the map's window
      {-256.0f, -224.0f, 256.0f, room[1]},          // the bottom, with the guide line's row
  };
  SampleSheet backdrop(1, 9);
  for (int part = 0; part < 7; ++part) backdrop.Panel(part, masks[part]);
  const float rule[4] = {SAMPLE_MAP_HEADING_BOX[0] - 10.0f, SAMPLE_MAP_HEADING_BOX[1] - 6.0f, SAMPLE_MAP_HEADING_BOX[2],
                         SAMPLE_MAP_HEADING_BOX[1] - 3.0f};
  const std::array<int, 4> ink = backdrop.Words("", 3, false);
  backdrop.Picture().Fill(ink[0], ink[1], ink[2], ink[3], SAMPLE_INK);
  backdrop.Quad(7, rule, {ink[0] + 1, ink[1] + 1, ink[2] - 1, ink[3] - 1});
  backdrop.Text(8, "MAP", SAMPLE_MAP_HEADING_BOX, 0, true);
  const std::vector<formats::MessageItem> texts = {{SAMPLE_MAP_NAME_MESSAGE, {SAMPLE_MAP_NAME}}, {21020, {"MORE BELOW"}}};
  return formats::PackageOfItems({backdrop.Model(), backdrop.Texture(0x80000000u), SampleTextChunk(texts)});
}

// A picture of the page: one sheet drawn from chunk 0 (model) and 1 (textures).
Bytes Picture(const SampleSheet& sheet, uint32_t panelColour = 0x80502010u) {
  return formats::PackageOfItems({sheet.Model(), sheet.Texture(panelColour)});
}

// The title picture of the sample's map: its name in the bottom right corner of the map's window,
// on black that the map, drawn behind the picture, does not show through.
Bytes MapTitleFile() {
  SampleSheet title(1, 2);
  const float panel[4] = {SAMPLE_MAP_TITLE_BOX[0] - 10.0f, SAMPLE_MAP_VIEW_BOX[1], SAMPLE_MAP_VIEW_BOX[2], SAMPLE_MAP_TITLE_BOX[3] + 7.0f};
  title.Panel(0, panel);
  title.Text(1, SAMPLE_MAP_NAME, SAMPLE_MAP_TITLE_BOX);
  return Picture(title, 0x80000000u);
}

// A room's picture under the room list: a panel in the room's colour with its name.
Bytes RoomPictureFile(int room) {
  constexpr uint32_t kRoomColour[SAMPLE_MAP_ROOMS] = {0x80203050u, 0x80204020u, 0x80402020u};
  SampleSheet picture(1, 2);
  picture.Panel(0, SAMPLE_ROOM_PICTURE_BOX);
  const float name[4] = {SAMPLE_ROOM_PICTURE_BOX[0] + 10.0f, SAMPLE_ROOM_PICTURE_BOX[1] + 30.0f,
                         SAMPLE_ROOM_PICTURE_BOX[2] - 10.0f, SAMPLE_ROOM_PICTURE_BOX[3] - 30.0f};
  picture.Text(1, SAMPLE_MAP_ROOM_NAMES[room], name);
  return Picture(picture, kRoomColour[room]);
}

// The map file: the base model (a frame about the rooms), the marker model (the two doors, part
// 0 between the first and the second room, part 1 between the second and the last), then one piece
// a room (pieces 2 to 4), a white panel the page colours, all in map units about the map's centre.
Bytes MapFile() {
  constexpr float kThick = 4.0f;
  const float h = SampleMapRoomY(0) + SAMPLE_MAP_ROOM_HALF_HEIGHT + SAMPLE_MAP_FRAME_MARGIN;
  const float w = SAMPLE_MAP_ROOM_HALF_WIDTH + SAMPLE_MAP_FRAME_MARGIN;
  SampleSheet base(1, 4);
  const float bars[4][4] = {{-w, h - kThick, w, h}, {-w, -h, w, -h + kThick}, {-w, -h, -w + kThick, h}, {w - kThick, -h, w, h}};
  for (int i = 0; i < 4; ++i) base.Panel(i, bars[i]);
  SampleSheet marker(1, SAMPLE_MAP_ROOMS - 1);
  for (int door = 0; door + 1 < SAMPLE_MAP_ROOMS; ++door) {
    const float y = (SampleMapRoomY(door) + SampleMapRoomY(door + 1)) / 2.0f;
    const float box[4] = {-14.0f, y - 6.0f, 14.0f, y + 6.0f};
    marker.Panel(door, box);
  }
  std::vector<std::vector<uint8_t>> chunks = {base.Model(), base.Texture(0x80405060u), marker.Model(),
                                              marker.Texture(0x80808080u)};
  for (int room = 0; room < SAMPLE_MAP_ROOMS; ++room) {
    SampleSheet piece(1, 1);
    const float y = SampleMapRoomY(room);
    const float box[4] = {-SAMPLE_MAP_ROOM_HALF_WIDTH, y - SAMPLE_MAP_ROOM_HALF_HEIGHT, SAMPLE_MAP_ROOM_HALF_WIDTH,
                          y + SAMPLE_MAP_ROOM_HALF_HEIGHT};
    piece.Panel(0, box);
    chunks.push_back(piece.Model());
    chunks.push_back(piece.Texture(0x80808080u));
  }
  return formats::PackageOfItems(chunks);
}

// ---- the items page (830) ----

// The rows' middles in layout units. The picture of the row's item shows left of the bars.
constexpr int kRows = SAMPLE_STATUS_ITEM_ROWS;
constexpr std::array<float, kRows> kRowMiddle = SampleTextRowMiddles(SAMPLE_STATUS_ITEM_NAME_ROWS);
constexpr float kRowHalf = SAMPLE_STATUS_ITEM_ROW_HALF;
constexpr float kBarLeft = -110.0f;
constexpr float kBarRight = 164.0f;  // clear of the display's rank emblem and orb count
// The caption and the scroll arrow under the list.
constexpr float kBelowList = -140.0f;

Bytes ItemsFile() {
  // 0: the backdrop.
  SampleSheet backdrop(1, 2);
  SampleBackdrop(&backdrop, SAMPLE_STATUS_ITEMS_HEADING, SAMPLE_STATUS_HEADING_BOX);
  // 1: the rows' bars (part r on joint r + 1, which the page heightens under the cursor), part 7
  // the caption under the list, shown from 64 texels below its own cell.
  SampleSheet bars(kRows + 2, kRows + 1);
  const float captionBox[4] = {kBarLeft, kBelowList, kBarLeft + 124.0f, kBelowList + 22.0f};
  SampleRowBars(&bars, kRowMiddle.data(), kRows, kRowHalf, kBarLeft, kBarRight, "YOU CARRY", 8, 2, captionBox);
  // 2: the rows' icons (part r on joint r + 1): the four carried items' cells, 64 texels square,
  // the screen moves each from the first cell.
  SampleSheet icons(8, 7, 256, 256);
  icons.ReserveRows(128);
  const struct {
    int left, top;
    char letter;
  } kIconCells[] = {{192, 0, '+'}, {0, 64, 'A'}, {64, 64, 'S'}, {128, 64, 'R'}};
  for (const auto& cell : kIconCells) {
    icons.Picture().Fill(cell.left + 8, cell.top + 8, cell.left + 56, cell.top + 56, SAMPLE_PANEL);
    icons.Picture().Write(cell.left + 17, cell.top + 11, std::string(1, cell.letter), 6);
  }
  // The icons stand inside the bars, before the names (the first four rows' names start 32 right
  // of the middle).
  SampleRowMarks(&icons, kRowMiddle.data(), kRows, kRowHalf - 2.0f, -66.0f, -46.0f, {0, 0, 64, 64});
  // 3: the rows' counts: a mark and two digits a row (parts 3r to 3r + 2 on joint r + 1), from the
  // digits' cells of 32 x 48 texels (the cursor's row) and the same 96 texels lower (the others).
  SampleSheet counts(8, 3 * kRows);
  counts.ReserveRows(192);
  counts.Cells(0, 0, 32, 48, "0123456789", 4);
  counts.Cells(0, 96, 32, 48, "0123456789", 3);
  counts.Cells(160, 0, 32, 48, "X", 3);
  counts.Cells(160, 96, 32, 48, "X", 2);
  SampleRowDigits(&counts, kRowMiddle.data(), kRows, kRowHalf, 3, 112.0f, 16.0f, 136.0f);
  // 4: the scroll arrow below the list, its cells (moving and resting) in the 32 x 48 grid.
  SampleSheet arrow(1, 1);
  arrow.ReserveRows(192);
  arrow.Cells(160, 48, 32, 48, "V", 4);
  arrow.Cells(160, 144, 32, 48, "V", 2);
  const float arrowBox[4] = {50.0f, kBelowList + 2.0f, 66.0f, kBelowList + 20.0f};
  arrow.Quad(0, arrowBox, {0, 0, 32, 48});
  // 5: the yellow (or gold) orbs held, tens in part 1 and ones in part 0, small digits of 24 x 40;
  // part 2 their caption.
  SampleSheet orbs(1, 3);
  const float orbCaption[4] = {-230.0f, -160.0f, -110.0f, -144.0f};
  const float orbOnes[4] = {-84.0f, -162.0f, -72.0f, -142.0f};
  const float orbTens[4] = {-98.0f, -162.0f, -86.0f, -142.0f};
  SampleOrbsHeld(&orbs, orbCaption, orbTens, orbOnes);
  // 6: the blue fragments held: part 2 the count over part 0's fixed 4 (part 1 the stroke between).
  SampleSheet fragments(1, 4);
  const float fragmentCaption[4] = {-230.0f, -186.0f, -110.0f, -170.0f};
  const float ofBox[4] = {-72.0f, -188.0f, -60.0f, -168.0f};
  const float strokeBox[4] = {-86.0f, -188.0f, -74.0f, -168.0f};
  const float countBox[4] = {-100.0f, -188.0f, -88.0f, -168.0f};
  SampleFragmentsHeld(&fragments, fragmentCaption, countBox, strokeBox, ofBox);
  // Chunk 14: the names and the answers of a use; chunk 15 the message boxes' picture.
  std::vector<formats::MessageItem> texts = {
      {20003, {"MINOR TONIC"}},  {20004, {"MAJOR TONIC"}},           {20005, {"SPIRIT TONIC"}},
      {20006, {"RALLY CHARM"}},  {20051, {"Use it?"}},               {20052, {"That is full already."}},
      {20053, {"It cannot be used here."}}};
  return SampleLayoutFile({&backdrop, &bars, &icons, &counts, &arrow, &orbs, &fragments}, true,
                          {{14, SampleTextChunk(texts)}, {15, SampleWindowPicture()}});
}

// ---- the weapons page (6000) ----

// The weapons by number (melee weapons 0 to 4, guns 5 to 9), in the page pictures' rows (below the
// display's gauges in the top left corner).
constexpr const char* kWeaponNames[10] = {"SWORD",   "STAFF",   "GAUNTLETS", "MELEE 4", "MELEE 5",
                                          "PISTOLS", "SHOTGUN", "GUN 3",     "GUN 4",   "GUN 5"};
constexpr float kListLeft = -230.0f;
constexpr float kListRight = -100.0f;
constexpr float ListRowY(int row) { return 70.0f - 30.0f * static_cast<float>(row); }

Bytes WeaponsFile() {
  // 0: the backdrop (the page's title is layout 6).
  SampleSheet backdrop(1, 2);
  const float heading[4] = {80.0f, 164.0f, 80.0f, 164.0f};
  SampleBackdrop(&backdrop, " ", heading);
  // 1: the tabs: parts 0 and 1 on the guns' page (guns lit), 2 and 3 on the melee page, over the
  // list of the page's weapons.
  SampleSheet tabs(1, 4);
  const float gunsTab[4] = {-230.0f, 96.0f, -180.0f, 112.0f};
  const float meleeTab[4] = {-170.0f, 96.0f, -104.0f, 112.0f};
  const auto tab = [&tabs](int part, const std::string& words, const float box[4], bool lit) {
    const std::array<int, 4> uv = tabs.Words(words, 2, lit);
    tabs.Quad(part, box, uv);
  };
  tab(0, "GUNS", gunsTab, true);
  tab(1, "MELEE", meleeTab, false);
  tab(2, "GUNS", gunsTab, false);
  tab(3, "MELEE", meleeTab, true);
  // 2: the captions of the two equipped weapons (parts 0 and 1 guns, 2 and 3 melee, each over the
  // place its card takes on its page), the guns' levels (4 to 6 the other gun's, 9 to 11 the gun in
  // hand's), the pages' guides (8, 7).
  SampleSheet frame(1, 12);
  const float inHand[4] = {0.0f, 124.0f, 150.0f, 140.0f};
  const float otherGun[4] = {-78.0f, -40.0f, 70.0f, -24.0f};
  const float otherMelee[4] = {78.0f, -40.0f, 226.0f, -24.0f};
  frame.Text(0, "GUN IN HAND", inHand, 0, true);
  frame.Text(1, "OTHER GUN", otherGun, 0, true);
  frame.Text(2, "WEAPON IN HAND", inHand, 0, true);
  frame.Text(3, "OTHER WEAPON", otherMelee, 0, true);
  for (int level = 0; level < 3; ++level) {
    const std::string words = "LEVEL " + std::to_string(level + 1);
    const float otherLevel[4] = {80.0f, -40.0f, 150.0f, -24.0f};
    const float handLevel[4] = {0.0f, 104.0f, 70.0f, 120.0f};
    frame.Text(4 + level, words, otherLevel, 0, true);
    frame.Text(9 + level, words, handLevel, 0, true);
  }
  const float guide[4] = {-230.0f, -186.0f, 0.0f, -172.0f};
  frame.Text(7, "N GUNS", guide, 0, true);
  frame.Text(8, "SPACE MELEE", guide, 0, true);
  // 3: the style panel's gauge, a page's pair: its trough (parts 0 and 2) and its bar (parts 1 and
  // 3, on joints 1 and 2 at the bar's left end, which the page stretches by the experience), under
  // the line of experience the page writes.
  SampleSheet style(5, 4);
  const std::array<int, 4> ink = style.Words("", 3, false);
  style.Picture().Fill(ink[0], ink[1], ink[2], ink[3], SAMPLE_INK);
  const std::array<int, 4> inkMiddle = {ink[0] + 1, ink[1] + 1, ink[2] - 1, ink[3] - 1};
  const float gaugeBottom = SAMPLE_WEAPONS_STYLE_GAUGE_ROW[0];
  const float gaugeTop = SAMPLE_WEAPONS_STYLE_GAUGE_ROW[1];
  for (int page = 0; page < 2; ++page) {
    const float left = SAMPLE_WEAPONS_STYLE_LEFT[page];
    const float right = SAMPLE_WEAPONS_STYLE_RIGHT[page];
    const float trough[4] = {left, gaugeBottom, right, gaugeTop};
    const float bar[4] = {left + 2.0f, gaugeBottom + 2.0f, right - 2.0f, gaugeTop - 2.0f};
    style.PlaceJoint(1 + page, left + 2.0f, (gaugeBottom + gaugeTop) / 2.0f);
    style.Panel(2 * page, trough);
    style.Quad(2 * page + 1, bar, inkMiddle, 1 + page);
  }
  // 4: the style's name and level over the gauge: parts 2, 3, 1, 4, 5, 6 name styles 0 to 5 on the
  // guns' page, 12, 13, 11, 14, 15, 16 on the melee page; 0 and 10 the caption; 7 to 9 and 17 to
  // 19 the level.
  SampleSheet names(1, 20);
  constexpr int kNamePart[6] = {2, 3, 1, 4, 5, 6};
  constexpr const char* kStyleNames[6] = {"BLADE", "SHOT", "DODGE", "GUARD", "SPEED", "POWER"};
  for (int page = 0; page < 2; ++page) {
    const float left = SAMPLE_WEAPONS_STYLE_LEFT[page];
    const float* row = SAMPLE_WEAPONS_STYLE_NAME_ROW;
    const float caption[4] = {left, row[0], left + SAMPLE_WEAPONS_STYLE_CAPTION_WIDTH, row[1]};
    const float name[4] = {left + SAMPLE_WEAPONS_STYLE_CAPTION_WIDTH + 6.0f, row[0], SAMPLE_WEAPONS_STYLE_RIGHT[page], row[1]};
    const float levelBox[4] = {left, SAMPLE_WEAPONS_STYLE_LEVEL_ROW[0], left + 80.0f, SAMPLE_WEAPONS_STYLE_LEVEL_ROW[1]};
    names.Text(10 * page, "STYLE", caption, 0, true);
    for (int s = 0; s < 6; ++s) names.Text(kNamePart[s] + 10 * page, kStyleNames[s], name, 0, true);
    for (int level = 0; level < 3; ++level) {
      names.Text(7 + level + 10 * page, "LEVEL " + std::to_string(level + 1), levelBox, 0, true);
    }
  }
  // 5: the equipped marks beside the pictures' rows, part w for weapon w.
  SampleSheet marks(1, 10);
  for (int weapon = 0; weapon < 10; ++weapon) {
    const float y = ListRowY(weapon % 5);
    const float box[4] = {kListRight + 4.0f, y - 8.0f, kListRight + 16.0f, y + 8.0f};
    marks.Text(weapon, "E", box);
  }
  // 6: the page's title: part 0 the guns', part 1 the melee weapons'.
  SampleSheet title(1, 2);
  title.Text(0, SAMPLE_STATUS_GUNS_TITLE, SAMPLE_STATUS_WEAPONS_TITLE_BOX, 0, true);
  title.Text(1, "MELEE WEAPONS", SAMPLE_STATUS_WEAPONS_TITLE_BOX, 0, true);
  // The gauge's trough a darker blue than the page, so that it shows while the bar is empty.
  const std::vector<const SampleSheet*> sheets = {&backdrop, &tabs, &frame, &style, &names, &marks, &title};
  std::vector<Bytes> chunks;
  for (const SampleSheet* sheet : sheets) {
    chunks.push_back(sheet->Model());
    chunks.push_back(sheet == &style ? sheet->Texture(0x80300C04u) : sheet->Texture());
  }
  return formats::PackageOfItems(chunks);
}

// A page picture: the page's five weapons in a column (part i the page's weapon i), which the page
// shows for the weapons owned. Model in chunk 0, textures in chunk 1.
Bytes PagePicture(int firstWeapon) {
  SampleSheet list(1, 5);
  for (int i = 0; i < 5; ++i) {
    const float y = ListRowY(i);
    const float box[4] = {kListLeft, y - 10.0f, kListRight, y + 10.0f};
    list.Text(i, kWeaponNames[firstWeapon + i], box, 0, true);
  }
  return formats::PackageOfItems({list.Model(), list.Texture()});
}

// A weapon's card, drawn where the page puts an equipped weapon: its name on a panel. Model in
// chunk 0, textures in chunk 1.
Bytes WeaponModel(const std::string& words) {
  SampleSheet card(1, 2);
  const float panel[4] = {0.0f, 40.0f, 150.0f, 100.0f};
  const float name[4] = {10.0f, 58.0f, 140.0f, 82.0f};
  card.Panel(0, panel);
  card.Text(1, words, name);
  return formats::PackageOfItems({card.Model(), card.Texture(0x80603020u)});
}

}  // namespace

std::vector<std::pair<int, std::vector<uint8_t>>> SampleStatusFiles() {
  std::vector<std::pair<int, Bytes>> files = {{kIndexFile, IndexFile()},
                                              {kItemsFile, ItemsFile()},
                                              {kWeaponsFile, WeaponsFile()},
                                              {kGunsPictureFile, PagePicture(5)},
                                              {kMeleePictureFile, PagePicture(0)},
                                              {kFileIndexFile, FileIndexFile()},
                                              {kMapLayoutFile, MapLayoutFile()},
                                              {kMapTitleFile, MapTitleFile()},
                                              {kMapFile, MapFile()}};
  for (int room = 0; room < SAMPLE_MAP_ROOMS; ++room) files.emplace_back(kRoomPictureFile + room, RoomPictureFile(room));
  for (int weapon = 0; weapon < 10; ++weapon) files.emplace_back(kWeaponModelFile + weapon, WeaponModel(kWeaponNames[weapon]));
  files.emplace_back(kWeaponModelFile + 10, WeaponModel("WEAPON 11"));
  files.emplace_back(kFirstEquippedModelFile, WeaponModel(kWeaponNames[0]));
  return files;
}

std::string SampleStatusFileIds() {
  const auto fixed = SampleFixedFileId;
  std::string ids = fixed(818, kIndexFile) + fixed(830, kItemsFile) + fixed(6000, kWeaponsFile) +
                    fixed(6003, kGunsPictureFile) + fixed(6002, kMeleePictureFile);
  // The weapon models by weapon number: 6033 to 6037 the melee weapons, 6027 to 6032 the others.
  constexpr int kModelIds[11] = {6033, 6034, 6035, 6036, 6037, 6027, 6028, 6029, 6030, 6031, 6032};
  for (int weapon = 0; weapon < 11; ++weapon) ids += fixed(kModelIds[weapon], kWeaponModelFile + weapon);
  ids += fixed(6038, kFirstEquippedModelFile);
  ids += fixed(870, kFileIndexFile);
  ids += fixed(1908, kMapLayoutFile) + fixed(1901, kMapTitleFile) + fixed(2000, kMapFile);
  for (int room = 0; room < SAMPLE_MAP_ROOMS; ++room) ids += fixed(1000 + room, kRoomPictureFile + room);
  return ids;
}

std::string SampleStatusMapTables() {
  // The rooms are map rooms 0 to 2 (name indices 0 to 2, pieces 2 to 4) of map 2, on the map menu
  // of the first missions; the map is centred at its place on the page.
  const std::string map = std::to_string(SAMPLE_MAP);
  std::string text = formats::MapScreenTables(SAMPLE_MAP, 0, SAMPLE_MAP_ROOMS, SAMPLE_MAP_GROUP);
  text += "[map-menu]\n0 " + map + "\n";
  text += "[map-views]\n" + map + " " + std::to_string(static_cast<int>(SAMPLE_MAP_CENTRE[0])) + " " +
          std::to_string(static_cast<int>(SAMPLE_MAP_CENTRE[1])) + " 0\n";
  // The zoom on a room puts it at the map's centre at 1.2 times its size: x, y (signed, low byte
  // first) and the scale in thousandths, in a room's drawing record of 13 bytes.
  text += "[map-draw]\n";
  const auto bytes = [](int value) {
    const int v = value & 0xFFFF;
    return std::to_string(v & 0xFF) + " " + std::to_string(v >> 8);
  };
  for (int room = 0; room < SAMPLE_MAP_ROOMS; ++room) {
    const int x = static_cast<int>(SAMPLE_MAP_CENTRE[0]);
    const int y = static_cast<int>(SAMPLE_MAP_CENTRE[1] - SAMPLE_MAP_ZOOM * SampleMapRoomY(room));
    text += "0 " + std::to_string(room) + " " + map + " " + bytes(x) + " " + bytes(y) + " " +
            bytes(static_cast<int>(SAMPLE_MAP_ZOOM * 1000.0f)) + " 0 0 0 0 0 0 0\n";
  }
  // The doors: link d, on the side of room d (its far side is link 8 + d), leads to room d + 1; it
  // is known once either room is entered and shown by marker part d.
  text += "[map-links]\n";
  for (int door = 0; door + 1 < SAMPLE_MAP_ROOMS; ++door) {
    text += map + " " + std::to_string(door) + " 2 " + std::to_string(8 + door) + " " + std::to_string(door) + " " +
            std::to_string(door + 1) + "\n";
  }
  text += "[map-markers]\n";
  for (int door = 0; door + 1 < SAMPLE_MAP_ROOMS; ++door) text += map + " " + std::to_string(door) + " " + std::to_string(door) + "\n";
  return text;
}

std::vector<formats::MessageItem> SampleStatusTexts() {
  return {
      // The pages' guides, on the bottom line.
      {12551, {"K CHOOSE   I ABOUT   J BACK"}},
      {12552, {"N AND SPACE TURN THE PAGE   J BACK"}},
      // The menus' guide line of a list (the map page's list of maps, the file index), and the map
      // page's in a map's room view.
      {12550, {"K CHOOSE   J BACK"}},
      {12556, {"K ZOOM   J MAPS"}},
      // The names of the map's rooms, by name index.
      {30000, {SAMPLE_MAP_ROOM_NAMES[0]}},
      {30001, {SAMPLE_MAP_ROOM_NAMES[1]}},
      {30002, {SAMPLE_MAP_ROOM_NAMES[2]}},
      // The style's experience: "EXP <done> OF <to the next level>".
      {12540, {"EXP <N00>"}},
      {12542, {" OF "}},
      {12541, {"<N01>"}},
      // The shop's answer for an item held as many times as it can be.
      {11059, {"You hold as many as you can."}},
  };
}

}  // namespace sample
