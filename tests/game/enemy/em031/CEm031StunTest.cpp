// The light-station boss's light stun, damage and death.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/player/CStylishCount.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/Em031Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "tests/support/PlayerPad.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/player/PlayerDataIndex.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/TestActor.h"

#include "tests/game/enemy/em031/Em031Fixture.h"

namespace {

using rigs::Em031Package;
using rigs::Em031Spec;
using test::Em031;
using test::kCentre;
using test::StationDouble;

// ---- The light stun ----

TEST_F(Em031, AllStationsLitStunsLoopsFourTimesAtTierZeroAndLeapsToTheCentre) {
  Em031Spec spec;
  spec.frames[49] = 130.0f;
  Em031Package stun(spec);
  CEm031* boss = Make(stun, kCentre, kCentre - 400.0f);
  Light({0, 1, 2, 3, 4, 5, 6});
  Tick(boss, 2);  // the idle arms the stun switches
  EXPECT_EQ(boss->mAction, EM031_ACT_STUN_LIGHT);
  EXPECT_EQ(boss->GetStunKind(), 2);
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.typeRate[0], 200.0f);
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.typeRate[1], 150.0f);
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.classRate[4], 100.0f);
  EXPECT_EQ(boss->mCrushState, 2) << "the armour breaks";
  int loops = 0;
  for (int f = 0; f < 1000 && boss->mAction == EM031_ACT_STUN_LIGHT; ++f) {
    const uint8_t step = boss->Step();
    Tick(boss);
    if (step == 2 && boss->Step() != 2) ++loops;
  }
  EXPECT_EQ(loops, 4);
  EXPECT_EQ(boss->mAction, 16) << "farther than 150 from the centre, facing it";
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.typeRate[0], 100.0f) << "restored";
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.classRate[4], 120.0f);
}

// A player who can transform: his status parameters, a costume that allows it (as his status
// record carries it into the room) and three units of his gauge.
struct Em031Transforming : Em031 {
  fake::PlayerData data;
  rigs::ScriptedPad pad;

  void SetUp() override {
    Em031::SetUp();
    data.Status(PL_PARAM_CHARGE_RATE_A, 10.0f).Status(PL_PARAM_CHARGE_RATE_B, 10.0f);
    data.Status(PL_PARAM_TRANSFORM_COOLDOWN, 120.0f);
    data.Give(room.player.get());
    SPlayerStatus status{};
    room.player->WriteStatus(&status);
    status.costumeExtra = 1;
    status.dtGaugeMax = 10000.0f;
    room.player->ReadStatus(status);
    room.player->AddDreadfireGauge(3000.0f, true);
    test::SettlePad(pad);
  }
  // The transformation button tapped and let go.
  bool Transform() {
    test::PadFrame(pad, *room.player, PAD_L1);
    room.player->CheckDreadfire();
    test::PadFrame(pad, *room.player, 0);
    return room.player->CheckDreadfire();
  }
};

TEST_F(Em031Transforming, ATransformedPlayerMeetsTheNormalParametersDuringTheStun) {
  CEm031* boss = Make();
  ASSERT_TRUE(Transform());
  ASSERT_EQ(room.player->GetTransformedFlag(), 1);
  Light({0, 1, 2, 3, 4, 5, 6});
  Tick(boss, 2);
  ASSERT_EQ(boss->mAction, EM031_ACT_STUN_LIGHT);
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.typeRate[0], 100.0f);
  EXPECT_FLOAT_EQ(boss->mDamageParam.damage.rates.classRate[4], 120.0f);
}

TEST_F(Em031, ALitOwnStationWithin400StunsOnceAndLeapsAway) {
  CEm031* boss = Make(kEm031Stations[2].outerX, kEm031Stations[2].outerZ - 300.0f);
  Light({2});
  Tick(boss, 2);
  EXPECT_EQ(boss->mOwnStation, 2);
  EXPECT_EQ(boss->mAction, EM031_ACT_STUN_STATION);
  EXPECT_EQ(boss->GetStunKind(), 1);
  EXPECT_EQ(boss->mCanStationStun, 0);
  for (int f = 0; f < 300 && boss->mAction == EM031_ACT_STUN_STATION; ++f) Tick(boss);
  EXPECT_TRUE(boss->mAction == 13 || boss->mAction == 14) << boss->mAction;
  EXPECT_EQ(boss->mTargetStation, 6);
}

TEST_F(Em031, ACentreLeapWithin50DropsAndAnEarlierLandingStrikesAndPutsTheCentreOut) {
  CEm031* boss = Make();
  boss->ChangeAction(16);
  for (int f = 0; f < 30 && boss->Step() < 2; ++f) Tick(boss);
  ASSERT_EQ(boss->Step(), 2);
  boss->mPushBackOffset.y = 0.0f;
  boss->mSpeedY = 0.0f;
  boss->Move();  // step 2 -> 3 with the boss on the centre point (distance 0)
  EXPECT_EQ(boss->mTable, 20) << "within 50: the drop";
  EXPECT_EQ(boss->Step(), 4);

  CEm031* early = Make(kCentre, kCentre - 400.0f);
  early->SetYaw16(0);
  Light({6});
  early->ChangeAction(16);
  early->mCanStun = 0;
  for (int f = 0; f < 30 && early->Step() < 2; ++f) Tick(early);
  ASSERT_EQ(early->Step(), 2);
  early->mSpeedY = 0.0f;
  Tick(early);  // lands at once: on the ground
  EXPECT_EQ(early->mTable, 19);
  EXPECT_EQ(early->Step(), 6);
  EXPECT_EQ(station[6]->mLit, 0) << "put out";
}

TEST_F(Em031, TheCrushResetsOnADarkStationOutsideTheStuns) {
  CEm031* boss = Make();
  boss->mCanStun = 0;
  boss->StartCrush();
  Tick(boss);
  EXPECT_EQ(boss->mCrushState, 2);
  boss->ChangeAction(EM031_ACT_FLINCH_FRONT);
  Tick(boss);
  EXPECT_EQ(boss->mCrushState, 0) << "own station dark: reset";
  Light({6});
  boss->StartCrush();
  for (int f = 0; f < 20; ++f) {
    boss->mCanStun = 0;
    Tick(boss);
  }
  EXPECT_EQ(boss->mCrushState, 3) << "all eleven pieces started on the lit station";
  EXPECT_EQ(boss->mCrushIndex, 11);
}

// The dying boss keeps its armour broken and its carried object hidden though its own station is
// dark: a death is no moment to stand whole again.
TEST_F(Em031, TheDeathOnADarkStationKeepsItsArmourBroken) {
  CEm031* boss = Make();
  boss->mCanStun = 0;
  boss->OnDeath(nullptr, room.player.get());
  ASSERT_EQ(boss->mAction, EM031_ACT_DEATH);
  for (int f = 0; f < 3; ++f) {
    boss->mCanStun = 0;
    Tick(boss);
  }
  ASSERT_FALSE(boss->IsGone());
  EXPECT_TRUE(boss->mCrushState == 2 || boss->mCrushState == 3) << "the pieces started go on: " << int{boss->mCrushState};
  CModel* carried = boss->mCarriedDraw.GetModel();
  ASSERT_NE(carried, nullptr);
  EXPECT_FALSE(carried->IsPartVisible(0)) << "the carried object stays hidden";
}

// A charge cut short, by the death or by the boss's removal (an event, the room's end), ends its
// trail with it.
TEST_F(Em031, AChargeCutShortEndsItsTrail) {
  for (const bool death : {true, false}) {
    SCOPED_TRACE(death ? "death" : "removal");
    CEm031* boss = Make();
    PlacePlayer(boss->mPos.x, boss->mPos.z + 2000.0f);
    boss->mCanStun = 0;
    boss->ChangeAction(EM031_ACT_CHARGE);
    for (int f = 0; f < 200 && boss->mChargeTrail.Get() == nullptr; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    CEffectBase* trail = boss->mChargeTrail.Get();
    ASSERT_NE(trail, nullptr) << "the run began";
    if (death) {
      boss->OnDeath(nullptr, room.player.get());
      ASSERT_EQ(boss->mAction, EM031_ACT_DEATH);
      Tick(boss);
    } else {
      boss->RequestKill();
    }
    EXPECT_TRUE(trail->IsGone()) << "the trail was ended";
    EXPECT_EQ(boss->mChargeTrail.Get(), nullptr);
  }
}

// ---- Damage and death ----

TEST_F(Em031, AFilteredHitTypeDoesNothing) {
  CEm031* boss = Make();
  boss->mParam.filter[1] = 1;
  SAttackStatus hit{};
  hit.hitType = 1;
  hit.damage = 500.0f;
  hit.hitStop = 4.0f;
  boss->DamagePart(&hit, room.player.get(), &boss->mPos, 0);
  EXPECT_FLOAT_EQ(boss->mDamageResult.hp, 10000.0f);
  EXPECT_FLOAT_EQ(boss->mFreezeTimer, 0.0f);
  hit.hitType = 0;
  boss->DamagePart(&hit, room.player.get(), &boss->mPos, 0);
  EXPECT_LT(boss->mDamageResult.hp, 10000.0f);
  EXPECT_FLOAT_EQ(boss->mFreezeTimer, 4.0f) << "a hit of type 0 freezes";
}

TEST_F(Em031, ALethalHitInTheAirDefersDeathToTheLanding) {
  CEm031* boss = Make();
  boss->mCanDie = 0;
  boss->OnDeath(nullptr, nullptr);
  EXPECT_EQ(boss->mState, COM_STATE_FINAL);
  EXPECT_FLOAT_EQ(boss->mDamageResult.hp, 0.0f);
  EXPECT_NE(boss->mAction, EM031_ACT_DEATH);
  boss->mCanDie = 1;
  Tick(boss);
  EXPECT_EQ(boss->mAction, EM031_ACT_DEATH);
  for (int f = 0; f < 50 && !boss->IsGone(); ++f) Tick(boss);
  EXPECT_TRUE(boss->IsGone()) << "removed when the death tables end";
}

// The death pays the event 10000 orbs scaled by the level and 7000.0 style points, and counts one
// kill: the boss leaves the live list when it starts dying and again when it goes, and only the
// first counts.
TEST_F(Em031, TheDeathPaysItsRewardsAndTwoRemovalsCountOneKill) {
  difficult.value = 500.0f;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);  // difficulty factor 2
  room.player->GetStylishCount()->mRank = 3;      // the killer's level factor 12.5
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  room.enemySets.AddEnemy(boss);
  const int kills = room.enemySets.GetKillCount();
  boss->OnDeath(nullptr, room.player.get());
  ASSERT_EQ(boss->mAction, EM031_ACT_DEATH);
  EXPECT_EQ(room.event.mRewardOrb, 2500) << "10000 x 12.5 x 2 x 0.01";
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  EXPECT_EQ(room.enemySets.GetKillCount(), kills + 1);
  for (int f = 0; f < 50 && !boss->IsGone(); ++f) Tick(boss);
  ASSERT_TRUE(boss->IsGone());
  EXPECT_EQ(room.enemySets.GetKillCount(), kills + 1) << "the removal on its way out counts nothing more";
}

// The throw winds up 100, 80, 50, 30 or 10 frames by tier before its throwing table (46) starts,
// and strikes back at its shell as often as the tier and the vitality quarter give: never at tier
// 0, once at tier 2 with full vitality (quarter 0), twice at tier 2 in the last quarter.
TEST_F(Em031, TheThrowWindsUpByTierAndStrikesBackOnlyAboveTierZero) {
  const float windUp[EM031_TIERS] = {100.0f, 80.0f, 50.0f, 30.0f, 10.0f};
  for (int tier = 0; tier < EM031_TIERS; ++tier) {
    SCOPED_TRACE(tier);
    CEm031* boss = Make();
    ASSERT_NE(boss, nullptr);
    boss->mLevelTier = tier;
    boss->mCanStun = 0;
    boss->ChangeAction(EM031_ACT_THROW);
    int frames = 0;
    for (; frames < 200 && boss->mTable != 46; ++frames) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    EXPECT_NEAR(static_cast<float>(frames), windUp[tier] + 1.0f, 1.0f);
    boss->Kill();
  }
  struct Case {
    int tier;
    float hp;
    int repeats;
  } cases[] = {{0, 1.0f, 0}, {0, 0.1f, 0}, {2, 1.0f, 1}, {2, 0.1f, 2}};
  Em031Spec spec;
  spec.frames[51] = 60.0f;  // the throwing motion reaches its release frames (34, 36)
  Em031Package throwing(spec);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tier) + " " + std::to_string(c.hp));
    CEm031* boss = Make(throwing);
    boss->mLevelTier = c.tier;
    boss->mDamageResult.hp = c.hp * 10000.0f;
    boss->mHpRatio = c.hp;
    boss->mCanStun = 0;
    boss->ChangeAction(EM031_ACT_THROW);
    Tick(boss);
    EXPECT_EQ(boss->mRepeatCount, c.repeats);
    bool struckBack = false;
    for (int f = 0; f < 300 && boss->mAction == EM031_ACT_THROW; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
      if (boss->Step() == 20) struckBack = true;
    }
    EXPECT_EQ(struckBack, c.repeats != 0) << "return blows wait for the shell from step 20";
    boss->Kill();
  }
}

// The charge's run (table 30) lasts 15 frames unless the player comes within 250 (distance band
// below 2), which ends it at once in its recovery (table 31).
TEST_F(Em031, TheChargeEndsEarlyOnceThePlayerIsWithin250) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  auto playerAhead = [&](float d) { PlacePlayer(boss->mPos.x, boss->mPos.z + d); };
  playerAhead(2000.0f);
  boss->mCanStun = 0;
  boss->ChangeAction(EM031_ACT_CHARGE);
  for (int f = 0; f < 200 && !(boss->mAction == EM031_ACT_CHARGE && boss->Step() == 3); ++f) {
    boss->mCanStun = 0;
    playerAhead(2000.0f);
    Tick(boss);
  }
  ASSERT_EQ(boss->Step(), 3) << "running";
  for (int f = 0; f < 3; ++f) {
    playerAhead(1500.0f);
    Tick(boss);
  }
  EXPECT_EQ(boss->Step(), 3) << "the run goes on while the player is far";
  EXPECT_EQ(boss->mTable, 30);
  playerAhead(200.0f);
  Tick(boss);
  EXPECT_EQ(boss->Step(), 4);
  EXPECT_EQ(boss->mTable, 31);
}

}  // namespace
