#include "high/work/CWork.h"

#include <gtest/gtest.h>

#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"
#include "tests/support/TestWork.h"
#include "rigs/GameHeaps.h"

namespace {

class CWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::ResetGameMemory();
    HighInitStatics();
  }

  WorkLog log;
  TestWorkPool pool;
};

TEST_F(CWorkTest, ConstructionValues) {
  TestWork work(&log, "w");
  EXPECT_EQ(work.mStep[0] | work.mStep[1] | work.mStep[2] | work.mStep[3], 0);
  EXPECT_EQ(work.mRateMask, 0x87u);
  EXPECT_EQ(work.mSpeed, 1.0f);
  EXPECT_EQ(work.mOwnRate, 1.0f);
  EXPECT_EQ(work.GetLifeState(), WORK_STATE_IDLE);
  EXPECT_EQ(work.GetListIndex(), -1);
  EXPECT_EQ(work.GetPrev(), nullptr);
  EXPECT_EQ(work.GetNext(), nullptr);
  EXPECT_FALSE(work.IsDrawRequested());
}

TEST_F(CWorkTest, KillRequestTakesEffectTwoPassesLater) {
  TestWork* work = pool.Create(&log, "w", 10);
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_CREATED);
  gWorkMove.Move();
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_RUNNING);

  EXPECT_TRUE(work->RequestKill());
  EXPECT_TRUE(work->RequestKill());
  EXPECT_EQ(log.Count("w:OnKillRequest"), 1);
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_KILL_REQUESTED);

  gWorkMove.Move();  // dead, not moved
  EXPECT_EQ(log.Count("w:Move"), 1);
  EXPECT_EQ(log.Count("w:OnExit"), 0);
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_DEAD);

  gWorkMove.Move();  // destroyed
  EXPECT_EQ(log.Count("w:OnExit"), 1);
  EXPECT_EQ(log.Count("w:destroyed"), 1);
  EXPECT_TRUE(gWorkMove.IsEmpty(10));
  gWorkMove.Move();
  EXPECT_EQ(log.Count("w:OnExit"), 1);
}

TEST_F(CWorkTest, PausedListKeepsAKilledWorkAlive) {
  TestWork* work = pool.Create(&log, "w", 20);
  gWorkMove.Move();
  work->RequestKill();
  gWorkMove.SetPause(20, false);
  for (int i = 0; i < 5; ++i) gWorkMove.Move();
  EXPECT_EQ(log.Count("w:OnExit"), 0);
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  gWorkMove.ClearPause(20);
  gWorkMove.Move();
  EXPECT_EQ(log.Count("w:OnExit"), 0);
  gWorkMove.Move();
  EXPECT_EQ(log.Count("w:OnExit"), 1);
}

TEST_F(CWorkTest, KillAndRequestKillByState) {
  // A created work can be killed at once.
  TestWork* created = pool.Create(&log, "created", 3);
  EXPECT_TRUE(created->Kill());
  EXPECT_EQ(log.events, (std::vector<std::string>{"created:OnExit", "created:destroyed"}));
  EXPECT_TRUE(gWorkMove.IsEmpty(3));

  // A running work refuses Kill and stays as it was.
  TestWork* running = pool.Create(&log, "running", 3);
  gWorkMove.Move();
  EXPECT_FALSE(running->Kill());
  EXPECT_EQ(running->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(log.Count("running:OnExit"), 0);

  // A dead work is destroyed by a kill request at once.
  running->RequestKill();
  gWorkMove.Move();
  ASSERT_EQ(running->GetLifeState(), WORK_STATE_DEAD);
  EXPECT_TRUE(running->RequestKill());
  EXPECT_EQ(log.Count("running:OnExit"), 1);
  EXPECT_EQ(log.Count("running:destroyed"), 1);
  EXPECT_EQ(log.Count("running:OnKillRequest"), 1);

  // An idle work ignores the request.
  TestWork idle(&log, "idle");
  EXPECT_TRUE(idle.RequestKill());
  EXPECT_EQ(log.Count("idle:OnKillRequest"), 0);
  EXPECT_EQ(idle.GetLifeState(), WORK_STATE_IDLE);
}

TEST_F(CWorkTest, SpeedFollowsTheRatesOfItsGroup) {
  // Rates 0, 1, 2, 7 at 1.0, 0.5, 1.0, 1.0; an enemy work (list 6) gets rate 4 as well.
  gWorkRate.mRate[1] = 0.5f;
  EXPECT_EQ(gWorkRate.GetRate(0x87), 0.5f);
  TestWork* enemy = pool.Create(&log, "enemy", 6);
  enemy->mOnMove = [](TestWork* w) { w->UpdateSpeed(); };
  gWorkRate.mPending[4] = CWorkRate::Pending{0.25f, 1};
  gWorkMove.Move();
  EXPECT_EQ(enemy->mRateMask, 0x97u);
  EXPECT_EQ(enemy->mSpeed, 0.125f);

  enemy->mOwnRate = 2.0f;
  gWorkMove.Move();  // no new request: rate 4 is back to 1.0
  EXPECT_EQ(enemy->mSpeed, 1.0f);
}

TEST_F(CWorkTest, CreateWithoutMemoryReturnsNull) {
  // No heap is set up in the tests, so the allocation fails.
  TestWork* work = CWork::Create<TestWork>(7, -1, &log, std::string("w"));
  EXPECT_EQ(work, nullptr);
  EXPECT_TRUE(gWorkMove.IsEmpty(7));
  EXPECT_TRUE(log.events.empty());
}

TEST_F(CWorkTest, CountDownByRateStopsAtTheFloorAtTheWorkSpeed) {
  TestWork work(&log, "w");
  float timer = 0.0f;
  EXPECT_TRUE(work.CountDownByRate(&timer, 1.0f, 0.0f));  // already at the floor
  EXPECT_EQ(timer, 0.0f);

  // At half speed a one-frame timer takes two frames.
  work.mSpeed = 0.5f;
  timer = 1.0f;
  EXPECT_FALSE(work.CountDownByRate(&timer, 1.0f, 0.0f));
  EXPECT_EQ(timer, 0.5f);
  EXPECT_TRUE(work.CountDownByRate(&timer, 1.0f, 0.0f));
  EXPECT_EQ(timer, 0.0f);

  // Past a raised floor the timer is put back on it.
  work.mSpeed = 1.0f;
  timer = 12.0f;
  EXPECT_TRUE(work.CountDownByRate(&timer, 5.0f, 10.0f));
  EXPECT_EQ(timer, 10.0f);
}

}  // namespace
