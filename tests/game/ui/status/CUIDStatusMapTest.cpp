/*
 * Checks the map page of CUIDStatusMap: its room view, its list of maps, the files it loads and
 * its number tables. Install writes the disc files and text tables, fills the explored and passed
 * records, places the player in a room and loads the layout file; Open then runs the page until
 * the room view has its map faded in. From there CANCEL leads to the map list, where DECIDE opens
 * a map and a second CANCEL ends the page. Pages have to end before the layout file they use is
 * released. The last two tests need no page and call the static lookups directly.
 */
#include "game/ui/status/CUIDStatusMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/CSystemData.h"
#include "game/player/CCustomizeData.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"
#include "tests/game/scene/StatusFixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/MapScreenTables.h"
#include "rigs/TempInstall.h"

namespace {

using Pad = test::MenuPad;

// Map 3: twenty rooms, keys 30..49; map 14: keys 60 and 61. Mission 3 lists maps 3, 4 and 14.
// Key 32 zooms to (100, -50) at 1.5; key 30 has the shared name 600. Links 0 (always known) and
// 1 (known and passed) are marker parts 1 and 2.
std::string Tables(const std::string& menu) {
  // A line of the menu text starts with a row number, followed by the maps on that row. Row 2 is
  // the one used for mission 3 here, so "2 3 4 14" offers maps 3, 4 and 14.
  return formats::MapScreenTables(3, 30, 20, 10) + formats::MapScreenTables(14, 60, 2, 11) + "[map-menu]\n" + menu +
         "\n[map-draw]\n0 32 3 100 0 206 255 220 5 0 0 0 0 0 0 0\n[map-views]\n3 10 20 5\n14 -30 40 0\n"
         "[map-room-names]\n30 600\n[map-links]\n3 0 0 1 30 31\n3 1 3 2 30 31\n[map-markers]\n3 0 1\n3 1 2\n";
}

uint32_t PartColour(CUIDLayout& layout, int part) {
  const int32_t* c = layout.GetModel()->GetPart(part)->color;
  // The top byte is a fixed 0x80, not read from the part, so that results compare directly with
  // the constants in the tests. Channels 192, 128, 64 give 0x804080C0.
  return 0x80000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[0]);
}

class CUIDStatusMapTest : public test::StatusFixture {
 protected:
  void SetUp() override { Install("2 3 4 14"); }
  // One bit for each of map 3's twenty rooms, counted from key 30. The default clears bit 5, so
  // key 35 is unexplored and the mask is 0xFFFDF.
  void Install(const std::string& menu, uint32_t explored3 = 0xFFFFF & ~(1u << 5)) {
    std::vector<File> files = {{2100, 0, test::MapScreenFile(3, 4, 20)}, {2106, 0, test::MapScreenFile(3, 4, 2)}};
    // A room's picture is file 1000 plus its key: 1060 and 1061 belong to map 14, and the loop
    // below adds 1030 to 1049 for map 3.
    for (int picture : {1902, 1903, 1005, 1060, 1061}) files.push_back({picture, 0, test::WeaponModel(1)});
    for (int room = 1030; room <= 1049; ++room) files.push_back({room, 0, test::WeaponModel(1)});
    InstallStatus(files, Tables(menu));
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
    // Explored: map 3 as given, map 14 both rooms; passed: link 1 of map 3.
    uint8_t explored[MAP_NUM * 4] = {};
    uint8_t visited[MAP_NUM * 4] = {};
    // Each map has four bytes in the record, lowest first. The default mask 0xFFFDF is stored as
    // DF, FF, 0F, 00 from byte 12 on.
    for (int b = 0; b < 4; ++b) explored[3 * 4 + b] = static_cast<uint8_t>(explored3 >> (8 * b));
    explored[14 * 4] = 0x03;
    // Bit 1 stands for link 1, so only that link counts as passed.
    visited[3 * 4] = 0x02;
    map_.LoadRecord(explored, visited);
    map_.Update(132, 3, 0);  // standing in map room 32 of map 3
    custom_.mpMapData = &map_;
    file_ = gLoadCtrl.LoadFileById(1908, 0, LANGUAGE_CURRENT);
    // The load finishes over frames, and the page is to be created on a file that has arrived.
    RunFrames(3);
  }
  void TearDown() override {
    // The works go first because a page still uses file_; the base fixture comes last. A test that
    // released the file itself leaves file_ null, which is why it is checked.
    test::ScreenEnv::EndAllWorks();
    if (file_ != nullptr) gLoadCtrl.ReleaseLoadOne(file_);
    test::StatusFixture::TearDown();
  }

  // Opened, shown, and in the room view with the map faded in.
  CUIDStatusMap* Open() {
    CUIDStatusMap* page = CUIDStatusMap::Create(file_, &custom_);
    EXPECT_NE(page, nullptr);
    for (int i = 0; i < 120 && !page->IsReady(); ++i) RunFrames(1);
    EXPECT_EQ(page->mShown, 1);
    EXPECT_TRUE(WaitRoomView(page));
    env_.TakeSounds();
    return page;
  }
  bool WaitRoomView(CUIDStatusMap* page) {
    for (int i = 0; i < 120; ++i) {
      // The step alone would be too early: phase 1 and slot state 2 mean that the view takes input
      // and the map model is fully in.
      if (page->mStep[0] == CUIDStatusMap::STEP_ROOM_VIEW && page->mPhase == 1 && page->GetModelSlot().state == 2) {
        return true;
      }
      RunFrames(1);
    }
    return false;
  }
  bool WaitStep(CUIDStatusMap* page, int step) {
    for (int i = 0; i < 120 && page->mStep[0] != step; ++i) RunFrames(1);
    // Returns whether the step was reached within the limit, so callers can stop the test instead
    // of pressing buttons in the wrong step.
    return page->mStep[0] == step;
  }
  void Press(Pad::Button button) { test::StatusFixture::Press(button, [] {}); }

  SLoadOne* file_ = nullptr;
  CCustomizeData custom_;
  CMapData map_;
};

TEST_F(CUIDStatusMapTest, OpensOnThePlayersRoomWithOnlyTheExploredRoomsAndTheDoorMarkers) {
  CUIDStatusMap* page = Open();
  EXPECT_EQ(page->mSelectedMap, 3);
  EXPECT_EQ(page->mRoomUnderCursor, 32);
  // Keys 30, 31 and 32 are the first three listed, so the player's room has index 2.
  EXPECT_EQ(page->mRoomCursor, 2);
  EXPECT_EQ(page->mRow, 2);
  // Room 35 was never entered: nineteen rooms listed and drawn.
  int listed = 0;
  for (int16_t room : page->mRoomList) {
    EXPECT_NE(room, 35);
    // Unused places in the list are negative and are not counted.
    listed += room >= 0 ? 1 : 0;
  }
  EXPECT_EQ(listed, 19);
  int drawn = 0;
  for (int k = 0; k < CUIDStatusMap::kRooms; ++k) drawn += page->GetSlot(k).shown;
  EXPECT_EQ(drawn, 19);
  EXPECT_EQ((std::vector<int>{page->mMapList[0], page->mMapList[1], page->mMapList[2]}), (std::vector<int>{3, 14, -1}))
      << "map 4 has no explored room";
  // The player's room pulses in orange, 0x8040vvC0 with v = 128 + 32 sin(8 x display frame
  // degrees); the others stay grey.
  struct Pulse {
    int counter;
    uint32_t colour;
  } pulses[] = {{0, 0x804080C0}, {11, 0x80409FC0}, {34, 0x804060C0}, {45, 0x804080C0}};
  for (const Pulse& p : pulses) {
    // The pulse follows this counter, so setting it by hand fixes the phase. At 11 the angle is 88
    // degrees and v is 159 (0x9F) after truncation; at 34 it is 272 degrees and v is 96 (0x60); at
    // 45 the full turn brings back 128.
    gGraphEnv.frameCounter = p.counter;
    RunFrames(1);
    EXPECT_EQ(PartColour(page->GetPiece(2), 0), p.colour) << p.counter;
  }
  gGraphEnv.frameCounter = 0;
  EXPECT_EQ(PartColour(page->GetPiece(0), 0), 0x80606060u);
  // Link 0 known: part 1 shown; link 1 known and passed: part 2 shown in green; the rest hidden.
  CModel* marker = page->GetMarker().GetModel();
  // Part 0 stands for no link, and link n is drawn by part n + 1.
  EXPECT_FALSE(marker->IsPartVisible(0));
  EXPECT_TRUE(marker->IsPartVisible(1));
  EXPECT_EQ(PartColour(page->GetMarker(), 1), 0x80306060u);
  EXPECT_TRUE(marker->IsPartVisible(2));
  EXPECT_EQ(PartColour(page->GetMarker(), 2), 0x8040E040u);
  EXPECT_FALSE(marker->IsPartVisible(3));
  const std::vector<int> held = HeldFiles();
  for (int file : {2100, 1902, 1032}) {
    EXPECT_NE(std::find(held.begin(), held.end(), file), held.end()) << "map, title and room picture: " << file;
  }
}

TEST_F(CUIDStatusMapTest, TheStickPansFourAFrameUpToTheRadiusAndDecideTwiceRestoresTheView) {
  CUIDStatusMap* page = Open();
  EXPECT_FLOAT_EQ(page->mView.x, 10.0f);
  EXPECT_FLOAT_EQ(page->mView.y, 20.0f);
  EXPECT_FLOAT_EQ(page->mView.scale, 0.7f);
  menuPad_.LeftStick(127, 0);
  RunFrames(1);
  // A full push to the right moves the view by 4, from 10 to 14.
  EXPECT_NEAR(page->mView.x, 14.0f, 0.01f);
  EXPECT_NEAR(page->mView.y, 20.0f, 0.01f);
  RunFrames(100);
  // A hundred more frames would add 400, but the view stops 256 from its starting point: 10 + 256
  // = 266.
  EXPECT_NEAR(page->mView.x, 10.0f + 256.0f, 0.01f);
  menuPad_.LeftStick(0, 0);
  Press(Pad::DECIDE);
  // DECIDE jumps to the zoom point of key 32 and drops the panning done so far.
  EXPECT_EQ(page->mZoom, 1);
  EXPECT_FLOAT_EQ(page->mView.x, 100.0f);
  EXPECT_FLOAT_EQ(page->mView.y, -50.0f);
  EXPECT_FLOAT_EQ(page->mView.scale, 1.5f);
  menuPad_.LeftStick(127, 0);
  RunFrames(120);
  EXPECT_GT(page->mView.x, 300.0f);
  // The limit is still measured from the unzoomed centre (10, 20), not from the zoom point (100,
  // -50) where this pan began.
  EXPECT_NEAR(std::hypot(page->mView.x - 10.0f, page->mView.y - 20.0f), 320.0f, 0.01f) << "zoomed, the radius is 320";
  menuPad_.LeftStick(0, 0);
  Press(Pad::DECIDE);
  EXPECT_EQ(page->mZoom, 0);
  EXPECT_FLOAT_EQ(page->mView.x, 10.0f);
  EXPECT_FLOAT_EQ(page->mView.y, 20.0f);
  EXPECT_FLOAT_EQ(page->mView.scale, 0.7f);
  // Both DECIDE presses make sound 3, while panning and reaching the limit are silent.
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{3, 3}));
}

TEST_F(CUIDStatusMapTest, TheRoomCursorStopsAtTheEndsAndPagesBySix) {
  // Explores room 35 too, so that the list has all twenty rooms and an index equals the key minus
  // 30.
  Install("2 3 4 14", 0xFFFFF);
  CUIDStatusMap* page = Open();
  struct Step {
    Pad::Button button;
    int cursor;
    int row;
    bool sound;
  } steps[] = {
      {Pad::UP, 1, 1, true},    {Pad::UP, 0, 0, true},     {Pad::UP, 0, 0, false},   {Pad::RIGHT, 5, 5, true},
      {Pad::RIGHT, 10, 5, true}, {Pad::LEFT, 5, 0, true},  {Pad::LEFT, 0, 0, true},  {Pad::LEFT, 0, 0, false},
  };
  // Six rows are visible and the top row is the cursor minus the row. RIGHT goes to the bottom row
  // first, 0 to 5, and then scrolls by five: cursor 10 on row 5 means top 5. LEFT mirrors this,
  // going to the top row at 5 and then scrolling to 0. A press that changes nothing is silent.
  for (const Step& s : steps) {
    Press(s.button);
    EXPECT_EQ(page->mRoomCursor, s.cursor) << s.button;
    EXPECT_EQ(page->mRow, s.row) << s.button;
    EXPECT_EQ(env_.TakeSoundNumbers(), s.sound ? std::vector<int>{2} : std::vector<int>{}) << s.button;
  }
  // The steps above end on room 0, so nineteen presses reach the last room, key 30 + 19 = 49.
  for (int i = 0; i < 19; ++i) Press(Pad::DOWN);
  EXPECT_EQ(page->mRoomCursor, 19);
  EXPECT_EQ(page->mRoomUnderCursor, 49);
  env_.TakeSounds();
  Press(Pad::DOWN);
  EXPECT_EQ(page->mRoomCursor, 19) << "down on the last room stays";
  EXPECT_EQ(page->mRow, 5);
  EXPECT_TRUE(env_.TakeSoundNumbers().empty());
}

TEST_F(CUIDStatusMapTest, CancelLeavesTheMapForTheListWhichOpensAnotherMapOrEndsThePage) {
  CUIDStatusMap* page = Open();
  Press(Pad::CANCEL);
  ASSERT_TRUE(WaitStep(page, CUIDStatusMap::STEP_MAP_LIST));
  // Leaving the room view must take down the map model, all the room pieces and the room picture
  // before the list takes over.
  EXPECT_EQ(page->GetModelSlot().shown, 0);
  for (int k = 0; k < CUIDStatusMap::kRooms; ++k) EXPECT_EQ(page->GetSlot(k).state, 0) << k;
  EXPECT_EQ(page->GetRoomPicture().shown, 0);
  EXPECT_EQ(page->mMapCursor, 0);
  env_.TakeSounds();
  Press(Pad::DOWN);
  EXPECT_EQ(page->mMapCursor, 1);
  // Moving in the list already selects the map and asks for its title; the rooms follow only after
  // DECIDE.
  EXPECT_EQ(page->mSelectedMap, 14);
  EXPECT_EQ(page->GetTitle().wanted, 2);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{2});
  // Only maps 3 and 14 are listed, so one more DOWN wraps from index 1 to 0.
  Press(Pad::DOWN);
  EXPECT_EQ(page->mMapCursor, 0) << "past the end back to the first map";
  Press(Pad::UP);
  EXPECT_EQ(page->mMapCursor, 1) << "above the first map to the last";
  Press(Pad::DECIDE);
  ASSERT_TRUE(WaitRoomView(page));
  // Map 14 has two explored rooms, and -1 marks the end of the list.
  EXPECT_EQ((std::vector<int>{page->mRoomList[0], page->mRoomList[1], page->mRoomList[2]}),
            (std::vector<int>{60, 61, -1}));
  EXPECT_EQ(page->mRoomCursor, 0);
  EXPECT_FLOAT_EQ(page->mView.x, -30.0f);
  EXPECT_FLOAT_EQ(page->mView.scale, 0.7f);
  EXPECT_EQ(page->GetTitle().loaded, 2);
  EXPECT_EQ(PartColour(page->GetPiece(0), 0) & 0xFF000000u, 0x80000000u);
  // The mask leaves out the middle channel, which pulses, so the check holds at any frame.
  // 0x4000C0 is what remains of the player's orange.
  EXPECT_NE(PartColour(page->GetPiece(0), 0) & 0xFF00FF, 0x4000C0u) << "not the player's map: no orange";
  Press(Pad::CANCEL);
  ASSERT_TRUE(WaitStep(page, CUIDStatusMap::STEP_MAP_LIST));
  // In the list CANCEL ends the page with result 2, whereas in the room view it only went back to
  // the list.
  Press(Pad::CANCEL);
  ASSERT_TRUE(WaitStep(page, CUIDStatusMap::STEP_DONE));
  EXPECT_EQ(page->GetResult(), 2);
}

TEST_F(CUIDStatusMapTest, TheShouldersSwitchTabsUnlessTheMenuOpenedOnTheMap) {
  struct Case {
    int directTab;
    bool fromList;
    Pad::Button button;
    int result;  // 0: still open
  } cases[] = {{0, false, Pad::L2, 3}, {0, false, Pad::R2, 4}, {0, true, Pad::L2, 3}, {0, true, Pad::R2, 4},
               {3, false, Pad::L2, 0}, {3, false, Pad::R2, 0}, {3, true, Pad::L2, 0}, {3, true, Pad::R2, 0}};
  for (const Case& c : cases) {
    custom_.mDirectTab = c.directTab;
    CUIDStatusMap* page = Open();
    // The buttons are tried in both places that take input, since each must follow the same rule.
    if (c.fromList) {
      Press(Pad::CANCEL);
      ASSERT_TRUE(WaitStep(page, CUIDStatusMap::STEP_MAP_LIST));
    }
    Press(c.button);
    RunFrames(2);
    EXPECT_EQ(page->GetResult(), c.result) << c.directTab << " " << c.fromList << " " << c.button;
    page->RequestKill();
    RunFrames(2);
  }
}

TEST_F(CUIDStatusMapTest, AMapListWithNoEntryKeepsItsCursor) {
  // Map 4 is on the row but has no explored room, so it is left out and the list is empty. The
  // page still opens on the player's map, and moving in the empty list must neither wrap nor make
  // a sound.
  Install("2 4");  // the player's map is not on the mission's row
  CUIDStatusMap* page = Open();
  Press(Pad::CANCEL);
  ASSERT_TRUE(WaitStep(page, CUIDStatusMap::STEP_MAP_LIST));
  env_.TakeSounds();
  Press(Pad::DOWN);
  Press(Pad::UP);
  EXPECT_EQ(page->mMapCursor, 0);
  EXPECT_TRUE(env_.TakeSoundNumbers().empty());
}

TEST_F(CUIDStatusMapTest, AFailedSetUpOrMapFileFinishesUndrawnWithBack) {
  gLoadCtrl.ReleaseLoadOne(file_);
  // Keeps TearDown from releasing the same record a second time.
  file_ = nullptr;
  // No background layout.
  std::vector<File> bad = {{1908, 0, formats::PackageOfItems(test::StatusLayouts({}, {{2, {21100}}}))}};
  InstallStatus(bad, Tables("2 3"));
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  custom_.mpMapData = &map_;
  SLoadOne* layout = gLoadCtrl.LoadFileById(1908, 0, LANGUAGE_CURRENT);
  RunFrames(3);
  AssertRecorder asserts;
  CUIDStatusMap* page = CUIDStatusMap::Create(layout, &custom_);
  ASSERT_NE(page, nullptr);
  RunFrames(2);
  EXPECT_EQ(page->GetResult(), 2);
  EXPECT_FALSE(page->IsReady());
  EXPECT_EQ(page->mShown, 0);
  EXPECT_GE(asserts.Count(), 1u);
  // The page has to be gone before its layout file is released below, so the kill gets its two
  // frames first.
  page->RequestKill();
  RunFrames(2);
  gLoadCtrl.ReleaseLoadOne(layout);

  // The map file is missing.
  std::vector<File> noMap = {{1902, 0, test::WeaponModel(1)}};
  for (int room = 1030; room <= 1049; ++room) noMap.push_back({room, 0, test::WeaponModel(1)});
  InstallStatus(noMap, Tables("2 3"));
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  file_ = gLoadCtrl.LoadFileById(1908, 0, LANGUAGE_CURRENT);
  RunFrames(3);
  page = CUIDStatusMap::Create(file_, &custom_);
  // The failure shows only after the load has been tried, so the result is awaited for up to 30
  // frames. The page must never have been shown.
  for (int i = 0; i < 30 && page->GetResult() == 0; ++i) RunFrames(1);
  EXPECT_EQ(page->GetResult(), 2);
  EXPECT_EQ(page->mShown, 0);
}

// Map 8 and map 13 are each drawn from one of several disc files, picked by the mission's state:
// map 8 by flag 3 in mission 10 (always the second in mission 11), map 13 by the low byte of
// variable 4 in missions 15 to 19.
TEST_F(CUIDStatusMapTest, TheAlternativeMapsLoadTheDiscFileTheMissionsStatePicks) {
  struct Case {
    const char* name;
    int map;
    int mission;
    bool flag3;
    int32_t variable4;
    int disc;
  } cases[] = {
      {"map 8 in mission 10", 8, 10, false, 0, 3003},
      {"map 8 in mission 10 after its flag 3", 8, 10, true, 0, 3004},
      {"map 8 in mission 11", 8, 11, false, 0, 3004},
      {"map 13 in mission 16, area variant 2", 13, 16, false, 0x102, 3007},
  };
  room_.world.mpEventMission = &room_.event;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the previous case's page before its layout file is released and the installed files are
    // replaced.
    test::ScreenEnv::EndAllWorks();
    gLoadCtrl.ReleaseLoadOne(file_);
    // The map's two rooms, keys 80 and 81 (entered from rooms 180 and 181), in every disc file.
    std::vector<File> files;
    // These files are given by disc number, with -1 in place of an id. All five are installed, so
    // a wrong pick would load and show up in the list below.
    for (int disc = 3003; disc <= 3007; ++disc) files.push_back({-1, disc, test::MapScreenFile(1, 1, 2)});
    for (int picture : {1903, 1904, 1080, 1081}) files.push_back({picture, 0, test::WeaponModel(1)});
    InstallStatus(files, formats::MapScreenTables(c.map, 80, 2, 12) + "[map-menu]\n2 8\n3 13\n");
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    // The event state is shared by the cases, so the flag is cleared explicitly when a case does
    // not want it.
    if (c.flag3) {
      room_.event.SetFlag(3);
    } else {
      room_.event.ClearFlag(3);
    }
    // 0x102 has the low byte 2, which picks disc file 3007; the higher byte must have no
    // influence.
    room_.event.SetVar(4, c.variable4);
    map_.Clear();
    // Entering room 181 is what makes key 81 explored, so the page has a room to open on.
    map_.Update(181, c.mission, 0);
    file_ = gLoadCtrl.LoadFileById(1908, 0, LANGUAGE_CURRENT);
    RunFrames(3);
    CUIDStatusMap* page = Open();
    EXPECT_EQ(page->GetResult(), 0) << "the page runs";
    EXPECT_EQ(page->mRoomUnderCursor, 81);
    std::vector<int> maps;
    // Collects every loaded record among the five candidates. Exactly one may be there, which also
    // rules out a second variant being loaded alongside the right one.
    for (int i = 0; i < LD_RECORD_COUNT; ++i) {
      const SLoadOne* record = gLoadCtrl.RecordAt(i);
      if (record->state == LD_STATE_LOADED && record->desc != nullptr && record->desc->fileNo >= 3003 &&
          record->desc->fileNo <= 3007) {
        maps.push_back(record->desc->fileNo);
      }
    }
    EXPECT_EQ(maps, std::vector<int>{c.disc});
  }
  room_.world.mpEventMission = nullptr;
}

TEST(CUIDStatusMapTables, NamesFilesAndRoomNamesByNumber) {
  EXPECT_EQ(CUIDStatusMap::NameMessage(0), 21000);
  EXPECT_EQ(CUIDStatusMap::NameMessage(8), 21012);
  EXPECT_EQ(CUIDStatusMap::NameMessage(25), 21016);
  EXPECT_EQ(CUIDStatusMap::MapFile(3), 2100);
  EXPECT_EQ(CUIDStatusMap::MapFile(24), 2300);
  // Map 22 lies within the range of map numbers but has no file, so it gives -1 just like a number
  // outside the range.
  EXPECT_EQ(CUIDStatusMap::MapFile(22), -1);
  // -1 and 26 are the nearest numbers on either side of the valid 0 to 25.
  for (int outside : {-1, 26, 255}) {
    EXPECT_EQ(CUIDStatusMap::NameMessage(outside), -1) << outside;
    EXPECT_EQ(CUIDStatusMap::MapFile(outside), -1) << outside;
  }
  EXPECT_EQ(CUIDStatusMap::RoomColour(true, false, 130), 0x8040A0C0u);
  // Here the given level fills all three channels: 130 is 0x82.
  EXPECT_EQ(CUIDStatusMap::RoomColour(false, true, 130), 0x80828282u);
}

TEST(CUIDStatusMapTables, RoomsThatShareANameTakeIt) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[map-room-names]\n115 40\n23 41\n76 42\n41 43\n50 600\n51 611\n52 599\n53 612\n122 7\n");
  // Drops the tables held in memory so that the lookups read the text just written. The reset at
  // the end does the same for whatever test runs next.
  GameTablesReset();
  struct Case {
    int key;
    int index;
  } cases[] = {{122, 40}, {126, 40}, {130, 40}, {144, 41}, {145, 42}, {146, 43},
               {50, 5},   {51, 402}, {52, 599}, {53, 612}, {54, -1},  {147, -1}};
  // Keys 122, 126 and 130 take the name of key 115, so the row giving 122 the name 7 is passed
  // over; 144, 145 and 146 take those of 23, 76 and 41. Otherwise a key's own row counts, with 600
  // turned into 5 and 611 into 402, while the neighbours 599 and 612 stay as they are. A key
  // without a row gives -1.
  for (const Case& c : cases) EXPECT_EQ(CUIDStatusMap::RoomNameIndex(c.key), c.index) << c.key;
  GameTablesReset();
}

}  // namespace
