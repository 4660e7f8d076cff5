#pragma once
// The surroundings of the camera tests: a room with its player, a view, and the mission's
// cameras as the game-main scene wires them (player camera, boss camera, camera control).
#include <gtest/gtest.h>

#include <memory>

#include "tests/game/LivePlayer.h"
#include "rigs/FakeRoom.h"
#include "game/camera/CCameraBoss.h"
#include "game/camera/CCameraCtrl.h"
#include "game/camera/CCameraPlayer.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "high/work/CView.h"
#include "rigs/GameHeaps.h"
#include "tests/support/RoomFixture.h"

namespace test {

class CameraWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rigs::StartGameHeaps());
    room = std::make_unique<rigs::Room>();
    live.Attach(Player());
    room->mediator.mpCameraCtrl = &ctrl;
    view.Init(0);
    CView::SetCurrent(&view);
    gBossCameraRequest = BossCameraRequest{};
    gCameraHintWord = 0;
    gpCameraFinalBoss = nullptr;
    gCameraFinalPhase = 0;
    SetRoom(1);
    playerCamera.Init();
    // As the game-main scene sets the boss camera up for a room: its player-camera part, then
    // its own state.
    boss.CCameraPlayer::Init();
    boss.Init();
    ctrl.mpPlayerCamera = &playerCamera;
    ctrl.mpBossCamera = &boss;
  }
  void TearDown() override {
    Player()->mShadow.Clear();
    test::EndEffectWorks();
    CView::SetCurrent(nullptr);
    room.reset();
  }

  static void SetRoom(int number) { gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, number); }
  CPlayer* Player() { return room->player.get(); }
  void PlayerAt(float x, float y, float z) { Player()->mPos = FVECTOR{x, y, z, 1.0f}; }

  std::unique_ptr<rigs::Room> room;
  LivePlayer live;
  CView view;
  CCameraPlayer playerCamera;
  CCameraBoss boss;
  CCameraCtrl ctrl;
};

inline void ExpectVec(const FVECTOR& got, float x, float y, float z, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, x, tolerance);
  EXPECT_NEAR(got.y, y, tolerance);
  EXPECT_NEAR(got.z, z, tolerance);
}

}  // namespace test
