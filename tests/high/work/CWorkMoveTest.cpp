/*
 * Drives the global work lists with pooled test works that log their callbacks as "name:event",
 * then compares the log with the expected order. Move goes through the lists by rising index,
 * PostMove follows in a walk of its own, and CWorkTrans::DrawPass draws the works that asked for
 * it. Ending a work takes two Move passes: the first turns a kill request into the dead state, the
 * second destroys the work. Tests therefore move twice after a kill, or clear the log between the
 * passes to look at one stage.
 */
#include "high/work/CWorkMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"
#include "high/work/HighStatics.h"
#include "low/KernelProbe.h"
#include "tests/support/TestWork.h"

namespace {

using Events = std::vector<std::string>;

class CWorkMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    ASSERT_TRUE(gWorkMove.Init());
  }

  // Declared before the pool so that it is destroyed after it: the pooled works hold a pointer to
  // this log.
  WorkLog log;
  TestWorkPool pool;
};

TEST_F(CWorkMoveTest, PassOrderPreMoveThenMove) {
  pool.Create(&log, "a", 3);
  pool.Create(&log, "b", 3);
  pool.Create(&log, "c", 7);
  gWorkMove.Move();
  // Every list gets its pre-move walk, then its move walk (which calls PreMove again).
  EXPECT_EQ(log.events, (Events{"a:PreMove", "b:PreMove", "a:PreMove", "a:Move", "b:PreMove",
                                "b:Move", "c:PreMove", "c:PreMove", "c:Move"}));
  log.events.clear();
  gWorkMove.PostMove();
  EXPECT_EQ(log.events, (Events{"a:PostMove", "b:PostMove", "c:PostMove"}));
}

// The timing marks of a list enclose each pass over it, so that a hook can tell the time spent
// on a list's works; a pass over an empty list is not marked.
TEST_F(CWorkMoveTest, TimingMarksEncloseEachPassOverAList) {
  TestWork* work = pool.Create(&log, "a", 3);
  work->mDrawEveryFrame = true;
  const auto mark = [](int section, bool begin, void* context) {
    // The section number carries the list index as an offset from KERNEL_PROBE_WORK_LIST.
    const std::string name = "list " + std::to_string(section - KERNEL_PROBE_WORK_LIST);
    static_cast<WorkLog*>(context)->Add(name, begin ? "begin" : "end");
  };
  KernelSetProbeHook(mark, &log);
  gWorkMove.Move();
  gWorkMove.PostMove();
  CWorkTrans::DrawPass();
  // The hook is global and its context is this fixture's log, so it must be removed before the log
  // goes away.
  KernelSetProbeHook(nullptr, nullptr);
  EXPECT_EQ(log.events, (Events{"list 3:begin", "a:PreMove", "list 3:end", "list 3:begin", "a:PreMove", "a:Move", "list 3:end",
                                "list 3:begin", "a:PostMove", "list 3:end", "list 3:begin", "a:Draw", "list 3:end"}));
}

TEST_F(CWorkMoveTest, WorksCreatedDuringAPass) {
  TestWork* spawner = pool.Create(&log, "spawner", 12);
  bool spawned = false;
  spawner->mOnMove = [&](TestWork*) {
    // The callback runs on every move of the spawner. Without this guard the second pass would
    // create three more works.
    if (spawned) return;
    spawned = true;
    pool.Create(&log, "earlier", 10);
    pool.Create(&log, "later", 20);
    pool.Create(&log, "behind", 12);
  };
  gWorkMove.Move();
  EXPECT_EQ(log.Count("spawner:Move"), 1);
  EXPECT_EQ(log.Count("earlier:Move"), 0);  // list 10 was already moved
  EXPECT_EQ(log.Count("later:Move"), 1);
  EXPECT_EQ(log.Count("behind:Move"), 1);   // at the tail of the list being moved
  gWorkMove.Move();
  EXPECT_EQ(log.Count("earlier:Move"), 1);
}

TEST_F(CWorkMoveTest, KillAllSparesTheDoorList) {
  TestWork* door = pool.Create(&log, "door", WORK_LIST_DOOR);
  pool.Create(&log, "a", 0);
  pool.Create(&log, "b", 62);
  EXPECT_FALSE(gWorkMove.IsAllEmpty());
  gWorkMove.KillAll();
  EXPECT_EQ(log.Count("a:OnKillRequest") + log.Count("b:OnKillRequest"), 2);
  EXPECT_EQ(log.Count("door:OnKillRequest"), 0);
  gWorkMove.Move();
  gWorkMove.Move();
  // The door list does not count here: the answer is true although that list still holds its work,
  // as the next check shows.
  EXPECT_TRUE(gWorkMove.IsAllEmpty());
  EXPECT_FALSE(gWorkMove.IsEmpty(WORK_LIST_DOOR));
  EXPECT_EQ(door->GetLifeState(), WORK_STATE_RUNNING);
}

TEST_F(CWorkMoveTest, LinkAndUnlinkRefuseBadRequests) {
  TestWork* a = pool.Create(&log, "a", 4);
  TestWork* b = pool.Create(&log, "b", 4);
  TestWork* c = pool.Create(&log, "c", 9);
  // A refused link changes nothing: the work stays in list 4 and list 9 keeps its single entry.
  EXPECT_FALSE(gWorkMove.Link(9, a));  // already linked
  EXPECT_FALSE(gWorkMove.Link(9, nullptr));
  EXPECT_EQ(gWorkMove.GetHead(4), a);
  EXPECT_EQ(gWorkMove.GetTail(4), b);
  EXPECT_EQ(a->GetListIndex(), 4);
  EXPECT_EQ(gWorkMove.GetHead(9), c);
  EXPECT_EQ(gWorkMove.GetTail(9), c);

  TestWork loose(&log, "loose");
  EXPECT_FALSE(gWorkMove.Unlink(&loose));
  EXPECT_FALSE(gWorkMove.Unlink(nullptr));
  // Valid list indices run from 0 to 63, so 64 and -1 are the nearest bad ones. An index of -1 on
  // the work itself means it is in no list.
  EXPECT_FALSE(gWorkMove.Link(64, &loose));
  EXPECT_FALSE(gWorkMove.Link(-1, &loose));
  EXPECT_EQ(loose.GetListIndex(), -1);

  EXPECT_TRUE(gWorkMove.Unlink(a));
  EXPECT_EQ(gWorkMove.GetHead(4), b);
  EXPECT_EQ(b->GetPrev(), nullptr);
  EXPECT_EQ(a->GetListIndex(), -1);
  // Changing lists takes an unlink first, then a link, which appends at the tail behind c.
  EXPECT_TRUE(gWorkMove.Link(9, a));
  EXPECT_EQ(c->GetNext(), a);
  EXPECT_EQ(gWorkMove.GetTail(9), a);
}

TEST_F(CWorkMoveTest, InitNeedsEmptyLists) {
  pool.Create(&log, "a", 30);
  gWorkMove.SetPause(5, false);
  // The refusal comes before anything is reset, so both the work in list 30 and the pause on list
  // 5 survive.
  EXPECT_FALSE(gWorkMove.Init());
  EXPECT_FALSE(gWorkMove.IsEmpty(30));
  EXPECT_TRUE(gWorkMove.IsPaused(5));
}

TEST_F(CWorkMoveTest, InitSetsUpTheFlatView) {
  // Screen x = view x + 2048, screen y = 0.5833333 view y + 2048 (y grows downwards).
  const CView* view = gWorkMove.GetView();
  struct Case {
    FVECTOR world;
    float screenX, screenY;
  } cases[] = {
      {{0, 0, 0, 1}, 2048.0f, 2048.0f},
      {{10, 0, 0, 1}, 2058.0f, 2048.0f},
      {{0, 12, 0, 1}, 2048.0f, 2048.0f - 7.0f},
      {{-3, 0, 40, 1}, 2045.0f, 2048.0f},
  };
  for (const Case& c : cases) {
    FVECTOR s;
    Vu0ApplyMatrix(&s, view->GetWorldScreen(), &c.world);
    // A w of 1 at any depth makes the view flat: the point at z = 40 is not scaled. Twelve units
    // up become 12 x 0.5833333 = 7 screen units up.
    EXPECT_EQ(s.w, 1.0f);
    EXPECT_NEAR(s.x / s.w, c.screenX, 1e-3f);
    EXPECT_NEAR(s.y / s.w, c.screenY, 1e-3f);
  }
}

TEST_F(CWorkMoveTest, RateGroupBitsOfThePlayerAndEnemyLists) {
  struct Case {
    int list;
    uint32_t mask;
  } cases[] = {{5, 0x8F}, {8, 0x8F}, {6, 0x97}, {9, 0x97}, {7, 0x87}, {44, 0x87}};
  TestWork* works[6];
  for (int i = 0; i < 6; ++i) works[i] = pool.Create(&log, "w", cases[i].list);
  // The masks are read after a pass. Lists 5 and 8 add 0x08 to the common 0x87, giving 0x8F; lists
  // 6 and 9 add 0x10, giving 0x97.
  gWorkMove.Move();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(works[i]->mRateMask, cases[i].mask) << cases[i].list;
}

TEST_F(CWorkMoveTest, PausedListsAreNotMovedButStillDrawn) {
  TestWork* a = pool.Create(&log, "a", 2);
  a->mDrawEveryFrame = true;
  TestWork* b = pool.Create(&log, "b", 50);
  b->mDrawEveryFrame = true;
  // Leaves a draw request from each work pending. With list 2 paused, a makes no new one, so its
  // later draw comes from this pass, while b's request is cleared by the pause on list 50.
  gWorkMove.Move();
  gWorkMove.SetPause(2, false);
  gWorkMove.SetPause(50, true);  // also clears its draw requests
  log.events.clear();
  gWorkMove.Move();
  gWorkMove.PostMove();
  CWorkTrans::DrawPass();
  // Pre-move ignores the pause; move, post-move and the draw of the cleared list do not.
  EXPECT_EQ(log.events, (Events{"a:PreMove", "b:PreMove", "a:Draw"}));

  gWorkMove.ClearPauseAll();
  log.events.clear();
  gWorkMove.Move();
  CWorkTrans::DrawPass();
  EXPECT_EQ(log.Count("a:Move") + log.Count("b:Move"), 2);
  EXPECT_EQ(log.Count("a:Draw") + log.Count("b:Draw"), 2);
}

TEST_F(CWorkMoveTest, DrawPassSwitchesToTheFlatView) {
  CView scene;
  CView::SetCurrent(&scene);
  TestWork* world = pool.Create(&log, "world", 43);
  TestWork* screen = pool.Create(&log, "screen", 44);
  TestWork* idle = pool.Create(&log, "idle", 0);
  world->mDrawEveryFrame = true;
  screen->mDrawEveryFrame = true;
  gWorkMove.Move();
  CWorkTrans::DrawPass();
  // The switch falls between lists 43 and 44. The flat view then stays current after the pass, so
  // a caller that needs the scene view must set it again.
  EXPECT_EQ(world->mViewAtDraw, &scene);
  EXPECT_EQ(screen->mViewAtDraw, gWorkMove.GetView());
  EXPECT_EQ(CView::GetCurrent(), gWorkMove.GetView());
  EXPECT_EQ(log.Count("idle:Draw"), 0);

  // One request per frame.
  EXPECT_FALSE(CWorkTrans::RequestDraw(world));
  EXPECT_TRUE(CWorkTrans::RequestDraw(idle));
  CView::SetCurrent(nullptr);
}

TEST_F(CWorkMoveTest, RatesFiveAndSixFollowThePlayerAndEnemyRates) {
  gWorkRate.mPending[3] = CWorkRate::Pending{0.5f, 1};
  gWorkRate.mPending[4] = CWorkRate::Pending{2.0f, 1};
  gWorkMove.Move();
  EXPECT_EQ(gWorkRate.mRate[5], 2.0f);
  EXPECT_EQ(gWorkRate.mRate[6], 0.5f);
  // The pending rates were set for one pass, so this one brings both back to 1.
  gWorkMove.Move();
  EXPECT_EQ(gWorkRate.mRate[5], 1.0f);
  EXPECT_EQ(gWorkRate.mRate[6], 1.0f);
}

TEST_F(CWorkMoveTest, IterationAndKillList) {
  pool.Create(&log, "a", 11);
  pool.Create(&log, "b", 11);
  // GetNext takes no list, so the position is kept in gWorkMove itself and a second BeginList
  // would replace it.
  gWorkMove.BeginList(11);
  CWork* first = gWorkMove.GetNext();
  CWork* second = gWorkMove.GetNext();
  EXPECT_EQ(first, gWorkMove.GetHead(11));
  EXPECT_EQ(second, gWorkMove.GetTail(11));
  EXPECT_EQ(gWorkMove.GetNext(), nullptr);

  gWorkMove.KillList(11);
  EXPECT_EQ(log.Count("a:OnKillRequest") + log.Count("b:OnKillRequest"), 2);
  gWorkMove.MoveList(11);
  gWorkMove.MoveList(11);
  EXPECT_TRUE(gWorkMove.IsEmpty(11));
}

// An owner killed in the same pass as its child kills the child from its OnExit and creates a
// new work, which takes the child's freed memory: the pass must go on with the work after the
// child and move the new one once.
TEST_F(CWorkMoveTest, AKillAndACreateFromOnExitLeaveThePassWhole) {
  TestWork* owner = pool.Create(&log, "A", 5);
  TestWork* child = pool.Create(&log, "B", 5);
  pool.Create(&log, "C", 5);
  TestWork* created = nullptr;
  owner->mOnExit = [&](TestWork*) {
    child->RequestKill();  // dead already: destroyed at once
    created = pool.Create(&log, "D", 5);
  };
  owner->RequestKill();
  child->RequestKill();
  gWorkMove.Move();  // A and B: kill requested -> dead
  log.events.clear();

  gWorkMove.Move();
  // Reusing the address is what makes the test bite: a pass that had remembered B as its next work
  // would find D there and skip C. The child pointer is compared only as an address, since its
  // object is gone.
  EXPECT_EQ(static_cast<CWork*>(created), static_cast<CWork*>(child)) << "D lives where B lived";
  EXPECT_EQ(log.Count("A:OnExit"), 1);
  EXPECT_EQ(log.Count("B:OnExit"), 1);
  EXPECT_EQ(log.Count("C:Move"), 1);
  // D joins the tail behind C while the list is being moved, so it gets its first move in this
  // same pass.
  EXPECT_EQ(log.Count("D:Move"), 1);
  EXPECT_EQ(log.events.back(), "D:Move") << "nothing touched after D, the list's last work";
  gWorkMove.BeginList(5);
  EXPECT_EQ(static_cast<TestWork*>(gWorkMove.GetNext())->mName, "C");
  EXPECT_EQ(static_cast<TestWork*>(gWorkMove.GetNext())->mName, "D");
  EXPECT_EQ(gWorkMove.GetNext(), nullptr);
}

TEST_F(CWorkMoveTest, KillListGoesOnPastAWorkKilledByAnotherOnesExit) {
  TestWork* owner = pool.Create(&log, "X", 7);
  TestWork* child = pool.Create(&log, "Y", 7);
  owner->mOnExit = [&](TestWork*) { child->RequestKill(); };
  owner->RequestKill();
  child->RequestKill();
  gWorkMove.Move();  // both dead
  // Created after the pass so that it is alive while X and Y are dead; KillList should merely
  // request its end.
  pool.Create(&log, "W", 7);
  log.events.clear();

  gWorkMove.KillList(7);  // X is destroyed at once; its exit destroys Y
  // Y follows X in the list and is gone once X's exit returns, so the walk cannot rely on a next
  // pointer taken before the kill. Each exit still runs once.
  EXPECT_EQ(log.Count("X:OnExit"), 1);
  EXPECT_EQ(log.Count("Y:OnExit"), 1);
  EXPECT_EQ(log.Count("W:OnKillRequest"), 1);
}

}  // namespace

TEST_F(CWorkMoveTest, KillSelfRequestsTheRemovalOnceAndTheListsEndTheWork) {
  TestWork* work = pool.Create(&log, "w", 3);
  EXPECT_TRUE(work->KillSelf());
  EXPECT_EQ(log.Count("w:OnKillRequest"), 1);
  work->KillSelf();  // asked already: nothing more
  EXPECT_EQ(log.Count("w:OnKillRequest"), 1);
  // Two passes end the work; the third shows that OnExit is not run again.
  for (int i = 0; i < 3; ++i) gWorkMove.Move();
  EXPECT_EQ(log.Count("w:OnExit"), 1);
}
