#include "game/ui/hud/CUIDLockOnCursor.h"

#include <gtest/gtest.h>

#include <deque>

#include "game/core/CAppli.h"
#include "game/player/CLockOnTarget.h"
#include "game/ui/UIDCommon.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/FakeRoom.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

class CUIDLockOnCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gConfigData.lockOnCursor = 1;
    // The main view's camera 650 in front of the origin.
    camera_.Init();
    camera_.mEye = FVECTOR{0.0f, 0.0f, -650.0f, 1.0f};
    camera_.mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    camera_.CalcMatrix();
    gAppli.GetView().Init(0);
    gAppli.GetView().SetCamera(&camera_);
    cursor_ = CUIDLockOnCursor::Create(file_.get());
    ASSERT_NE(cursor_, nullptr);
    Frame();
  }
  void TearDown() override {
    // The enemies are the test's: out of the work lists before the screens end.
    enemy_.End();
    for (rigs::LockOnEnemy& other : others_) other.End();
    test::ScreenEnv::EndAllWorks();
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    gAppli.GetView().SetViewMatrix(&identity);  // the camera goes with the test
    gConfigData.lockOnCursor = 1;
  }
  // The screens move with the main view current, as in a room, after the player's input step
  // (the pad as last read) and his lock-on update (the lock-on button held keeps the multi-lock).
  void Frame() {
    room_.player->UpdatePadInput();
    CLockOnTarget::BeginFrame(PL_MAIN);
    if (targeting_) enemy_.Register();
    for (rigs::LockOnEnemy& other : others_) other.Register();
    CLockOnTarget::Select(1, PL_MAIN);
    CView::SetCurrent(&gAppli.GetView());
    pad.Frame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void Target(float hp, float hpMax) {
    enemy_.hp = hp;
    enemy_.hpMax = hpMax;
    targeting_ = true;
    HoldLockOn(true);
  }
  // Multi-lock targets at the given depths in front of the camera, all priority targets (the
  // player may stand far away); the first count of them are multi-locked in list order.
  void MultiLock(std::initializer_list<float> depths, int count) {
    others_.clear();
    for (float z : depths) {
      others_.emplace_back(0.0f, 0.0f, z);
      others_.back().record.mOwnerFlags = LOCKON_PRIORITY;
    }
    Frame();
    CLockOnTarget::ClearMultiLock(PL_MAIN);
    for (int i = 0; i < count; ++i) CLockOnTarget::AddMultiLock(PL_MAIN, 0);
  }
  // The player's lock-on button (R1 in the default key layout) held on the pad, read by a frame.
  void HoldLockOn(bool held) {
    pad.Hold(Pad::R1, held);
    pad.Frame();
  }
  bool TargetPart(int part) { return cursor_->GetTargetLayout().GetModel()->IsPartVisible(part); }
  int MultiShown() {
    int shown = 0;
    for (int part = 0; part < 10; ++part) shown += cursor_->GetMultiLayout().GetModel()->IsPartVisible(part) ? 1 : 0;
    return shown;
  }

  test::ScreenEnv env;
  Pad pad{env};
  rigs::Room room_;
  test::LayoutRecord file_{formats::HudChunks()};
  CCamera camera_;
  CUIDLockOnCursor* cursor_ = nullptr;
  rigs::LockOnEnemy enemy_;
  bool targeting_ = false;
  std::deque<rigs::LockOnEnemy> others_;
};

TEST_F(CUIDLockOnCursorTest, HoldingL3ThreeSecondsFlipsTheOptionOncePerHold) {
  pad.Hold(Pad::L3, true);
  Frames(180);
  EXPECT_EQ(gConfigData.lockOnCursor, 1);
  Frame();
  EXPECT_EQ(gConfigData.lockOnCursor, 0) << "the 181st frame";
  Frames(600);
  EXPECT_EQ(gConfigData.lockOnCursor, 0) << "ten seconds: still once";
  pad.Hold(Pad::L3, false);
  Frame();
  pad.Hold(Pad::L3, true);
  Frames(181);
  EXPECT_EQ(gConfigData.lockOnCursor, 1) << "a second hold flips it back";
}

TEST_F(CUIDLockOnCursorTest, ThePipsFollowTheTargetsVitality) {
  struct Case {
    float hp;
    float hpMax;
    bool pips[3];
  };
  const Case cases[] = {
      {100.0f, 100.0f, {true, true, true}},  {75.1f, 100.0f, {true, true, true}}, {75.0f, 100.0f, {false, true, true}},
      {50.1f, 100.0f, {false, true, true}},  {50.0f, 100.0f, {false, true, false}}, {25.0f, 100.0f, {false, false, false}},
      {-1.0f, -1.0f, {true, true, true}},    {10.0f, 0.0f, {false, false, false}},
  };
  for (const Case& c : cases) {
    Target(c.hp, c.hpMax);
    Frame();
    EXPECT_TRUE(TargetPart(0)) << c.hp << "/" << c.hpMax;
    EXPECT_TRUE(TargetPart(4));
    for (int pip = 0; pip < 3; ++pip) EXPECT_EQ(TargetPart(1 + pip), c.pips[pip]) << c.hp << "/" << c.hpMax << " pip " << pip + 1;
  }
  EXPECT_EQ(cursor_->mpCurrent, &enemy_);
  // 650 away: scale 0.75, at the screen's centre.
  EXPECT_FLOAT_EQ(cursor_->GetTargetLayout().mRoot.mScale.x, 0.75f);
  EXPECT_NEAR(cursor_->GetTargetLayout().mRoot.mTrans.x, 0.0f, 1.0f);
}

TEST_F(CUIDLockOnCursorTest, WithTheOptionOffOnlyTheMultiLockCursorsShow) {
  Target(100.0f, 100.0f);
  MultiLock({20.0f}, 1);
  gConfigData.lockOnCursor = 0;
  Frames(3);
  EXPECT_FALSE(TargetPart(0));
  EXPECT_EQ(MultiShown(), 1);
  EXPECT_TRUE(cursor_->GetMultiLayout().GetModel()->IsPartVisible(0));
  // Nor without the lock-on button.
  gConfigData.lockOnCursor = 1;
  HoldLockOn(false);
  Frame();
  EXPECT_FALSE(TargetPart(0));
}

TEST_F(CUIDLockOnCursorTest, CursorsShrinkWithDistance) {
  struct Case {
    float distance;
    float scale;
  };
  const Case cases[] = {{0.0f, 1.0f}, {299.0f, 1.0f}, {300.0f, 1.0f}, {650.0f, 0.75f}, {1000.0f, 0.5f}, {2000.0f, 0.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CUIDLockOnCursor::DistanceScale(c.distance), c.scale) << c.distance;
}

TEST_F(CUIDLockOnCursorTest, ATargetChangingSlotsPopsAgain) {
  // Seen from a player far behind them the target at the origin is the farthest: slot 2.
  room_.player->mPos = FVECTOR{0.0f, 0.0f, 5000.0f, 1.0f};
  MultiLock({200.0f, 100.0f, 0.0f}, 3);
  const CLockOnTarget* a = &others_[2].record;
  ASSERT_EQ(CLockOnTarget::GetMultiTarget(PL_MAIN, 2, nullptr), a);
  Frames(20);
  EXPECT_FLOAT_EQ(cursor_->mPop[2], 1.0f);
  // The middle one leaves the lock: the target moves to slot 1.
  others_[1].record.mOwnerFlags = 0;
  CLockOnTarget::BeginFrame(PL_MAIN);
  for (rigs::LockOnEnemy& other : others_) other.Register();
  CLockOnTarget::Select(1, PL_MAIN);
  CLockOnTarget::ClearMultiLock(PL_MAIN);
  CLockOnTarget::AddMultiLock(PL_MAIN, 0);
  CLockOnTarget::AddMultiLock(PL_MAIN, 0);
  ASSERT_EQ(CLockOnTarget::GetMultiTarget(PL_MAIN, 1, nullptr), a);
  Frame();
  EXPECT_FLOAT_EQ(cursor_->mPop[1], 3.8f) << "4.0, less 0.2 in the same frame";
  Frames(13);
  EXPECT_GT(cursor_->mPop[1], 1.0f);
  Frame();
  EXPECT_NEAR(cursor_->mPop[1], 1.0f, 1e-5f) << "back to 1.0 after 15 frames";
  // The joint's matrix carries the pop on top of the distance scale.
  const FMATRIX& joint = cursor_->GetMultiLayout().GetModel()->GetWorldMatrices()[2];
  EXPECT_NEAR(joint.m[2][2], 0.75f, 1e-4f);
}

TEST_F(CUIDLockOnCursorTest, TenMultiLockTargetsDrawTenAndAnEleventhIsRefused) {
  MultiLock({0.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 100.0f}, 10);
  EXPECT_FALSE(CLockOnTarget::AddMultiLock(PL_MAIN, 0));
  AssertRecorder asserts;
  Frame();
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(MultiShown(), 10);
}

}  // namespace
