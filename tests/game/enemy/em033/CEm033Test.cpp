#include "game/enemy/em033/CEm033.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em032/CEm032.h"
#include "rigs/LoadedEnemyGroups.h"
#include "tests/game/enemy/em032/Em032Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EnemyRoomFrame.h"

namespace {

using namespace test;
using namespace rigs;

struct Em033Test : Em032Fixture {
  // A minion of the boss's package, set up (its first frame); null when refused.
  CEm033* MakeMinion(const Em032PackageSpec& spec = {}) {
    packages.push_back(std::make_unique<Em032Package>(spec));
    SEnemyCreateData record = EnemyRecord(EM033_ENEMY_ID, 2500.0f, 0.0f, 2500.0f);
    CEmItems items;
    items.Bind(packages.back()->get());
    auto* minion = static_cast<CEm033*>(CEm033::CreateWith(&record, items));
    if (minion != nullptr) minion->Move();
    return minion;
  }
  // A boss on the ground with its swarm on and `count` minions of its own in formation.
  CEm032* BossWithSwarm(int count) {
    CEm032* boss = Make();
    if (boss == nullptr) return nullptr;
    Land(boss, EM032_ACT_DIVE);
    boss->CWork::mStep[1] = 3;  // past the summoning: the think leaves it be
    boss->mHidden = 1;
    for (int i = 0; i < count; ++i) {
      if (!boss->SpawnChild()) return nullptr;
    }
    world.Frames(1);  // the minions' set-up
    boss->mSwarmOn = 1;
    boss->mSwarmTimer = 10000.0f;
    boss->mCommandTimer = 10000.0f;
    for (int s = 0; s < count; ++s) {
      boss->mpChild[s].Get()->SetState(EM033_FORMATION);
      boss->mpChild[s].Get()->mPos = boss->GetFormationPoint(s);
    }
    return boss;
  }
};

TEST_F(Em033Test, CreateNeedsEightJoints) {
  CEm033* minion = MakeMinion();
  ASSERT_NE(minion, nullptr);
  EXPECT_EQ(minion->CWork::mStep[0], 1);
  EXPECT_FLOAT_EQ(minion->mDamageResult.hp, 110.0f);
  EXPECT_EQ(minion->mClass, 36);
  EXPECT_EQ(minion->mKind, ACTOR_KIND_ENEMY);
  // It rises from below near its target.
  EXPECT_EQ(minion->mState, EM033_BURROW);
  EXPECT_FLOAT_EQ(minion->mPos.y, -200.0f);
  EXPECT_LE(std::abs(minion->mPos.x - room.player->mPos.x), 300.0f);
  minion->RequestKill();
  world.Frames(1);

  const int before = LiveEnemyWorks();
  for (const auto& [joints, report] : {std::pair{7, "joints == 8"}, std::pair{9, "FALSE"}}) {
    Em032PackageSpec spec;
    spec.minionJoints = joints;
    AssertRecorder asserts;
    EXPECT_EQ(MakeMinion(spec), nullptr) << joints;
    EXPECT_TRUE(asserts.Saw(report)) << joints;
    EXPECT_EQ(LiveEnemyWorks(), before);
  }
}

TEST_F(Em033Test, CommandsSendTheirSlotsToLungeOnlyFromTheFormation) {
  struct Case {
    uint8_t command;
    int32_t expected[4];
  } cases[] = {
      {1, {EM033_COMMANDED_LUNGE, EM033_FORMATION, EM033_COMMANDED_LUNGE, EM033_FORMATION}},
      {2, {EM033_FORMATION, EM033_COMMANDED_LUNGE, EM033_FORMATION, EM033_COMMANDED_LUNGE}},
      {3, {EM033_COMMANDED_LUNGE, EM033_COMMANDED_LUNGE, EM033_COMMANDED_LUNGE, EM033_COMMANDED_LUNGE}},
      {4, {EM033_BURROW, EM033_BURROW, EM033_BURROW, EM033_BURROW}},
  };
  for (const Case& c : cases) {
    CEm032* boss = BossWithSwarm(4);
    ASSERT_NE(boss, nullptr);
    boss->mpChild[3].Get()->SetState(EM033_CIRCLE);  // not in formation: ignores attack commands
    boss->mSwarmCommand = c.command;
    world.Frames(1);
    for (int s = 0; s < 4; ++s) {
      int32_t want = c.expected[s];
      if (s == 3 && c.command != 4) want = EM033_CIRCLE;
      EXPECT_EQ(boss->mpChild[s].Get()->mState, want) << int{c.command} << " slot " << s;
    }
    Drop(boss);
    world.Frames(2);
  }
}

// A lunge is flown: the AI takes a blow on it as one in the air. The same close blow that makes a
// minion in formation recoil knocks the commanded lunger away.
TEST_F(Em033Test, ABlowKnocksALungingMinionAwayAndMakesOneInFormationRecoil) {
  CEm032* boss = BossWithSwarm(2);
  ASSERT_NE(boss, nullptr);
  boss->mSwarmCommand = 1;  // the even slot lunges
  world.Frames(1);
  boss->mSwarmCommand = 0;
  CEm033* lunger = boss->mpChild[0].Get();
  CEm033* waiting = boss->mpChild[1].Get();
  ASSERT_EQ(lunger->mState, EM033_COMMANDED_LUNGE);
  ASSERT_EQ(waiting->mState, EM033_FORMATION);
  // A close blow of little damage that empties the second gauge (10): a hit reaction.
  SAttackStatus blow{};
  blow.hitType = 0;
  blow.damage = 10.0f;
  blow.gauge2Damage = 20.0f;
  for (CEm033* m : {lunger, waiting}) m->Damage(&blow, room.player.get(), &m->mPos);
  world.Frames(1);
  EXPECT_EQ(lunger->mState, EM033_KNOCKED);
  EXPECT_EQ(waiting->mState, EM033_RECOIL);
  Drop(boss);
  world.Frames(2);
}

TEST_F(Em033Test, WhileTheBossHoldsThePlayerTheMinionsTargetTheNextActor) {
  for (const auto& [word34, target] : {std::pair{0, 1}, std::pair{1, 0}}) {
    CEm032* boss = BossWithSwarm(1);
    ASSERT_NE(boss, nullptr);
    boss->mEnemyCreateData.AppearType = static_cast<uint16_t>(word34);
    boss->mActionStatus = EM032_ACT_HOLD;
    world.Frames(1);
    EXPECT_EQ(boss->mpChild[0].Get()->mTarget, target) << word34;
    boss->mActionStatus = EM032_ACT_DIVE;
    world.Frames(1);
    EXPECT_EQ(boss->mpChild[0].Get()->mTarget, 0) << word34;
    Drop(boss);
    world.Frames(2);
  }
}

TEST_F(Em033Test, LeavingTheSquareBurrows) {
  CEm033* minion = MakeMinion();
  ASSERT_NE(minion, nullptr);
  minion->SetState(EM033_APPROACH);
  minion->mActive = 1;
  minion->mPos = FVECTOR{4495.0f, 110.0f, 2500.0f, 1.0f};
  EnemyMove(minion) = FVECTOR{15.0f, 0.0f, 0.0f, 0.0f};
  minion->mActionTimer = 40.0f;
  world.Frames(2);
  EXPECT_EQ(minion->mState, EM033_BURROW);
  minion->RequestKill();
  world.Frames(1);
}

TEST_F(Em033Test, DeathBurstsAfterAFewFramesAndIsGoneFiveLater) {
  CEm033* minion = MakeMinion();
  ASSERT_NE(minion, nullptr);
  world.Frames(1);
  minion->SetAction(20);
  int frames = 0;
  while (!minion->IsGone() && frames < 30) {
    world.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(minion->IsGone());
  // One frame to take the request, up to 4 (random mod 5) to the burst, 5 after it.
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 12);
}

TEST_F(Em033Test, TheBossDivesAndItsMinionsTakeFormation) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_DIVE);
  world.Frames(25);
  ASSERT_EQ(boss->SubStep(), 1);
  world.Frames(95);  // three spawns, 30 frames apart
  EXPECT_EQ(boss->mChildCount, 3);
  EXPECT_EQ(gEm032SpawnBudget, 30 - 3);
  for (int s = 0; s < 3; ++s) {
    ASSERT_NE(boss->mpChild[s].Get(), nullptr);
    EXPECT_EQ(boss->mpChild[s].Get()->mSlot, s);
    EXPECT_EQ(boss->mpChild[s].Get()->mFromBoss, 1);
  }
  // The swarm comes on after its "off" time (500 frames at band 0, phase 0); the minions then
  // fly to their points about the player.
  boss->mSwarmTimer = 0.5f;
  world.Frames(200);
  ASSERT_EQ(boss->mSwarmOn, 1);
  int near = 0;
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    CEm033* m = boss->mpChild[s].Get();
    if (m == nullptr || m->mState != EM033_FORMATION) continue;
    const FVECTOR point = boss->GetFormationPoint(s);
    if (std::hypot(m->mPos.x - point.x, m->mPos.z - point.z) < 150.0f) ++near;
  }
  EXPECT_GE(near, 2);
}

TEST_F(Em033Test, TheBossDeathReleasesEveryMinion) {
  CEm032* boss = BossWithSwarm(3);
  ASSERT_NE(boss, nullptr);
  CEm033* minions[3] = {boss->mpChild[0].Get(), boss->mpChild[1].Get(), boss->mpChild[2].Get()};
  boss->ChangeAction(EM032_ACT_DEATH);
  world.Frames(1);
  EXPECT_EQ(boss->mChildCount, 0);
  for (CEm033* m : minions) {
    EXPECT_TRUE(m->mBoss.IsEmpty());
    EXPECT_EQ(m->mFromBoss, 0);
  }
  world.Frames(1);
  for (CEm033* m : minions) EXPECT_EQ(m->mState, EM033_DEATH);
}

// A boss removed with its swarm out (as a room's end asks every work to end) is freed by its list
// while its minions still run: they fall without it and never read its memory.
TEST_F(Em033Test, MinionsOfABossFreedFirstFallWithoutIt) {
  CEm032* boss = BossWithSwarm(3);
  ASSERT_NE(boss, nullptr);
  const TWorkRef<CEm032> held = boss;
  CEm033* minions[3] = {boss->mpChild[0].Get(), boss->mpChild[1].Get(), boss->mpChild[2].Get()};
  Drop(boss);
  for (CEm033* m : minions) {
    EXPECT_TRUE(m->mBoss.IsEmpty());
    EXPECT_EQ(m->mFromBoss, 0);
  }
  world.Frames(1);
  ASSERT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  for (CEm033* m : minions) EXPECT_EQ(m->mState, EM033_DEATH);
  world.Frames(2);
}

}  // namespace

namespace {

using namespace test;

struct Em033ReturnTest : Em032Fixture {};

TEST_F(Em033ReturnTest, TheBossStaysDivedWhileMoreThanFourMinionsLive) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_DIVE);
  world.Frames(25);
  ASSERT_EQ(boss->SubStep(), 1);
  gEm032SpawnBudget = 0;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(boss->SpawnChild());
  world.Frames(2);
  ASSERT_EQ(boss->SubStep(), 2);
  boss->mActionTimer = 0.5f;
  world.Frames(30);
  EXPECT_EQ(boss->Action(), EM032_ACT_DIVE);
  EXPECT_EQ(boss->mChildCount, 5);
  boss->mpChild[0].Get()->SetAction(20);  // a killing blow
  for (int f = 0; f < 30 && boss->Action() == EM032_ACT_DIVE; ++f) world.Frames(1);
  EXPECT_EQ(boss->Action(), EM032_ACT_DROP_POSE);
  EXPECT_LE(boss->mChildCount, 4);
}

// A lunge rises along its aim: 20 degrees up at speed 3 (or 50 degrees at speed 5 at a target
// above the hover height). Each frame the speed gains 3 (5) up to 15 (18), the step is the speed
// squared but at most 15 (18), the height takes the step's rise plus the rise speed, which falls
// by 0.5 (0.4) a frame.
TEST_F(Em033Test, ALungeRisesAlongItsAimGatheringSpeedUpToItsCap) {
  CEm033* minion = MakeMinion();
  ASSERT_NE(minion, nullptr);
  struct Case {
    float targetY;
    bool high;
    float pitch;
    float speed;
    float gain;
    float cap;
    float fall;
  } cases[] = {
      {0.0f, false, 0.34906584f, 3.0f, 3.0f, 15.0f, 0.5f},
      {300.0f, true, 0.87266463f, 5.0f, 5.0f, 18.0f, 0.4f},
  };
  for (const Case& c : cases) {
    Player(2500.0f, c.targetY, 3000.0f);
    minion->mPos = FVECTOR{2500.0f, EM033_HEIGHT, 2500.0f, 1.0f};
    minion->SetState(EM033_LUNGE);
    minion->AimLunge();
    EXPECT_EQ(minion->mHighLunge, c.high ? 1 : 0);
    EXPECT_FLOAT_EQ(minion->mActionTimer, 30.0f);
    EXPECT_FLOAT_EQ(minion->mMoveSpeed, c.speed);
    const FVECTOR dir = minion->mVector[1];
    EXPECT_NEAR(dir.y, std::sin(c.pitch), 1e-4f) << c.high;
    EXPECT_NEAR(std::hypot(dir.x, dir.z), std::cos(c.pitch), 1e-4f);
    EXPECT_GT(dir.z, 0.9f * std::cos(c.pitch));  // towards the target, within the aim's 5 degrees
    // Past the wind-up: the flight.
    minion->CWork::mStep[1] = 1;
    minion->mActionTimer = 100.0f;
    minion->mFrameStep = 1.0f;
    FVECTOR at = minion->mPos;
    float speed = c.speed;
    float rise = 0.0f;
    for (int f = 0; f < 5; ++f) {
      speed = std::min(speed + c.gain, c.cap);
      const float step = std::min(speed * speed, c.cap);
      at.x += step * dir.x;
      at.z += step * dir.z;
      at.y += step * dir.y + rise;
      rise -= c.fall;
      minion->RunState();
      EXPECT_NEAR(minion->mPos.x, at.x, 0.01f) << f;
      EXPECT_NEAR(minion->mPos.y, at.y, 0.01f) << f;
      EXPECT_NEAR(minion->mPos.z, at.z, 0.01f) << f;
      EXPECT_FLOAT_EQ(minion->mMoveSpeed, speed) << f;
      EXPECT_FLOAT_EQ(minion->mRiseSpeed, rise) << f;
    }
  }
  CLockOnTarget::ResetAll();
}

}  // namespace

namespace {

using namespace test;

// A minion of a room's set comes from the factory, which lists what it makes in the live enemy
// list; one the boss summons comes past the factory. Either counts once while it lives, leaves the
// list once and adds one kill as it dies.
struct Em033SetTest : Em032Fixture {
  // A frame of the work lists and the room's enemy sets.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      world.Frames(1);
      room.enemySets.Move();
    }
  }

  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM033_ENEMY_ID), rigs::Em032Items()}}, &room};
  std::vector<uint8_t> block;
};

TEST_F(Em033SetTest, EveryMinionIsListedOnceAndCountedOnceAsItDies) {
  ASSERT_TRUE(groups.Ready());
  const int32_t kills = room.world.mKillTotal;
  CEm033* fromSet = SpawnBySet<CEm033>(room, block, EM033_ENEMY_ID, 2500, 2500, [this](int n) { Frames(n); });
  ASSERT_NE(fromSet, nullptr);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1) << "the set's minion";
  CEm032* boss = Make();  // made past the factory: not listed
  ASSERT_NE(boss, nullptr);
  ASSERT_TRUE(boss->SpawnChild());
  EXPECT_EQ(room.enemySets.GetLiveCount(), 2) << "and the boss's";
  const TWorkRef<CEm033> minions[2] = {fromSet, boss->mpChild[0].Get()};
  Frames(1);
  for (const TWorkRef<CEm033>& m : minions) m.Get()->SetAction(20);  // killing blows
  for (int f = 0; f < 30 && (minions[0].GetLinked() != nullptr || minions[1].GetLinked() != nullptr); ++f) Frames(1);
  EXPECT_EQ(minions[0].GetLinked(), nullptr);
  EXPECT_EQ(minions[1].GetLinked(), nullptr);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(room.world.mKillTotal, kills + 2);
  Frames(2);
  EXPECT_FALSE(room.enemySets.IsBattleActive(0)) << "the set's wait saw its minion go";
}

}  // namespace
