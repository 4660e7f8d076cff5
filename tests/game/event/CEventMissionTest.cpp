#include "game/event/CEventMission.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rigs/FakeRoom.h"
#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/player/CCustomizeData.h"
#include "game/player/CPlayerWeapon.h"
#include "game/event/EventScript.h"
#include "low/LittleEndian.h"
#include "game/core/GameTables.h"
#include "game/core/CSystemData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SystemDataGuard.h"
#include "formats/EnemySetWriter.h"
#include "formats/EventScriptWriter.h"
#include "rigs/TempInstall.h"
#include "game/core/CGameMediator.h"
#include "game/item/CItem.h"
#include "game/core/CLoadSE.h"
#include "game/enemy/em023/CEm023.h"
#include "tests/game/item/ItemWorks.h"
#include "rigs/EffectEnv.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "rigs/GameHeaps.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::EventScriptWriter;

// A mission with its event file attached, in a room of the fake world.
class EventMissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 3);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gAppli.mpGameW = &gameW_;
    gameW_.mpEventMission = &event();
    event().mpGameW = &gameW_;
  }
  void TearDown() override {
    gAppli.mpGameW = nullptr;
    GameTablesReset();
  }
  CEventMission& event() { return room_.event; }

  // Attaches a file whose script 0 is `mission` (and further sub scripts).
  void Attach(const EventScriptWriter& mission, std::vector<std::vector<uint8_t>> subs = {}) {
    subs.insert(subs.begin(), mission.Bytes());
    file_ = EventScriptWriter::File(subs);
    ASSERT_TRUE(event().AttachEventFile(file_.data(), static_cast<uint32_t>(file_.size())));
  }
  void EnterRoom(int room) {
    event().BeginRoom(room);
    event().SetScene(EVS_ROOM, room);
    event().EnterBlock();
  }

  rigs::TempInstall install_;
  rigs::Room room_;
  CGameW gameW_;
  std::vector<uint8_t> file_;
};

TEST_F(EventMissionTest, NumberingCountsRoomEventsPerRoomBlock) {
  EventScriptWriter s;
  s.Line(3, {100, 0})
      .Line(7, {100}).Line(13, {1, -1}).Line(14).Line(13, {1, -1}).Line(14).Line(13, {0, -1}).Line(14).Line(8)
      .Line(7, {101}).Line(13, {1, -1}).Line(14).Line(13, {0, -1}).Line(14).Line(13, {2, 5}).Line(14).Line(8)
      .Line(1);
  Attach(s);
  // Read the numbers back: room events restart at 0 in each room block, mission events go on.
  std::vector<int32_t> numbers;
  uint8_t* script = EventFileScript(file_.data(), 0);
  for (uint8_t* line = script; line[0] != 1; line = CEventLine(line).Next()) {
    if (line[0] == 13) numbers.push_back(CEventLine(line).GetParam(1));
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 0, 0, 1, 5}));
}

TEST_F(EventMissionTest, ScriptsAreCheckedWhenAttached) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  EventScriptWriter noEnd;
  noEnd.Line(3, {1, 0});
  EventScriptWriter badNumber;
  badNumber.Line(7, {1}).Line(13, {0, 112}).Line(14).Line(8).Line(1);
  EventScriptWriter tooManyRoom;
  tooManyRoom.Line(7, {1});
  for (int i = 0; i < 33; ++i) tooManyRoom.Line(13, {1, -1}).Line(14);
  tooManyRoom.Line(8).Line(1);
  std::vector<uint8_t> cut = EventScriptWriter::File({EventScriptWriter().Line(2, {5}).Line(1).Bytes()});
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> badTable = EventScriptWriter::File({EventScriptWriter().Line(1).Bytes()});
  badTable[8] = 0xF0;
  const Case cases[] = {
      {"no command 1", EventScriptWriter::File({noEnd.Bytes()})},
      {"event number 112", EventScriptWriter::File({badNumber.Bytes()})},
      {"33 room events", EventScriptWriter::File({tooManyRoom.Bytes()})},
      {"line past the end", cut},
      {"table past the end", badTable},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.file;
    AssertRecorder asserts;
    EXPECT_FALSE(event().AttachEventFile(bytes.data(), static_cast<uint32_t>(bytes.size()))) << c.name;
  }
}

TEST_F(EventMissionTest, AFileWhoseNumberingWouldBreakAnOverlappingScriptIsRefused) {
  // Script 1 starts on the event number of script 0's header line. Read alone it is one long line
  // (bytes FF FF: command 255 with 255 parameters) and an end; once the header is numbered its
  // first line is 4 bytes long and the next one (from the header's third parameter, bytes 00 FF)
  // runs to the file's last byte, leaving no end.
  std::vector<uint8_t> file(1072, 0);
  file[6] = 2;
  WriteU32LE(&file[8], 16);
  WriteU32LE(&file[16], 24);
  WriteU32LE(&file[20], 44);
  const auto line = [&file](uint32_t at, uint8_t command, std::initializer_list<int32_t> params) {
    file[at] = command;
    file[at + 1] = static_cast<uint8_t>(params.size());
    for (int32_t p : params) WriteU32LE(&file[at += 4], static_cast<uint32_t>(p));
  };
  line(24, 3, {100, 0});
  line(36, 13, {0, -1, 0xFF00});
  line(52, 14, {});
  line(56, 1, {});
  line(1068, 1, {});
  ASSERT_TRUE(EventFileCheck(file.data(), static_cast<uint32_t>(file.size()))) << "each script alone is sound";
  AssertRecorder asserts;
  EXPECT_FALSE(event().AttachEventFile(file.data(), static_cast<uint32_t>(file.size())));
  EXPECT_TRUE(asserts.Saw("EventFileCheck(pData)"));

  // Scripts that share whole lines stay sound after the numbering and are kept.
  EventScriptWriter one;
  one.Line(13, {0, -1}).Line(14).Line(1);
  std::vector<uint8_t> shared = EventScriptWriter::File({one.Bytes()});
  shared[6] = 2;
  shared.insert(shared.begin() + 20, {0, 0, 0, 0});
  WriteU32LE(&shared[16], 24);
  WriteU32LE(&shared[20], 36);  // script 1: the end of script 0's event and its end line
  ASSERT_TRUE(event().AttachEventFile(shared.data(), static_cast<uint32_t>(shared.size())));
  EXPECT_EQ(CEventLine(EventFileScript(shared.data(), 0)).GetParam(1), 0);
}

TEST_F(EventMissionTest, LeavingOrStartingARoomForgetsTheRoomsRewardAndAttachMatrix) {
  ASSERT_TRUE(rigs::StartGameHeaps());
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(1);
  Attach(s);
  EventScriptWriter commands;
  commands.Line(109).Line(139, {0, 0, 0, 1});
  std::vector<uint8_t> lines = commands.Bytes();
  const auto hold = [&]() {
    event().ExecCommand(lines.data());
    event().ExecCommand(CEventLine(lines.data()).Next());
    ASSERT_NE(event().GetAttachMatrix(), nullptr);
    ASSERT_NE(event().GetRewardItem(), nullptr);
  };
  hold();
  event().RequestLeave(0, 0, 0, 0);
  EXPECT_EQ(event().GetAttachMatrix(), nullptr) << "leaving";
  EXPECT_EQ(event().GetRewardItem(), nullptr) << "leaving";
  hold();
  event().BeginRoom(101);
  EXPECT_EQ(event().GetAttachMatrix(), nullptr) << "a room start";
  EXPECT_EQ(event().GetRewardItem(), nullptr) << "a room start";
  rigs::EffectEnv::EndAllWorks();
}

TEST_F(EventMissionTest, AreaConditionEventFiresWhileTheFlagIsSetUntilMarkedDone) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)  // set-up event
      .Line(13, {1, -1}).Line(15, {0}).Line(44, {0}).Line(61, {0}).Line(49)
      .Line(103, {5}).Line(101, {33, 1}).Line(14)
      .Line(13, {1, -1}).Line(16, {34}).Line(44, {1}).Line(103, {6}).Line(61, {1}).Line(49).Line(14)
      .Line(8).Line(1);
  Attach(s);
  EnterRoom(100);
  event().RunScript();
  EXPECT_EQ(event().GetVar(5), 0);
  event().SetAreaFlag(0);
  event().RunScript();
  EXPECT_EQ(event().GetVar(5), 1);
  event().RunScript();  // the scan goes on after it; next frame it fires again
  event().SetAreaFlag(0);
  event().RunScript();
  EXPECT_EQ(event().GetVar(5), 2);
  // The second event: flag 34 set fires it once; 61 1 marks it done.
  event().SetFlag(34);
  for (int i = 0; i < 4; ++i) event().RunScript();
  EXPECT_EQ(event().GetVar(6), 1);
  EXPECT_TRUE(event().IsDone(1, 2));
}

TEST_F(EventMissionTest, FiveNestedIfsWorkAndASixthEndsTheEvent) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1});
  for (int i = 0; i < 5; ++i) s.Line(16, {10 + i}).Line(44, {1});
  s.Line(103, {5});
  for (int i = 0; i < 5; ++i) s.Line(49);
  s.Line(14).Line(13, {1, -1});
  for (int i = 0; i < 6; ++i) s.Line(16, {10}).Line(44, {1});
  s.Line(103, {6});
  for (int i = 0; i < 6; ++i) s.Line(49);
  s.Line(61, {1}).Line(14).Line(8).Line(1);
  Attach(s);
  for (int f = 10; f < 15; ++f) event().SetFlag(f);
  AssertRecorder asserts;
  EnterRoom(100);
  EXPECT_EQ(event().GetVar(5), 1);
  event().RunScript();
  EXPECT_EQ(event().GetVar(6), 0);
  EXPECT_FALSE(event().IsDone(1, 1));
  EXPECT_TRUE(asserts.Saw("mScriptIfStackLevel <= IF_NEST_MAX"));
}

TEST_F(EventMissionTest, SubScriptWaitsOnTheClock) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(80, {1, 1}).Line(14).Line(8).Line(1);
  EventScriptWriter sub;
  sub.Line(87, {3}).Line(103, {5}).Line(14).Line(1);
  Attach(s, {sub.Bytes()});
  EnterRoom(100);
  for (int frame = 1; frame <= 3; ++frame) {
    event().RunScript();
    EXPECT_EQ(event().GetVar(5), frame == 3 ? 1 : 0) << frame;
  }
  EXPECT_EQ(event().GetSubScript(1).start, nullptr);
}

TEST_F(EventMissionTest, Command140WaitsNPlusOneFrames) {
  for (int n : {0, 3}) {
    EventScriptWriter s;
    s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
        .Line(13, {1, -1}).Line(140, {n}).Line(103, {5}).Line(61, {1}).Line(14).Line(8).Line(1);
    Attach(s);
    EnterRoom(100);
    int frames = 0;
    while (event().GetVar(5) == 0 && frames < 20) {
      event().RunScript();
      ++frames;
    }
    EXPECT_EQ(frames, n + 2) << n;  // n + 1 waiting frames, then done
  }
}

// A sub script's frame wait and the event's own each count their frames: the event waits its 10
// frames while the sub script, started with it, waits 3, and the other way round.
TEST_F(EventMissionTest, WaitsOfASubScriptAndOfTheEventCountApart) {
  for (const auto& [mainWait, subWait] : {std::pair{10, 3}, std::pair{3, 10}}) {
    for (int cmd : {88, 140}) {
      EventScriptWriter s;
      s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
          .Line(13, {1, -1}).Line(80, {0, 1}).Line(cmd, {mainWait}).Line(103, {5}).Line(61, {1}).Line(14)
          .Line(8).Line(1);
      EventScriptWriter sub;
      sub.Line(cmd, {subWait}).Line(103, {6}).Line(14).Line(1);
      Attach(s, {sub.Bytes()});
      EnterRoom(100);
      int mainDone = 0;
      int subDone = 0;
      for (int frame = 1; frame <= 30; ++frame) {
        event().RunScript();
        if (mainDone == 0 && event().GetVar(5) != 0) mainDone = frame;
        if (subDone == 0 && event().GetVar(6) != 0) subDone = frame;
      }
      // The event starts both on frame 1; the sub script first runs on frame 2.
      EXPECT_EQ(mainDone, mainWait + 2) << cmd << " " << mainWait << "/" << subWait;
      EXPECT_EQ(subDone, subWait + 3) << cmd << " " << mainWait << "/" << subWait;
    }
  }
}

TEST_F(EventMissionTest, OrbCountsFromAScriptStopAtTheIntegerLimits) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1})
      .Line(92, {0, 2000000000}).Line(92, {0, 2000000000}).Line(93, {0, INT32_MIN}).Line(103, {5})
      .Line(14).Line(8).Line(1);
  Attach(s);
  gameW_.SetItemCount(0, 100);
  gameW_.mOrbTotal = 100;
  EnterRoom(100);
  for (int frame = 0; frame < 3 && event().GetVar(5) == 0; ++frame) event().RunScript();
  ASSERT_EQ(event().GetVar(5), 1);
  EXPECT_EQ(gameW_.GetItemCount(0), INT32_MAX);
  EXPECT_EQ(gameW_.mOrbTotal, INT32_MAX);
}

// Command 90 (a start position, the heading in radians) and command 91 (an appearance, the heading
// as a 16-bit turn) take the degrees modulo a turn first: no count of turns overflows. The start
// position rounds the 16-bit heading to the nearest unit; the appearance adds a half and drops the
// fraction, so a heading west of north lands one unit short of it.
TEST_F(EventMissionTest, AStartingOrAppearingPlayersHeadingIsTakenModuloATurn) {
  struct Case {
    int32_t degrees;
    int16_t start;   // command 90
    int16_t appear;  // command 91
    float radians;
  } const cases[] = {{90, 16384, 16384, 1.5707964f},
                     {450, 16384, 16384, 1.5707964f},
                     {-90, -16384, -16383, -1.5707964f},
                     {2000000000, -29127, -29127, 3.4906585f} /* 200 degrees */};
  for (const uint8_t command : {90, 91}) {
    for (const Case& c : cases) {
      EventScriptWriter s;
      s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1})
          .Line(command, {10, 20, 30, c.degrees, 0}).Line(103, {5}).Line(14).Line(8).Line(1);
      Attach(s);
      EnterRoom(100);
      for (int frame = 0; frame < 3 && event().GetVar(5) == 0; ++frame) event().RunScript();
      ASSERT_EQ(event().GetVar(5), 1) << int{command} << ": " << c.degrees;
      EXPECT_EQ(room_.player->mYaw, command == 90 ? c.start : c.appear) << int{command} << ": " << c.degrees;
      EXPECT_EQ(room_.player->mPos.x, 10.0f) << int{command} << ": " << c.degrees;
      if (command == 90) {
        EXPECT_NEAR(room_.player->Rotation().y, c.radians, 1e-6f) << c.degrees;
      }
    }
  }
}

// A scene that moves the player (command 91) and ends with the restore flag set (75) puts him back
// at the position and heading saved when it began (73): a heading west of north too, unchanged by
// the round trip through the saved 16-bit heading.
TEST_F(EventMissionTest, ASceneEndingWithRestorePutsThePlayerBackAtTheSavedHeading) {
  for (const int32_t degrees : {-90, -45, 30, 135}) {
    EventScriptWriter s;
    s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1})
        .Line(90, {10, 20, 30, degrees, 0}).Line(73, {0, 0}).Line(91, {500, 0, 700, 180, 0}).Line(75, {1})
        .Line(76).Line(103, {5}).Line(14).Line(8).Line(1);
    Attach(s);
    EnterRoom(100);
    for (int frame = 0; frame < 5 && event().GetVar(5) == 0; ++frame) event().RunScript();
    ASSERT_EQ(event().GetVar(5), 1) << degrees;
    // The nearest 16-bit heading to the degrees.
    const auto saved = static_cast<int16_t>(std::lround(degrees * 65536.0 / 360.0));
    EXPECT_EQ(room_.player->mYaw, saved) << degrees;
    EXPECT_NEAR(room_.player->Rotation().y, degrees * 3.14159265 / 180.0, 1e-4) << degrees;
    EXPECT_EQ(room_.player->mPos.x, 10.0f) << degrees;
    EXPECT_EQ(room_.player->mPos.z, 30.0f) << degrees;
  }
}

TEST_F(EventMissionTest, ConditionsReadAndConsumeState) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1})
      .Line(19, {2}).Line(44, {1}).Line(103, {5}).Line(49)
      .Line(19, {2}).Line(44, {1}).Line(103, {5}).Line(49)
      .Line(23).Line(44, {0}).Line(103, {6}).Line(49)
      .Line(24).Line(44, {0}).Line(103, {6}).Line(49)
      .Line(14).Line(8).Line(1);
  Attach(s);
  event().SetLinks(nullptr, &room_.enemySets, nullptr);
  event().BeginRoom(100);
  event().SendSignal(2);
  event().SetScene(EVS_ROOM, 100);
  event().EnterBlock();
  EXPECT_EQ(event().GetVar(5), 1);  // the signal is seen once
  EXPECT_EQ(event().GetVar(6), 2);  // no set started: both 0
}

// A started set whose script has ended is over for condition 24 at once; condition 23 waits while
// the hold switch of command 67 is on.
TEST_F(EventMissionTest, ConditionTwentyThreeWaitsForTheHoldSwitchOfTheEnemySet) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(62, {0, 0}).Line(67, {1})
      .Line(23).Line(44, {1}).Line(103, {5}).Line(49)
      .Line(24).Line(44, {1}).Line(103, {6}).Line(49)
      .Line(67, {0})
      .Line(23).Line(44, {1}).Line(103, {7}).Line(49)
      .Line(14).Line(8).Line(1);
  Attach(s);
  formats::EnemySetWriter sets;
  sets.Add({formats::SetEnd()});
  const std::vector<uint8_t> block = sets.Build();
  room_.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  event().SetLinks(nullptr, &room_.enemySets, nullptr);
  EnterRoom(100);
  ASSERT_EQ(room_.enemySets.IsStarted(), 1);
  EXPECT_EQ(event().GetVar(5), 0) << "held: not over";
  EXPECT_EQ(event().GetVar(6), 1) << "without the hold switch: over";
  EXPECT_EQ(event().GetVar(7), 1) << "released: over";
}

// Condition 39 holds while the player is not in the air: his actions on the ground raise state
// flag 1, those in the air state flag 2.
TEST_F(EventMissionTest, Condition39HoldsWhileThePlayerIsNotInTheAir) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1})
      .Line(39).Line(44, {1}).Line(103, {5}).Line(49)
      .Line(14).Line(8).Line(1);
  const struct {
    int action;
    int32_t holds;
  } cases[] = {{eActNeutral, 1}, {eActRun, 1}, {eActJumpRise, 0}, {eActAirborne, 0}, {eActHoverIdle, 0}, {eActLand, 1}};
  for (const auto& c : cases) {
    Attach(s);
    room_.player->SetAction(c.action);
    EnterRoom(100);
    EXPECT_EQ(event().GetVar(5), c.holds) << c.action;
  }
}

TEST_F(EventMissionTest, Condition43ClearsItsFlagsAfterSeventeen) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(43).Line(46, {0}).Line(102, {5, 0}).Line(49)
      .Line(14).Line(8).Line(1);
  Attach(s);
  for (int f = 0; f < 3; ++f) event().SetFlag(f);
  EnterRoom(100);
  // Not random: from 0, past the set flags 0..2.
  EventScriptWriter probe;
  probe.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(43)
      .Line(44, {3}).Line(102, {5, 3}).Line(48).Line(102, {5, 99}).Line(49).Line(14).Line(8).Line(1);
  Attach(probe);
  EnterRoom(100);
  EXPECT_EQ(event().GetVar(5), 3);
  for (int f = 0; f < 17; ++f) event().SetFlag(f);
  EnterRoom(100);
  for (int f = 0; f < 17; ++f) EXPECT_FALSE(event().IsFlag(f)) << f;
}

TEST_F(EventMissionTest, PalaceSetAfterCrossingAThousandClearsUsedSets) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(62, {-1, 0}).Line(14).Line(8).Line(1);
  Attach(s);
  // More sets than the palace chooses from, so that a wrong choice would start.
  formats::EnemySetWriter sets;
  for (int i = 0; i < 2 * PALACE_ZAKO_SET_NUM; ++i) sets.Add({formats::SetEnd()});
  const std::vector<uint8_t> block = sets.Build();
  room_.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  event().SetLinks(nullptr, &room_.enemySets, nullptr);
  for (int i = 0; i < 20; ++i) {
    event().ChoosePalaceSet();
    event().TakePalaceSet();
  }
  event().AddPalaceCounter(2100);  // crosses 1000 and 2000
  event().ChoosePalaceSet();
  EnterRoom(100);
  ASSERT_EQ(room_.enemySets.IsStarted(), 1);
  EXPECT_LT(room_.enemySets.GetSetNo(), PALACE_ZAKO_SET_NUM);
}

// ---- State ----
TEST_F(EventMissionTest, UniqueNumbersRepeatInTheRepeatRoomsOnly) {
  for (int room : {144, 217, 604, 605, 612, 100}) {
    event().BeginRoom(room);
    const int first = event().NextSSUniqueNo();
    EXPECT_EQ(first, GetStageIndex(room) * 64) << room;
    event().TakeItem(0, first);
    event().BeginRoom(room);
    EXPECT_EQ(event().NextSSUniqueNo(), room == 100 ? -1 : first) << room;
  }
  event().BeginRoom(712);
  EXPECT_EQ(event().NextSSUniqueNo(), 191 * 64);  // past the 12,160 bits: still a bit of its own
  AssertRecorder asserts;
  event().BeginRoom(100);
  for (int i = 0; i < 64; ++i) event().NextSSUniqueNo();
  EXPECT_EQ(event().NextSSUniqueNo(), -1);
  EXPECT_TRUE(asserts.Saw("mNowNum < EVENT_FLAG_SSUNIQUE_ROOM_NUM"));
}

TEST_F(EventMissionTest, RestartPointFromTheTableOrTheFirstRoom) {
  event().SetRestartPoint(150, 2);
  EXPECT_EQ(event().GetRestartRoomNo(), 150);
  event().SetRestartPoint(217, 0);
  EXPECT_EQ(event().GetRestartRoomNo(), 240);
  EXPECT_EQ(event().GetRestartPosNo(), 1);
  event().SetRestartPoint(151, 0);
  EXPECT_EQ(event().GetRestartRoomNo(), 240);
}

TEST_F(EventMissionTest, SecretMissionSixOfCharacterThreeShowsPageSix) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  event().GoSecretMission(6);
  EXPECT_EQ(event().GetNextKind(), NEXT_SCENE_MISSION_START);
  EXPECT_EQ(event().GetNextNo(), 13);
  EXPECT_EQ(SecretMissionPage(event().GetNextNo()), 6);
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
}

TEST(GameWTest, RecordRoundTripKeepsItemsSixtyToSixtyNine) {
  CEventMission event;
  CGameW gameW;
  gameW.mpEventMission = &event;
  event.mpGameW = &gameW;
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  for (int id = 1; id < GAME_ITEM_NUM; ++id) gameW.SetItemCount(id, id);
  gameW.SetItemCount(0, 12345);
  event.SetItemGot(40, true);
  event.AddSpot(17);
  gameW.StoreRecord(&gSystemData);
  EXPECT_EQ(gSystemData.GetU8(80 + 65), 65);
  CEventMission restored;
  CGameW copy;
  copy.mpEventMission = &restored;
  copy.LoadRecord(gSystemData);
  for (int id = 0; id < GAME_ITEM_NUM; ++id) EXPECT_EQ(copy.GetItemCount(id), gameW.GetItemCount(id)) << id;
  EXPECT_TRUE(restored.IsItemGot(40));
  EXPECT_TRUE(restored.IsSpotVisited(17));
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
}

TEST(GameWTest, InitMissionSetsKeyItemsByMission) {
  struct Case {
    int mission;
    bool got37;
    bool got36;
    int count36;
  };
  const Case cases[] = {{4, false, false, 0}, {5, false, true, 1}, {6, true, true, 0}};
  for (const Case& c : cases) {
    CEventMission event;
    CGameW gameW;
    gameW.mpEventMission = &event;
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    event.SetItemGot(40, true);
    gameW.InitMission();
    EXPECT_EQ(event.IsItemGot(37), c.got37) << c.mission;
    EXPECT_EQ(event.IsItemGot(39), c.got37) << c.mission;
    EXPECT_EQ(event.IsItemGot(36), c.got36) << c.mission;
    EXPECT_EQ(gameW.GetItemCount(36), c.count36) << c.mission;
    if (c.mission == 6) {
      EXPECT_FALSE(event.IsItemGot(40));
    }
  }
  // Mission 7 with fewer than two of items 40..42 held: all three are given as got.
  CEventMission event;
  CGameW gameW;
  gameW.mpEventMission = &event;
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 7);
  event.SetItemGot(40, true);
  gameW.InitMission();
  for (int item : {40, 41, 42}) {
    EXPECT_TRUE(event.IsItemGot(item)) << item;
    EXPECT_EQ(gameW.GetItemCount(item), 0) << item;
  }
}

// A new game's equipment of `character`, through the mission start of mission `mission`.
void StartMission(CGameW& gameW, CEventMission& event, int character, int mission) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(character));
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, mission);
  gameW.mpEventMission = &event;
  SetDefaultEquip(gameW.mEquip);
  gameW.InitMission();
}

// A new game's equipment lets no one transform; the mission start gives the character of type 3
// the transformation at once and the character of type 0 in mission 8, with a gauge of 3000.
// The player made from the record may then transform; a gauge the shop has raised stays.
TEST(GameWTest, InitMissionGivesTheTransformationOnce) {
  struct Case {
    const char* name;
    int character;
    int mission;
    uint8_t mayTransform;
    float gauge;
  };
  const Case cases[] = {
      {"type 0 before mission 8", 0, 7, 0, 0.0f}, {"type 0 in mission 8", 0, 8, 1, 3000.0f},
      {"type 3 from the start", 3, 1, 1, 3000.0f}, {"type 1 in mission 8", 1, 8, 0, 0.0f},
      {"type 2 from the start", 2, 1, 0, 0.0f},
  };
  test::SystemDataGuard guard;
  for (const Case& c : cases) {
    CEventMission event;
    CGameW gameW;
    StartMission(gameW, event, c.character, c.mission);
    SPlayerStatus status{};
    MakeEquipSet(&status, gameW.mEquip);
    EXPECT_EQ(status.costumeExtra, c.mayTransform) << c.name;
    EXPECT_EQ(status.dtGaugeMax, c.gauge) << c.name;
    EXPECT_EQ(status.dtGauge, c.gauge) << c.name;
  }

  // The shop raises the gauge after mission 8; the next mission start keeps it.
  CEventMission event;
  CGameW gameW;
  StartMission(gameW, event, 0, 8);
  gAppli.mpGameW = &gameW;
  CCustomizeData shop;
  shop.CopyInFromGameW();
  shop.AddDreadfireMax(1000.0f);
  shop.CopyOutToGameW();
  gAppli.mpGameW = nullptr;
  gameW.InitMission();
  SPlayerStatus status{};
  MakeEquipSet(&status, gameW.mEquip);
  EXPECT_EQ(status.costumeExtra, 1);
  EXPECT_EQ(status.dtGaugeMax, 4000.0f);
}

}  // namespace

namespace {

TEST_F(EventMissionTest, FastForwardRunsOnlyTheLastingCommands) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {1, -1}).Line(73, {0, 1}).Line(88, {100}).Line(101, {3, 1}).Line(102, {5, 9}).Line(83, {4})
      .Line(105, {2, 1}).Line(76).Line(61, {1}).Line(14).Line(8).Line(1);
  Attach(s);
  formats::EnemySetWriter sets;
  sets.Add({formats::SetWaitTime(1000), formats::SetEnd()});
  const std::vector<uint8_t> block = sets.Build();
  room_.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  rigs::LiveActor enemy;
  rigs::SetEnemies({&enemy});
  event().SetLinks(nullptr, &room_.enemySets, nullptr);
  EnterRoom(100);
  ASSERT_TRUE(room_.enemySets.StartSet(0, 0));
  event().RunScript();  // 73 begins the scene, 88 waits
  ASSERT_EQ(event().mSceneActive, 1);
  uint8_t* cursor = event().GetCursor();
  event().FastForward(&cursor);
  EXPECT_EQ(cursor[0], 76);
  EXPECT_TRUE(event().IsFlag(3));         // 101 lasts
  EXPECT_EQ(event().GetVar(5), 0);        // 102 does not
  EXPECT_FALSE(event().IsDone(2, 2));     // nor 105
  // The skipped scene's enemies are asked to end and the set stops.
  EXPECT_EQ(enemy.GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(room_.enemySets.GetScriptCursor(), nullptr);
}

TEST_F(EventMissionTest, RewardOfAnObtainedItemIsAHiddenOrb) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(97, {40, 7, 0, 0, 0, 1}).Line(14).Line(8).Line(1);
  Attach(s);
  ASSERT_TRUE(rigs::StartGameHeaps());
  event().SetItemGot(40, true);
  EnterRoom(100);
  ASSERT_NE(event().GetRewardItem(), nullptr);
  EXPECT_EQ(event().GetRewardItem()->mEntry.kind, 4);  // a red orb of 1000 in its place
  EXPECT_EQ(event().GetRewardItem()->mHidden, 1);
  rigs::EffectEnv::EndAllWorks();
}

// The script does not run while the character is down, but the room's works go on: the reward
// orb, or a scene's effect, may end then and its memory go to the next work of its kind. The
// script lets them go without reading them and leaves the newcomers alone: command 99 does not
// hide the orb now in the reward's memory, nor does the scene's skip end the effect now in the
// watched effect's.
TEST_F(EventMissionTest, WorksThatWentWhileTheScriptWaitedAreLetGoUnreadAndTheirMemorysNextWorkLeftAlone) {
  rigs::EnemyWorld world;
  constexpr int kEffect = 77;
  world.RegisterEffects({{EFFECT_KIND_EFFECT, kEffect}});
  rigs::ScriptedPad pad;
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {1, -1}).Line(139, {0, 0, 0, 1}).Line(88, {0}).Line(99)
      .Line(73, {0, 1}).Line(106, {EFFECT_KIND_EFFECT, kEffect, 0, 0, 0}).Line(88, {0}).Line(88, {1000}).Line(76)
      .Line(14).Line(8).Line(1);
  Attach(s);
  EnterRoom(100);
  event().RunScript();  // the reward orb; 88 waits a frame
  CItemOrb* reward = event().GetRewardItem();
  ASSERT_NE(reward, nullptr);
  const uintptr_t rewardAt = test::Address(reward);
  const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
  CItemOrb* orb = test::EndAndReplace(reward, [&] { world.Frames(1); }, [&] { return ItemCreateAt(1, &at, true); });
  ASSERT_NE(orb, nullptr) << "the reward orb was not freed";
  ASSERT_EQ(test::Address(orb), rewardAt) << "the item pool gave the reward's block to the next orb";
  ASSERT_EQ(orb->mHidden, 0);

  event().RunScript();  // 88 passes, 99 hides the reward if there is one; the scene and its effect
  EXPECT_EQ(event().GetRewardItem(), nullptr) << "the reward is counted taken";
  EXPECT_EQ(orb->mHidden, 0) << "the orb in the reward's memory was hidden";
  ASSERT_EQ(event().mSceneActive, 1);
  CEffectBase* watched = nullptr;
  for (const rigs::MadeEffect& made : rigs::EnemyWorld::Effects()) {
    if (made.no == kEffect) watched = made.work;
  }
  ASSERT_NE(watched, nullptr);
  const uintptr_t effectAt = test::Address(watched);
  CEffectBase* effect = test::EndAndTakeOver(watched, [&] { world.Frames(1); });
  ASSERT_NE(effect, nullptr) << "the watched effect was not freed";
  ASSERT_EQ(test::Address(effect), effectAt) << "the effect heap gave the watched effect's blocks to the next";

  pad.Button(11, true);  // START skips the scene
  pad.Frame();
  event().RunScript();
  EXPECT_NE(event().GetSkipState(), 0) << "the scene was not skipped";
  EXPECT_FALSE(effect->IsGone()) << "the skip ended the effect in the watched one's memory";
}

TEST_F(EventMissionTest, FindItemKeyByCategory) {
  install_.WriteText("data2/gametables.txt", "[pickup-keys]\n0 " + std::to_string((16 << 24) | (3 << 18) | 5) +
                                                 "\n1 " + std::to_string((17 << 24) | 9) + "\n");
  GameTablesReset();
  event().BeginRoom(100);
  EXPECT_EQ(event().FindItemKey(0, 0), GetStageIndex(100) * 64);  // orbs: the next unique number
  EXPECT_EQ(event().FindItemKey(16, (3 << 18) | 5), 1 << 16 | 0);
  EXPECT_EQ(event().FindItemKey(16, (4 << 18) | 5), -1);           // another mission
  EXPECT_EQ(event().FindItemKey(17, (8 << 18) | 9), 1 << 16 | 1);  // no mission bits: any mission
  event().TakeItem(17, 1 << 16 | 1);
  EXPECT_EQ(event().FindItemKey(17, 9), -1);
  EXPECT_EQ(event().FindItemKey(40, 0), 2 << 16 | 40);
  event().TakeItem(40, -1);
  EXPECT_EQ(event().FindItemKey(40, 0), -1);
  EXPECT_TRUE(event().IsItemSeen(40));
}

TEST_F(EventMissionTest, MediatorFindsPlayersByCharacterType) {
  rigs::Actor weapon(ACTOR_KIND_PLAYER_WEAPON, 0);
  rigs::Actor enemy(ACTOR_KIND_ENEMY, 0);
  EXPECT_EQ(room_.mediator.GetPlayerNo(&weapon), 0);
  EXPECT_EQ(room_.mediator.GetPlayerNo(&enemy), 255);
  AssertRecorder asserts;
  rigs::Actor other(ACTOR_KIND_PLAYER_SHELL, 2);
  EXPECT_EQ(room_.mediator.GetPlayerNo(&other), 0);  // no such player: the first player's number
  room_.mediator.mpPlayer[PL_MAIN] = nullptr;
  EXPECT_EQ(room_.mediator.GetPlayerNo(&other), 255);
  EXPECT_EQ(GetGameMediator(), &room_.mediator);
}

TEST(LoadSETest, SoundFileNumbers) {
  EXPECT_EQ(CharacterSoundFile(2, 0), 175);
  EXPECT_EQ(CharacterSoundFile(3, 4), 178);
  EXPECT_EQ(CharacterSoundFile(0, 1), 173);
  EXPECT_EQ(StyleSoundFile(1, 2), 211);
  EXPECT_EQ(StyleSoundFile(3, 6), 217);
  EXPECT_EQ(WeaponSoundFile(0, 5, 2, 1, 0), 179 + 5 + 15);  // a gun slot with style kind 1
  EXPECT_EQ(WeaponSoundFile(0, 5, 2, 0, 0), 179 + 5);
  EXPECT_EQ(WeaponSoundFile(0, 2, 0, 0, 0), 179 + 2 + 15);  // a melee slot with style kind 0
  EXPECT_EQ(WeaponSoundFile(3, 2, 0, 0, 3), 179 + 2 + 15);  // type 3: the costume chooses
}

}  // namespace

namespace {

TEST_F(EventMissionTest, FuzzedEventFilesAreRefusedOrRunSafely) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(80, {0, 1}).Line(14)
      .Line(13, {1, -1}).Line(16, {2}).Line(44, {0}).Line(101, {2, 1}).Line(48).Line(61, {0}).Line(49)
      .Line(88, {1}).Line(17, {5}).Line(45, {3}).Line(103, {5}).Line(49).Line(61, {1}).Line(14).Line(8).Line(1);
  EventScriptWriter sub;
  sub.Line(87, {2}).Line(102, {6, 1}).Line(14).Line(1);
  const std::vector<uint8_t> good = EventScriptWriter::File({s.Bytes(), sub.Bytes()});
  AssertRecorder asserts;
  uint32_t seed = 99;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int accepted = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes = good;
    for (int flips = 1 + next() % 4; flips > 0; --flips) bytes[next() % bytes.size()] = static_cast<uint8_t>(next() >> 24);
    if (next() % 5 == 0) bytes.resize(next() % bytes.size());
    CEventMission event;
    if (!event.AttachEventFile(bytes.data(), static_cast<uint32_t>(bytes.size()))) continue;
    ++accepted;
    event.BeginRoom(100);
    event.SetScene(EVS_ROOM, 100);
    event.EnterBlock();
    for (int frame = 0; frame < 8; ++frame) event.RunScript();
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace

namespace {

// Another class of actor under the segmented boss's enemy id (a stage set, a test's class
// table): the boss's reactions and its removal must pass it over, not take it for the boss.
TEST_F(EventMissionTest, BossReactionsPassOverAnotherClassUnderTheBossId) {
  EventScriptWriter s;
  s.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {1, -1}).Line(126, {1}).Line(73, {0, 1}).Line(88, {100}).Line(86, {1}).Line(86, {0})
      .Line(76).Line(14).Line(8).Line(1);
  Attach(s);
  formats::EnemySetWriter sets;
  sets.Add({formats::SetWaitTime(1000), formats::SetEnd()});
  const std::vector<uint8_t> block = sets.Build();
  room_.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  rigs::LiveActor stranger(ACTOR_KIND_ENEMY, EM023_ENEMY_ID);
  const int32_t lifeBefore = stranger.GetLifeState();
  rigs::SetEnemies({&stranger});
  event().SetLinks(nullptr, &room_.enemySets, nullptr);
  EnterRoom(100);
  event().RunScript();  // 126 removes the boss; 73 begins the scene, 88 waits
  ASSERT_EQ(event().mSceneActive, 1);
  uint8_t* cursor = event().GetCursor();
  event().FastForward(&cursor);  // the skipped scene's reactions: finish, restart
  EXPECT_EQ(cursor[0], 76);
  EXPECT_EQ(stranger.GetLifeState(), lifeBefore) << "the stranger was taken for the boss";
}

}  // namespace
