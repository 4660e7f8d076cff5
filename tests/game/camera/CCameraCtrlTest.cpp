// The camera control: area selection with priorities and the inner volume, blends and cuts, the
// shadow mode, the boss request and the data it refuses.
#include "game/camera/CCameraCtrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/camera/CameraWorld.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraAreaWriter.h"

namespace {

using formats::CameraAreaSpec;
using formats::CameraVolume;

// A pan camera standing at the eye and looking at the origin.
CameraAreaSpec PanArea(float eyeX, float eyeZ, CameraVolume volume, uint8_t priority = 0) {
  formats::CameraPanSpec pan;
  pan.eye[0] = eyeX;
  pan.eye[1] = 100.0f;
  pan.eye[2] = eyeZ;
  CameraAreaSpec area;
  area.type = 0;
  area.priority = priority;
  area.block = formats::CameraPanBlock(pan);
  area.volumes = {volume};
  return area;
}

CameraAreaSpec PlayerArea(CameraVolume volume, uint8_t priority = 0, uint8_t type = 5) {
  CameraAreaSpec area;
  area.type = type;
  area.priority = priority;
  area.volumes = {volume};
  return area;
}

class CCameraCtrlTest : public test::CameraWorld {
 protected:
  void Load(const std::vector<CameraAreaSpec>& areas) {
    data = formats::WriteCameraAreas(areas);
    ctrl.SetAreaData(data.data(), static_cast<uint32_t>(data.size()));
  }
  // The room starts; entering the first area was a cut, forgotten here.
  void Start(uint8_t shadow = 1) {
    playerCamera.Reset(0.0f);
    ctrl.Start(shadow);
    ctrl.Update();
    Player()->mHoldYaw = 0.0f;
  }

  std::vector<uint8_t> data;
};

TEST_F(CCameraCtrlTest, WithoutAreasThePlayerCameraRunsInTheRoomsShadowMode) {
  Load({});
  Start(2);
  EXPECT_EQ(ctrl.GetCurrentCamera(), &playerCamera);
  EXPECT_EQ(Player()->mShadowMode, 2);
  EXPECT_EQ(ctrl.GetAreaShadowMode(), 2);
  EXPECT_EQ(view.GetCamera(), &ctrl);
  EXPECT_EQ(ctrl.mEye.z, playerCamera.mEye.z);
}

TEST_F(CCameraCtrlTest, EqualPrioritiesGiveTheLowerIndexAndAnAreasShadowModeFollows) {
  CameraAreaSpec a = PanArea(0, -500, {-200, -200, 200, 200}, 3);
  CameraAreaSpec b = PanArea(0, 500, {-300, -300, 300, 300}, 3);
  a.shadow = 4;
  Load({a, b});
  Start();
  EXPECT_EQ(ctrl.GetChosenArea(), 0);
  EXPECT_EQ(Player()->mShadowMode, 3);
  ASSERT_NE(ctrl.GetAreaCamera(), nullptr);
  test::ExpectVec(ctrl.mEye, 0, 100, -500);
}

TEST_F(CCameraCtrlTest, AHigherPriorityAreaTakesOverThirtyUnitsInside) {
  // Area 1, 200 wide, lies inside area 0: its inner volume starts 30 units from its sides.
  Load({PlayerArea({-1000, -1000, 1000, 1000}, 5), PlayerArea({0, 0, 200, 200}, 1)});
  PlayerAt(-50, 0, 100);
  Start();
  ASSERT_EQ(ctrl.GetChosenArea(), 0);
  PlayerAt(20, 0, 100);
  ctrl.Update();
  EXPECT_EQ(ctrl.GetChosenArea(), 0);
  PlayerAt(40, 0, 100);
  ctrl.Update();
  EXPECT_EQ(ctrl.GetChosenArea(), 1);
  // Entered from nothing it is taken at once.
  Load({PlayerArea({0, 0, 200, 200}, 1)});
  PlayerAt(5, 0, 100);
  Start();
  EXPECT_EQ(ctrl.GetChosenArea(), 0);
}

TEST_F(CCameraCtrlTest, ABlendOfFourFramesWeighsTheOldViewNineFourAndOneSixteenths) {
  CameraAreaSpec from = PanArea(-1600, 0, {-1000, -1000, 0, 1000});
  CameraAreaSpec to = PanArea(1600, 0, {0, -1000, 1000, 1000});
  to.blends = {{0, 4}};
  Load({from, to});
  PlayerAt(-100, 0, 0);
  Start();
  ASSERT_EQ(ctrl.mEye.x, -1600.0f);
  PlayerAt(100, 0, 0);
  std::vector<float> eyes;
  for (int i = 0; i < 4; ++i) {
    ctrl.Update();
    eyes.push_back(ctrl.mEye.x);
  }
  // old x t + new x (1 - t), t = (k / 4)^2 for k = 3, 2, 1, then the new view alone.
  EXPECT_NEAR(eyes[0], -1600.0f * 9 / 16 + 1600.0f * 7 / 16, 1e-2f);
  EXPECT_NEAR(eyes[1], -1600.0f * 4 / 16 + 1600.0f * 12 / 16, 1e-2f);
  EXPECT_NEAR(eyes[2], -1600.0f * 1 / 16 + 1600.0f * 15 / 16, 1e-2f);
  EXPECT_EQ(eyes[3], 1600.0f);
  EXPECT_EQ(Player()->mHoldYaw, 0.0f);
}

TEST_F(CCameraCtrlTest, ABlendOfOneFrameAndACutShowTheNewViewAtOnce) {
  CameraAreaSpec from = PanArea(-1600, 0, {-1000, -1000, 0, 1000});
  CameraAreaSpec to = PanArea(1600, 0, {0, -1000, 1000, 1000});
  to.blends = {{0, 1}};
  Load({from, to});
  PlayerAt(-100, 0, 0);
  Start();
  PlayerAt(100, 0, 0);
  ctrl.Update();
  EXPECT_EQ(ctrl.mEye.x, 1600.0f);
  EXPECT_EQ(Player()->mHoldYaw, 0.0f);
  // Back without a blend pair: a cut, and the stick keeps its old reference (the second
  // player's too, which the double's and the partner's room tests show).
  PlayerAt(-100, 0, 0);
  ctrl.Update();
  EXPECT_EQ(ctrl.mEye.x, -1600.0f);
  EXPECT_EQ(Player()->mHoldYaw, 1.0f);
}

TEST_F(CCameraCtrlTest, ADisabledAreaIsDroppedOnTheNextFrame) {
  Load({PanArea(0, -500, {-1000, -1000, 1000, 1000})});
  Start();
  ASSERT_EQ(ctrl.GetChosenArea(), 0);
  ctrl.SetAreaDisabled(0, 1);
  ctrl.Update();
  EXPECT_EQ(ctrl.GetChosenArea(), CAM_AREA_NONE);
  // Its camera still runs: leaving every area changes no camera.
  EXPECT_NE(ctrl.GetAreaCamera(), nullptr);
}

TEST_F(CCameraCtrlTest, AConditionalAreaCountsOnlyForTheHoveringTransformedPlayer) {
  CameraAreaSpec hover = PanArea(0, 900, {-1000, -1000, 1000, 1000}, 9);
  hover.condition = 1;
  Load({PlayerArea({-1000, -1000, 1000, 1000}, 0), hover});
  Start();
  EXPECT_EQ(ctrl.GetChosenArea(), 0);
  Player()->mTransformedFlag = 1;
  Player()->mHoverRequest = 1;
  ctrl.Update();
  EXPECT_EQ(ctrl.GetChosenArea(), 1);
}

TEST_F(CCameraCtrlTest, TheBossRequestTakesTheViewAndItsReleaseSetsTheAreaUpAgain) {
  Load({PlayerArea({-1000, -1000, 1000, 1000}, 0, 4)});
  Start();
  const float yawBefore = playerCamera.mYaw;
  UtilReqBossCamera(13, Player(), 0);
  ctrl.Update();
  EXPECT_EQ(ctrl.GetCurrentCamera(), &boss);
  playerCamera.mWaiting = 0;
  gBossCameraRequest.mode = static_cast<uint8_t>(CAM_BOSS_RELEASE);
  ctrl.mEye = FVECTOR{300.0f, 100.0f, 0.0f, 1.0f};
  ctrl.Update();
  EXPECT_EQ(gBossCameraRequest.mode, 0);
  EXPECT_EQ(ctrl.GetCurrentCamera(), &playerCamera);
  // The forced set-up turned the player camera toward the view's eye.
  EXPECT_EQ(playerCamera.mWaiting, 1);
  EXPECT_NE(playerCamera.mYaw, yawBefore);
}

TEST_F(CCameraCtrlTest, DataOfAnotherVersionIsReportedAndRead) {
  AssertRecorder asserts;
  data = formats::WriteCameraAreas({PlayerArea({-10, -10, 10, 10})}, 2, 1);
  ctrl.SetAreaData(data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(ctrl.GetAreaCount(), 1);
}

TEST_F(CCameraCtrlTest, MoreThan32AreasAreCutAndAreasRunningPastTheDataRefuseIt) {
  AssertRecorder asserts;
  std::vector<CameraAreaSpec> many(40, PlayerArea({-10, -10, 10, 10}));
  Load(many);
  EXPECT_TRUE(asserts.Saw("mpHeader->data_num <= CAM_AREA_DATA_MAX"));
  EXPECT_EQ(ctrl.GetAreaCount(), CAM_AREA_DATA_MAX);

  asserts.Clear();
  data = formats::WriteCameraAreas({PanArea(0, 0, {-10, -10, 10, 10})});
  ctrl.SetAreaData(data.data(), static_cast<uint32_t>(data.size()) - 1);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(ctrl.GetAreaCount(), 0);
}

}  // namespace
