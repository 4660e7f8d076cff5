// The player camera: the wait after a reset, the quadratic approach, the room's configuration, the
// lock-on hold, the stick turn, the centring swing and the walls.
#include "game/camera/CCameraPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/game/camera/CameraWorld.h"
#include "game/player/CLockOnTarget.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/PlayerPad.h"

namespace {

constexpr float kDegree = 0.017453292f;

class CCameraPlayerTest : public test::CameraWorld {
 protected:
  // Reset with the eye on the +z side of the player at the origin (yaw 0), and the wait over.
  void Ready() {
    PlayerAt(0, 0, 0);
    playerCamera.Reset(0.0f);
    playerCamera.mWaiting = 0;
  }
  // A frame of the player's pad words with the lock-on button held or not: the pad read and his
  // input step. The pad is opened on first use (some tests script one of their own).
  void HoldLockOn(bool held) {
    if (!pad_) {
      pad_.emplace();
      test::SettlePad(*pad_);
    }
    test::PadFrame(*pad_, *Player(), held ? PAD_R1 : 0);
  }

  std::optional<rigs::ScriptedPad> pad_;
};

TEST_F(CCameraPlayerTest, AfterAResetTheCameraWaitsForThePlayerToMoveOneUnit) {
  PlayerAt(0, 0, 0);
  playerCamera.Reset(0.0f);
  const FVECTOR eye = playerCamera.mEye;
  test::ExpectVec(eye, 0, 140.0f + 460.0f * std::sin(0.2530727f), 460.0f * std::cos(0.2530727f));
  PlayerAt(0, 0, -0.5f);
  playerCamera.Update();
  EXPECT_EQ(playerCamera.mWaiting, 1);
  PlayerAt(0, 0, -1.5f);
  playerCamera.Update();
  EXPECT_EQ(playerCamera.mWaiting, 0);
  test::ExpectVec(playerCamera.mEye, eye.x, eye.y, eye.z);
  playerCamera.Update();
  EXPECT_LT(playerCamera.mEye.z, eye.z);
}

TEST_F(CCameraPlayerTest, TheCameraClosesInByTheSquareOfItsDistanceOver2000) {
  struct Case {
    float moved;
    float step;
  };
  for (const Case c : {Case{100.0f, 5.0f}, Case{460.0f, 105.8f}}) {
    Ready();
    const FVECTOR eye = playerCamera.mEye;
    PlayerAt(0, 0, -c.moved);
    playerCamera.Update();
    EXPECT_NEAR(eye.z - playerCamera.mEye.z, c.step, 1e-2f) << c.moved;
    EXPECT_NEAR(playerCamera.mEye.y, eye.y, 1e-3f);
  }
}

TEST_F(CCameraPlayerTest, ARoomsConfigurationReplacesOnlyValuesOfZeroOrMore) {
  playerCamera.SetConfig(-1.0f, -1.0f, -1.0f);
  EXPECT_EQ(playerCamera.mElevation, PLCAM_ELEVATION);
  EXPECT_EQ(playerCamera.mDistance, 460.0f);
  EXPECT_EQ(playerCamera.mLockOnDistance, 400.0f);
  playerCamera.SetConfig(0.0f, 300.0f, -1.0f);
  EXPECT_EQ(playerCamera.mElevation, 0.0f);
  EXPECT_EQ(playerCamera.mDistance, 300.0f);
  EXPECT_EQ(playerCamera.mLockOnDistance, 400.0f);

  AssertRecorder asserts;
  FVECTOR points[9];
  for (int i = 0; i < 9; ++i) points[i] = FVECTOR{static_cast<float>(i), 0, 0, 1};
  playerCamera.SetInitPositions(points, 9);
  EXPECT_TRUE(asserts.Saw("Num <= PLCAM_INITPOS_NUM"));
  EXPECT_EQ(playerCamera.mInitPosNum, 8);
  EXPECT_EQ(playerCamera.mInitPos[7].x, 7.0f);
  playerCamera.SetInitPositions(points, 0);
  EXPECT_EQ(playerCamera.mInitPosNum, 8);
}

TEST_F(CCameraPlayerTest, ReleasedLockOnHoldsItsFramingTenFramesOrWhileStandingInABattle) {
  // The player locks on to the enemy ahead: its record is selected, then taken as the target.
  rigs::LockOnEnemy target(0.0f, 0.0f, -600.0f);
  Ready();
  ASSERT_TRUE(rigs::LockOnFrame({&target}));
  Player()->AimAtLockOn();
  ASSERT_EQ(CLockOnTarget::GetLockOnActor(), &target);
  HoldLockOn(true);
  playerCamera.Update();
  EXPECT_EQ(playerCamera.mMode, PLCAM_LOCKON);
  HoldLockOn(false);
  std::vector<int> modes;
  for (int i = 0; i < 10; ++i) {
    playerCamera.Update();
    modes.push_back(playerCamera.mMode);
  }
  EXPECT_EQ(modes, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
  // After the hold the camera moves at most 15 a frame until its own step is smaller.
  const FVECTOR before = playerCamera.mEye;
  PlayerAt(0, 0, -300);
  playerCamera.Update();
  EXPECT_EQ(playerCamera.mMode, PLCAM_FOLLOW);
  EXPECT_NEAR(Vu0Distance(&before, &playerCamera.mEye), 15.0f, 1e-3f);
  EXPECT_EQ(playerCamera.mEyeStepLimit, 15.0f);
  PlayerAt(0, 0, 0);

  // In a battle (an enemy lives), standing still, the framing stays.
  rigs::TestEnemy fighter(3);
  rigs::SetEnemies({&fighter});
  HoldLockOn(true);
  playerCamera.Update();
  HoldLockOn(false);
  for (int i = 0; i < 40; ++i) playerCamera.Update();
  EXPECT_EQ(playerCamera.mMode, PLCAM_LOCKON_HOLD);
  // Walking more than 100 away, then on: ten moving frames end it.
  int frames = 0;
  float z = 0.0f;
  while (playerCamera.mMode == PLCAM_LOCKON_HOLD && frames < 100) {
    z -= 20.0f;
    PlayerAt(0, 0, z);
    playerCamera.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 6 + 10);
}

TEST_F(CCameraPlayerTest, TheStickTurnsADegreeAFrameAndDiesOutTenFramesAfterRelease) {
  rigs::ScriptedPad pad;
  Ready();
  pad.RightStick(127, 0);
  pad.Frame();
  playerCamera.Update();
  EXPECT_EQ(playerCamera.mManualTurn, 1);
  const float turned = playerCamera.mYaw;
  EXPECT_NEAR(turned, kDegree, 1e-4f);
  pad.Release();
  int frames = 0;
  float last = playerCamera.mYaw;
  for (int i = 0; i < 20; ++i) {
    pad.Frame();
    playerCamera.Update();
    if (playerCamera.mYaw != last) ++frames;
    last = playerCamera.mYaw;
  }
  EXPECT_EQ(frames, 9);  // 0.9 degree down to 0.1 degree
  EXPECT_EQ(playerCamera.mManualTurn, 0);
}

TEST_F(CCameraPlayerTest, TheCentreButtonSwingsBehindThePlayerInSixFrames) {
  rigs::ScriptedPad pad;
  Ready();
  Player()->Rotation().y = 1.5707963f;  // the player faces +x: the camera goes to -x
  pad.Button(9, true);  // R3
  pad.Frame();
  playerCamera.Update();
  pad.Release();
  std::vector<float> yaws{playerCamera.mYaw};
  for (int i = 0; i < 6; ++i) {
    pad.Frame();
    playerCamera.Update();
    yaws.push_back(playerCamera.mYaw);
  }
  EXPECT_NEAR(yaws[0], -1.5707963f / 6.0f, 1e-3f);
  EXPECT_NEAR(yaws[5], -1.5707963f, 1e-3f);
  EXPECT_EQ(playerCamera.mAutoTurn, 0);
  EXPECT_NEAR(yaws[6], -1.5707963f, 1e-3f);
}

TEST_F(CCameraPlayerTest, TheEyeIsSweptOutOfWalls) {
  // A wall at z = 300 facing the player at the origin; the open point in front of it.
  formats::GridSpec spec;
  spec.min[0] = spec.min[2] = -500.0f;
  spec.min[1] = -500.0f;
  spec.polygons = {formats::PolySpec{{-400, -400, 300}, {-400, 600, 300}, {400, -400, 300}},
                   formats::PolySpec{{400, -400, 300}, {-400, 600, 300}, {400, 600, 300}}};
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  const FVECTOR open{0, 150, 0, 1};
  playerCamera.SetInitPositions(&open, 1);
  PlayerAt(0, 0, 0);
  playerCamera.Reset(0.0f);
  EXPECT_LT(playerCamera.mEye.z, 300.0f - 49.0f);
  EXPECT_GT(playerCamera.mEye.z, 0.0f);
}

}  // namespace
