#include "game/chara/shell/CPl000ShlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/chara/shell/CPl000Shl08.h"
#include "game/core/GameMemory.h"
#include "game/player/CPlayerHandle.h"
#include "high/effect/CEffectBase.h"
#include "tests/game/chara/shell/ShellFixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestEnemy.h"
#include "game/enemy/CNonPlayerDeath.h"

namespace {

using test::ShellTest;

TEST_F(ShellTest, AShellIsANewWorkOfList8OnItsOwnersSide) {
  owner->mOwner = 7;
  owner->mClass = 3;
  const FVECTOR start{0, 100, 0, 1};
  const FVECTOR aim{0, 100, 1000, 1};
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &start, &aim, 0, 0);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->GetListIndex(), PL000_SHELL_WORK_LIST);
  EXPECT_EQ(bullet->GetLifeState(), WORK_STATE_CREATED);
  EXPECT_EQ(bullet->mKind, ACTOR_KIND_PLAYER_SHELL);
  EXPECT_EQ(bullet->mOwner, 7);
  EXPECT_EQ(bullet->mId, owner->mId);
  EXPECT_EQ(bullet->mClass, 3);
  EXPECT_EQ(bullet->GetPlayer(), owner.get());

  const FVECTOR at{0, 0, 0, 1};
  auto* follower = dynamic_cast<CPl000Shl05*>(CPl000Shl05::Create(owner.get(), &at, 1, 0));
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->mKind, ACTOR_KIND_PLAYER) << "the following volume counts as the player itself";
}

TEST_F(ShellTest, WithThePooledHeapFullACreateGivesNullAndChangesNothing) {
  CHeapMgr& heap = GameHeap(PL000_SHELL_MEM_MODE);
  std::vector<CHeapFrame> filler(static_cast<size_t>(heap.blockCount));
  for (CHeapFrame& frame : filler) {
    if (MemAlloc(&frame, static_cast<unsigned>(heap.blockSize), PL000_SHELL_MEM_MODE) == nullptr) break;
  }
  const FVECTOR start{0, 100, 0, 1};
  FVECTOR end{0, 100, 10, 1};
  EXPECT_EQ(CPl000Shl00::Create(owner.get(), &start, &end, 0, 0), nullptr);
  EXPECT_EQ(CPl000Shl01::Create(owner.get(), &start, &end, 0, 0), nullptr);
  EXPECT_FLOAT_EQ(end.z, 10.0f) << "a blast that was not made writes no end back";
  EXPECT_EQ(gWorkMove.GetHead(PL000_SHELL_WORK_LIST), nullptr);
  for (CHeapFrame& frame : filler) frame.Release();
  EXPECT_NE(CPl000Shl01::Create(owner.get(), &start, &end, 0, 0), nullptr) << "made again once the heap has room";
}

// A character table too short for a shell's row is reported and the shell never set up.
TEST_F(ShellTest, AShellWhoseRowLiesPastTheTableIsRemovedAtSetUp) {
  owner->mAttackTableCount[0] = 30;
  AssertRecorder asserts;
  const FVECTOR start{500, 100, 100, 1};
  const FVECTOR aim{500, 100, 900, 1};
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &start, &aim, 0, 0);    // row 40
  CPl000Shl0f* strike = CPl000Shl0f::Create(owner.get(), &start, &aim);           // rows from 31
  CPl000Shl00* shot = CPl000Shl00::Create(owner.get(), &start, &aim, 1, 0);       // row 1
  Frame();
  EXPECT_FALSE(Running(bullet));
  EXPECT_FALSE(Running(strike));
  EXPECT_TRUE(Running(shot));
  EXPECT_TRUE(asserts.Saw("row < rows"));
  EXPECT_TRUE(Volumes(bullet).empty());
}

// A split copy that goes takes its shells with it; they never touch it again.
TEST_F(ShellTest, ShellsEndWithTheirOwner) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPl000Shl0a* wave = CPl000Shl0a::Create(owner.get(), &bone, 0);
  const FVECTOR start{0, 100, 0, 1};
  const FVECTOR aim{0, 100, 1000, 1};
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &start, &aim, 2, 0);
  Frames(2);
  ASSERT_TRUE(Running(wave));
  ASSERT_TRUE(Running(bullet));
  ASSERT_NE(wave->mEffects[0].effect.Get(), nullptr);
  CEffectBase* glow = wave->mEffects[0].effect.Get();

  owner->RequestKill();  // on its way out (the split copy's end)
  Frame();
  EXPECT_FALSE(Running(wave));
  EXPECT_FALSE(Running(bullet));
  EXPECT_NE(glow->mEndState, EFFECT_RUNNING) << "the wave's effects go with it";

  // Destroyed outright: a shell made before only sees an empty handle.
  auto second = MakeOwner();
  CPl000Shl04* orphan = CPl000Shl04::Create(second.get(), &start, &aim, 0, 0);
  const CPlayerHandle handle = CPlayerHandle::Of(second.get());
  second.reset();
  EXPECT_EQ(handle.Get(), nullptr);
  auto third = std::make_unique<test::ShellOwner>();
  EXPECT_EQ(handle.Get(), nullptr) << "a new player never answers an old handle";
  Frame();
  EXPECT_FALSE(Running(orphan));
}

TEST_F(ShellTest, HitsPassToTheOwnerUnchanged) {
  const FVECTOR start{0, 100, 0, 1};
  const FVECTOR aim{0, 100, 1000, 1};
  CPl000Shl04* bullet = CPl000Shl04::Create(owner.get(), &start, &aim, 0, 0);
  rigs::Actor enemy;
  bullet->HitFeedback(&rows[3], 12.5f, 0.75f, 2.0f, 1);
  bullet->OnDamageGiven(&rows[4], &enemy);
  ASSERT_EQ(owner->passed.size(), 1u);
  EXPECT_EQ(owner->passed[0].status, &rows[3]);
  EXPECT_FLOAT_EQ(owner->passed[0].damage, 12.5f);
  EXPECT_FLOAT_EQ(owner->passed[0].factorA, 0.75f);
  EXPECT_FLOAT_EQ(owner->passed[0].factorB, 2.0f);
  EXPECT_EQ(owner->passed[0].killed, 1);
  ASSERT_EQ(owner->given.size(), 1u);
  EXPECT_EQ(owner->given[0].first, &rows[4]);
  EXPECT_EQ(owner->given[0].second, &enemy);

  // The ice wave itself never hits: nothing passes on.
  CPl000Shl0c* ice = CPl000Shl0c::Create(owner.get(), &bone, 0);
  ice->HitFeedback(&rows[3], 1.0f, 1.0f, 1.0f, 0);
  ice->OnDamageGiven(&rows[3], &enemy);
  EXPECT_EQ(owner->passed.size(), 1u);
  EXPECT_EQ(owner->given.size(), 1u);
}

// A wave whose effect ends by itself runs on without it; removing the wave from outside ends its
// effects as its own end does.
int TakenVolumes(CCollisionGame& game) {
  int taken = 0;
  for (int i = 0; i < COLLISION_POOL_SIZE; ++i) taken += game.GetPoolObject(i)->mState != COLLISION_STATE_FREE;
  return taken;
}

TEST_F(ShellTest, EffectSlotsForgetEndedEffectsAndReleaseTheRest) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  const int takenBefore = TakenVolumes(room->collisionGame);
  CPl000Shl0a* wave = CPl000Shl0a::Create(owner.get(), &bone, 0);
  Frame();
  ASSERT_TRUE(Running(wave));
  CEffectBase* glow = wave->mEffects[0].effect.Get();
  CEffectBase* second = wave->mEffects[1].effect.Get();
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(glow->mpParentMatrix, &wave->GetMatrix());
  EXPECT_EQ(glow->mEndFlag, 1) << "the first effect stops at once";

  glow->RequestKill();
  Frame();
  EXPECT_TRUE(Running(wave));
  EXPECT_TRUE(wave->mEffects[0].effect.IsEmpty());
  EXPECT_EQ(wave->mEffects[0].release, 0);
  EXPECT_EQ(wave->mEffects[1].effect.Get(), second);

  wave->RequestKill();
  EXPECT_NE(second->mEndState, EFFECT_RUNNING);
  EXPECT_EQ(second->mpParentMatrix, nullptr);
  EXPECT_TRUE(wave->mEffects[1].effect.IsEmpty());
  Frames(2);
  EXPECT_EQ(TakenVolumes(room->collisionGame), takenBefore) << "its volumes go back to the pool";
}

// The ice wave lives 30 frames: at half rate it lasts 60.
TEST_F(ShellTest, HalfTheTimeRateDoublesALife) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  for (float rate : {1.0f, 0.5f}) {
    SCOPED_TRACE(rate);
    gWorkRate.mRate[2] = rate;
    CPl000Shl0c* wave = CPl000Shl0c::Create(owner.get(), &bone, 0);
    Frame();  // set-up
    ASSERT_TRUE(Running(wave));
    const int life = static_cast<int>(30.0f / rate);
    Frames(life);
    EXPECT_TRUE(Running(wave));
    Frame();
    EXPECT_FALSE(Running(wave));
    rigs::EffectEnv::EndAllWorks();
  }
}

// The waves aim ahead of the main player and snap to its lock-on target within 30 degrees.
TEST_F(ShellTest, TheForwardAimSnapsToATargetWithin30Degrees) {
  ASSERT_TRUE(room->SetScenery(fake::FloorGrid(10.0f)));
  CPlayer* main = Player();
  struct Case {
    const char* name;
    bool locked;
    FVECTOR target;
    bool flatWave;  // the first ground wave: flat test and snap; else the burst wave (3D both)
    FVECTOR expected;  // the direction
  };
  const float s25 = std::sin(25.0f * VU0_PI / 180.0f);
  const float c25 = std::cos(25.0f * VU0_PI / 180.0f);
  const Case cases[] = {
      {"no target", false, {}, false, {0, 0, 1, 0}},
      {"target at 25 degrees", true, {500 * s25, 50, 500 * c25, 1}, false, {0, 0, 0, 0}},
      {"target at 40 degrees", true, {500 * std::sin(0.698f), 50, 500 * std::cos(0.698f), 1}, false, {0, 0, 1, 0}},
      {"high target, 3D test", true, {0, 3000, 500, 1}, false, {0, 0, 1, 0}},
      {"high target, flat test", true, {100, 3000, 500, 1}, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main->mLockFlag = c.locked ? 1 : 0;
    main->mLockOnPos = FVECTOR{c.target.x + kHere.x, c.target.y, c.target.z + kHere.z, 1};
    FVECTOR direction{};
    FVECTOR from{};
    if (c.flatWave) {
      CPl000Shl02* wave = CPl000Shl02::Create(owner.get(), &bone, 0, 0);
      Frame();
      ASSERT_TRUE(Running(wave));
      direction = wave->mDirection;
      from = wave->mPos;
    } else {
      CPl000Shl0d* wave = CPl000Shl0d::Create(owner.get(), &bone, 0, 0, 0.0f);
      Frame();
      ASSERT_TRUE(Running(wave));
      direction = wave->mDirection;
      from = wave->mStart;
    }
    FVECTOR expected = c.expected;
    if (expected.x == 0 && expected.z == 0) {
      // Snapped: toward the target (flat: at the start's height).
      const FVECTOR& t = main->mLockOnPos;
      expected = FVECTOR{t.x - from.x, c.flatWave ? 0.0f : t.y - from.y, t.z - from.z, 0};
      Vu0UnitVector(&expected, &expected);
    }
    EXPECT_NEAR(direction.x, expected.x, 1e-4f);
    EXPECT_NEAR(direction.y, expected.y, 1e-4f);
    EXPECT_NEAR(direction.z, expected.z, 1e-4f);
    rigs::EffectEnv::EndAllWorks();
  }
}

// An enemy with death ghosts whose models a test shows or hides.
class GhostEnemy : public CNonPlayerDeath {
 public:
  explicit GhostEnemy(uint8_t id) {
    mKind = ACTOR_KIND_ENEMY;
    mId = id;
  }
};

TEST(ShellCarryTest, TheCarryTestGoesByEnemyId) {
  for (int id : {0, 25, 28, 31, 33, 35, 41, 45, 48, 50, 54, 56, 57, 63, 200}) {
    rigs::TestEnemy enemy(static_cast<uint8_t>(id));
    EXPECT_TRUE(CPl000ShlBase::CanCarry(&enemy)) << id;
  }
  for (int id : {27, 30, 42, 43, 44, 49, 52, 53, 55, 58, 59, 60, 61, 62}) {
    rigs::TestEnemy enemy(static_cast<uint8_t>(id));
    EXPECT_FALSE(CPl000ShlBase::CanCarry(&enemy)) << id;
  }
  rigs::TestEnemy notEnemy(0);
  notEnemy.mKind = ACTOR_KIND_PLAYER_SHELL;
  EXPECT_FALSE(CPl000ShlBase::CanCarry(&notEnemy)) << "enemies only";
  EXPECT_FALSE(CPl000ShlBase::CanCarry(nullptr));
  // Id 26 only while its models are shown.
  GhostEnemy ghost(26);
  ghost.mModelShown = 1;
  EXPECT_TRUE(CPl000ShlBase::CanCarry(&ghost));
  ghost.mModelShown = 0;
  EXPECT_FALSE(CPl000ShlBase::CanCarry(&ghost));
  rigs::TestEnemy plain26(26);
  EXPECT_FALSE(CPl000ShlBase::CanCarry(&plain26)) << "no models to show";
}

// A shell's effect may end and go on its own while the shell does not look at it (a missile's
// trail during its flight, a blast's flight glow during its burst wait): the shell's end lets go
// of it without reading it.
TEST_F(ShellTest, AnEffectThatEndedAndWentBeforeItsShellEndedIsLetGoUnread) {
  Register(EFFECT_KIND_VALUE, {540});
  struct Case {
    const char* name;
    int effect;
  };
  for (const Case& c : {Case{"missile", 540}, Case{"blast", 605}}) {
    SCOPED_TRACE(c.name);
    auto holder = MakeOwner();
    CPl000ShlBase* shell = nullptr;
    if (c.effect == 540) {
      const FVECTOR start{kHere.x, kHere.y + 100.0f, kHere.z, 1.0f};
      const FVECTOR target{kHere.x, kHere.y, kHere.z + 1500.0f, 1.0f};
      shell = CPl000Shl08::Create(holder.get(), &start, &target, 1, 0);
      ASSERT_NE(shell, nullptr);
      Frame();
    } else {
      shell = CPl000Shl0b::Create(holder.get(), &bone, 0, 2);
      ASSERT_NE(shell, nullptr);
      Frame();
      Inject(shell, 1, 0x100);  // an enemy reached: the burst and its wait
      Frame();
    }
    const std::vector<CEffectBase*> flight = EffectsOf(c.effect);
    ASSERT_EQ(flight.size(), 1u);
    flight[0]->RequestKill();
    Frames(2);  // the effect is destroyed
    ASSERT_EQ(Effects(c.effect), 0);
    ASSERT_TRUE(Running(shell));
    holder->RequestKill();
    Frame();
    EXPECT_FALSE(Running(shell));
    rigs::EffectEnv::EndAllWorks();
  }
}

}  // namespace
