#include "game/scene/CSceneGameMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>
#include <cmath>
#include <cstdlib>

#include "rigs/FakeRoom.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraCtrl.h"
#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/player/CPlayerWeapon.h"
#include "game/player/SPlayerClass.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CLoadSE.h"
#include "game/event/CMapData.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneResult.h"
#include "game/scene/CScrnBreak.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/ui/popup/CUIDGoldOrb.h"
#include "game/ui/popup/CUIDPause.h"
#include "game/core/GameContext.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CMtRandom.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "high/screen/LetterBox.h"
#include "low/CriAdx.h"
#include "low/GraphCVram.h"
#include "low/LittleEndian.h"
#include "rigs/ScriptedPad.h"
#include "formats/ScreenEffectSetWriter.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "formats/EventScriptWriter.h"
#include "tests/game/scene/RoomCameraAreas.h"
#include "rigs/StageSetRig.h"
#include "game/stage/scenery/CStageSetStay.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/ui/hud/CUIDCockpit02.h"
#include "game/ui/hud/CUIDStylishCombo.h"
#include "rigs/GameHeaps.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MissionWorld.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/StepRecorder.h"
#include "rigs/TempInstall.h"
#include "rigs/TestActor.h"
#include "tests/support/TestWork.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"

#include "tests/game/scene/GameMainFixture.h"

namespace {

using test::EyeFromHeading;
using test::GameMainTest;
using test::kDegreesToRadians;
using test::kPi;
using test::Rig;
using test::Room;

TEST_F(GameMainTest, SetUpBuildsTheRoomInOrderAndPublishesIt) {
  Rig& r = *rig_;
  StepRecorder steps;
  r.Start({Room(100)});
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  // The player's set-up shows as its character's SetStatus.
  const std::vector<std::string> order = {
      "CVram::SetReserveBlocks(36)", "CStage::Create",          "SetStatus",
      "CEventMission::EnterBlock",   "CEvent::Init",            "CStaticLightSet::Apply",
      "CStage::SetStageData",        "CStageSetSetup::Setup(0)", "CScrEfcGenerator::SetData",
      "ItemSetRoom(16)",             "CUIDCockpit00::Create",   "CMessageMgr::Init",
      "CGameW::SetMessage",          "MseGrm::SetEffectMode",   "CEnemySetCtrl::Move"};
  std::vector<std::string> seen;
  for (const std::string& step : steps.steps) {
    if (std::find(order.begin(), order.end(), step) != order.end() &&
        std::find(seen.begin(), seen.end(), step) == seen.end()) {
      seen.push_back(step);
    }
  }
  EXPECT_EQ(seen, order);
  EXPECT_EQ(GetGameContext(), &r.scene.GetMediator());
  EXPECT_EQ(gAppli.mpLightMgr, &r.scene.GetLightMgr());
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_ROOM_NO), 100);
  EXPECT_TRUE(IsGameMainRunning());
  // What the sound engine reads of the room: 0 in normal play, 1 while an event holds the game.
  GameSoundContext sound = GameGetSoundContext();
  EXPECT_TRUE(sound.exists);
  EXPECT_TRUE(sound.hasPlayer);
  EXPECT_EQ(sound.playByte, 0);
  EXPECT_EQ(sound.flag, 0);
  r.scene.BeginEvent(0);
  EXPECT_EQ(GameGetSoundContext().playByte, 1);
  r.scene.EndEvent(0);
  EXPECT_EQ(GameGetSoundContext().playByte, 0);
  // A boss in its transformed form raises the flag as the staff roll does.
  r.scene.GetMediator().mBossTransformed = 1;
  EXPECT_EQ(GameGetSoundContext().flag, 1);
  r.scene.GetMediator().mBossTransformed = 0;
  EXPECT_EQ(GameGetSoundContext().flag, 0);
  EXPECT_EQ(r.event.mNowStage, -1);
  // The start entry's yaw in radians, for the player and its camera; lights 0 and 3.
  CPlayer* player = r.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->mPos.x, 10.0f);
  EXPECT_EQ(player->mPos.z, 20.0f);
  EXPECT_FLOAT_EQ(player->GetYaw(), 90.0f * kDegreesToRadians);
  EXPECT_EQ(player->mStartKind, 0);
  // The player's block of the stage package is its item 7.
  const SLoadOneGame* stage = r.loader.Find(GAME_LOAD_STAGE, 100);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(player->mpStagePlayerData, stage->loadOne->GetChunk(7, nullptr));
  // The camera's yaw points from the player to its eye: behind him, half a turn from his heading.
  EXPECT_NEAR(r.scene.GetPlayerCamera().mYaw, -90.0f * kDegreesToRadians, 1e-5f);
  const auto* head = static_cast<const CLight*>(r.scene.GetLightMgr().mLights.GetHead());
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->mpData, &r.scene.GetStaticLights().GetLight(0));
  EXPECT_EQ(static_cast<const CLight*>(head->GetNext())->mpData, &r.scene.GetStaticLights().GetLight(3));
  // The room fades in from black; its caption starts.
  EXPECT_EQ(gFadeControl.GetColor() & 0x00ffffffu, 0u);
  EXPECT_EQ(r.scene.GetCaption().active, 1);
  EXPECT_EQ(r.scene.GetCaption().x, CAPTION_X);
  // With the game view current (as in the program's frame), the room's camera control looks
  // through it; the room's end lets go of it, since the next scene's first frame reads the view's
  // camera before it sets one of its own.
  CView* before = CView::GetCurrent();
  CView::SetCurrent(&gAppli.GetView());
  r.Frame();
  CView::SetCurrent(before);
  EXPECT_EQ(gAppli.GetView().GetCamera(), static_cast<const CCamera*>(r.scene.GetMediator().mpCameraCtrl));
  r.scene.Term();
  r.started = false;
  EXPECT_EQ(GetGameContext(), nullptr);
  EXPECT_FALSE(IsGameMainRunning());
  EXPECT_EQ(gAppli.GetView().GetCamera(), nullptr);
}

// A room starts with both cameras behind the player, looking the way he faces: up on the stick
// keeps his heading, and the camera-centre button, which swings the camera behind him, leaves it
// where it is.
TEST_F(GameMainTest, TheRoomStartsWithTheCamerasBehindThePlayerWhereUpOnTheStickWalksHimOn) {
  Rig& r = *rig_;
  WriteF32LE(r.world.mEquip + EQUIP_OFS_HP_MAX, 1000.0f);  // he stands (no vitality: he falls)
  ASSERT_TRUE(r.StartInMain());
  CPlayer* player = r.Player();
  ASSERT_NE(player, nullptr);
  const int16_t heading = player->mYaw;
  EXPECT_NEAR(player->GetYaw(), 90.0f * kDegreesToRadians, 1e-5f) << "the start entry's yaw";
  EXPECT_NEAR(std::fabs(EyeFromHeading(r.scene.GetPlayerCamera(), *player)), kPi, 1e-3f);
  const CCameraCtrl* control = r.scene.GetMediator().mpCameraCtrl;
  ASSERT_NE(control->mpBossCamera, nullptr);
  EXPECT_NEAR(std::fabs(EyeFromHeading(*control->mpBossCamera, *player)), kPi, 1e-3f);
  ASSERT_EQ(control->GetCurrentCamera(), &r.scene.GetPlayerCamera());

  // The player reads the stick against the camera the view looks through.
  CView::SetCurrent(&gAppli.GetView());
  struct ViewBack {
    ~ViewBack() { CView::SetCurrent(nullptr); }
  } viewBack;
  rigs::ScriptedPad pad;
  test::SettlePad(pad);
  pad.LeftStick(0, -127);
  for (int i = 0; i < 10; ++i) {
    pad.Frame();
    r.Frame();
  }
  EXPECT_EQ(player->GetStickState(), 1) << "the stick is tilted in full";
  // The stick's angle is as fine as its 8-bit axes.
  EXPECT_LE(std::abs(static_cast<int16_t>(player->mTargetYaw - heading)), 0x100) << "he would turn to " << player->mTargetYaw;
  pad.Release();
  for (int i = 0; i < 5; ++i) {
    pad.Frame();
    r.Frame();
  }
  const float before = EyeFromHeading(r.scene.GetPlayerCamera(), *player);
  EXPECT_NEAR(std::fabs(before), kPi, 0.02f);
  pad.Button(9, true);  // R3: the camera-centre button
  pad.Frame();
  r.Frame();
  pad.Release();
  for (int i = 0; i < 8; ++i) {
    pad.Frame();
    r.Frame();
  }
  EXPECT_NEAR(std::fabs(EyeFromHeading(r.scene.GetPlayerCamera(), *player)), kPi, 0.02f);
}

TEST(GameMain, AFailedSetUpEndsTheRoomTowardTheStartMenu) {
  struct Case {
    const char* name;
    int room;
    bool configFile;
    bool stageFile;
    bool thirdFile;
    bool playerWork;
    const char* logged;
  } cases[] = {
      {"no config package", 100, false, true, true, true,
       "room 100 cannot be set up: the config package is missing"},
      {"no stage package", 100, true, false, true, true,
       "room 100 cannot be set up: the stage package is missing"},
      {"no third package", 100, true, true, false, true,
       "room 100 cannot be set up: the third package is missing"},
      {"no player work", 100, true, true, true, false,
       "room 100 cannot be set up: the player work is missing"},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    if (!c.playerWork) rig->playerClass.reset();
    // Without a class of the type there is no player work.
    const SPlayerClass* const kept = gPlayerClass[0];
    if (!c.playerWork) gPlayerClass[0] = nullptr;
    formats::RoomFiles room = Room(c.room);
    room.withConfig = c.configFile;
    room.withStage = c.stageFile;
    room.withThird = c.thirdFile;
    rig->Start({room}, c.room);
    EXPECT_EQ(rig->RunToEnd(), GAME_MAIN_LEAVE_FAILED) << c.name;
    EXPECT_NE(WinDebugLogText().find(c.logged), std::string::npos) << c.name;
    EXPECT_TRUE(gWorkMove.IsAllEmpty()) << c.name;
    gPlayerClass[0] = kept;
  }
}

TEST_F(GameMainTest, WeaponBanksAreRequestedAgainAfterTheWeaponsChanged) {
  Rig& r = *rig_;
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 19);
  r.event.SetVar(0, 1);
  WriteU32LE(r.world.mEquip + EQUIP_STYLE, 2);
  r.Start({Room(421), Room(100)}, 421);
  for (int i = 0; i < 40 && r.scene.GetStep() == 0; ++i) r.Frame();
  EXPECT_EQ(r.world.mWeaponSePending, 1);
  EXPECT_EQ(r.scene.GetLoadSE().GetStyKind(), 6);
  EXPECT_EQ(ReadU32LE(r.world.mEquip + EQUIP_STYLE), 2u) << "the record keeps its style";
  // The next room loads the equipment's own bank again.
  r.scene.Term();
  r.scene.~CSceneGameMain();
  new (&r.scene) CSceneGameMain();
  r.event.SetNext(NEXT_SCENE_ROOM, 100, 0);
  r.scene.Init();
  for (int i = 0; i < 40 && r.scene.GetStep() == 0; ++i) r.Frame();
  EXPECT_EQ(r.world.mWeaponSePending, 0);
  EXPECT_EQ(r.scene.GetLoadSE().GetStyKind(), 2);
}

TEST_F(GameMainTest, PlayerStartsAtItsEntryOrTheFirstAndComesBackIntoTheStage) {
  Rig& r = *rig_;
  // The stage's scenery covers x and z 0..1000.
  formats::RoomFiles room = Room(100);
  room.stageGrid = fake::FloorGrid(0.0f);
  r.Start({room});
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  for (int i = 0; i < 40; ++i) gFadeControl.Update();
  CPlayer* player = r.Player();
  r.scene.SetPlayerStart(1);
  EXPECT_EQ(player->mPos.x, 300.0f);
  EXPECT_EQ(player->mPos.y, 5.0f);
  EXPECT_FLOAT_EQ(player->GetYaw(), 180.0f * 0.017453292f);
  EXPECT_EQ(player->mStartKind, 1);
  AssertRecorder asserts;
  r.scene.SetPlayerStart(7);
  EXPECT_TRUE(asserts.Saw("n < mpPosHeader->DataNum"));
  EXPECT_EQ(player->mPos.x, 10.0f) << "entry 0";
  EXPECT_EQ(player->mStartKind, 0);
  // A player beyond the scenery by more than 1000 is put back at the room's start position in the
  // next frame.
  r.Frame();
  player->mPos = FVECTOR{1900.0f, 0.0f, 20.0f, 1.0f};
  r.Frame();
  EXPECT_EQ(player->mPos.x, 1900.0f) << "within the widened bounds";
  player->mPos = FVECTOR{2100.0f, 0.0f, 20.0f, 1.0f};
  r.Frame();
  EXPECT_EQ(player->mPos.x, 10.0f);
}

TEST_F(GameMainTest, WithoutAnyStartEntryThePlayerStays) {
  Rig& r = *rig_;
  formats::RoomFiles room = Room(100);
  room.startPositions = formats::StartPositionBlock({}, 2);
  r.Start({room});
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  r.Player()->mPos = FVECTOR{77.0f, 0.0f, 0.0f, 1.0f};
  r.scene.SetPlayerStart(0);
  EXPECT_EQ(r.Player()->mPos.x, 77.0f);
}

TEST_F(GameMainTest, AHeldPlayerRunsNoScriptEnemiesOrPause) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  rigs::ScriptedPad pad;
  pad.Frame();
  StepRecorder steps;
  const auto moves = [&] { return std::count(steps.steps.begin(), steps.steps.end(), "CEnemySetCtrl::Move"); };
  r.Player()->mHoldFlag = 1;
  pad.Button(11, true);  // START
  pad.Frame();
  r.Frame();
  EXPECT_EQ(moves(), 0);
  EXPECT_EQ(r.scene.GetState(), GAME_MAIN_MAIN);
  r.Player()->mHoldFlag = 0;
  pad.Button(11, false);
  pad.Frame();
  pad.Button(11, true);
  pad.Frame();
  r.Frame();
  EXPECT_EQ(moves(), 1);
  EXPECT_EQ(r.scene.GetState(), GAME_MAIN_PAUSE);
}

TEST(GameMain, ShortcutsOpenTheStatusPages) {
  rigs::ScriptedPad pad;
  struct Case {
    const char* name;
    uint32_t hat;
    bool palace;
    int page;  // -1 none
  } cases[] = {
      {"up", 0, false, 1},         {"right", 9000, false, 3},         {"down", 18000, false, 2},
      {"left", 27000, false, 4},   {"up, palace", 0, true, -1},       {"right, palace", 9000, true, -1},
      {"down, palace", 18000, true, 2}, {"left, palace", 27000, true, 4},
  };
  auto scene = std::make_unique<CSceneGameMain>();
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace ? 1 : 0);
    pad.Hat(host::CONTROLLER_HAT_CENTRED);
    pad.Frame();
    pad.Hat(c.hat);
    pad.Frame();
    int page = -1;
    if (!scene->CheckPauseRequest(&page)) page = -1;
    EXPECT_EQ(page, c.page) << c.name;
  }
  pad.Hat(host::CONTROLLER_HAT_CENTRED);
  pad.Frame();
  pad.Button(11, true);
  pad.Frame();
  int page = -1;
  EXPECT_TRUE(scene->CheckPauseRequest(&page));
  EXPECT_EQ(page, 0);
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
}

TEST_F(GameMainTest, ADeathWinsOverAnItemOfTheSameFrame) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  r.scene.GetItemGet().Request(40, 1);
  r.Die();
  r.Frame();
  EXPECT_EQ(r.scene.GetState(), GAME_MAIN_DEAD);
}

TEST_F(GameMainTest, AnItemQueuedIsShownThenThePlayGoesOn) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  r.scene.GetItemGet().Request(40, 1);
  r.Frame();
  ASSERT_EQ(r.scene.GetState(), GAME_MAIN_ITEMGET);
  r.Frame();
  EXPECT_EQ(r.scene.GetMediator().mSuspended, 1);
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(GAME_MAIN_FADER).GetMode(), CCriAdxFader::MODE_FADE_TO);
  // The fixture has no popup files: the sequence runs through its failure steps and ends.
  EXPECT_TRUE(r.RunUntil(GAME_MAIN_MAIN, 40));
  EXPECT_EQ(r.scene.GetMediator().mSuspended, 0);
  EXPECT_FALSE(r.scene.GetItemGet().IsPending());
  EXPECT_EQ(r.scene.GetItemGet().GetQueueNum(), 0);
}

TEST(GameMain, StaffRollEndsOnStartOnceTheFadeIsDone) {
  struct Case {
    int kills;
    bool credit;
  } cases[] = {{100, true}, {99, false}};
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    r.Start({Room(12)}, 12);
    ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
    EXPECT_EQ(r.scene.GetMediator().mStaffRollRoom, 1);
    EXPECT_EQ(GameGetSoundContext().flag, 1);
    r.scene.GetEnemySetCtrl().mKillCounter = c.kills;
    rigs::ScriptedPad pad;
    pad.Frame();
    gFadeControl.FadeOut(0x80000000u, 30);  // a fade still running holds START back
    pad.Button(11, true);
    pad.Frame();
    r.Frame();
    EXPECT_EQ(r.scene.GetState(), GAME_MAIN_MAIN) << c.kills;
    for (int i = 0; i < 40; ++i) gFadeControl.Update();
    pad.Button(11, false);
    pad.Frame();
    pad.Button(11, true);
    pad.Frame();
    r.Frame();
    EXPECT_EQ(r.scene.GetState(), GAME_MAIN_DOOR) << c.kills;
    EXPECT_EQ(r.scene.GetDoorKind(), DOOR_FADE_NORMAL) << c.kills;
    EXPECT_EQ(r.event.GetNextKind(), NEXT_SCENE_DEMO) << c.kills;
    EXPECT_EQ(r.world.mCreditFlag, c.credit ? 1 : 0) << c.kills;
    EXPECT_EQ(static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_FLAGS)) >> 31, c.credit ? 1u : 0u) << c.kills;
  }
}

TEST_F(GameMainTest, EventPauseBits) {
  struct Case {
    int flags;
    std::vector<int> paused;
    bool hidden;    // the paused lists' drawing stops
    int eventHidden;
    int shadow;     // the player's shadow mode, 1 before
    int letterbox;  // -1 untouched
  } cases[] = {
      {0x1, {5}, false, 0, 1, -1},    {0x2, {5}, true, 1, 0, -1},      {0x4, {6, 9}, false, 0, 1, -1},
      {0x8, {6, 9}, true, 0, 1, -1},  {0x10, {4}, false, 0, 1, -1},    {0x20, {4}, true, 0, 1, -1},
      {0x40, {}, false, 1, 1, -1},    {0x80, {}, false, 0, 0, -1},     {0x400, {}, false, 0, 1, 1},
      {0x800, {}, false, 0, 1, 0},
  };
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  WorkLog log;
  for (const Case& c : cases) {
    r.Player()->mEventHidden = 0;
    r.Player()->mShadowMode = 1;
    gLetterBox.enabled = c.letterbox == 0 ? 1 : 0;
    std::vector<TestWork*> works;
    for (int list : {4, 5, 6, 9}) {
      TestWork* work = CWork::Create<TestWork>(list, 1, &log, "w");
      work->mDrawEveryFrame = true;
      works.push_back(work);
    }
    gWorkMove.Move();
    r.scene.SetEventPause(c.flags);
    for (TestWork* work : works) {
      const int list = work->GetListIndex();
      const bool paused = std::find(c.paused.begin(), c.paused.end(), list) != c.paused.end();
      EXPECT_EQ(gWorkMove.IsPaused(list), paused) << c.flags << " list " << list;
      EXPECT_EQ(work->IsDrawRequested(), !(paused && c.hidden)) << c.flags << " list " << list;
    }
    EXPECT_EQ(r.Player()->mEventHidden, c.eventHidden) << c.flags;
    EXPECT_EQ(r.Player()->mShadowMode, c.shadow) << c.flags;
    if (c.letterbox >= 0) {
      EXPECT_EQ(gLetterBox.enabled, c.letterbox) << c.flags;
    }
    gWorkMove.ClearPauseAll();
    for (TestWork* work : works) work->RequestKill();
    gWorkMove.Move();
    gWorkMove.Move();
  }
}

// ---- The room's event script in the room's frame ----

// A skippable scene, then an event that starts a sub script and waits for it: played to its end or
// skipped with START, the scene leaves the runner free to run the sub script and the event after it.
TEST(GameMainEvents, AScenePlayedOrSkippedLetsALaterSubScriptRunToItsEnd) {
  for (const bool skip : {false, true}) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    formats::EventScriptWriter mission;
    mission.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
        .Line(13, {1, -1}).Line(73, {0, 1}).Line(88, {120}).Line(76).Line(61, {1}).Line(14)
        .Line(13, {1, -1}).Line(80, {0, 1}).Line(81, {0}).Line(101, {6, 1}).Line(61, {1}).Line(14)
        .Line(8).Line(1);
    formats::EventScriptWriter sub;
    sub.Line(87, {10}).Line(101, {5, 1}).Line(14).Line(1);
    r.Attach(mission, {sub.Bytes()});
    ASSERT_TRUE(r.StartInMain());
    rigs::ScriptedPad pad;
    pad.Frame();
    r.Frame();
    ASSERT_EQ(r.event.mSceneActive, 1) << skip;
    if (skip) {
      pad.Button(11, true);
      pad.Frame();
      r.Frame();
      pad.Button(11, false);
      pad.Frame();
    }
    for (int i = 0; i < 300 && !r.event.IsFlag(6); ++i) r.Frame();
    EXPECT_EQ(r.event.mSceneActive, 0) << skip;
    EXPECT_TRUE(r.event.IsFlag(5)) << skip << ": the sub script ran";
    EXPECT_TRUE(r.event.IsFlag(6)) << skip << ": the event waiting for it went on";
    EXPECT_EQ(r.scene.GetState(), GAME_MAIN_MAIN) << skip;
  }
}

// The room's set-up event is a fixed-number event (kind 2, number 3): its command 61 marks done
// bit 112 + 3, not bit 3, so that mission event 3 of the room still fires.
TEST_F(GameMainTest, AFixedNumberSetUpEventMarksItsOwnDoneBit) {
  Rig& r = *rig_;
  formats::EventScriptWriter mission;
  mission.Line(3, {100, 0}).Line(7, {100}).Line(13, {2, 3}).Line(61, {1}).Line(14)
      .Line(13, {0, 3}).Line(101, {7, 1}).Line(61, {1}).Line(14)
      .Line(8).Line(1);
  r.Attach(mission);
  ASSERT_TRUE(r.StartInMain());
  for (int i = 0; i < 3; ++i) r.Frame();
  EXPECT_TRUE(r.event.IsFlag(7)) << "mission event 3 fired";
  std::vector<int> done;
  for (int bit = 0; bit < 128; ++bit) {
    if (r.event.IsDone(0, bit)) done.push_back(bit);
  }
  EXPECT_EQ(done, (std::vector<int>{3, 115}));
  EXPECT_TRUE(r.event.IsDone(2, 3));
}

// A flight of the mini-demo camera, then command 118: from that frame on the view looks through the
// camera control, whose camera is the player camera, while the event still waits.
TEST_F(GameMainTest, Command118LooksThroughThePlayerCameraAfterAFlight) {
  Rig& r = *rig_;
  formats::RoomFiles room = Room(100);
  room.miniDemo = formats::MiniDemoBlock({0.0f, 500.0f, -3000.0f}, {0.0f, 500.0f, -2000.0f}, 10);
  formats::EventScriptWriter mission;
  mission.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {1, -1}).Line(77, {0}).Line(79).Line(118, {90}).Line(88, {30}).Line(61, {1}).Line(14)
      .Line(8).Line(1);
  r.Attach(mission);
  // The application's view is the current one, as the application makes it at its start.
  CView::SetCurrent(&gAppli.GetView());
  struct ViewBack {
    ~ViewBack() { CView::SetCurrent(nullptr); }
  } viewBack;
  r.Start({room});
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  r.Frame();
  EXPECT_EQ(r.scene.IsMiniDemoActive(), 1);
  EXPECT_NE(gAppli.GetView().GetCamera(), r.scene.GetMediator().mpCameraCtrl) << "the flight is shown";
  for (int i = 0; i < 60 && r.event.GetCursor()[0] != 88; ++i) r.Frame();
  ASSERT_EQ(r.event.GetCursor()[0], 88) << "the event waits after command 118";
  r.Frame();
  EXPECT_EQ(r.scene.IsMiniDemoActive(), 0);
  const CCameraCtrl* control = r.scene.GetMediator().mpCameraCtrl;
  EXPECT_EQ(gAppli.GetView().GetCamera(), control);
  EXPECT_EQ(control->GetCurrentCamera(), &r.scene.GetPlayerCamera());
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(control->mEye[k], r.scene.GetPlayerCamera().mEye[k]) << k;
  // Behind the player turned by 90 degrees: the eye stands a quarter turn short of his back.
  EXPECT_NEAR(EyeFromHeading(r.scene.GetPlayerCamera(), *r.Player()), -90.0f * kDegreesToRadians, 1e-3f);
}

// Command 119 gives the player camera elevation and field of view in degrees, distance and lock-on
// distance in units (a negative one kept), and puts it back behind the player at the heading it had.
TEST_F(GameMainTest, Command119SetsThePlayerCameraInDegreesAndKeepsItBehindThePlayer) {
  Rig& r = *rig_;
  formats::EventScriptWriter mission;
  mission.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {1, -1}).Line(119, {30, 600, -1, 60}).Line(88, {30}).Line(61, {1}).Line(14)
      .Line(8).Line(1);
  r.Attach(mission);
  ASSERT_TRUE(r.StartInMain());
  const CCameraPlayer& camera = r.scene.GetPlayerCamera();
  const float lockOnBefore = camera.mLockOnDistance;
  for (int i = 0; i < 10 && r.event.GetCursor()[0] != 88; ++i) r.Frame();
  ASSERT_EQ(r.event.GetCursor()[0], 88) << "the event waits after command 119";
  EXPECT_NEAR(camera.mElevation, 30.0f * kDegreesToRadians, 1e-5f);
  EXPECT_FLOAT_EQ(camera.mDistance, 600.0f);
  EXPECT_FLOAT_EQ(camera.mLockOnDistance, lockOnBefore) << "a negative lock-on distance keeps the current one";
  EXPECT_NEAR(camera.mFov, 60.0f * kDegreesToRadians, 1e-5f);
  const CPlayer* player = r.Player();
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR(std::fabs(EyeFromHeading(camera, *player)), kPi, 1e-3f) << "still behind the player";
  const float dx = camera.mEye.x - camera.mTarget.x;
  const float dz = camera.mEye.z - camera.mTarget.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 600.0f * std::cos(30.0f * kDegreesToRadians), 1.0f);
  EXPECT_NEAR(camera.mEye.y - camera.mTarget.y, 300.0f, 1.0f);
}

// ---- The customize shop ----
TEST_F(GameMainTest, TheShopRebuildsTheRoomWithThePlayerWhereItStood) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  r.Player()->mPos = FVECTOR{640.0f, 5.0f, -20.0f, 1.0f};
  r.Player()->Rotation().y = 1.25f;
  StepRecorder steps;
  r.scene.RequestCustomize(2);
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN, 200));
  const auto count = [&steps](const char* step) { return std::count(steps.steps.begin(), steps.steps.end(), step); };
  // A new stage and player, set up once, where the player stood.
  EXPECT_EQ(count("CStage::Create"), 1);
  EXPECT_EQ(count("SetStatus"), 1);
  EXPECT_EQ(count("CEventMission::EnterBlock"), 1);
  EXPECT_EQ(test::ScreenEnv::Count(PL_WORK_LIST), 1);
  CPlayer* player = r.Player();
  EXPECT_EQ(player->mPos.x, 640.0f);
  EXPECT_EQ(player->mPos.z, -20.0f);
  EXPECT_FLOAT_EQ(player->GetYaw(), 1.25f);
  EXPECT_EQ(player->mStartKind, 0);
  EXPECT_NEAR(r.scene.GetPlayerCamera().mYaw, 1.25f - kPi, 1e-5f) << "behind the player";
  EXPECT_EQ(r.scene.GetMediator().mSuspended, 0);
  EXPECT_EQ(test::ScreenEnv::Count(STAGE_WORK_LIST), 1);
}

// A boss whose fight ended before the shop (the boss camera gave the view back) comes back after
// it: the room's cameras were set up again, so the new boss's request holds the boss camera for
// as long as that boss lives.
TEST_F(GameMainTest, ABossRequestAfterTheShopHoldsTheBossCameraWhileTheBossLives) {
  Rig& r = *rig_;
  // The player camera's area over the whole room takes the view back from a released boss camera.
  formats::RoomFiles room = Room(100);
  room.cameraAreas = test::WholeRoomPlayerCameraArea();
  r.Start({room});
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  CCameraCtrl* ctrl = r.scene.GetMediator().mpCameraCtrl;
  ASSERT_NE(ctrl, nullptr);
  const auto bossCameraHolds = [ctrl] { return dynamic_cast<CCameraBoss*>(ctrl->GetCurrentCamera()) != nullptr; };
  rigs::TestActor* first = CWork::Create<rigs::TestActor>(ENEMY_WORK_LIST, 0);
  ASSERT_NE(first, nullptr);
  r.Frame();
  UtilReqBossCamera(13, first, nullptr);
  for (int i = 0; i < 3; ++i) r.Frame();
  ASSERT_TRUE(bossCameraHolds());
  first->RequestKill();
  for (int i = 0; i < 10 && bossCameraHolds(); ++i) r.Frame();
  ASSERT_FALSE(bossCameraHolds()) << "the boss is gone: the camera gives the view back";

  r.scene.RequestCustomize(2);
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN, 200));
  rigs::TestActor* second = CWork::Create<rigs::TestActor>(ENEMY_WORK_LIST, 0);
  ASSERT_NE(second, nullptr);
  r.Frame();
  UtilReqBossCamera(13, second, nullptr);
  for (int i = 0; i < 30; ++i) {
    r.Frame();
    ASSERT_TRUE(bossCameraHolds()) << "frame " << i;
  }
  EXPECT_EQ(gBossCameraRequest.mode, 13);
  second->RequestKill();
}

// While the room is frozen (an item-get sequence, an event scene) the mission's head-up display
// draws nothing and its event timer stands; it comes back, timer running on, when play resumes.
TEST_F(GameMainTest, TheHeadUpDisplayHidesAndHoldsItsTimerWhileThePlayIsFrozen) {
  Rig& r = *rig_;
  r.Start({Room(100)});
  r.ProvideHudFile();
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  for (int i = 0; i < 40; ++i) gFadeControl.Update();
  CUIDCockpit00* hud = Rig::FindScreen<CUIDCockpit00>();
  ASSERT_NE(hud, nullptr);
  hud->SetTimer(CUIDCockpit00::TIMER_UP, 1000, CUIDCockpit00::TIMER_NEUTRAL, 0);
  hud->StartTimer();
  float timer = 0.0f;
  // Runs the play a few frames: the display is drawn and its timer runs.
  const auto play = [&r, hud, &timer](const char* after) {
    for (int i = 0; i < 2; ++i) r.Frame();
    EXPECT_TRUE(test::ScreenEnv::Drawn(hud)) << after;
    EXPECT_GT(hud->GetTimer(), timer) << after;
    timer = hud->GetTimer();
  };
  // Runs a few frozen frames: nothing drawn, the timer stands.
  const auto frozen = [&r, hud, &timer](const char* what) {
    r.Frame();
    timer = hud->GetTimer();
    r.Frame();
    EXPECT_FALSE(test::ScreenEnv::Drawn(hud)) << what;
    EXPECT_EQ(hud->GetTimer(), timer) << what;
  };
  // An item-get sequence (the fixture has no popup files: it runs through its failure steps).
  r.scene.GetItemGet().Request(40, 1);
  r.Frame();
  ASSERT_EQ(r.scene.GetState(), GAME_MAIN_ITEMGET);
  frozen("the item-get sequence");
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN, 40));
  play("the item-get sequence");

  r.scene.BeginEvent(0);
  frozen("an event scene");
  r.scene.EndEvent(0);
  play("the event");
}

// The head-up display ends with the room's other works when the room is left: from the frame of the
// teardown on the scene and the mediator's display slots answer null, never the ended screens.
TEST_F(GameMainTest, TheHeadUpDisplayLinksAnswerNullOnceTheRoomHasEndedItsWorks) {
  Rig& r = *rig_;
  r.Start({Room(100)});
  r.ProvideHudFile();
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  const CGameMediator& mediator = r.scene.GetMediator();
  ASSERT_NE(mediator.mppCockpit02, nullptr);
  ASSERT_NE(mediator.mppStylishCombo, nullptr);
  EXPECT_EQ(r.scene.GetHud(), Rig::FindScreen<CUIDCockpit00>());
  EXPECT_NE(r.scene.GetHud(), nullptr);
  EXPECT_EQ(mediator.mppCockpit02->Get(), Rig::FindScreen<CUIDCockpit02>());
  EXPECT_NE(mediator.mppCockpit02->Get(), nullptr);
  EXPECT_EQ(mediator.mppStylishCombo->Get(), Rig::FindScreen<CUIDStylishCombo>());
  EXPECT_NE(mediator.mppStylishCombo->Get(), nullptr);
  const auto gone = [&r, &mediator](const char* when) {
    EXPECT_EQ(r.scene.GetHud(), nullptr) << when;
    EXPECT_EQ(mediator.mppCockpit02->Get(), nullptr) << when;
    EXPECT_EQ(mediator.mppStylishCombo->Get(), nullptr) << when;
  };
  r.scene.RequestDoor(DOOR_FADE_NORMAL);
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_DELETE));
  r.Frame();
  gone("the teardown asked the works to end");
  EXPECT_EQ(r.RunToEnd(), GAME_MAIN_LEAVE_ROOM);
  EXPECT_EQ(test::ScreenEnv::Count(WORK_LIST_SCREEN), 0);
  gone("the screens were destroyed");
}

// A room whose set text builds a plain gimmick and two breakables in the real room set-up: the
// event commands reach the sets, the HUD counts the breakables, and one broken by a hit of the
// player's side is not built again when the room is entered again.
TEST_F(GameMainTest, TheRoomsStageSetsAreBuiltCommandedCountedAndStayBroken) {
  Rig& r = *rig_;
  formats::RoomFiles room = Room(100);
  room.stageTextures = formats::SolidTexturePackage(1, 0x80808080u);
  room.setText =
      "# GAME\n# SET 1 STAY model 0\n# SET 2 BREAK model 0 hit sphere 0 0 0 50\n"
      "# SET 3 BREAK model 0 pos 900 0 900\n# SET 0 CONFIG shadow none\n#";
  room.setModels = rigs::SetModelPackage({{0, rigs::SetModel(1), {}}});
  r.Start({room});
  r.ProvideHudFile();
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  auto* stay = dynamic_cast<CStageSetStay*>(CStageSet::SearchStageSet(1, SSTYPE_STAY));
  ASSERT_NE(stay, nullptr);
  ASSERT_NE(stay->GetDraw(), nullptr);
  ASSERT_NE(CStageSet::SearchStageSet(2, SSTYPE_BREAK), nullptr);
  ASSERT_NE(CStageSet::SearchStageSet(3, SSTYPE_BREAK), nullptr);
  EXPECT_EQ(r.Player()->mShadowMode, 0) << "the text's CONFIG block reached the player";

  // Commands 54 and 55 stop and start the sets of a number, 57 and 58 hide and show a part.
  const auto run = [&r](uint8_t command, std::initializer_list<int32_t> params) {
    formats::EventScriptWriter line;
    line.Line(command, params);
    std::vector<uint8_t> bytes = line.Bytes();
    r.event.ExecCommand(bytes.data());
  };
  run(54, {1, 0});
  EXPECT_FALSE(stay->IsEnabled());
  run(55, {1, 0});
  EXPECT_TRUE(stay->IsEnabled());
  run(57, {1, 0});
  EXPECT_FALSE(stay->GetDraw()->GetModel()->IsPartVisible(0));
  run(58, {1, 0});
  EXPECT_TRUE(stay->GetDraw()->GetModel()->IsPartVisible(0));

  CUIDCockpit00* hud = Rig::FindScreen<CUIDCockpit00>();
  ASSERT_NE(hud, nullptr);
  hud->SetCounter(CUIDCockpit00::COUNTER_BREAKS, 0, 0);
  EXPECT_EQ(hud->mCounterTarget, 2) << "the unbroken breakables";

  // An attack of the player's side where breakable 2 stands; the attacker ends with the room, as
  // the room's actors do, so that it keeps no volume of the room's pool past it.
  {
    test::CollisionActor body(0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30)}}, ACTOR_KIND_PLAYER);
    body.status.damage = 10.0f;
    body.manager.NewAttackNo();
    body.Activate(0);
    WorkLog log;
    TestWorkPool pool;
    TestWork* striker = pool.Create(&log, "striker", 9);
    striker->mOnMove = [&body](TestWork*) { body.manager.Update(0, 1.0f); };
    for (int i = 0; i < 10 && CStageSet::SearchStageSet(2, SSTYPE_BREAK) != nullptr; ++i) r.Frame();
    EXPECT_EQ(CStageSet::SearchStageSet(2, SSTYPE_BREAK), nullptr) << "broken and gone";
    striker->RequestKill();
    r.Frame();
    EXPECT_EQ(hud->mCounterValue, 1);
    EXPECT_EQ(CStageSet::CountBreakRest(), 1);
  }

  // The room left through a door and entered again.
  r.event.SetNext(NEXT_SCENE_ROOM, 100, 0);
  r.scene.RequestDoor(DOOR_FADE_NORMAL);
  EXPECT_EQ(r.RunToEnd(), GAME_MAIN_LEAVE_ROOM);
  EXPECT_EQ(gWorkMove.GetHead(STAGE_SET_WORK_LIST), nullptr) << "the sets went with the room";
  r.scene.Term();
  r.scene.~CSceneGameMain();
  new (&r.scene) CSceneGameMain();
  r.event.SetNext(NEXT_SCENE_ROOM, 100, 0);
  r.scene.Init();
  ASSERT_TRUE(r.RunUntil(GAME_MAIN_MAIN));
  EXPECT_EQ(CStageSet::SearchStageSet(2, SSTYPE_BREAK), nullptr);
  EXPECT_NE(CStageSet::SearchStageSet(3, SSTYPE_BREAK), nullptr);
  EXPECT_EQ(CStageSet::CountBreakRest(), 1);
}

}  // namespace
