/*
 * Follows volumes through the life their manager gives them: activation from the owner's entry
 * list, filing into the frame's lists at each Update, ageing, and release back to the shared pool.
 * A manager finds the collision frame through the global game context when it is constructed, so
 * the room has to exist first. The tests read the result from both ends, the manager's slots and
 * count on one side and the frame's list heads on the other. A volume released while it is filed
 * stays whole until the frame closes.
 */
#include "game/world/CCollisionMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "rigs/FakeRoom.h"
#include "game/core/CAppli.h"
#include "game/world/CCollisionGame.h"
#include "low/KernelPoison.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"

namespace {

using test::CollisionActor;
using test::Sphere;

class CCollisionMgrTest : public ::testing::Test {
 protected:
  // One frame of the collision frame around the managers' updates.
  void Frame(std::initializer_list<CollisionActor*> actors, uint32_t flags = 0) {
    // Lifetimes are counted in Update calls, so one call of this helper is one step for each
    // listed actor, and the flags apply to all of them alike.
    room.collisionGame.BeginFrame();
    for (CollisionActor* a : actors) a->manager.Update(flags, 1.0f);
    room.collisionGame.EndFrame();
  }

  rigs::Room room;
  CCollisionGame& game = room.collisionGame;
};

TEST_F(CCollisionMgrTest, AManagerNeedsTheGameContextsCollisionFrame) {
  CGameMediator* saved = gAppli.mpGameContext;
  gAppli.mpGameContext = nullptr;
  {
    // The inner scope ends the orphan and the recorder while the context is still null, before the
    // saved pointer is put back for the rest of the test.
    AssertRecorder asserts;
    CCollisionMgr orphan;
    ASSERT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(asserts.reports[0].expr, "GMED");
    EXPECT_EQ(orphan.GetCollisionGame(), nullptr);
  }
  gAppli.mpGameContext = saved;
  CCollisionMgr manager;
  EXPECT_EQ(manager.GetCollisionGame(), &game);
}

TEST_F(CCollisionMgrTest, SixteenSlotsAndTheSeventeenthActivationGetsNothing) {
  CollisionActor a(2, {{COLLISION_ENTRY_DEFENCE, Sphere(5)}});
  // The same entry is activated every time: each activation takes a slot of its own, and repeats
  // are not merged.
  for (int i = 0; i < COLLISION_MGR_SLOTS; ++i) EXPECT_NE(a.Activate(0), nullptr) << i;
  EXPECT_EQ(a.Activate(0), nullptr);
  EXPECT_EQ(a.manager.GetActiveCount(), 16);
  a.manager.ReleaseAll();
  EXPECT_EQ(a.manager.GetActiveCount(), 0);
}

TEST_F(CCollisionMgrTest, LifetimesCountFromTheFirstUpdateAndHoldStopsThem) {
  CollisionActor a(2, {{COLLISION_ENTRY_DEFENCE, Sphere(5)}});
  // The second argument is the lifetime in frames. With 0 the volume still gets one registration,
  // because the first Update files it before any time is counted.
  CCollision* once = a.Activate(0, 0);
  Frame({&a});
  EXPECT_EQ(once->mState, COLLISION_STATE_REGISTERED) << "frames 0: registered once";
  // Lists are stored three to a group, so group 2 starts at 3 * 2 and the kind is added to that.
  EXPECT_EQ(game.GetListHead(3 * 2 + COLLISION_LIST_DEFENCE), once);
  Frame({&a});
  EXPECT_EQ(a.manager.GetActiveCount(), 0) << "and released at the next Update";
  EXPECT_EQ(once->mState, COLLISION_STATE_FREE);

  // With a lifetime of 1 the first Update files the volume, the two held ones file it without
  // counting, the fourth uses up the frame and files it again, and the fifth releases it. Without
  // the holds it would be in two frames.
  CCollision* twice = a.Activate(0, 1);
  Frame({&a});
  Frame({&a}, COLLISION_UPDATE_HOLD);
  Frame({&a}, COLLISION_UPDATE_HOLD);
  EXPECT_EQ(twice->mState, COLLISION_STATE_REGISTERED) << "held: no lifetime moves, registered again";
  Frame({&a});
  EXPECT_EQ(twice->mState, COLLISION_STATE_REGISTERED) << "1 frame: a second collision frame";
  Frame({&a});
  EXPECT_EQ(a.manager.GetActiveCount(), 0);
}

TEST_F(CCollisionMgrTest, AListMaskOfFiveFilesNoDefenceVolumes) {
  CollisionActor a(0, {{COLLISION_ENTRY_ATTACK | COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, Sphere(5)}});
  // 5 is binary 101, and the clear middle bit keeps the volume out of the defence list although
  // its entry names all three kinds.
  a.manager.mListMask = 5;
  a.Activate(0);
  Frame({&a});
  EXPECT_EQ(game.GetListHead(COLLISION_LIST_DEFENCE), nullptr);
  EXPECT_NE(game.GetListHead(COLLISION_LIST_ATTACK), nullptr);
  EXPECT_NE(game.GetListHead(COLLISION_LIST_PUSH), nullptr);
}

TEST_F(CCollisionMgrTest, IndexesOutsideTheOwnersDataAreReportedAndGetNothing) {
  CollisionActor a(2, {{COLLISION_ENTRY_ATTACK, Sphere(5)}});
  AssertRecorder asserts;
  // Each of the four failing calls below adds exactly one report and takes no slot, which the two
  // counts at the end confirm. A refused selection also leaves the earlier one in force.
  EXPECT_EQ(a.manager.SetAttackStatus(1), nullptr) << "a table of one row";
  EXPECT_EQ(a.manager.GetAttackStatus(), &a.status) << "the selection kept";
  EXPECT_EQ(a.Activate(1), nullptr) << "entry 1 of a list of one";
  EXPECT_EQ(a.manager.SetCollision(0, -1, a.pointers.data(), 0), nullptr) << "bone 0 of no matrices";
  // The third value of the entry is its shape index. It is set back to 0 further down so that the
  // last activation starts from valid data.
  a.list[2] = 3;
  EXPECT_EQ(a.Activate(0), nullptr) << "shape 3 of one";
  EXPECT_EQ(asserts.Count(), 4u);
  EXPECT_EQ(a.manager.GetActiveCount(), 0);
  a.list[2] = 0;
  // Index 0 lies inside this array of one, so a null model pointer is accepted without a report,
  // unlike an index past the end.
  CModel* none[1] = {nullptr};
  asserts.Clear();
  EXPECT_NE(a.manager.SetCollisionModels(0, -1, none, 1), nullptr) << "a model not built follows nothing";
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(CCollisionMgrTest, AttackVolumesCarryTheSelectedRecordAndNumber) {
  CollisionActor a(0, {{COLLISION_ENTRY_ATTACK, Sphere(5)}});
  // Taken before the activation, because a volume is stamped with the number and the record that
  // are current when it is activated.
  const int16_t number = a.manager.NewAttackNo();
  CCollision* v = a.Activate(0);
  EXPECT_EQ(v->mpAttackStatus, &a.status);
  EXPECT_EQ(v->mAttackNo, number);
  EXPECT_EQ(game.NewAttackNo(), number + 1) << "the counter runs on";
  // 0xF00 has bits 8 to 11 set, so in this mask a target group's bit is 6 plus the group: 8 for
  // group 2, 11 for group 5.
  EXPECT_EQ(v->mHitMask, 0xF00u) << "group 0 attacks groups 2-5";
  a.manager.mHitMask = 0x3F;
  EXPECT_EQ(a.Activate(0)->mHitMask, 0x3Fu) << "the override";

  CCollisionMgr bare;
  bare.Init(a.list.data(), 4, a.shapes.data(), 80, 0, nullptr, 0, &a.actor, nullptr);
  EXPECT_EQ(bare.SetAttackStatus(0), nullptr) << "no table";
  AssertRecorder asserts;
  // A missing record does not stop the activation: the volume is handed out with a null status and
  // both gaps are reported. Passing no matrix array at all is accepted too, whereas an array of
  // length 0 was refused.
  CCollision* unstamped = bare.SetCollision(0, -1, nullptr, 0);
  ASSERT_NE(unstamped, nullptr);
  EXPECT_EQ(unstamped->mpAttackStatus, nullptr);
  EXPECT_TRUE(asserts.Said("CollisionMgr mpTopAttackStatus NULL Err"));
  EXPECT_TRUE(asserts.Said("CollisionMgr mpCurAttackStatus NULL Err"));
}

TEST_F(CCollisionMgrTest, ReleasedBodiesRememberTheirCentresUntilTheTenthOfAFrame) {
  CollisionActor a(2, {{COLLISION_ENTRY_PUSH, Sphere(5)}, {COLLISION_ENTRY_DEFENCE, Sphere(5)}});
  a.Place(0, 10.0f, 20.0f, 30.0f);
  a.Activate(0);
  a.Activate(1);
  // The body must have been through an Update before its release, so that it has a world centre
  // worth remembering.
  Frame({&a});
  a.manager.ReleaseAll();
  FVECTOR centre{};
  ASSERT_TRUE(a.manager.FindReleased(0, &centre));
  EXPECT_EQ(centre.y, 20.0f);
  EXPECT_FALSE(a.manager.FindReleased(1, &centre)) << "only bodies";
  // The history holds ten: the tenth release of a frame returns its count to 0.
  Frame({&a});
  // The frame just above started the count afresh; otherwise the earlier release and these nine
  // would already make ten. Setting mUpdated by hand stands in for an Update, since running a real
  // frame between releases would restart the count each time.
  for (int i = 0; i < 9; ++i) {
    a.Activate(0)->mUpdated = 1;
    a.manager.ReleaseAll();
  }
  EXPECT_TRUE(a.manager.FindReleased(0, &centre));
  // The tenth release brings the count back to 0, and a lookup that goes by the count then finds
  // nothing, not even the centre just stored.
  a.Activate(0)->mUpdated = 1;
  a.manager.ReleaseAll();
  EXPECT_FALSE(a.manager.FindReleased(0, &centre));
}

// A volume back in the pool is unaddressable but for its state bytes, whether it was released
// while filed (free once the frame closes) or not; taken again it is whole.
TEST_F(CCollisionMgrTest, AReleasedVolumeIsUnaddressableUntilTheFrameTakesItAgain) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds mark free memory";
  CollisionActor a(2, {{COLLISION_ENTRY_DEFENCE, Sphere(5)}});
  // Not yet filed by an Update, so the release puts it straight back in the pool and it is closed
  // to access at once.
  CCollision* unfiled = a.Activate(0);
  a.manager.ReleaseAll();
  EXPECT_TRUE(KernelIsPoisoned(&unfiled->mCentre, sizeof unfiled->mCentre));
  EXPECT_TRUE(KernelIsPoisoned(&unfiled->mpActor, sizeof unfiled->mpActor));
  // The state has to stay readable because the search for a free volume looks at it.
  EXPECT_FALSE(KernelIsPoisoned(&unfiled->mState, sizeof unfiled->mState));

  CCollision* filed = a.Activate(0);
  ASSERT_EQ(filed, unfiled) << "the first free volume of the pool";
  EXPECT_FALSE(KernelIsPoisoned(filed, sizeof *filed));
  // The frame is written out here because the release has to fall between Update, which files the
  // volume, and EndFrame, which lets go of it.
  game.BeginFrame();
  a.manager.Update(0, 1.0f);
  a.manager.ReleaseAll();
  EXPECT_FALSE(KernelIsPoisoned(&filed->mCentre, sizeof filed->mCentre)) << "still in the frame's lists";
  game.EndFrame();
  EXPECT_TRUE(KernelIsPoisoned(&filed->mCentre, sizeof filed->mCentre));
}

}  // namespace
