#include "game/core/CTimeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/enemy/em029/CEm029.h"
#include "game/core/UtilityFunc.h"
#include "high/model/CModel.h"
#include "rigs/Em029Package.h"
#include "rigs/EnemyRig.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"

namespace {

class CTimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
  }
  void TearDown() override {
    HighInitStatics();
  }
  // The rates 3 and 4 the time control asked for this frame (and clears the requests).
  static std::pair<float, float> Requested() {
    const std::pair<float, float> rates{gWorkRate.mPending[3].value, gWorkRate.mPending[4].value};
    EXPECT_EQ(gWorkRate.mPending[3].set, 1);
    gWorkRate.mPending[3] = CWorkRate::Pending{1.0f, 0};
    gWorkRate.mPending[4] = CWorkRate::Pending{1.0f, 0};
    return rates;
  }

  // A boss from its create, set up by its first frame.
  struct Boss {
    Boss() {
      SEnemyCreateData record = rigs::EnemyRecord(EM029_ENEMY_ID);
      boss = static_cast<CEm029*>(CEm029::Create(&record, package.data()));
      if (boss == nullptr) return;
      boss->mPackageSize = package.Size();
      boss->Move();
    }
    ~Boss() {
      if (CEm029Cart* cart = boss != nullptr ? boss->Cart() : nullptr) cart->Kill();
      if (boss != nullptr) boss->Kill();
      gBossCameraRequest = BossCameraRequest{};  // it asked for the camera on itself
    }
    rigs::EnemyWorld world;
    rigs::Em029Package package;
    CEm029* boss = nullptr;
  };

  rigs::Room room_;
  FVECTOR centre_{0.0f, 0.0f, 0.0f, 1.0f};
  CTimeControl time_;
};

TEST_F(CTimeControlTest, ASlowMotionCoversTheScreenAndStaysUntilItIsEnded) {
  time_.Reset();
  ASSERT_TRUE(time_.Start(TIME_CONTROL_SLOW, &centre_, 1000.0f, 0.0f, nullptr, false));
  EXPECT_EQ(time_.GetState(), TIME_STATE_SPREAD);
  time_.Update();
  EXPECT_FLOAT_EQ(time_.GetRadius(), 10.0f);
  EXPECT_EQ(Requested(), (std::pair<float, float>{1.0f, 0.0f}));
  int frames = 1;
  while (time_.GetRadius() < TIME_CONTROL_COVER_RADIUS && frames < 100) {
    time_.Update();
    ++frames;
  }
  time_.Update();  // at 400 the ring is drawn at 1000
  EXPECT_FLOAT_EQ(time_.GetRadius(), TIME_CONTROL_FULL_RADIUS);
  EXPECT_TRUE(time_.IsFullScreen());
  EXPECT_EQ(time_.GetState(), TIME_STATE_SPREAD) << "the duration has not run out";
  Requested();
  for (int i = 0; i < 2000; ++i) time_.Update();
  EXPECT_EQ(time_.GetState(), TIME_STATE_COVER) << "a slow motion stays until it is ended";
  EXPECT_EQ(Requested(), (std::pair<float, float>{1.05f, 0.33f}));
  time_.End();
  EXPECT_EQ(time_.GetState(), TIME_STATE_SHRINK);
  EXPECT_FLOAT_EQ(time_.GetRadius(), TIME_CONTROL_COVER_RADIUS);
  for (int i = 0; i < 100 && time_.GetState() == TIME_STATE_SHRINK; ++i) time_.Update();
  EXPECT_EQ(time_.GetState(), TIME_STATE_END);
  EXPECT_FALSE(time_.IsActive());
  time_.Update();
  EXPECT_EQ(time_.GetState(), TIME_STATE_IDLE);
  EXPECT_EQ(Requested(), (std::pair<float, float>{1.0f, 1.0f}));
}

TEST_F(CTimeControlTest, ATimeStopStartedDuringASlowMotionOnlyShrinksTheRunningRing) {
  ASSERT_TRUE(time_.Start(TIME_CONTROL_SLOW, &centre_, 10.0f, 0.0f, nullptr, true));
  time_.Update();
  EXPECT_EQ(Requested(), (std::pair<float, float>{0.0f, 0.0f})) << "frozen while spreading";
  gWorkRate.mRate[3] = 0.5f;
  Boss made;
  ASSERT_NE(made.boss, nullptr);
  CEm029& boss = *made.boss;
  EXPECT_FALSE(time_.Start(TIME_CONTROL_STOP, &centre_, 10.0f, 100.0f, &boss, false));
  EXPECT_EQ(time_.GetType(), TIME_CONTROL_STOP);
  EXPECT_EQ(time_.GetState(), TIME_STATE_SHRINK);
  EXPECT_FLOAT_EQ(time_.GetRadius(), TIME_CONTROL_COVER_RADIUS);
  EXPECT_TRUE(time_.IsSwitched());
  EXPECT_EQ(gWorkRate.mRate[3], 1.0f) << "at once";
  EXPECT_EQ(boss.mBrightDraw, 0) << "the time stop did not start";
  EXPECT_FALSE(time_.Start(TIME_CONTROL_STOP, &centre_, 10.0f, 100.0f, &boss, false)) << "the same type runs";
}

TEST_F(CTimeControlTest, ATimeStopBrightensItsEnemyAndEndsAtTheBlockingAction) {
  Boss made;
  ASSERT_NE(made.boss, nullptr);
  CEm029& boss = *made.boss;
  ASSERT_TRUE(time_.Start(TIME_CONTROL_STOP, &centre_, 2.0f, 500.0f, &boss, false));
  EXPECT_EQ(boss.mBrightDraw, 1);
  EXPECT_EQ(boss.Cart()->mBrightDraw, 1) << "and its cart";
  for (int i = 0; i < 3; ++i) time_.Update();
  EXPECT_EQ(time_.GetState(), TIME_STATE_COVER);
  time_.Update();
  EXPECT_EQ(Requested(), (std::pair<float, float>{0.2f, 1.0f}));
  room_.player->mActionKind = TIME_CONTROL_BLOCKING_ACTION;
  time_.Update();
  EXPECT_EQ(time_.GetState(), TIME_STATE_SHRINK) << "the timer is cut";
  while (time_.GetState() != TIME_STATE_IDLE) time_.Update();
  EXPECT_EQ(boss.mBrightDraw, 0);
  EXPECT_EQ(boss.Cart()->mBrightDraw, 0);
  // During that action nothing starts, nor while the player is held.
  EXPECT_FALSE(time_.Start(TIME_CONTROL_SLOW, &centre_, 1.0f, 0.0f, nullptr, false));
  room_.player->mActionKind = 0;
  room_.player->mHoldFlag = 1;
  EXPECT_FALSE(time_.Start(TIME_CONTROL_SLOW, &centre_, 1.0f, 0.0f, nullptr, false));
  EXPECT_EQ(time_.GetState(), TIME_STATE_IDLE);
}

// A stop holds its enemy through a checked reference: an enemy that ended while the stop ran is
// left alone when it ends, and so is a new enemy made in the same memory.
TEST_F(CTimeControlTest, AStopThatEndsLeavesAnEnemyMadeAfterItsOwnAlone) {
  auto first = std::make_unique<Boss>();
  ASSERT_NE(first->boss, nullptr);
  const void* memory = first->boss;
  ASSERT_TRUE(time_.Start(TIME_CONTROL_STOP, &centre_, 2.0f, 5.0f, first->boss, false));
  EXPECT_EQ(time_.GetActor(), first->boss);
  first.reset();
  EXPECT_EQ(time_.GetActor(), nullptr) << "its enemy ended";
  Boss next;
  ASSERT_NE(next.boss, nullptr);
  ASSERT_EQ(static_cast<const void*>(next.boss), memory) << "the freed memory serves the next boss";
  next.boss->SetBrightDraw(1);
  for (int i = 0; i < 200 && time_.GetState() != TIME_STATE_IDLE; ++i) time_.Update();
  ASSERT_EQ(time_.GetState(), TIME_STATE_IDLE);
  EXPECT_EQ(next.boss->mBrightDraw, 1) << "the stop that ended was not its own";
  EXPECT_EQ(next.boss->Cart()->mBrightDraw, 1);
}

// A slow motion starts at a point that need not outlive the call (the player's bone is read into
// a local): the ring is drawn from the control's own copy until the first update moves it.
TEST_F(CTimeControlTest, ASlowMotionDrawsItsRingFromItsOwnCopyOfTheStartPoint) {
  rigs::EnemyWorld world;  // the draw surroundings and a current view
  auto start = std::make_unique<FVECTOR>(FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});
  ASSERT_TRUE(time_.Start(TIME_CONTROL_SLOW, start.get(), 1000.0f, 0.0f, nullptr, false));
  start.reset();
  time_.Draw();
  EXPECT_TRUE(time_.IsActive());
  EXPECT_FALSE(time_.IsFullScreen()) << "drawn at the point, not over the whole screen";
}

}  // namespace
