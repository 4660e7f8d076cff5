// The area cameras: the rail's lag along its path, the zoom factors, the jump modes, the battle
// zoom, the double rail standing still and the blocks the cameras refuse.
#include "game/camera/CCameraRail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/camera/CameraWorld.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraAreaWriter.h"

namespace {

class CCameraRailTest : public test::CameraWorld {};

// A straight rail along x: eye points 100 units apart, the look-at path below them.
formats::CameraRailSpec StraightRail(int points) {
  formats::CameraRailSpec rail;
  for (int i = 0; i < points; ++i) {
    rail.eye.push_back({100.0f * static_cast<float>(i), 300.0f, -400.0f});
    rail.target.push_back({100.0f * static_cast<float>(i), 0.0f, 0.0f});
  }
  return rail;
}

TEST_F(CCameraRailTest, TheRailLagsBehindAFastPlayerAndFollowsAt25AFrameAcrossSegments) {
  PlayerAt(0, 0, 0);
  const std::vector<uint8_t> block = formats::CameraRailBlock(StraightRail(4));
  CCameraRail rail;
  ASSERT_TRUE(rail.Setup(block.data()));
  EXPECT_EQ(rail.mSegment, 0);
  PlayerAt(250, 0, 0);
  std::vector<float> along;
  for (int i = 0; i < 12; ++i) {
    rail.Update();
    along.push_back(100.0f * static_cast<float>(rail.mSegment) + rail.mParam * 100.0f);
  }
  // 25 units of path a frame, on into segments 1 and 2, and no further than the player's point.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(along[i], 25.0f * static_cast<float>(i + 1), 0.5f) << i;
  EXPECT_NEAR(along[11], 250.0f, 0.5f);
  EXPECT_EQ(rail.mSegment, 2);
  // The eye rides the eye path at the same place.
  EXPECT_NEAR(rail.mEye.x, 250.0f, 1.0f);
  // Back toward the start, 25 a frame as well.
  PlayerAt(0, 0, 0);
  rail.Update();
  EXPECT_NEAR(100.0f * static_cast<float>(rail.mSegment) + rail.mParam * 100.0f, 225.0f, 0.5f);
}

TEST_F(CCameraRailTest, ZoomFactorsScaleTheViewUnlessEitherIsZero) {
  PlayerAt(0, 0, 0);
  struct Case {
    float factors[4];
    float fov;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 1.0f},
      {{100, 2000, 0.5f, 0}, 1.0f},
      {{100, 2000, 0.5f, 0.5f}, 0.5f},
  };
  for (const Case& c : cases) {
    formats::CameraPanSpec spec;
    for (int i = 0; i < 4; ++i) spec.factors[i] = c.factors[i];
    spec.fov = 1.0f;
    const std::vector<uint8_t> block = formats::CameraPanBlock(spec);
    CCameraPan pan;
    ASSERT_TRUE(pan.Setup(block.data()));
    pan.Update();
    EXPECT_NEAR(pan.mFov, c.fov, 1e-5f);
  }
}

TEST_F(CCameraRailTest, AnAxisLockOfOneIgnoresTheJumpModes) {
  PlayerAt(0, 0, 0);
  for (uint8_t lock : {0, 1}) {
    formats::CameraPanSpec spec;
    spec.source = 2;
    spec.axisLock = lock;
    spec.jump = 1;
    spec.fixed[1] = 50.0f;
    spec.eye[1] = 300.0f;
    const std::vector<uint8_t> block = formats::CameraPanBlock(spec);
    CCameraPan pan;
    ASSERT_TRUE(pan.Setup(block.data()));
    Player()->mAction = eActJump;
    FVECTOR target;
    FVECTOR eye;
    pan.CalcPos(&target, &eye);
    Player()->mAction = eActNone;
    Player()->mStateFlags = PL_STATE_AIR;
    PlayerAt(0, 200, 0);
    pan.CalcPos(&target, &eye);
    // Mode 1 keeps the eye at the stored height above the rising look-at point.
    EXPECT_EQ(eye.y, lock == 1 ? 300.0f : 500.0f) << static_cast<int>(lock);
    PlayerAt(0, 0, 0);
    Player()->mStateFlags = 0;
  }
}

TEST_F(CCameraRailTest, TheBattleZoomEasesByHalfTheSquaredGapAndNeverOvershoots) {
  PlayerAt(0, 0, 0);
  formats::CameraPanSpec spec;
  spec.battleZoom = 2.0f;
  spec.fov = 0.5f;
  const std::vector<uint8_t> block = formats::CameraPanBlock(spec);
  CCameraPan pan;
  ASSERT_TRUE(pan.Setup(block.data()));
  EXPECT_EQ(pan.mBattleZoom, 1.0f);
  rigs::SetBattle(true);
  std::vector<float> zooms;
  for (int i = 0; i < 4; ++i) {
    pan.Update();
    zooms.push_back(pan.mBattleZoom);
  }
  EXPECT_FLOAT_EQ(zooms[0], 1.5f);
  EXPECT_FLOAT_EQ(zooms[1], 1.625f);
  for (float z : zooms) EXPECT_LE(z, 2.0f);
  EXPECT_FLOAT_EQ(pan.mFov, 0.5f * zooms[3]);
  rigs::SetBattle(false);
  for (int i = 0; i < 200; ++i) {
    pan.Update();
    EXPECT_GE(pan.mBattleZoom, 1.0f);
  }
  EXPECT_NEAR(pan.mBattleZoom, 1.0f, 0.02f);
}

TEST_F(CCameraRailTest, TheDoubleRailStaysWhereItStands) {
  PlayerAt(0, 0, 0);
  const formats::CameraRailSpec first = StraightRail(3);
  const formats::CameraRailSpec second = StraightRail(2);
  const std::vector<uint8_t> block = formats::CameraRailBlock(first, &second);
  CCameraRailW rail;
  ASSERT_TRUE(rail.Setup(block.data()));
  test::ExpectVec(rail.mEye, 0, 300, -400);
  PlayerAt(500, 0, 0);
  for (int i = 0; i < 5; ++i) rail.Update();
  test::ExpectVec(rail.mEye, 0, 300, -400);
  test::ExpectVec(rail.mTarget, 0, 0, 0);
  EXPECT_NEAR(rail.mFov, VIEW_DEFAULT_FOV, 1e-6f);
}

TEST_F(CCameraRailTest, PointCountsOutsideTwoTo32AreRefused) {
  AssertRecorder asserts;
  for (uint8_t count : {0, 1, 33}) {
    formats::CameraRailSpec spec = StraightRail(2);
    spec.countField = count;
    const std::vector<uint8_t> block = formats::CameraRailBlock(spec);
    CCameraRail rail;
    EXPECT_FALSE(rail.Setup(block.data())) << static_cast<int>(count);
  }
  EXPECT_EQ(asserts.Count(), 3u);
  // The camera control lets the player camera stand in for a refused rail.
  formats::CameraAreaSpec area;
  area.type = 1;
  formats::CameraRailSpec bad = StraightRail(2);
  bad.countField = 40;
  area.block = formats::CameraRailBlock(bad);
  area.volumes = {{-1000, -1000, 1000, 1000}};
  const std::vector<uint8_t> data = formats::WriteCameraAreas({area});
  ctrl.SetAreaData(data.data(), static_cast<uint32_t>(data.size()));
  playerCamera.Reset(0.0f);
  ctrl.Start(1);
  ctrl.Update();
  EXPECT_EQ(ctrl.GetCurrentCamera(), &playerCamera);
  EXPECT_EQ(ctrl.GetAreaCamera(), nullptr);
}

}  // namespace
