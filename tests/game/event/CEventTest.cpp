/*
 * Feeds door texts and binary area tables to CEvent, moves the player with StandAt and calls
 * Update as the frame step, then reads the outcome back from the doors, the room's event mission
 * and the scene. The event tests share a fixture that wires these objects together by raw pointer
 * and starts in room 100 with mission 4. The CMapData tests at the end need no fixture: they check
 * how a map is chosen, the visited bits, and the lookups fed from a written gametables.txt. System
 * data and game tables are global, so each test sets or resets what it depends on.
 */
#include "game/event/CEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/game/item/ItemWorks.h"
#include "rigs/EffectEnv.h"
#include "rigs/GameHeaps.h"
#include "rigs/FakeRoom.h"
#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameW.h"
#include "game/event/CMapData.h"
#include "game/scene/CSceneGameMain.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TempInstall.h"

namespace {

// An area record: kind, value, a square prism of half size 100 around (x, z) from y 0 to 500.
void PutArea(std::vector<uint8_t>* table, int i, uint8_t kind, int32_t value, float x, float z) {
  // Byte offsets inside a record: value at 0, kind at 4, four 16-byte corners from 32, height at
  // 96. The other bytes keep the zeros from AreaTable unless a test sets them.
  uint8_t* r = table->data() + EVENT_AREA_HEADER + EVENT_AREA_RECORD * i;
  std::memcpy(r, &value, 4);
  r[4] = kind;
  // The corners run round the edge of the square, in the same order as the BoxIn corners expected
  // below. Swapping two of them would make the outline cross itself.
  const float corners[4][2] = {{x + 100, z + 100}, {x + 100, z - 100}, {x - 100, z - 100}, {x - 100, z + 100}};
  for (int c = 0; c < 4; ++c) {
    const float v[4] = {corners[c][0], 0.0f, corners[c][1], 1.0f};
    std::memcpy(r + 32 + 16 * c, v, 16);
  }
  const float height = 500.0f;
  std::memcpy(r + 96, &height, 4);
}

// The count goes into the single byte 6, so it must stay at 255 or below. The table is sized from
// the same number, which keeps header and contents in agreement.
std::vector<uint8_t> AreaTable(int count) {
  std::vector<uint8_t> table(EVENT_AREA_HEADER + EVENT_AREA_RECORD * count, 0);
  table[6] = static_cast<uint8_t>(count);
  return table;
}

// The members point at each other through SetUp, so they have to live together for the whole test.
// install_ is declared first and is therefore built before the other members and destroyed after
// them.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();
    // The mission conditions in the door texts are judged against this number: with 4, "Mission >=
    // 5" fails and "Mission <= 5" holds.
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 4);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
    room_.mediator.mpScene = &scene_;
    room_.mediator.mpDoorEvent = &event_;
    room_.event.SetLinks(&scene_, nullptr, nullptr);
    room_.event.BeginRoom(100);
    event_.mpEventMission = &room_.event;
    gAppli.mpGameW = &gameW_;
    gameW_.mpMapData = &map_;
  }
  // gAppli outlives the fixture, so its pointer to gameW_ is cleared before that member is
  // destroyed.
  void TearDown() override { gAppli.mpGameW = nullptr; }
  // An empty area list is passed as a null pointer with size 0, which is how tests without areas
  // run.
  void Init(const std::string& text, const std::vector<uint8_t>& areas = {}) {
    event_.Init(text.data(), static_cast<uint32_t>(text.size()), areas.empty() ? nullptr : areas.data(),
                static_cast<uint32_t>(areas.size()), -1);
  }
  // Height 10 lies inside the area prisms, which reach from 0 to 500, so only x and z decide
  // whether the player is in one.
  void StandAt(float x, float z) { room_.player->mPos = FVECTOR{x, 10.0f, z, 1.0f}; }

  rigs::TempInstall install_;
  rigs::Room room_;
  CSceneGameMain scene_;
  CEvent event_;
  CGameW gameW_;
  CMapData map_;
};

TEST_F(EventTest, BoxInFormZeroTurnsItsCornersAboutTheCentre) {
  // Door 0 reads as form 0, centre (1000, 50, 2000), half width 100, height 300, half depth 200
  // and angle 0. Corner 0 is thus x 1000 + 100 = 1100 and z 2000 + 200 = 2200.
  Init("# DOOR 0 BoxIn 0 1000 50 2000 100 300 200 0 BoxLoad -1 0 # DOOR 1 BoxIn 0 0 0 0 100 300 200 180 # END");
  const SDoorEvent* door = event_.GetDoor(0);
  ASSERT_NE(door, nullptr);
  const float expected[4][2] = {{1100, 2200}, {1100, 1800}, {900, 1800}, {900, 2200}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(door->boxIn.corner[c].x, expected[c][0]) << c;
    EXPECT_FLOAT_EQ(door->boxIn.corner[c].y, 50.0f) << c;
    EXPECT_FLOAT_EQ(door->boxIn.corner[c].z, expected[c][1]) << c;
    // The load area: three times as wide and deep about the same centre.
    EXPECT_FLOAT_EQ(door->boxLoad.corner[c].x, 1000 + (expected[c][0] - 1000) * 3) << c;
    // For corner 0 this gives 2000 + 200 * 3 = 2600, and the x above gives 1000 + 100 * 3 = 1300.
    EXPECT_FLOAT_EQ(door->boxLoad.corner[c].z, 2000 + (expected[c][1] - 2000) * 3) << c;
  }
  EXPECT_FLOAT_EQ(door->boxIn.height, 300.0f);
  // Half a turn: (+,+) lands on (-,-).
  const SDoorEvent* turned = event_.GetDoor(1);
  // A tolerance is used because the sine of a float half turn is not exactly zero, so the turned
  // corners can miss whole numbers slightly.
  EXPECT_NEAR(turned->boxIn.corner[0].x, -100.0f, 1e-3f);
  EXPECT_NEAR(turned->boxIn.corner[0].z, -200.0f, 1e-3f);
}

TEST_F(EventTest, ParserKeysErrorsAndLimits) {
  // The recorder has to exist before Init, since the parser raises its reports during that call.
  AssertRecorder asserts;
  std::string text = "# DOOR 0 Mission >= 5 Type BtnOff FadeType 3 MapModel 2 7 MapLink 4 9 NextRoom 120 NextPosId 2\n"
                     "# DOOR 1 Mission <= 5 Type BtnBad Bogus 1 Mission == 3\n"
                     "# DOOR 12 NextRoom 5\n";
  // This supplies doors 2 to 13, so the text runs past the limit while the door count must stop at
  // DOOR_EVENT_MAX.
  for (int d = 2; d < 14; ++d) text += "# DOOR " + std::to_string(d) + " NextRoom 1\n";
  text += "# END";
  Init(text);
  EXPECT_EQ(event_.GetDoorNum(), DOOR_EVENT_MAX);
  const SDoorEvent* door = event_.GetDoor(0);
  EXPECT_EQ(door->active, 0);  // mission 4: "Mission >= 5" disables it
  EXPECT_EQ(door->btnType, 1);
  EXPECT_EQ(door->fadeType, 3);
  EXPECT_EQ(door->mapModel[1], 7);
  EXPECT_EQ(door->mapLink[0], 4);
  EXPECT_EQ(door->nextRoom, 120);
  // The malformed "Mission == 3" is reported but has no effect on the door: mission 4 would fail
  // it, yet the door stays active.
  EXPECT_EQ(event_.GetDoor(1)->active, 1);
  int syntax = 0;
  // Syntax errors are told apart by their expression "false", so the reports about door numbers
  // over the limit do not enter the count of 5.
  for (const AssertReport& r : asserts.reports) syntax += r.expr == "false" ? 1 : 0;
  EXPECT_EQ(syntax, 5);  // Type; the unknown key and its value; Mission's comparison and its number
  EXPECT_TRUE(asserts.Saw("DoorNo < DOOR_EVENT_MAX"));  // doors 12 and 13 are left out
}

TEST_F(EventTest, AreaOfKindZeroSetsItsFlagAndBlocksDoors) {
  std::vector<uint8_t> areas = AreaTable(2);
  PutArea(&areas, 0, EVENT_AREA_FLAG, 3, 0, 0);
  PutArea(&areas, 1, EVENT_AREA_FLAG, 40, 0, 0);  // outside the 32 flags: ignored
  AssertRecorder asserts;
  // The door spans -50 to 50 and both areas span -100 to 100, so x 75 touches the areas alone
  // while x 0 is inside everything.
  Init("# DOOR 0 Type BtnOff BoxIn 1 -50 -50 50 -50 50 50 -50 50 0 300 NextRoom 101 # END", areas);
  StandAt(75, 0);  // in the area, beside the door
  event_.Update();
  EXPECT_TRUE(room_.event.IsAreaFlag(3));
  StandAt(0, 0);
  event_.Update();
  EXPECT_NE(scene_.GetState(), GAME_MAIN_DOOR);  // the door waits for the area to let go
  // Both areas cover the same ground, so both are switched off before the door is expected to
  // open. The next Update is checked for dropping the flag, and the door is read only after one
  // more.
  event_.SetAreaEnable(0, false);
  event_.SetAreaEnable(1, false);
  event_.Update();
  EXPECT_FALSE(room_.event.IsAreaFlag(3));
  event_.Update();
  EXPECT_EQ(scene_.GetState(), GAME_MAIN_DOOR);
  EXPECT_EQ(scene_.GetDoorKind(), DOOR_FADE_ROOM);
  EXPECT_EQ(room_.event.GetNextNo(), 101);
}

TEST_F(EventTest, RewardAreaPaysAfterThirtyFramesThenDisablesItself) {
  std::vector<uint8_t> areas = AreaTable(1);
  PutArea(&areas, 0, EVENT_AREA_REWARD, 0, 0, 0);
  areas[EVENT_AREA_HEADER + 9] = 0;  // red orbs
  areas[EVENT_AREA_HEADER + 10] = 50;
  ASSERT_TRUE(rigs::StartGameHeaps());
  Init("# END", areas);
  StandAt(0, 0);
  // The player is inside from the first frame. Frames 1 to 29 must pay nothing and frame 30 pays
  // all 50 at once, so an early payment or one in parts fails.
  for (int frame = 1; frame <= 30; ++frame) {
    event_.Update();
    EXPECT_EQ(test::RedOrbsInRoom(), frame == 30 ? 50 : 0) << frame;
  }
  rigs::EffectEnv::EndAllWorks();
  // The visited spot is looked up by the stage of room 100, the room that SetUp began.
  EXPECT_TRUE(room_.event.IsSpotVisited(GetStageIndex(100)));
  event_.Update();
  // Bit 0 stands for area 0. It is read after a further Update, not on the paying frame.
  EXPECT_NE(event_.GetDisabledBits() & 1u, 0u);
}

TEST_F(EventTest, LoadAreaPreloadsOnEntryOnly) {
  // Tripling the -50 to 50 box gives a load area from -150 to 150, so x 120 is in the load area
  // but not in the door itself.
  Init("# DOOR 0 BoxIn 1 -50 -50 50 -50 50 50 -50 50 0 300 BoxLoad -1 0 NextRoom 130 NextPosId 1 # END");
  CGameLoader* none = nullptr;
  room_.event.SetGameLoader(none);
  StandAt(120, 0);
  event_.Update();
  EXPECT_EQ(room_.event.GetNextNo(), 130);
  // Room 5 serves as a marker: a second preload would overwrite it with 130 again.
  room_.event.SetNext(NEXT_SCENE_ROOM, 5, 0);
  event_.Update();  // still inside: nothing new
  EXPECT_EQ(room_.event.GetNextNo(), 5);
  StandAt(1000, 0);
  // Update has to run while the player is outside. Moving out and back between two updates would
  // go unseen and would not count as a new entry.
  event_.Update();
  StandAt(120, 0);
  event_.Update();
  EXPECT_EQ(room_.event.GetNextNo(), 130);
}

TEST_F(EventTest, FuzzedDoorTextsAndAreaTablesDoNotCrash) {
  AssertRecorder asserts;
  // The fixed seed makes each run produce the same inputs, so a failure can be repeated. Unsigned
  // overflow simply wraps.
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // The modulus 19 used below must equal the number of words here.
  static const char* kWords[] = {"#", "DOOR", "END", "BoxIn", "BoxLoad", "-1", "0", "1", "13", "Mission", ">=",
                                 "Type", "BtnOn", "MapModel", "99999999999", ";", ",", "NextRoom", "\n"};
  StandAt(0, 0);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int w = 0; w < 40; ++w) text += std::string(kWords[next() % 19]) + " ";
    // Sizes run from 0 to 599, which covers no table, one shorter than its header and one cut off
    // inside a record.
    std::vector<uint8_t> areas(next() % 600, 0);
    // Bits 16 to 23 are taken because the low bits of this kind of generator repeat after a short
    // cycle. Byte 6 becomes random too, so the count can claim more records than exist.
    for (uint8_t& b : areas) b = static_cast<uint8_t>(next() >> 16);
    event_.Init(text.data(), static_cast<uint32_t>(text.size()), areas.empty() ? nullptr : areas.data(),
                static_cast<uint32_t>(areas.size()), -1);
    EXPECT_LE(event_.GetDoorNum(), DOOR_EVENT_MAX);
    EXPECT_LE(event_.GetAreaNum(), EVENT_DATA_MAX);
    // Running a frame makes use of whatever Init accepted, so bad values that got through parsing
    // are exercised too.
    event_.Update();
  }
}

TEST(MapDataTest, GroupsChooseByMissionAndHeight) {
  struct Case {
    int group, mission, height, map;
  };
  // In group 4 the height decides, and a limit belongs to the upper map: 8899 gives map 4 and 8900
  // gives map 5. In group 0 the mission decides.
  const Case cases[] = {{4, 3, -100, 4}, {4, 3, 8899, 4}, {4, 3, 8900, 5}, {4, 3, 17900, 6},
                        {0, 1, 0, 0},    {0, 2, 0, 1},     {0, 13, 0, 2},   {0, 14, 0, 11}};
  for (const Case& c : cases) {
    EXPECT_EQ(CMapData::ChooseMapByGroup(c.group, c.mission, c.height), c.map) << c.group << " " << c.height;
  }
}

TEST(MapDataTest, VisitedBitsAndTheMenu) {
  rigs::TempInstall install;
  GameTablesReset();
  CMapData map;
  // Number 40 does not fit in 32 bits, so it is stored as bit 40 - 32 = 8 of entry 22, as the
  // second check shows.
  map.SetVisited(8, 40);
  EXPECT_TRUE(map.IsVisited(8, 40));
  EXPECT_TRUE(map.IsVisited(22, 8));
  AssertRecorder asserts;
  // Entry 27 is refused, and so is bit 32 of entry 3, which has no second entry as 8 does. Each
  // refusal raises one report.
  map.SetVisited(27, 1);
  map.SetVisited(3, 32);
  EXPECT_EQ(asserts.Count(), 2u);
  // No tables: no map row and no room keys.
  EXPECT_EQ(map.GetMapMenu(0), 0xFFFF);
  map.Update(100, 3, 0);
  EXPECT_FALSE(map.IsValid());
}

TEST(MapDataTest, TablesFromTheGameTablesFile) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[map-room-keys]\n100 7\n[map-keys]\n7 4 3\n[map-bits]\n5 7 2\n[map-menu]\n2 4 5 6\n");
  GameTablesReset();
  CMapData map;
  // Room 100 leads to key 7, key 7 to group 4, and height 9000 lies between 8900 and 17900, which
  // selects map 5.
  map.Update(100, 3, 9000);
  EXPECT_TRUE(map.IsValid());
  EXPECT_EQ(map.GetCurrentMap(), 5);
  EXPECT_TRUE(map.IsExplored(5, 7));
  // Update was handed its mission, but GetMapMenu takes none, so the global one is set here.
  // Mission 3 uses menu row 2, which lists maps 4, 5 and 6.
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
  EXPECT_EQ(map.GetMapMenu(0), 0xFF);  // map 4: nothing explored
  EXPECT_EQ(map.GetMapMenu(1), 5);
  GameTablesReset();
}

}  // namespace
