#pragma once
// The game-main scene's test room: a mission's room built from files in the game's pack and run
// through the in-mission frame chain, with a fresh engine for each rig.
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

namespace test {
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kPi = 3.14159265f;

// Where a camera's eye stands as seen from the player, turned against his heading and measured as
// his heading is (0 toward +z, a quarter turn toward +x), in -pi..pi: +-pi when it is behind him,
// 0 in front (he walks along (sin heading, cos heading)).
inline float EyeFromHeading(const CCamera& camera, const CPlayer& player) {
  const float bearing = std::atan2(camera.mEye.x - player.mPos.x, camera.mEye.z - player.mPos.z);
  return std::remainder(bearing - player.GetYaw(), 2.0f * kPi);
}

inline formats::RoomFiles Room(int number) {
  formats::RoomFiles room;
  room.room = number;
  room.lights = formats::LightBlock({0, 3});
  room.screenEffects = formats::WriteScreenEffectSets({formats::ScreenEffectSet{}});
  room.startPositions = formats::StartPositionBlock({{0, 10.0f, 0.0f, 20.0f, 90.0f}, {1, 300.0f, 5.0f, 0.0f, 180.0f}});
  return room;
}

// A room of a mission: the mission's world as the mission scene links it, the room's files in
// the game's pack, and the frame of the in-mission chain (the load queue, the load control, the
// scene, the loader, the fade). Each rig starts from a fresh engine.
class Rig {
 public:
  Rig() {
    GameTablesReset();
    WinDebugLogClear();
    WinAfsReset();
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 4);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
    gSystemData.SetI32(SYSTEM_DATA_DEATHS, 0);
    test::LinkMissionWorld(world, event, loader, music);
    world.mpDifficult = &difficult;
    world.mpMapData = &map;
    gGameOverFlag = 0;
    gAppli.mWindowDeactivated = 0;
    for (int c = 0; c < CCriAdx::STREAM_COUNT; ++c) gCriAdx.GetStream(c).GetFader(GAME_MAIN_FADER).Reset();
  }
  ~Rig() {
    if (started) {
      test::EndRoomLeftPlaying();
      scene.Term();
    }
    gMessageMgr.Exit();  // a room left without its teardown keeps the message manager
    gAppli.mpGameW = nullptr;
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    gScrEfcMgr.Init();
    WinAfsReset();
    GameTablesReset();
    SetAllInHeap2(false);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 0);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The rooms' files, and the scene started in `room` at start position `position`.
  void Start(const std::vector<formats::RoomFiles>& rooms, int room = 100, int position = 0) {
    test::WriteGamePack(install, rooms);
    AfsInit();
    gLoadCtrl.Init();
    event.SetNext(NEXT_SCENE_ROOM, room, position);
    scene.Init();
    started = true;
  }
  int Frame() {
    AfsUpdate();
    gLoadCtrl.Update();
    const int result = scene.Update();
    loader.Update();
    test::EndAppliFrame();
    return result;
  }
  bool RunUntil(int state, int frames = 400) {
    for (int i = 0; i < frames && scene.GetState() != state; ++i) Frame();
    return scene.GetState() == state;
  }
  // The room built and playing, with the fade-in done.
  bool StartInMain(int room = 100) {
    Start({Room(room)}, room);
    if (!RunUntil(GAME_MAIN_MAIN)) return false;
    for (int i = 0; i < 40; ++i) gFadeControl.Update();
    return true;
  }
  // The mission's event file: script 0 `mission`, the sub scripts after it; attached before the
  // room is entered, as the mission scene attaches it. The equipment record gives the player its
  // vitality (without any it falls at once and the script no longer runs).
  void Attach(const formats::EventScriptWriter& mission, std::vector<std::vector<uint8_t>> subs = {}) {
    WriteF32LE(world.mEquip + EQUIP_OFS_HP_MAX, 1000.0f);
    subs.insert(subs.begin(), mission.Bytes());
    eventFile = formats::EventScriptWriter::File(subs);
    ASSERT_TRUE(event.AttachEventFile(eventFile.data(), static_cast<uint32_t>(eventFile.size())));
  }
  // Runs the teardown to its end; the scene's result.
  int RunToEnd() {
    EXPECT_TRUE(RunUntil(GAME_MAIN_END));

    return Frame();
  }
  CPlayer* Player() { return scene.GetMediator().mpPlayer[PL_MAIN]; }
  // The head-up display's file in its stay slot, as the game's resident files put it there.
  void ProvideHudFile() {
    hudFile = std::make_unique<test::LayoutRecord>(formats::HudChunks());
    SLoadOne* slot = gLoadCtrl.GetLoadOne(LD_KIND_STAY, 3);
    slot->desc = &hudFile->desc;
    slot->data = hudFile->record.data;
    slot->memory.MoveFrom(hudFile->record.memory);
    slot->state = LD_STATE_LOADED;
  }
  // The player's death action has reached the step where it lies fallen.
  void Die() {
    Player()->mAction = eActDeath;
    Player()->mActStep = 2;
  }
  template <class T>
  static T* FindScreen() {
    for (CWork* work = gWorkMove.GetHead(WORK_LIST_SCREEN); work != nullptr; work = work->GetNext()) {
      if (auto* screen = dynamic_cast<T*>(work)) return screen;
    }
    return nullptr;
  }

  test::ScreenEnv env;
  rigs::TempInstall install;
  // The room's player is a test character of type 0.
  std::unique_ptr<rigs::FakePlayerClassScope> playerClass = std::make_unique<rigs::FakePlayerClassScope>(0);
  CGameW world;
  CEventMission event;
  CGameLoader loader;
  CGameBgmMgr music;
  CDifficult difficult;
  CMapData map;
  CSceneGameMain scene;
  std::unique_ptr<test::LayoutRecord> hudFile;
  std::vector<uint8_t> eventFile;
  bool started = false;
};

class GameMainTest : public ::testing::Test {
 protected:
  std::unique_ptr<Rig> rig_ = std::make_unique<Rig>();
};

}  // namespace test
