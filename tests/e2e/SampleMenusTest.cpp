// The menus a player opens from a room: the status menu with its pages, and the customize shop.
#include "tests/e2e/SampleGameTest.h"

#include "game/ui/status/CUIDStatusFile.h"
#include "game/ui/status/CUIDStatusIndex.h"
#include "game/ui/status/CUIDStatusItem.h"
#include "game/ui/status/CUIDStatusMap.h"
#include "game/ui/status/CUIDStatusWeapon.h"
#include "sample/SampleSheet.h"
#include "sample/SampleShop.h"
#include "sample/SampleStatus.h"

namespace sample_e2e {
namespace {

// START (Escape) pauses the room; the menu opens with its cursor on STATUS.
void Pause(rigs::GameRun& game) {
  game.pad().Keys({host::KEY_ESCAPE});
  game.Frame();
  game.pad().Keys({});
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_PAUSE && FindScreen<CUIDPause>() != nullptr; }, 60),
            0);
}

// A list page's names in their bars: each name's inked rows, looked for half a bar either side of
// it, lie inside its row's bar (the bar runs `half` layout units up and down from the middle of the
// name's line).
void ExpectNamesInBars(const Shot& shot, const float* nameRows, const float* nameX, int rows, float half) {
  const HudScreen screen{shot.width, shot.height};
  for (int row = 0; row < rows; ++row) {
    const float middle = sample::SampleTextRowMiddle(nameRows[row]);
    const float left = nameX[row] - 256.0f;
    int top = -1;
    int bottom = -1;
    for (int y = screen.Row(middle + 1.5f * half); y <= screen.Row(middle - 1.5f * half); ++y) {
      for (int x = screen.Column(left); x < screen.Column(left + 80.0f); ++x) {
        if (Brightness(shot.pixels[static_cast<size_t>(y) * shot.width + x]) <= kMenuInk) continue;
        if (top < 0) top = y;
        bottom = y;
      }
    }
    ASSERT_GE(top, 0) << "row " << row << " shows no name by its bar";
    EXPECT_GE(top, screen.Row(middle + half)) << "row " << row << "'s name rises above its bar";
    EXPECT_LE(bottom, screen.Row(middle - half)) << "row " << row << "'s name sinks below its bar";
  }
}

// Decide on the pause menu's STATUS until the status menu's index takes input.
void OpenStatusIndex(rigs::GameRun& game) {
  constexpr int kIndexMenu = 1;
  ASSERT_GE(Drive(game, [] { return PageReady<CUIDStatusIndex>(kIndexMenu) != nullptr; }, 300,
                  [&game] { if (FindScreen<CUIDStatusIndex>() == nullptr) game.pad().Button(kDecideButton, true); }),
            0)
      << "room state " << rigs::GameRun::Room()->GetState() << "\n" << WinDebugLogText();
}

// The status menu's way in and out, on the whole-game fixture's pad steps.
struct StatusMenu : SampleGameTest {
  // A new game's first room, settled, then its pause menu.
  static void PauseInFirstRoom(rigs::GameRun& game) {
    EnterFirstRoom(game);
    if (::testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < 30; ++i) game.Frame();
    Pause(game);
  }
  // From the status index: cancel leaves the menu for the pause menu, and START resumes play in
  // `room`.
  static void LeaveForRoom(rigs::GameRun& game, int room) {
    Press(game, kCancelButton);
    ASSERT_GE(game.RunUntil([] { return rigs::GameRun::Room()->GetState() == GAME_MAIN_PAUSE && FindScreen<CUIDPause>() != nullptr; },
                            300),
              0)
        << "room state " << rigs::GameRun::Room()->GetState();
    for (int i = 0; i < 30; ++i) game.Frame();
    game.pad().Keys({host::KEY_ESCAPE});
    game.Frame();
    game.pad().Keys({});
    EXPECT_GE(game.RunUntil(InRoom(room), 300), 0) << "room state " << rigs::GameRun::Room()->GetState();
    for (int i = 0; i < 60; ++i) game.Frame();
  }
};

// Ending the program while the pause menu is open gives every block of the game's heaps back.
TEST_F(SampleGameTest, EndingTheProgramWithThePauseMenuOpenGivesEveryBlockBack) {
  {
    rigs::GameRun game(Folder());
    StatusMenu::PauseInFirstRoom(game);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 10; ++i) game.Frame();
  }
  EXPECT_EQ(rigs::GameRun::TakeHeldAtEnd(), "");
}

TEST_F(SampleGameTest, StatusInThePauseMenuOpensTheIndexAndItsItemsAndWeaponsPages) {
  rigs::GameRun game(Folder());
  StatusMenu::PauseInFirstRoom(game);
  if (HasFatalFailure()) return;
  ASSERT_EQ(FindScreen<CUIDPause>()->mCursor, UID_PAUSE_STATUS);

  // Decide on STATUS: the room turns to its status state and the index opens on its first entry.
  constexpr int kIndexMenu = 1;
  OpenStatusIndex(game);
  if (HasFatalFailure()) return;
  EXPECT_EQ(rigs::GameRun::Room()->GetState(), GAME_MAIN_STATUS);

  // The five entries in the sample's letters, a row each: the one under the cursor lit (0xC0 of
  // 0x80) and enlarged about its middle (1.2 across, 1.5 up), the others dim (0x40).
  const auto entryBoxLeftLit = [] {
    const float middle = (sample::SAMPLE_STATUS_ENTRY_LEFT + sample::SAMPLE_STATUS_ENTRY_RIGHT) / 2.0f;
    return middle - (sample::SAMPLE_STATUS_ENTRY_RIGHT - sample::SAMPLE_STATUS_ENTRY_LEFT) / 2.0f * 1.2f;
  };
  const auto entryBox = [](int entry, bool lit) {
    const float y = sample::SampleStatusEntryY(entry);
    const float middle = (sample::SAMPLE_STATUS_ENTRY_LEFT + sample::SAMPLE_STATUS_ENTRY_RIGHT) / 2.0f;
    const float halfWidth = (sample::SAMPLE_STATUS_ENTRY_RIGHT - sample::SAMPLE_STATUS_ENTRY_LEFT) / 2.0f * (lit ? 1.2f : 1.0f);
    const float halfHeight = sample::SAMPLE_STATUS_ENTRY_HEIGHT / 2.0f * (lit ? 1.5f : 1.0f);
    return std::array<float, 4>{middle - halfWidth, y - halfHeight, middle + halfWidth, y + halfHeight};
  };
  // The lit label grows about its middle and its mark about its own: a gap stays between them.
  const auto gapBox = [&entryBoxLeftLit](int entry) {
    const float y = sample::SampleStatusEntryY(entry);
    const float markRight = (sample::SAMPLE_STATUS_MARK_LEFT + sample::SAMPLE_STATUS_MARK_RIGHT) / 2.0f +
                            (sample::SAMPLE_STATUS_MARK_RIGHT - sample::SAMPLE_STATUS_MARK_LEFT) / 2.0f * 1.2f;
    const float halfHeight = sample::SAMPLE_STATUS_ENTRY_HEIGHT / 2.0f * 1.5f;
    return std::array<float, 4>{markRight + 1.0f, y - halfHeight, entryBoxLeftLit(), y + halfHeight};
  };
  const auto expectIndexOn = [&](int cursor) {
    ASSERT_EQ(PageReady<CUIDStatusIndex>(kIndexMenu)->GetCursor(), cursor);
    ASSERT_TRUE(RunToDrawnFrame(game, entryBox(cursor, true).data(), kMenuInk));
    const Shot shot(game);
    for (int entry = 1; entry <= 5; ++entry) {
      ExpectMenuWord(shot, entryBox(entry, entry == cursor).data(), sample::SAMPLE_STATUS_ENTRIES[entry - 1], entry == cursor,
                     kMenuSelected);
    }
    EXPECT_EQ(shot.Read(gapBox(cursor).data(), kMenuInk).letters, 0) << "the lit label runs into its mark";
    // The heading stands clear of the head-up display, which stays over the menu.
    EXPECT_EQ(shot.Read(sample::SAMPLE_STATUS_INDEX_HEADING_BOX, kMenuInk).letters, Letters(sample::SAMPLE_STATUS_HEADING));
  };
  expectIndexOn(1);
  if (HasFatalFailure()) return;
  // Each entry's help line is the index's own, registered from its file.
  for (int entry = 1; entry <= 5; ++entry) {
    ASSERT_NE(gMessageMgr.Find(20000 + entry - 1), nullptr) << entry;
    EXPECT_STREQ(gMessageMgr.Find(20000 + entry - 1), sample::SAMPLE_STATUS_HELP[entry - 1]) << entry;
  }
  WriteDocsPicture(game, "sample-status-index");

  // ITEMS: the items page lists the four things a player carries (shop entries 0 to 3), its heading
  // in the sample's letters, the names registered from the page's file.
  constexpr int kItemsList = 2;
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusItem>(kItemsList) != nullptr; }, 300), 0) << WinDebugLogText();
  const CUIDStatusItem* items = FindScreen<CUIDStatusItem>();
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(items->mList[slot], slot);
  EXPECT_EQ(items->mList[4], -1) << "no key items";
  for (int name = 20003; name <= 20006; ++name) EXPECT_NE(gMessageMgr.Find(name), nullptr) << name;
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_STATUS_HEADING_BOX, kMenuInk));
  EXPECT_EQ(Shot(game).Read(sample::SAMPLE_STATUS_HEADING_BOX, kMenuInk).letters, Letters(sample::SAMPLE_STATUS_ITEMS_HEADING));
  ExpectNamesInBars(Shot(game), sample::SAMPLE_STATUS_ITEM_NAME_ROWS, sample::SAMPLE_STATUS_ITEM_NAME_X, 4,
                    sample::SAMPLE_STATUS_ITEM_ROW_HALF);
  WriteDocsPicture(game, "sample-status-items");

  // Cancel comes back to the index, its cursor on the page left; down and decide open WEAPONS: the
  // gun page first, titled in the sample's letters.
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusIndex>(kIndexMenu) != nullptr; }, 300), 0) << WinDebugLogText();
  expectIndexOn(1);
  Press(game, 0, kHatDown);
  expectIndexOn(2);
  if (HasFatalFailure()) return;
  constexpr int kWeaponsInput = 2;
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusWeapon>(kWeaponsInput) != nullptr; }, 300), 0) << WinDebugLogText();
  EXPECT_EQ(FindScreen<CUIDStatusWeapon>()->mPage, 0);
  // The menu holds the screen black until the page has built, then fades it in.
  ASSERT_GE(game.RunUntil([&game] { return Shot(game).Read(sample::SAMPLE_STATUS_WEAPONS_TITLE_BOX, kMenuInk).letters > 0; }, 60), 0);
  for (int i = 0; i < 20; ++i) game.Frame();
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_STATUS_WEAPONS_TITLE_BOX, kMenuInk));
  EXPECT_EQ(Shot(game).Read(sample::SAMPLE_STATUS_WEAPONS_TITLE_BOX, kMenuInk).letters, Letters(sample::SAMPLE_STATUS_GUNS_TITLE));
  // The style panel of the page: the caption with the style's name and its level, and on it the
  // line the page writes from x 400 on the guns' page and 176 on the melee page (of the 512-wide
  // screen), at text row 178: a new game's style at level 1 with none of the 30000 points that
  // end it, over the gauge's empty trough.
  const auto expectStylePanel = [&game](int page) {
    const float left = sample::SAMPLE_WEAPONS_STYLE_LEFT[page];
    const float right = sample::SAMPLE_WEAPONS_STYLE_RIGHT[page];
    const float* name = sample::SAMPLE_WEAPONS_STYLE_NAME_ROW;
    const float* level = sample::SAMPLE_WEAPONS_STYLE_LEVEL_ROW;
    const float* gauge = sample::SAMPLE_WEAPONS_STYLE_GAUGE_ROW;
    const float captionBox[4] = {left, name[0], left + sample::SAMPLE_WEAPONS_STYLE_CAPTION_WIDTH, name[1]};
    const float nameBox[4] = {left + sample::SAMPLE_WEAPONS_STYLE_CAPTION_WIDTH + 2.0f, name[0], right, name[1]};
    const float levelBox[4] = {left, level[0], right, level[1]};
    const float lineMiddle = sample::SampleTextRowMiddle(178.0f);
    const float lineX = (page == 0 ? 400.0f : 176.0f) - 256.0f;
    const float line[4] = {left, lineMiddle - 8.0f, right, lineMiddle + 8.0f};
    const float beforeLine[4] = {left - 60.0f, lineMiddle - 8.0f, left, lineMiddle + 8.0f};
    ASSERT_GE(lineX, left) << "the line starts on the panel";
    const Shot shot(game);
    EXPECT_EQ(shot.Read(captionBox, kMenuInk).letters, Letters("STYLE")) << "page " << page;
    EXPECT_GT(shot.Read(nameBox, kMenuInk).letters, 3) << "page " << page << ": the style's name";
    EXPECT_EQ(shot.Read(levelBox, kMenuInk).letters, Letters("LEVEL 1")) << "page " << page;
    EXPECT_EQ(shot.Read(line, kMenuInk).letters, Letters("EXP 0 OF 30000")) << "page " << page;
    EXPECT_EQ(shot.Read(beforeLine, kMenuInk).letters, 0) << "page " << page << ": the line runs off its panel";
    const HudScreen screen{shot.width, shot.height};
    const uint32_t trough =
        shot.pixels[static_cast<size_t>(screen.Row((gauge[0] + gauge[1]) / 2.0f)) * shot.width + screen.Column((left + right) / 2.0f)];
    EXPECT_TRUE(Red8(trough) < 24 && Blue8(trough) > 70 && Blue8(trough) < 120) << "page " << page << std::hex << ": " << trough;
  };
  expectStylePanel(0);
  WriteDocsPicture(game, "sample-status-weapons");
  // R1 turns to the melee page, where the panel stands on the left half.
  constexpr int kR1Button = 5;
  Press(game, kR1Button);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusWeapon>(kWeaponsInput) != nullptr && FindScreen<CUIDStatusWeapon>()->mShownPage == 1; },
                          120),
            0);
  for (int i = 0; i < 10; ++i) game.Frame();
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_STATUS_WEAPONS_TITLE_BOX, kMenuInk));
  expectStylePanel(1);

  // Cancel twice: back to the index, then out of the menu to the pause menu again; START resumes
  // play.
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusIndex>(kIndexMenu) != nullptr; }, 300), 0) << WinDebugLogText();
  StatusMenu::LeaveForRoom(game, sample::SAMPLE_FIRST_ROOM);
}

// The file tab: FILE on the index opens its index of six entries in the sample's letters, the one
// under the cursor lit and enlarged, each with its line of help; the sample has no pages behind
// them, so deciding on one comes back to the file index on that entry; cancel goes back to the
// status index on FILE.
TEST_F(SampleGameTest, FileOnTheStatusIndexOpensTheFileIndexOfSixEntries) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 30; ++i) game.Frame();
  Pause(game);
  if (HasFatalFailure()) return;
  constexpr int kIndexMenu = 1;
  constexpr int kFileEntry = 4;
  OpenStatusIndex(game);
  if (HasFatalFailure()) return;
  for (int down = 1; down < kFileEntry; ++down) Press(game, 0, kHatDown);
  ASSERT_EQ(PageReady<CUIDStatusIndex>(kIndexMenu)->GetCursor(), kFileEntry);

  constexpr int kFileMenu = 1;
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusFile>(kFileMenu) != nullptr; }, 300), 0) << WinDebugLogText();
  const auto entryBox = [](int entry, bool lit) {
    const float y = sample::SampleFileEntryY(entry);
    const float middle = (sample::SAMPLE_FILE_ENTRY_LEFT + sample::SAMPLE_FILE_ENTRY_RIGHT) / 2.0f;
    const float halfWidth = (sample::SAMPLE_FILE_ENTRY_RIGHT - sample::SAMPLE_FILE_ENTRY_LEFT) / 2.0f * (lit ? 1.2f : 1.0f);
    const float halfHeight = sample::SAMPLE_FILE_ENTRY_HEIGHT / 2.0f * (lit ? 1.5f : 1.0f);
    return std::array<float, 4>{middle - halfWidth, y - halfHeight, middle + halfWidth, y + halfHeight};
  };
  const auto expectFileIndexOn = [&](int cursor) {
    ASSERT_EQ(PageReady<CUIDStatusFile>(kFileMenu)->GetCursor(), cursor);
    ASSERT_TRUE(RunToDrawnFrame(game, entryBox(cursor, true).data(), kMenuInk));
    const Shot shot(game);
    for (int entry = 0; entry < 6; ++entry) {
      ExpectMenuWord(shot, entryBox(entry, entry == cursor).data(), sample::SAMPLE_FILE_ENTRIES[entry], entry == cursor,
                     kMenuSelected);
    }
  };
  expectFileIndexOn(0);
  if (HasFatalFailure()) return;
  // The help lines, registered from the page's file.
  for (int entry = 0; entry < 6; ++entry) EXPECT_NE(gMessageMgr.Find(20000 + entry), nullptr) << entry;
  Press(game, 0, kHatDown);
  expectFileIndexOn(1);
  if (HasFatalFailure()) return;

  // Decide: the page's files are not in the sample; the file index comes back on the entry.
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return FindScreen<CUIDStatusFile>() == nullptr; }, 120), 0);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusFile>(kFileMenu) != nullptr; }, 300), 0)
      << "room state " << rigs::GameRun::Room()->GetState() << "\n" << WinDebugLogText();
  expectFileIndexOn(1);
  if (HasFatalFailure()) return;

  // Cancel: the status index on FILE; cancel again: the pause menu.
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusIndex>(kIndexMenu) != nullptr; }, 300), 0) << WinDebugLogText();
  EXPECT_EQ(PageReady<CUIDStatusIndex>(kIndexMenu)->GetCursor(), kFileEntry);
  StatusMenu::LeaveForRoom(game, sample::SAMPLE_FIRST_ROOM);
}

// The map tab: after the first room and into the second, MAP on the index opens the map page in
// the room view of the sample's map on the player's room: the two rooms entered are listed by name
// and drawn as pieces, the player's room pulsing orange under the cursor, the first room grey, the
// last room (never entered) neither listed nor drawn. Cancel goes back to the list of maps, cancel
// again to the status index on MAP.
TEST_F(SampleGameTest, MapOnTheStatusIndexShowsTheRoomsEnteredOnTheSamplesMap) {
  rigs::GameRun game(Folder());
  EnterFirstRoom(game);
  if (HasFatalFailure()) return;
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0)
      << WinDebugLogText();
  game.pad().Release();
  for (int i = 0; i < 30; ++i) game.Frame();
  Pause(game);
  if (HasFatalFailure()) return;
  constexpr int kIndexMenu = 1;
  constexpr int kMapEntry = 3;
  OpenStatusIndex(game);
  if (HasFatalFailure()) return;
  for (int down = 1; down < kMapEntry; ++down) Press(game, 0, kHatDown);
  ASSERT_EQ(PageReady<CUIDStatusIndex>(kIndexMenu)->GetCursor(), kMapEntry);

  // Decide: the page opens in the room view once the map has faded in whole.
  Press(game, kDecideButton);
  const auto roomView = [] {
    CUIDStatusMap* page = PageReady<CUIDStatusMap>(CUIDStatusMap::STEP_ROOM_VIEW);
    return page != nullptr && page->mPhase == 1 && page->GetModelSlot().state == 2 && page->GetSlot(1).state == 4 &&
                   page->GetRoomPicture().state == 0 && page->GetRoomPicture().shown != 0
               ? page
               : nullptr;
  };
  ASSERT_GE(game.RunUntil([&] { return roomView() != nullptr; }, 300), 0)
      << "room state " << rigs::GameRun::Room()->GetState() << "\n" << WinDebugLogText();
  CUIDStatusMap* page = roomView();
  EXPECT_EQ(page->mSelectedMap, sample::SAMPLE_MAP);
  EXPECT_EQ(page->mMapList[0], sample::SAMPLE_MAP);
  EXPECT_EQ(page->mMapList[1], -1);
  // Map rooms 0 and 1 (the first and second rooms) listed; the cursor on the second.
  EXPECT_EQ(page->mRoomList[0], 0);
  EXPECT_EQ(page->mRoomList[1], 1);
  EXPECT_EQ(page->mRoomList[2], -1) << "the last room was never entered";
  EXPECT_EQ(page->mRoomCursor, 1);
  EXPECT_EQ(page->mRoomUnderCursor, 1);
  EXPECT_EQ(page->GetRoomPicture().loaded, 1);
  EXPECT_EQ(page->GetSlot(0).shown, 1);
  EXPECT_EQ(page->GetSlot(1).shown, 1);
  EXPECT_EQ(page->GetSlot(2).shown, 0);
  // The rooms' names (messages 30000 + name index) and the map's, registered from the page's file.
  for (int room = 0; room < 2; ++room) EXPECT_NE(gMessageMgr.Find(30000 + room), nullptr) << room;
  EXPECT_NE(gMessageMgr.Find(sample::SAMPLE_MAP_NAME_MESSAGE), nullptr);

  // On screen: the pieces where the map puts them, the player's orange, the first room grey, no
  // piece where the last room stands.
  const auto pieceAt = [](int room) {
    const float y = sample::SAMPLE_MAP_CENTRE[1] + sample::SAMPLE_MAP_SCALE * sample::SampleMapRoomY(room);
    return std::array<float, 2>{sample::SAMPLE_MAP_CENTRE[0], y};
  };
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_MAP_HEADING_BOX, kMenuInk));
  const Shot shot(game);
  WriteDocsPicture(game, "sample-status-map");
  const HudScreen screen{shot.width, shot.height};
  const auto pixel = [&](std::array<float, 2> at) {
    return shot.pixels[static_cast<size_t>(screen.Row(at[1])) * shot.width + screen.Column(at[0])];
  };
  const uint32_t second = pixel(pieceAt(1));
  EXPECT_GT(Red8(second), Blue8(second) + 80) << std::hex << second << ": the player's room in orange";
  EXPECT_GT(Green8(second), Blue8(second)) << std::hex << second;
  const uint32_t first = pixel(pieceAt(0));
  EXPECT_GT(Brightness(first), 60) << std::hex << first << ": an entered room in grey";
  EXPECT_LT(std::abs(Red8(first) - Blue8(first)), 16) << std::hex << first;
  const uint32_t last = pixel(pieceAt(2));
  EXPECT_LT(Brightness(last), 40) << std::hex << last << ": no piece for a room never entered";
  // The picture of the room under the cursor: the second room's, a green panel.
  const float* box = sample::SAMPLE_ROOM_PICTURE_BOX;
  const uint32_t picture = pixel({box[0] + 4.0f, box[3] - 4.0f});
  EXPECT_GT(Green8(picture), Red8(picture) + 30) << std::hex << picture;
  // The guide line stands on the screen's bottom text row, right-aligned to x 472 of the 512-wide
  // screen (216 right of the centre): its letters lie in the screen's last rows.
  int guideInk = 0;
  for (int row = screen.Row(-160.0f); row < shot.height; ++row) {
    for (int column = screen.Column(40.0f); column < screen.Column(216.0f); ++column) {
      const uint32_t p = shot.pixels[static_cast<size_t>(row) * shot.width + column];
      if (Brightness(p) > kMenuInk && std::abs(Red8(p) - Blue8(p)) < 16) ++guideInk;
    }
  }
  EXPECT_GT(guideInk, 40) << "the guide line's letters on the bottom row";
  // The map's title picture stands above the guide line, whose row holds the guide's letters alone.
  const float guideRow[4] = {60.0f, -180.0f, 232.0f, -158.0f};
  EXPECT_EQ(shot.Read(guideRow, kMenuInk).letters, Letters("K ZOOM J MAPS"));

  // Decide zooms on the room under the cursor, putting it at the map's centre at 1.2 times its
  // size, clear of the room's picture; decide again restores the map's view.
  Press(game, kDecideButton);
  EXPECT_EQ(page->mZoom, 1);
  {
    ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_MAP_HEADING_BOX, kMenuInk));
    const Shot zoomed(game);
    const uint32_t corner = zoomed.pixels[static_cast<size_t>(screen.Row(box[3] - 4.0f)) * zoomed.width + screen.Column(box[2] - 4.0f)];
    EXPECT_GT(Green8(corner), Red8(corner) + 30) << std::hex << corner << ": the room's picture stays in sight";
  }
  EXPECT_FLOAT_EQ(page->mView.x, sample::SAMPLE_MAP_CENTRE[0]);
  EXPECT_FLOAT_EQ(page->mView.y, sample::SAMPLE_MAP_CENTRE[1] - sample::SAMPLE_MAP_ZOOM * sample::SampleMapRoomY(1));
  EXPECT_FLOAT_EQ(page->mView.scale, sample::SAMPLE_MAP_ZOOM);
  // Zoomed, and panned with the stick up and down as far as the page lets the map go, the map
  // stays in its window: the heading and the bare black beside it above, the corners beside the
  // guide line below.
  const auto expectMapInItsWindow = [&game](const char* how) {
    ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_MAP_HEADING_BOX, kMenuInk)) << how;
    const Shot view(game);
    EXPECT_EQ(view.Read(sample::SAMPLE_MAP_HEADING_BOX, kMenuInk).letters, Letters("MAP")) << how;
    const float besideHeading[4] = {-40.0f, 146.0f, sample::SAMPLE_MAP_HEADING_BOX[0] - 12.0f, 190.0f};
    const float besideGuide[4] = {-40.0f, -190.0f, 40.0f, -158.0f};
    const float* window = sample::SAMPLE_MAP_VIEW_BOX;
    const float rightOfWindow[4] = {window[2] + 1.0f, -150.0f, 256.0f, 140.0f};
    for (const float* bare : {besideHeading, besideGuide, rightOfWindow}) {
      EXPECT_EQ(view.Read(bare, 8).brightest, 0) << how << ": the map shows at (" << bare[0] << ", " << bare[1] << ")";
    }
  };
  expectMapInItsWindow("zoomed");
  // The stick held pans the map: the first hold takes it some 160 units one way, the second,
  // twice as long, as far the other way.
  const struct {
    int tilt;
    int frames;
    const char* how;
  } pans[] = {{-kFullTilt, 200, "panned one way"}, {kFullTilt, 400, "panned the other way"}};
  for (const auto& pan : pans) {
    game.pad().LeftStick(0, pan.tilt);
    for (int i = 0; i < pan.frames; ++i) game.Frame();
    game.pad().Release();
    expectMapInItsWindow(pan.how);
  }
  EXPECT_GT(std::abs(page->mView.y - (sample::SAMPLE_MAP_CENTRE[1] - sample::SAMPLE_MAP_ZOOM * sample::SampleMapRoomY(1))), 100.0f)
      << "the stick pans the map";
  Press(game, kDecideButton);
  EXPECT_EQ(page->mZoom, 0);
  EXPECT_FLOAT_EQ(page->mView.x, sample::SAMPLE_MAP_CENTRE[0]);
  EXPECT_FLOAT_EQ(page->mView.scale, sample::SAMPLE_MAP_SCALE);
  // Every line of the sample's map tables was taken.
  EXPECT_EQ(WinDebugLogText().find("refused"), std::string::npos) << WinDebugLogText();

  // Cancel: the map fades out to the list of maps, whose one name stands whole on the screen from
  // the top of the page's right half; cancel again: the index on MAP.
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusMap>(CUIDStatusMap::STEP_MAP_LIST) != nullptr; }, 300), 0)
      << WinDebugLogText();
  EXPECT_EQ(FindScreen<CUIDStatusMap>()->GetSlot(1).shown, 0);
  {
    for (int i = 0; i < 20; ++i) game.Frame();
    const float list[4] = {0.0f, 110.0f, 150.0f, 224.0f};
    ASSERT_TRUE(RunToDrawnFrame(game, list, kMenuInk));
    const Shot names(game);
    EXPECT_EQ(names.Read(list, kMenuInk).letters, Letters(sample::SAMPLE_MAP_NAME));
    int top = -1;
    for (int row = 0; row < screen.Row(list[1]) && top < 0; ++row) {
      for (int column = screen.Column(list[0]); column < screen.Column(list[2]) && top < 0; ++column) {
        if (Brightness(names.pixels[static_cast<size_t>(row) * names.width + column]) > kMenuInk) top = row;
      }
    }
    EXPECT_GT(top, 8) << "the top row of the list's name lies inside the screen";
  }
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusIndex>(kIndexMenu) != nullptr; }, 300), 0) << WinDebugLogText();
  EXPECT_EQ(PageReady<CUIDStatusIndex>(kIndexMenu)->GetCursor(), kMapEntry);
  EXPECT_EQ(FindScreen<CUIDStatusMap>(), nullptr);
  StatusMenu::LeaveForRoom(game, sample::SAMPLE_SECOND_ROOM);
}

// ---- The pages' popups: a question or a description on the page's window box ----

// The words of a running description (0x585858 of 0x80: 177 on screen).
bool DescriptionInk(uint32_t p) { return std::abs(Red8(p) - 177) <= 2 && Red8(p) == Green8(p) && Green8(p) == Blue8(p); }

struct ItemsPage : SampleGameTest {
  // The info button (I, square) opens the row's description on the window box; decide closes it.
  // Then decide answers on a box of its size: the page's question (the shop's "Buy it?"), whose
  // YES A chooses and lights on the box; or why the row cannot be taken (the status menu's "That
  // is full already." at full vitality). J closes it.
  static void ExpectDescriptionAndAnswerOnTheBox(rigs::GameRun& game, bool question);
};

void ItemsPage::ExpectDescriptionAndAnswerOnTheBox(rigs::GameRun& game, bool question) {
  constexpr int kInfoButton = 0;
  for (int i = 0; i < 20; ++i) game.Frame();
  Press(game, kInfoButton);
  for (int i = 0; i < 60; ++i) game.Frame();
  {
    const Shot shot(game);
    const PopupBox box = FindPopupBox(shot);
    EXPECT_GT(box.pixels, 20000) << "the description's box";
    EXPECT_GT(InkOnBox(shot, box, DescriptionInk), 150) << "its words, on the box";
  }
  Press(game, kDecideButton);
  // Decide once the list takes input again (its picture back at rest).
  for (int i = 0; i < 60; ++i) game.Frame();
  Press(game, kDecideButton);
  if (question) {
    ASSERT_GE(game.RunUntil([] { return gAppli.mYesNoActive != 0; }, 60), 0) << "the page asks first";
    game.pad().Keys({'A'});
    game.Frame();
    game.pad().Keys({});
    for (int i = 0; i < 10; ++i) game.Frame();
    ASSERT_EQ(gAppli.mYesNoCursor, 0) << "A chose yes";
  }
  for (int i = 0; i < 10; ++i) game.Frame();
  {
    const Shot shot(game);
    const PopupBox box = FindPopupBox(shot);
    EXPECT_GT(box.pixels, 2000) << "the answer's box";
    EXPECT_GT(InkOnBox(shot, box, DescriptionInk), 50) << "its words, on the box";
    if (question) {
      EXPECT_GT(InkOnBox(shot, box, ChosenInk), 20) << "YES, on the box";
    }
  }
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return gAppli.mYesNoActive == 0; }, 60), 0);
  for (int i = 0; i < 30; ++i) game.Frame();
}

// ---- The customize shop ----

// The items page's first row sells the minor tonic (item 17) for 500 orbs at first.
constexpr int kMinorTonic = 17;
constexpr int32_t kMinorTonicPrice = 500;
constexpr int kStatusTooFewOrbs = 3;

TEST_F(SampleGameTest, TheShopOpensFromTheCardAndOnItsMarkWhereTheFirstRoomsOrbsBuyATonicForTheStatusMenu) {
  rigs::GameRun game(Folder());
  ASSERT_GE(game.RunUntil(TitleUp, kBootFrames), 0) << WinDebugLogText();
  ChooseNewGame(game);
  // The card opens on SHOP: decide opens the shop's index, its six entries in the sample's
  // letters. The sample has pages for ITEMS only: STYLE, WEAPONS, SKILLS and GUNS are drawn darker
  // than the dim entries and the cursor starts on ITEMS, passing them by.
  ASSERT_GE(game.RunUntil([] { return rigs::GameRun::MissionStartCard() != nullptr; }, 1200), 0) << WinDebugLogText();
  ASSERT_EQ(rigs::GameRun::MissionStartCard()->mChoice, 2);
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return ShopIndex() != nullptr; }, 600), 0) << WinDebugLogText();
  EXPECT_EQ(ShopIndex()->GetCursor(), kShopItemsEntry);
  const auto entryBox = [](int entry) {
    const float y = sample::SampleShopEntryY(entry);
    return std::array<float, 4>{sample::SAMPLE_SHOP_ENTRY_LEFT, y - sample::SAMPLE_SHOP_ENTRY_HEIGHT / 2.0f,
                                sample::SAMPLE_SHOP_ENTRY_RIGHT, y + sample::SAMPLE_SHOP_ENTRY_HEIGHT / 2.0f};
  };
  ASSERT_TRUE(RunToDrawnFrame(game, entryBox(kShopItemsEntry).data(), kMenuInk));
  WriteDocsPicture(game, "sample-shop-index");
  {
    const Shot shot(game);
    const int leave = shot.Read(entryBox(6).data(), kMenuInk).brightest;
    for (int entry = 1; entry <= 6; ++entry) {
      const char* words = sample::SAMPLE_SHOP_ENTRIES[entry - 1];
      if (entry == kShopItemsEntry || entry == 6) {
        ExpectMenuWord(shot, entryBox(entry).data(), words, entry == kShopItemsEntry, kMenuSelected);
        continue;
      }
      // Greyed: drawn, darker than the dim LEAVE.
      const Word word = shot.Read(entryBox(entry).data(), 24);
      EXPECT_GT(word.letters, 0) << words;
      EXPECT_LT(word.brightest + 20, leave) << words << " is greyed";
    }
  }
  // Down from ITEMS passes SKILLS and GUNS by to LEAVE, and down again comes round to ITEMS.
  Press(game, 0, kHatDown);
  EXPECT_EQ(ShopIndex()->GetCursor(), 6);
  Press(game, 0, kHatDown);
  EXPECT_EQ(ShopIndex()->GetCursor(), kShopItemsEntry);

  // ITEMS: a new game holds no orbs, so the tonic's row is too dear; decide answers so.
  CUIDCustomItem* items = OpenShopItems(game);
  ASSERT_NE(items, nullptr) << WinDebugLogText();
  ASSERT_TRUE(RunToDrawnFrame(game, sample::SAMPLE_SHOP_HEADING_BOX, kMenuInk));
  EXPECT_EQ(Shot(game).Read(sample::SAMPLE_SHOP_HEADING_BOX, kMenuInk).letters, Letters(sample::SAMPLE_SHOP_ITEMS_HEADING));
  {
    float nameX[sample::SAMPLE_SHOP_ITEM_ROWS];
    std::fill(std::begin(nameX), std::end(nameX), 192.0f);
    ExpectNamesInBars(Shot(game), sample::SAMPLE_SHOP_ITEM_NAME_ROWS, nameX, sample::SAMPLE_SHOP_ITEM_ROWS,
                      sample::SAMPLE_SHOP_ITEM_ROW_HALF);
  }
  EXPECT_EQ(items->RowEntry(0), 0);
  EXPECT_EQ(items->ItemId(0), kMinorTonic);
  EXPECT_EQ(items->Price(0), kMinorTonicPrice);
  EXPECT_EQ(items->GetStatus(0), kStatusTooFewOrbs);
  Press(game, kDecideButton);
  EXPECT_EQ(items->GetMessage(), 20102) << "too few orbs";
  // Close the answer, leave the page and the shop: the card comes back; START goes into the room.
  Press(game, kDecideButton);
  Press(game, kCancelButton);
  ASSERT_GE(game.RunUntil([] { return ShopIndex() != nullptr; }, 300), 0) << WinDebugLogText();
  Press(game, kCancelButton);
  ASSERT_GE(game.RunPastMissionStart(InRoom(sample::SAMPLE_FIRST_ROOM), 1200), 0) << WinDebugLogText();

  // Through the first room's orbs and its door: the second room starts the player on the shop's
  // mark.
  game.pad().LeftStick(0, -kWalkTilt);
  ASSERT_GE(game.RunUntil([] { return InRoom(sample::SAMPLE_SECOND_ROOM)() && gLoadCtrl.IsAllIdle(); }, 900), 0) << WinDebugLogText();
  game.pad().Release();
  const int32_t orbs = gAppli.mpGameW->mRedOrb;
  ASSERT_EQ(orbs, FirstRoomOrbs());
  const int32_t tonics = gAppli.mpGameW->GetItemCount(kMinorTonic);

  // The interact button on the mark opens the shop; ITEMS, the tonic's row, decide, "yes".
  ASSERT_GE(OpenShopOnItsMark(game), 0) << "room state " << rigs::GameRun::Room()->GetState() << "\n" << WinDebugLogText();
  EXPECT_EQ(rigs::GameRun::Room()->GetState(), GAME_MAIN_CUSTOMIZE);
  items = OpenShopItems(game);
  ASSERT_NE(items, nullptr) << WinDebugLogText();
  EXPECT_EQ(items->GetStatus(0), 0) << "the orbs of the first room buy it";
  for (int i = 0; i < 30; ++i) game.Frame();
  WriteDocsPicture(game, "sample-shop-items");
  ItemsPage::ExpectDescriptionAndAnswerOnTheBox(game, true);
  if (HasFatalFailure()) return;
  BuyChosenShopRow(game);
  if (HasFatalFailure()) return;

  // Leave the page and the shop: the room comes back with the tonic bought and its price paid.
  LeaveShopItems(game, sample::SAMPLE_SECOND_ROOM);
  if (HasFatalFailure()) return;
  EXPECT_EQ(gAppli.mpGameW->mRedOrb, orbs - kMinorTonicPrice);
  EXPECT_EQ(gAppli.mpGameW->GetItemCount(kMinorTonic), tonics + 1);

  // The status menu's items page lists the tonic first: described, and answered (at full vitality,
  // not for use), on the page's window box.
  for (int i = 0; i < 60; ++i) game.Frame();
  Pause(game);
  if (HasFatalFailure()) return;
  constexpr int kItemsList = 2;
  OpenStatusIndex(game);
  if (HasFatalFailure()) return;
  Press(game, kDecideButton);
  ASSERT_GE(game.RunUntil([] { return PageReady<CUIDStatusItem>(kItemsList) != nullptr; }, 300), 0) << WinDebugLogText();
  ASSERT_EQ(FindScreen<CUIDStatusItem>()->mList[0], 0) << "the minor tonic's entry";
  ItemsPage::ExpectDescriptionAndAnswerOnTheBox(game, false);
}

}  // namespace
}  // namespace sample_e2e
