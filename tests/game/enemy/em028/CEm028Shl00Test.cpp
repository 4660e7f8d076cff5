#include "game/enemy/em028/CEm028Shl00.h"

#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/enemy/em028/CEm028.h"
#include "high/work/CWorkMove.h"
#include "tests/game/enemy/em028/Em028Fixture.h"
#include "rigs/FakeEnemyBody.h"
#include "tests/support/SystemDataGuard.h"

namespace {

using namespace test;
using namespace rigs;

struct Satellites : Boss {
  // A boss of the level class and phase with its satellites refilled and set up.
  CEm028* WithSatellites(uint8_t level, float hp = 7000.0f) {
    CEm028* boss = Make(/*bare=*/true);
    boss->mLevelClass = level;
    boss->mDamageResult.hp = hp;
    boss->UpdatePhase();
    boss->mFlags[EM028_F_ROAR] = 0;
    boss->RefillSatellites();
    for (const TWorkRef<CEm028Shl00>& link : boss->mpSatellite) {
      if (CEm028Shl00* sat = link.GetLinked()) sat->Move();
    }
    return boss;
  }
  static int Live(const CEm028* boss) {
    int n = 0;
    for (const TWorkRef<CEm028Shl00>& link : boss->mpSatellite) n += link.Get() != nullptr;
    return n;
  }
  SAttackStatus Hit(float damage, uint8_t hitType = 0) {
    SAttackStatus s{};
    s.damage = damage;
    s.hitType = hitType;
    return s;
  }
};

// The satellites' glows are not to be had (the boss's other effects are).
struct GlowlessSatellites : Satellites {
  void SetUp() override {
    PlacePlayer(0.0f, 1000.0f);
    world.RegisterEffects({{0, 234}, {3, 361}, {2, 166}, {3, 359}, {3, 191}, {3, 449}, {3, 455}, {3, 462}, {3, 364},
                           {3, 430}, {3, 801}, {3, 815}, {3, 51}});
  }
};

// A satellite that cannot show its glow leaves at once; the boss must count it lost, not guard
// behind it nor reach it later.
TEST_F(GlowlessSatellites, ASatelliteWithoutItsGlowIsLostToTheBoss) {
  CEm028* boss = WithSatellites(0);
  EXPECT_EQ(boss->mLiveSatellites, 0);
  for (const TWorkRef<CEm028Shl00>& link : boss->mpSatellite) EXPECT_TRUE(link.IsEmpty());
  EXPECT_EQ(boss->GuardAnswer(), 0) << "guarded by satellites that never came";
  world.Frames(3);  // their works are freed
  boss->StopSatellites();
  boss->ArmSatellites();
}

TEST_F(Satellites, RefillFillsUpToTheMaximumOfTheLevelAndPhase) {
  struct Case {
    uint8_t level;
    float hp;
    int max;
  } cases[] = {{0, 7000.0f, 6}, {0, 4000.0f, 11}, {0, 1000.0f, 16}, {1, 7000.0f, 11}, {1, 4000.0f, 16}, {2, 7000.0f, 16}};
  for (const Case& c : cases) {
    CEm028* boss = WithSatellites(c.level, c.hp);
    EXPECT_EQ(Live(boss), c.max) << int(c.level) << " " << c.hp;
    EXPECT_EQ(boss->GuardAnswer(), 2) << "guarded while they live";
  }
}

// A satellite removed without dying (a kill request) can be freed while the boss's list is paused;
// the boss's next frame counts it gone without reading the freed satellite.
TEST_F(Satellites, ASatelliteFreedWhileTheBossWasPausedIsCountedGone) {
  CEm028* boss = WithSatellites(0);
  ASSERT_EQ(Live(boss), 6);
  const TWorkRef<CEm028Shl00> first = boss->mpSatellite[0];
  gWorkMove.SetPause(ENEMY_WORK_LIST, false);
  first.GetLinked()->RequestKill();
  world.Frames(2);
  ASSERT_EQ(first.GetLinked(), nullptr) << "the satellite's memory went back";
  gWorkMove.ClearPause(ENEMY_WORK_LIST);
  world.Frames(1);
  EXPECT_TRUE(boss->mpSatellite[0].IsEmpty());
  EXPECT_EQ(boss->mSatelliteAlive[0], 0);
  EXPECT_EQ(boss->mLiveSatellites, 5);
}

TEST_F(Satellites, TheLastLossRaisesTheFlagButNotDuringTheGrab) {
  for (int action : {0, 35, 36, 37}) {
    CEm028* boss = WithSatellites(0);
    boss->StartAction(action);
    for (int slot = 0; slot < 6; ++slot) {
      EXPECT_EQ(boss->mFlags[EM028_F_LAST_SATELLITE], 0) << action << " after " << slot;
      boss->mpSatellite[slot].GetLinked()->Die(true);
    }
    EXPECT_EQ(boss->mLiveSatellites, 0);
    EXPECT_EQ(boss->mFlags[EM028_F_LAST_SATELLITE], action == 0 ? 1 : 0) << action;
  }
}

TEST_F(Satellites, AGuardedHitLandsOnTheLowestSlot) {
  CEm028* boss = WithSatellites(0);
  boss->mpSatellite[0].GetLinked()->Die(false);
  boss->mpSatellite[1].GetLinked()->Die(false);
  const SAttackStatus hit = Hit(100.0f);
  boss->OnGuard(&hit, room.player.get());
  EXPECT_FLOAT_EQ(boss->mpSatellite[2].GetLinked()->mHp, 250.0f);
  EXPECT_FLOAT_EQ(boss->mpSatellite[3].GetLinked()->mHp, 350.0f);
  EXPECT_FLOAT_EQ(boss->mHitMemory, 15.0f);
  boss->StartAction(27);
  boss->OnGuard(&hit, room.player.get());
  EXPECT_FLOAT_EQ(boss->mpSatellite[2].GetLinked()->mHp, 250.0f) << "not while the boss guards itself";
}

TEST_F(Satellites, DamageByHitTypeFactorAndTheOneHitFlag) {
  EXPECT_FLOAT_EQ(Em028SatelliteHitFactor(0), 100.0f);
  EXPECT_FLOAT_EQ(Em028SatelliteHitFactor(5), 10.0f);
  EXPECT_FLOAT_EQ(Em028SatelliteHitFactor(9), 0.0f);
  EXPECT_FLOAT_EQ(Em028SatelliteHitFactor(12), 0.0f) << "beyond the table";
  CEm028* boss = WithSatellites(0);
  CEm028Shl00* sat = boss->mpSatellite[0].GetLinked();
  room.player->mDamageRate = 1.0f;
  SAttackStatus hit = Hit(100.0f, 1);
  sat->Damage(&hit, room.player.get(), nullptr);
  EXPECT_FLOAT_EQ(sat->mHp, 300.0f) << "half of 100";
  hit = Hit(100.0f, 12);
  sat->Damage(&hit, room.player.get(), nullptr);
  EXPECT_FLOAT_EQ(sat->mHp, 300.0f);
  EXPECT_EQ(sat->mDead, 0);
  SystemDataGuard guard;
  gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 1);
  hit = Hit(1.0f, 2);
  sat->Damage(&hit, room.player.get(), nullptr);
  EXPECT_EQ(sat->mDead, 1);
  sat->Move();
  EXPECT_TRUE(sat->IsGone());
  EXPECT_EQ(boss->mLiveSatellites, 5);
}

TEST_F(Satellites, RefillRollsOnlyWhenALossCrossesAQuarter) {
  CEm028* boss = WithSatellites(0, 1000.0f);  // 16, quarter 4
  ASSERT_EQ(Live(boss), 16);
  boss->Census();
  // 16 -> 13 stays in grade 0: the wait does not move.
  for (int slot = 0; slot < 3; ++slot) boss->mpSatellite[slot].GetLinked()->Die(false);
  boss->Census();
  EXPECT_FLOAT_EQ(boss->mRefillWait, 0.0f);
  // 13 -> 12 enters grade 1 (20 % at level class 0): a roll of 20 fails and keeps the wait negative.
  boss->mpSatellite[3].GetLinked()->Die(false);
  ScriptRandom({20});
  boss->Census();
  EXPECT_LT(boss->mRefillWait, 0.0f);
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 0);
  // The previous count is graded one count higher: 12 -> 11 still rolls, 11 -> 10 does not.
  boss->mpSatellite[4].GetLinked()->Die(false);
  ScriptRandom({25});
  boss->Census();
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 0);
  boss->mpSatellite[5].GetLinked()->Die(false);
  ScriptRandom({0});
  boss->Census();
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 0) << "no roll inside the band";
  for (int slot = 6; slot < 8; ++slot) boss->mpSatellite[slot].GetLinked()->Die(false);  // 10 -> 8: grade 2
  ScriptRandom({9});
  boss->Census();
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 1) << "10 % at grade 2";
  EXPECT_FLOAT_EQ(boss->mRefillWait, 20.0f);
}

// With none left the wait (none at creation) runs every frame; a won roll sets it to the level's
// wait (60 at level class 0, phase 0), and once that has run out the boss rolls again every frame.
TEST_F(Satellites, WithNoneLeftTheRollRunsEveryFrameAfterTheWait) {
  CEm028* boss = Make(/*bare=*/true);
  ScriptRandom({99, 99});
  boss->Census();
  boss->Census();
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 0);
  EXPECT_FLOAT_EQ(boss->mRefillWait, -2.0f) << "two lost rolls leave it negative";
  ScriptRandom({29});
  boss->Census();
  EXPECT_EQ(boss->mFlags[EM028_F_REFILL], 1) << "30 % with none left";
  EXPECT_FLOAT_EQ(boss->mRefillWait, 60.0f);
  // No roll while the wait runs: a roll would take the 0 and set the wait to 60 again.
  ScriptRandom({0});
  for (int f = 0; f < 60; ++f) boss->Census();
  EXPECT_FLOAT_EQ(boss->mRefillWait, 0.0f);
  ScriptRandom({99, 29});
  boss->Census();
  EXPECT_FLOAT_EQ(boss->mRefillWait, -1.0f) << "it ran out: a lost roll";
  boss->Census();
  EXPECT_FLOAT_EQ(boss->mRefillWait, 60.0f) << "the next frame rolls again";
}

TEST_F(Satellites, LaunchTakesRandomRowsButNeverRowZero) {
  CEm028* boss = WithSatellites(0);
  boss->mThinkStep = 11;
  ScriptRandom({0, 16 + 4, 5});
  boss->LaunchSatellites();
  EXPECT_EQ(boss->mpSatellite[0].GetLinked()->mMode, EM028_SAT_LAUNCHED);
  EXPECT_FLOAT_EQ(boss->mpSatellite[0].GetLinked()->mLaunchVector.x, 85.0f) << "row 0 becomes row 1";
  EXPECT_FLOAT_EQ(boss->mpSatellite[1].GetLinked()->mLaunchVector.x, 50.0f);
  EXPECT_FLOAT_EQ(boss->mpSatellite[1].GetLinked()->mLaunchDelay, 20.0f);
  EXPECT_FLOAT_EQ(boss->mpSatellite[2].GetLinked()->mLaunchDelay, 40.0f);
  EXPECT_EQ(boss->mpSatellite[3].GetLinked()->mMode, EM028_SAT_FORMATION) << "three at level class 0, phase 0";
}

TEST_F(Satellites, StoppedSatellitesLeaveWithoutAReward) {
  CEm028* boss = WithSatellites(0);
  boss->StartAction(35);
  boss->CWork::mStep[2] = 0;
  boss->ActionSeize();
  int gone = 0;
  for (const TWorkRef<CEm028Shl00>& link : boss->mpSatellite) {
    CEm028Shl00* sat = link.GetLinked();
    if (sat == nullptr) continue;
    EXPECT_EQ(sat->mStopped, 1);
    sat->Move();
    gone += sat->IsGone();
  }
  EXPECT_EQ(gone, 6);
  EXPECT_EQ(boss->mLiveSatellites, 0);
  EXPECT_EQ(boss->mFlags[EM028_F_LAST_SATELLITE], 0);
}

}  // namespace
