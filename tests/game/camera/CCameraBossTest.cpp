// The boss camera: its release when the bosses are gone, the turn assist and the centring, and the
// telling rules of modes 1, 4, 6, 7, 9 and 14 with stand-in bosses.
#include "game/camera/CCameraBoss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/game/camera/CameraWorld.h"
#include "game/world/IBossState.h"
#include "high/work/CWorkMove.h"
#include "formats/CameraAreaWriter.h"
#include "formats/CollisionWriter.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TestActor.h"

namespace {

// A live boss that publishes what the test sets.
class FakeBoss : public rigs::LiveActor, public IBossState {
 public:
  FakeBoss() : rigs::LiveActor(ACTOR_KIND_ENEMY, 40) { mPos = FVECTOR{0, 0, 0, 1}; }
  int GetStateCode() const override { return state; }
  uint32_t GetStateFlags() const override { return flags; }
  int GetPhase() const override { return phase; }
  int state = 0;
  uint32_t flags = 0;
  int phase = 0;
};

class CCameraBossTest : public test::CameraWorld {
 protected:
  // A boss asks for the camera in a room set up afresh: the boss camera is made ready as the
  // game-main scene makes it for each room, then the request comes.
  void Request(int mode, IActor* target, IActor* second = nullptr) {
    boss.CCameraPlayer::Init();
    boss.Init();
    UtilReqBossCamera(static_cast<int8_t>(mode), target, second);
  }
  // One frame: the start, then the mode.
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) boss.Update();
  }

  FakeBoss target;
};

TEST_F(CCameraBossTest, GoneBossesReleaseTheCameraExceptInRooms401And441) {
  rigs::TestActor gone;  // a work that never ran is free
  PlayerAt(0, 0, 0);
  Request(13, &gone);
  Run(2);
  EXPECT_EQ(boss.mState, BOSSCAM_RELEASE);
  Run();
  EXPECT_EQ(static_cast<int8_t>(gBossCameraRequest.mode), CAM_BOSS_RELEASE);

  // A second object named with the request holds the camera while the target is gone.
  FakeBoss second;
  Request(13, &gone, &second);
  Run(3);
  EXPECT_EQ(boss.mState, BOSSCAM_RUN);
  EXPECT_EQ(gBossCameraRequest.object[1], &second);

  SetRoom(401);
  Request(13, &gone);
  Run(3);
  EXPECT_EQ(boss.mState, BOSSCAM_RUN);
  EXPECT_EQ(gBossCameraRequest.mode, 13);
}

// A gimmick that is no enemy asks for the camera; it ends and its memory goes while the camera is
// held (an event holds it). The camera, running again, finds the request empty and lets go,
// reading nothing of the gimmick.
TEST_F(CCameraBossTest, AGimmickThatWentWhileTheCameraWasHeldLeavesTheRequest) {
  constexpr int kGimmickList = 12;
  PlayerAt(0, 0, 0);
  rigs::TestActor* gimmick = CWork::Create<rigs::TestActor>(kGimmickList, 0, ACTOR_KIND_STAGE);
  ASSERT_NE(gimmick, nullptr);
  gWorkMove.MoveList(kGimmickList);
  Request(13, gimmick);
  Run(2);
  ASSERT_EQ(boss.mState, BOSSCAM_RUN);
  gimmick->RequestKill();
  gWorkMove.MoveList(kGimmickList);
  gWorkMove.MoveList(kGimmickList);
  ASSERT_TRUE(gWorkMove.IsEmpty(kGimmickList));
  EXPECT_EQ(gBossCameraRequest.object[0], nullptr);
  Run();
  EXPECT_EQ(boss.mState, BOSSCAM_RELEASE);
}

TEST_F(CCameraBossTest, ARequestInModeZeroLeavesTheView) {
  PlayerAt(0, 0, 0);
  Request(13, &target);
  Run(3);
  const FVECTOR eye = boss.mEye;
  const float fov = boss.mFov;
  gBossCameraRequest.mode = 0;
  Run(5);
  test::ExpectVec(boss.mEye, eye.x, eye.y, eye.z);
  EXPECT_EQ(boss.mFov, fov);
}

TEST_F(CCameraBossTest, TheTurnAssistSwingsEvenlyThenTakesQuartersThenFineSteps) {
  boss.mAirborne = 0;
  std::vector<int> steps;
  for (int i = 0; i < 18; ++i) steps.push_back(boss.TurnAssist(0x1200, 0x7FFF));
  EXPECT_EQ(steps.front(), 0x1200 / 18);
  EXPECT_EQ(steps[16], 0x1200 / 2);
  EXPECT_EQ(steps.back(), 0x1200);
  EXPECT_EQ(boss.mBlend[BOSSCAM_EYE_XZ], 0.7f);
  // Then a quarter of the turn, cut to the limit; a turn near half a circle starts slowly.
  EXPECT_EQ(boss.TurnAssist(0x1200, 0x7FFF), 0x1200 / 4);
  EXPECT_EQ(boss.TurnAssist(0x1200, 0x100), 0x100);
  EXPECT_EQ(boss.TurnAssist(0x7000, 0x7FFF), (0x8000 - 0x7000) / 4);
  // Below 0x800 the fine steps of 18 begin, until the turn grows past 0x2000.
  EXPECT_EQ(boss.TurnAssist(0x700, 0x7FFF), 0x700 / 4);
  EXPECT_EQ(boss.TurnAssist(0x700, 0x7FFF), 18);
  EXPECT_EQ(boss.TurnAssist(0x2100, 0x7FFF), 18);
  EXPECT_EQ(boss.TurnAssist(0x2100, 0x7FFF), 0x2100 / 4);
  // A frame of the stick turn starts the swing again.
  int16_t turn = 0;
  int16_t step = 0;
  boss.StickTurn(&turn, &step);
  EXPECT_EQ(boss.TurnAssist(0x1200, 0x10), 0x1200 / 18);
}

TEST_F(CCameraBossTest, TheCentreButtonSwingsTheCameraBehindThePlayerInFifteenFrames) {
  rigs::ScriptedPad pad;
  boss.mYaw16 = 0;
  Player()->Rotation().y = 1.5707963f;  // 0x4000
  pad.Button(9, true);
  pad.Frame();
  std::vector<int> steps;
  for (int i = 0; i < 16; ++i) {
    int16_t turn = 0;
    int16_t step = 0;
    boss.StickTurn(&turn, &step);
    UtilStepAngle(&boss.mYaw16, &turn, step);
    steps.push_back(step);
    pad.Release();
    pad.Frame();
  }
  EXPECT_EQ(steps[0], 0x4000 / 15);
  EXPECT_NEAR(boss.mYaw16, 0x4000, 2);
  EXPECT_EQ(steps[15], 0);
  EXPECT_EQ(boss.mCentring, 0);
}

TEST_F(CCameraBossTest, Mode6SubStepOneOrbitsTheHeadAt0x37AFrameAt200) {
  PlayerAt(0, 0, 0);
  target.mPos = FVECTOR{0, 0, 1000, 1};
  Request(6, &target);
  Run();
  UtilReqBossCameraStep(1);
  Run();
  const int16_t yaw = boss.mYaw16;
  Run();
  EXPECT_EQ(static_cast<int16_t>(boss.mYaw16 - yaw), 0x37);
  EXPECT_EQ(boss.mBossDistance, 200.0f);
  const FVECTOR head = boss.GetHeadPoint();
  EXPECT_NEAR(Vu0Distance(&boss.mWantEye, &head), 200.0f, 1e-2f);
}

TEST_F(CCameraBossTest, Mode4CutsBetweenAFixedPointAndTheDefaultView) {
  // The camera control's chosen area: area 0 holds the player, area 1 (index 5) does not.
  std::vector<formats::CameraAreaSpec> areas(1);
  areas[0].type = 5;
  areas[0].volumes = {{-1000, -1000, 1000, 1000}};
  const std::vector<uint8_t> data = formats::WriteCameraAreas(areas);
  ctrl.SetAreaData(data.data(), static_cast<uint32_t>(data.size()));
  ctrl.Start(1);
  PlayerAt(0, 0, 0);
  ctrl.Update();
  ASSERT_EQ(room->mediator.GetCameraFlag(), 0);
  target.mPos = FVECTOR{0, 0, 800, 1};
  Request(4, &target);
  // The camera control runs the boss camera once it holds the view.
  for (int i = 0; i < 3; ++i) ctrl.Update();
  ASSERT_EQ(ctrl.GetCurrentCamera(), &boss);
  EXPECT_EQ(boss.mSubMode, 0);
  // From a fixed point into the default view and back: the first frame of each is a cut.
  ctrl.SetAreaDisabled(0, 1);
  ctrl.Update();
  EXPECT_EQ(boss.mSubMode, 255);
  EXPECT_EQ(boss.mBlend[BOSSCAM_EYE_XZ], 0.0f);
  ctrl.SetAreaDisabled(0, 0);
  ctrl.Update();
  EXPECT_EQ(boss.mSubMode, 0);
  test::ExpectVec(boss.mEye, -182.94f, 2371.94f, 1811.56f, 1e-2f);
  ctrl.Update();
  EXPECT_EQ(boss.mBlend[BOSSCAM_EYE_XZ], 0.98f);
}

TEST_F(CCameraBossTest, Mode4LooksDownFromThe31stFrameInARowOfTheBossesSpecialState) {
  PlayerAt(0, 0, 0);
  target.mPos = FVECTOR{0, 150, 1000, 1};  // level with the head point: the pitch goal is 0
  Request(4, &target);
  Run(6);
  ASSERT_EQ(boss.mSubMode, 255);
  ASSERT_EQ(boss.mPitch16, 0);
  target.flags = 1;
  Run(30);
  EXPECT_EQ(boss.mPitch16, 0);
  Run();
  EXPECT_EQ(boss.mPitch16, 364) << "toward 20 degrees by at most 2 a frame";
  // A frame without the state starts the count again.
  target.flags = 0;
  Run(20);
  ASSERT_EQ(boss.mPitch16, 0);
  target.flags = 1;
  Run(30);
  EXPECT_EQ(boss.mPitch16, 0);
}

TEST_F(CCameraBossTest, Mode1SubStateZeroPlacesTheCameraAndTurnsTheHintToThree) {
  PlayerAt(0, 0, 0);
  Request(1, &target);
  Run();
  gCameraHintWord = 0;
  Run();
  EXPECT_EQ(gCameraHintWord, 3u);
  EXPECT_EQ(boss.mFlags[0], 1);
  // The eye stays on the line x = z.
  EXPECT_NEAR(boss.mWantEye.x, boss.mWantEye.z, 1e-3f);
}

TEST_F(CCameraBossTest, Mode7FlipsToTheOtherSideAfterThirtyBlockedFrames) {
  // A wall right behind the look point on every side the eye could take.
  formats::GridSpec spec;
  spec.min[0] = spec.min[2] = -500.0f;
  spec.min[1] = -500.0f;
  for (float z : {-100.0f, 100.0f}) {
    spec.polygons.push_back(formats::PolySpec{{-400, -400, z}, {-400, 600, z}, {400, -400, z}});
    spec.polygons.push_back(formats::PolySpec{{400, -400, z}, {-400, 600, z}, {400, 600, z}});
    spec.polygons.push_back(formats::PolySpec{{-400, -400, z}, {400, -400, z}, {-400, 600, z}});
    spec.polygons.push_back(formats::PolySpec{{400, -400, z}, {400, 600, z}, {-400, 600, z}});
  }
  ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  PlayerAt(0, 0, 0);
  target.mPos = FVECTOR{0, -150, 0, 1};
  Request(7, &target);
  Run();
  const int16_t start = boss.mYaw16;
  int frames = 0;
  while (boss.mYaw16 == start || std::abs(static_cast<int16_t>(boss.mYaw16 - start)) < 0x7000) {
    Run();
    ASSERT_LT(++frames, 60);
  }
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(boss.mCounterA, 0.0f);
}

TEST_F(CCameraBossTest, Mode9HoldsTheEyeAtZ5550OutsideItsTwoRooms) {
  PlayerAt(2500, 0, 5400);
  target.mPos = FVECTOR{2500, 0, 5000, 1};
  Request(9, &target);
  Run(3);
  EXPECT_LE(boss.mWantEye.z, 5550.0f);
  EXPECT_EQ(boss.mWantEye.z, 5550.0f);
}

// Mode 9 measures the look point's distance from the player's head across the floor: the rival
// high above in a dive moves the view no farther for his height.
TEST_F(CCameraBossTest, Mode9TakesTheLookPointsDistanceAcrossTheFloor) {
  struct Case {
    const char* name;
    int room;
    FVECTOR at;
  } cases[] = {{"other rooms", 1, {0, 1500, 1200, 1}}, {"room 144, near", 144, {0, 1500, 500, 1}},
               {"room 144, far", 144, {0, 1500, 1200, 1}}, {"room 234", 234, {0, 1500, 500, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRoom(c.room);
    PlayerAt(0, 0, 0);
    target.mPos = c.at;
    target.flags = 1;
    Request(9, &target);
    Run(3);
    const FVECTOR head = boss.GetHeadPoint();
    // The look point lies this share of the way from the head to the boss.
    const float mix = c.room == 1 ? 0.2f : 0.4f;
    const float across = std::hypot((c.at.x - head.x) * mix, (c.at.z - head.z) * mix);
    float want = across + 400.0f;
    if (c.room != 1) {
      const float wide = std::max(across * 2.4142172f, c.room == 144 ? 400.0f : 450.0f);
      want = c.room == 144 && wide > 800.0f ? across + 400.0f : wide;
    }
    EXPECT_NEAR(boss.mBossDistance, want, 0.01f);
  }
}

TEST_F(CCameraBossTest, Mode14RestartsItsTimerOnlyForPhasesTwoToNine) {
  rigs::SetBattle(false);
  PlayerAt(0, 0, 0);
  target.mPos = FVECTOR{0, 0, 1000, 1};
  gpCameraFinalBoss = &target;
  Request(14, &target);
  Run(2);
  target.phase = 3;
  Run();
  EXPECT_EQ(boss.mCounterA, 29.0f);
  for (int i = 0; i < 40; ++i) Run();
  EXPECT_EQ(boss.mCounterA, 0.0f);
  target.phase = 0;
  Run();
  EXPECT_EQ(boss.mCounterA, 0.0f);
  target.phase = 1;
  Run();
  EXPECT_EQ(boss.mCounterA, 0.0f);
  // A phase outside the table is held within it.
  target.phase = 12;
  Run();
  EXPECT_EQ(gCameraFinalPhase, 9);
}

}  // namespace
