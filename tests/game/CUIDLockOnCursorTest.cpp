/*
 * Moves the lock-on cursor screen frame by frame with a fake world, a camera and a pad, and reads
 * the result from which layout parts are visible. Target supplies the current target and its
 * vitality, while the fake world's multiLock list supplies the multi-lock cursors. The target
 * cursor needs both the option and the held lock-on button; the multi-lock cursors show even with
 * the option off. A change to the world or the configuration shows only after the next Frame.
 */
#include "game/CUIDLockOnCursor.h"

#include <gtest/gtest.h>

#include "game/CAppli.h"
#include "game/CLockOnTarget.h"
#include "game/UIDCommon.h"
#include "low/KernelCConfigData.h"
#include "support/AssertRecorder.h"
#include "support/LayoutFile.h"
#include "tests/game/PendingFakes.h"
#include "tests/support/MenuPad.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

class CUIDLockOnCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::World::Reset();
    gConfigData.lockOnCursor = 1;
    // The main view's camera 650 in front of the origin.
    camera_.Init();
    // At 650 from the origin, a target placed there gets the distance scale 0.75 that later tests
    // expect.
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
    // The tests never delete cursor_; the works are ended here, before the layout record it was
    // created from is destroyed.
    test::ScreenEnv::EndAllWorks();
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    gAppli.GetView().SetViewMatrix(&identity);  // the camera goes with the test
    // The configuration is global and some tests switch the option, so it is put back for whatever
    // runs next.
    gConfigData.lockOnCursor = 1;
  }
  // The screens move with the main view current, as in a room.
  void Frame() {
    CView::SetCurrent(&gAppli.GetView());
    pad.Frame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  void Target(float hp, float hpMax) {
    enemy_.hp = hp;
    enemy_.hpMax = hpMax;
    // The cursor gets vitality from the target's owner, so the target has to be linked to the
    // enemy that holds it.
    target_.mpOwner = &enemy_;
    target_.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    fake::World::Get().lockOnCurrent = &target_;
    HoldLockOn(true);
  }
  // The player's lock-on button (R1 in the default key layout) as its pad input holds it.
  void HoldLockOn(bool held) { room_.player->mInput.mPadOn = held ? PAD_R1 : 0; }
  bool TargetPart(int part) { return cursor_->GetTargetLayout().GetModel()->IsPartVisible(part); }
  // Counts the visible parts among the ten multi-lock cursors, where the part number is the slot's
  // index in multiLock.
  int MultiShown() {
    int shown = 0;
    for (int part = 0; part < 10; ++part) shown += cursor_->GetMultiLayout().GetModel()->IsPartVisible(part) ? 1 : 0;
    return shown;
  }

  test::ScreenEnv env;
  Pad pad{env};
  fake::Room room_;
  test::LayoutRecord file_{test::HudChunks()};
  CCamera camera_;
  CUIDLockOnCursor* cursor_ = nullptr;
  fake::Actor enemy_;
  CLockOnTarget target_;
};

TEST_F(CUIDLockOnCursorTest, HoldingL3ThreeSecondsFlipsTheOptionOncePerHold) {
  pad.Hold(Pad::L3, true);
  // Three seconds at 60 frames a second; the option changes on the frame after them.
  Frames(180);
  EXPECT_EQ(gConfigData.lockOnCursor, 1);
  Frame();
  EXPECT_EQ(gConfigData.lockOnCursor, 0) << "the 181st frame";
  Frames(600);
  EXPECT_EQ(gConfigData.lockOnCursor, 0) << "ten seconds: still once";
  pad.Hold(Pad::L3, false);
  // One frame with the button up is needed to end the hold; without it the next 181 frames would
  // count as the same one.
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
  // Each pip needs more than its share, so an exact 75.0 of 100 already loses one. The first goes
  // out at 75 percent, the third at 50 and the second at 25. Vitality and maximum both at -1 light
  // all three, and a maximum of 0 lights none.
  const Case cases[] = {
      {100.0f, 100.0f, {true, true, true}},  {75.1f, 100.0f, {true, true, true}}, {75.0f, 100.0f, {false, true, true}},
      {50.1f, 100.0f, {false, true, true}},  {50.0f, 100.0f, {false, true, false}}, {25.0f, 100.0f, {false, false, false}},
      {-1.0f, -1.0f, {true, true, true}},    {10.0f, 0.0f, {false, false, false}},
  };
  for (const Case& c : cases) {
    Target(c.hp, c.hpMax);
    Frame();
    // Parts 0 and 4 show with the target whatever its vitality; parts 1 to 3 are the pips.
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
  CLockOnTarget slot;
  slot.mPos = FVECTOR{20.0f, 0.0f, 0.0f, 1.0f};
  // The empty first slot puts the target at index 1, so part 1 must show and not part 0.
  fake::World::Get().multiLock = {nullptr, &slot};
  gConfigData.lockOnCursor = 0;
  Frames(3);
  EXPECT_FALSE(TargetPart(0));
  EXPECT_EQ(MultiShown(), 1);
  EXPECT_TRUE(cursor_->GetMultiLayout().GetModel()->IsPartVisible(1));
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
  // Full size up to 300 and half size from 1000 on. The distance 650 is midway between them and
  // gives the midway scale, 0.75.
  const Case cases[] = {{0.0f, 1.0f}, {299.0f, 1.0f}, {300.0f, 1.0f}, {650.0f, 0.75f}, {1000.0f, 0.5f}, {2000.0f, 0.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CUIDLockOnCursor::DistanceScale(c.distance), c.scale) << c.distance;
}

TEST_F(CUIDLockOnCursorTest, ATargetChangingSlotsPopsAgain) {
  CLockOnTarget a;
  a.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  fake::World::Get().multiLock = {nullptr, nullptr, &a};
  // Longer than the 15 frames a pop lasts, so slot 2 has settled at 1.0 before the target moves.
  Frames(20);
  EXPECT_FLOAT_EQ(cursor_->mPop[2], 1.0f);
  fake::World::Get().multiLock = {nullptr, &a};
  Frame();
  EXPECT_FLOAT_EQ(cursor_->mPop[1], 3.8f) << "4.0, less 0.2 in the same frame";
  // With the frame above this makes 14, and 4.0 - 14 * 0.2 = 1.2, still above 1.0; the next frame
  // takes off the last 0.2.
  Frames(13);
  EXPECT_GT(cursor_->mPop[1], 1.0f);
  Frame();
  EXPECT_NEAR(cursor_->mPop[1], 1.0f, 1e-5f) << "back to 1.0 after 15 frames";
  // The joint's matrix carries the pop on top of the distance scale.
  const FMATRIX& joint = cursor_->GetMultiLayout().GetModel()->GetWorldMatrices()[2];
  EXPECT_NEAR(joint.m[2][2], 0.75f, 1e-4f);
}

TEST_F(CUIDLockOnCursorTest, MoreThanTenMultiLockTargetsDrawTen) {
  std::vector<CLockOnTarget> targets(10);
  fake::World::Get().multiLock.clear();
  for (CLockOnTarget& t : targets) {
    t.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    fake::World::Get().multiLock.push_back(&t);
  }
  // The count claims 12 while the list holds ten, which sets off the limit check; drawing must
  // stop at ten.
  fake::World::Get().multiLockCount = 12;
  AssertRecorder asserts;
  Frame();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "(LockNum <= MULTI_LOCKON_CURSOR_MAX)");
  EXPECT_EQ(MultiShown(), 10);
}

}  // namespace
