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

namespace {

using rigs::Em031Package;
using rigs::Em031Spec;

constexpr float kCentre = 2500.0f;

// A light station of the arena: a stage set of type 32 in the sets' list, lit by the test.
class StationDouble : public CStageSetVurazed {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

using test::FixedDifficult;

struct Em031 : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  FixedDifficult difficult;
  Em031Package package;
  StationDouble* station[EM031_STATIONS] = {};
  std::vector<CWork*> made;
  bool withBurst = true;  // the eruption's burst effect (414) among the room's effects

  void SetUp() override {
    world.RegisterEffects({{2, 131}, {3, 895}, {3, 659}, {3, 864}, {3, 192}, {3, 123}, {3, 41}, {2, 95}, {3, 159},
                           {3, 865}, {3, 866}, {3, 398}, {3, 413}, {3, 657}, {3, 744}});
    if (withBurst) world.RegisterEffects({{3, 414}});
    room.world.mpDifficult = &difficult;
    for (int i = 0; i < EM031_STATIONS; ++i) {
      station[i] = CWork::Create<StationDouble>(STAGE_SET_WORK_LIST, 1);
      station[i]->mNo = i;
      station[i]->Register();
      made.push_back(station[i]);
    }
    PlacePlayer(0.0f, 0.0f);  // beyond every station
  }
  void TearDown() override {
    room.world.mpDifficult = nullptr;
    gWorkMove.KillAll();
    world.Frames(2);
    gBossCameraRequest = BossCameraRequest{};
  }
  void PlacePlayer(float x, float z, float y = 0.0f) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created and set up (its first move) at (x, z).
  CEm031* Make(Em031Package& from, float x = kCentre, float z = kCentre) {
    SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID, x, 0.0f, z);
    auto* boss = static_cast<CEm031*>(CEm031::CreateFrom(&record, from.get()));
    if (boss == nullptr) return nullptr;
    boss->Move();
    return boss;
  }
  CEm031* Make(float x = kCentre, float z = kCentre) { return Make(package, x, z); }
  // The boss's own frame on solid ground (the landing test reads the push-out).
  static void Tick(CEm031* boss, int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      boss->mPushBackOffset.y = 1.0f;
      boss->Move();
    }
  }
  void Light(std::initializer_list<int> lit) {
    for (StationDouble* s : station) s->mLit = 0;
    for (int i : lit) station[i]->mLit = 1;
  }
};

// ---- Creation ----

TEST_F(Em031, ThirtyFourJointsInAllAreBuiltThirtyFiveAreRefused) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mBodyBoneNum + boss->mSecondBoneNum + boss->mCarriedBoneNum, 34);
  EXPECT_EQ(boss->mBoneFrames.mNum, 34);
  EXPECT_FALSE(boss->IsGone());
  EXPECT_EQ(boss->GetListIndex(), 6);
  EXPECT_EQ(boss->GetJoint(23), boss->mpBody[23]);
  EXPECT_EQ(boss->GetJoint(24), nullptr) << "beyond the body's skeleton";
  boss->Kill();
  world.Frames(1);

  AssertRecorder asserts;
  Em031Spec big;
  big.carriedJoints = 5;
  Em031Package large(big);
  SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID);
  const int before = rigs::EnemyWorld::EnemyWorks();
  EXPECT_EQ(CEm031::CreateFrom(&record, large.get()), nullptr);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), before) << "nothing linked";
  EXPECT_TRUE(asserts.From("high/CWorkPull"));
  EXPECT_TRUE(asserts.Saw("FALSE"));
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 253);
}

TEST_F(Em031, TheAiLevelGivesTheTier) {
  struct Case {
    float level;
    int tier;
  } cases[] = {{0.0f, 0}, {299.0f, 0}, {300.0f, 1}, {469.0f, 1}, {470.0f, 2}, {699.0f, 2}, {700.0f, 3}, {878.0f, 3},
               {879.0f, 4}, {1000.0f, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(Em031TierFor(c.level), c.tier) << c.level;
  }
  difficult.value = 300.0f;
  CEm031* boss = Make();
  EXPECT_EQ(boss->mLevelTier, 1);
  EXPECT_FLOAT_EQ(boss->mThinkTimer, 360.0f);
}

TEST_F(Em031, SetUpStartsIdleWithTheCentreLitAndTheBossCamera) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  EXPECT_EQ(boss->mAction, EM031_ACT_IDLE);
  EXPECT_EQ(boss->mStance, 255);
  for (int i = 0; i < EM031_STATIONS; ++i) EXPECT_EQ(boss->mStationLit[i], i == 6 ? 1 : 0) << i;
  EXPECT_EQ(boss->mTargetStation, 6);
  EXPECT_EQ(boss->mOtherStation, 2);
  EXPECT_EQ(gBossCameraRequest.mode, EM031_CAMERA_MODE);
  EXPECT_TRUE(boss->mGauge.IsEmpty()) << "no gauge file loaded: no gauge";
  EXPECT_FLOAT_EQ(boss->mHpRatio, 1.0f);
  float hp = 0.0f;
  boss->GetHpMax(&hp);
  EXPECT_FLOAT_EQ(hp, 10000.0f);
  EXPECT_FLOAT_EQ(boss->mScale[0], 1.5f);
  EXPECT_NE(dynamic_cast<IBossState*>(static_cast<IActor*>(boss)), nullptr);
  EXPECT_EQ(boss->mCollision.mPushWeight, 12) << "its body's test kind: the player's body cannot shove it";
}

// The boss's lock-on type word is the priority bit of its owner flags, which its registration (every
// frame, rewriting the range bits) leaves alone: the player's selection takes it from 3500 away,
// beyond the 3000 within which an ordinary target can be taken.
TEST_F(Em031, ThePlayersLockOnTakesTheBossFrom3500Away) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  PlacePlayer(kCentre, kCentre - 3500.0f);
  CLockOnTarget::ResetList(PL_MAIN);
  for (int f = 0; f < 3; ++f) {
    // The player's move (its list comes first): the selection, then its registrations emptied;
    // then the boss's move registers it.
    CLockOnTarget::Select(0, PL_MAIN);
    CLockOnTarget::BeginFrame(PL_MAIN);
    Tick(boss);
  }
  CLockOnTarget::Select(0, PL_MAIN);
  EXPECT_GT(boss->mLockOn.mDistance, 3000.0f);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &boss->mLockOn);
  CLockOnTarget::ResetList(PL_MAIN);
}

TEST_F(Em031, APackageWithoutItsModelsMotionTableOrCollisionRemovesTheBoss) {
  for (int omit : {1, 2, 3, 5, 7, 8, 9}) {
    AssertRecorder asserts;
    Em031Spec spec;
    spec.omit = omit;
    // The create counts the bones of the models it finds.
    Em031Package damaged(spec);
    CEm031* boss = Make(damaged);
    ASSERT_NE(boss, nullptr) << omit;
    EXPECT_TRUE(boss->IsGone()) << "item " << omit;
    EXPECT_GE(asserts.Count(), 1u) << "item " << omit << " reported";
    world.Frames(1);
  }
}

TEST_F(Em031, ACarryTriggerBeyondTheFivePointsKeepsThePreviousOne) {
  AssertRecorder asserts;
  Em031Spec spec;
  spec.carryTrigger = 3;
  Em031Package three(spec);
  CEm031* boss = Make(three);
  Tick(boss);
  EXPECT_EQ(boss->mCarryIndex, 3);
  spec.carryTrigger = 7;
  Em031Package seven(spec);
  CEm031* bad = Make(seven);
  EXPECT_EQ(bad->mCarryIndex, 0);
  Tick(bad, 3);
  EXPECT_EQ(bad->mCarryIndex, 0);
  int reports = 0;
  for (const AssertReport& r : asserts.reports) reports += r.expr == "carry point < 5" ? 1 : 0;
  EXPECT_EQ(reports, 1) << "reported once";
}

// ---- The frame ----

TEST_F(Em031, AFreezeSkipsTheActionBlockButNotSensingStationsOrTheThinkTimer) {
  CEm031* boss = Make();
  boss->mFreezeTimer = 3.5f;
  const float think = boss->mThinkTimer;
  for (int f = 1; f <= 3; ++f) {
    station[3]->mLit = static_cast<uint8_t>(f & 1);
    Tick(boss);
    EXPECT_EQ(boss->Step(), 0) << "frame " << f << ": the idle did not run";
    EXPECT_EQ(boss->mStationLit[3], f & 1) << "the stations are scanned";
    EXPECT_LT(boss->mThinkTimer, think - static_cast<float>(f) + 0.5f) << "the think timer runs";
  }
  Tick(boss);
  EXPECT_EQ(boss->Step(), 1) << "the fourth frame runs the action";
}

TEST_F(Em031, BandsAndQuarters) {
  struct Band {
    float d;
    int band;
  } bands[] = {{0.0f, 0}, {150.0f, 0}, {150.01f, 1}, {250.0f, 1}, {250.5f, 2}, {450.0f, 2}, {800.0f, 3}, {800.5f, 4}};
  for (const Band& b : bands) EXPECT_EQ(Em031DistBand(b.d), b.band) << b.d;
  struct Quarter {
    float ratio;
    int quarter;
  } quarters[] = {{1.0f, 0}, {0.76f, 0}, {0.75f, 1}, {0.5f, 2}, {0.26f, 2}, {0.25f, 3}, {0.0f, 3}};
  for (const Quarter& q : quarters) EXPECT_EQ(Em031HpQuarter(q.ratio), q.quarter) << q.ratio;

  CEm031* boss = Make();
  PlacePlayer(kCentre, kCentre + 150.0f);
  Tick(boss);
  EXPECT_EQ(boss->mDistBand, 0);
  PlacePlayer(kCentre, kCentre + 150.01f);
  Tick(boss);
  EXPECT_EQ(boss->mDistBand, 1) << boss->mPos.x << " " << boss->mPos.z << " " << boss->mTargetDist;
  PlacePlayer(kCentre, kCentre + 150.0f, 301.0f);
  Tick(boss);
  EXPECT_EQ(boss->mHeightBand, 1);
}

TEST_F(Em031, ItShrinksInTwentyFramesOnItsLitStationAndGrowsBackInThirteen) {
  CEm031* boss = Make();
  boss->mCanStun = 0;  // no station stun: only the size is watched
  Light({6});
  int frames = 0;
  while (boss->mScale[0] > 1.0f && frames < 100) {
    boss->mCanStun = 0;
    Tick(boss);
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  EXPECT_FLOAT_EQ(boss->mScale[1], 1.0f);
  Light({});
  frames = 0;
  while (boss->mScale[0] < 1.5f && frames < 100) {
    Tick(boss);
    ++frames;
  }
  EXPECT_EQ(frames, 13);
  EXPECT_FLOAT_EQ(boss->mScale[2], 1.5f) << "the last step is clamped";
}

TEST_F(Em031, TurnsOf0x400StopExactlyOnTheAngle) {
  CEm031* boss = Make();
  boss->SetYaw16(0);
  const int target = 0x1234;
  std::vector<int> steps;
  for (int i = 0; i < 8; ++i) {
    const int before = static_cast<uint16_t>(boss->Yaw16());
    boss->mPlayerAngle = static_cast<int16_t>(target - before);
    boss->TurnToPlayer(0x400);
    steps.push_back(static_cast<uint16_t>(boss->Yaw16()) - before);
  }
  EXPECT_EQ(steps, (std::vector<int>{0x400, 0x400, 0x400, 0x400, 0x234, 0, 0, 0}));
  EXPECT_EQ(static_cast<uint16_t>(boss->Yaw16()), target);
}

// What its volumes meet: out of a stun nothing of the player's side strikes it (only a gimmick's
// attack, the object it threw sent back), stunned everything does.
TEST_F(Em031, ItsVolumesCarryTheStunnedAttributeOnlyWhileStunned) {
  CEm031* boss = Make();
  const FMATRIX* matrices[1] = {&boss->mWorldMatrix};
  ASSERT_NE(boss->mCollision.SetCollision(0, -1, matrices, 1), nullptr);
  boss->mCanStun = 0;
  Tick(boss);
  EXPECT_EQ(boss->mCollision.GetVolume(0)->mHitMask, EM031_ATTR_NORMAL);
  struct Case {
    int action;
    int kind;
    uint32_t attribute;
  } cases[] = {{35, 2, 0x37CFF}, {36, 1, 0x37CFF}, {2, 0, 0x30CD0}};
  for (const Case& c : cases) {
    boss->ChangeAction(c.action);
    EXPECT_EQ(boss->GetStunKind(), c.kind);
    EXPECT_EQ(boss->GetStateCode(), c.action) << "the boss camera reads the action";
    boss->mFreezeTimer = 100.0f;  // the action stays
    Tick(boss);
    EXPECT_EQ(boss->mCollision.GetVolume(0)->mHitMask, c.attribute) << c.action;
  }
}

// Through the collision frame: the player's blow on the boss's volume strikes it only in a stun.
TEST_F(Em031, ThePlayersBlowsStrikeItOnlyInAStun) {
  CEm031* boss = Make();
  const FMATRIX* matrices[1] = {&boss->mWorldMatrix};
  ASSERT_NE(boss->mCollision.SetCollision(0, -1, matrices, 1), nullptr);
  boss->mCanStun = 0;
  world.Frames(1);  // the volume registered once
  for (const int action : {2, 35}) {
    boss->ChangeAction(action);
    boss->mFreezeTimer = 100.0f;  // the action stays
    test::CollisionActor blow{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(100.0f)}}, ACTOR_KIND_PLAYER};
    blow.Place(0, boss->mWorldMatrix.m[3][0], boss->mWorldMatrix.m[3][1], boss->mWorldMatrix.m[3][2]);
    blow.manager.NewAttackNo();
    ASSERT_NE(blow.Activate(0), nullptr);
    uint32_t struck = 0;
    test::EnemyRoomFrame(room, world, {&blow}, [&] {
      if (const CCollision* v = boss->mCollision.GetVolume(0)) struck = v->mResult & 1u;
    });
    EXPECT_EQ(struck, action == 35 ? 1u : 0u) << action;
  }
}

// ---- Stations ----

TEST_F(Em031, TheScanCopiesTheLitBytesAndLinksTheBossAMissingStationKeepsItsState) {
  CEm031* boss = Make();
  Light({0, 4});
  Tick(boss);
  for (int i = 0; i < EM031_STATIONS; ++i) {
    EXPECT_EQ(boss->mStationLit[i], i == 0 || i == 4 ? 1 : 0) << i;
    EXPECT_EQ(station[i]->mBoss.Get(), boss) << i;
  }
  EXPECT_EQ(boss->GetLitCount(), 2);
  station[4]->mNo = 40;  // station 4 is no longer found
  station[0]->mLit = 0;
  Tick(boss);
  EXPECT_EQ(boss->mStationLit[4], 1) << "not found: keeps its last state";
  EXPECT_EQ(boss->mStationLit[0], 0);
  EXPECT_EQ(boss->GetLitCountPrev(), 2);
  boss->RequestKill();
  for (int i = 0; i < EM031_STATIONS; ++i) {
    if (i != 4) {
      EXPECT_TRUE(station[i]->mBoss.IsEmpty()) << i;
    }
  }
}

TEST_F(Em031, TheCentreWinsWhereItOverlapsAnOuterStation) {
  struct Case {
    float x, z;
    int station;
  } cases[] = {{2500, 1960, 6}, {2500, 1945, 0}, {2500, 2500 - 550, 6}, {3364, 1980, 1}, {0, 0, -1}, {2500, 900, 0},
               {2500, 884, -1}};
  for (const Case& c : cases) EXPECT_EQ(Em031StationAt(c.x, c.z), c.station) << c.x << ", " << c.z;
  CEm031* boss = Make();
  PlacePlayer(0.0f, 0.0f);
  Tick(boss);
  EXPECT_EQ(boss->mPlayerStation, -1);
  EXPECT_TRUE(boss->IsPlayerStationDark()) << "between stations counts as dark";
  EXPECT_EQ(boss->GetPlayerPlace(), -1);
}

TEST_F(Em031, PuttingOutAStationClearsItsLitByte) {
  CEm031* boss = Make();
  Light({6, 2});
  boss->PutOutStation(6);
  EXPECT_EQ(station[6]->mLit, 0);
  EXPECT_EQ(station[2]->mLit, 1);
}

// ---- Think ----

TEST_F(Em031, TheThinkTimerRunsFasterWithLessVitalityAndAPlayerInTheDark) {
  struct Case {
    float hpRatio;
    int playerStation;
    int ownStation;
    float rate;
  } cases[] = {{1.0f, 0, 6, 1.0f}, {0.5f, 0, 6, 1.5f}, {1.0f, -1, 6, 3.0f}, {1.0f, 6, 6, 9.0f}, {0.0f, 6, 6, 18.0f}};
  CEm031* boss = Make();
  for (const Case& c : cases) {
    std::memset(boss->mStationLit, 0, sizeof boss->mStationLit);
    if (c.playerStation == 0) boss->mStationLit[0] = 1;  // the player's station lit
    boss->mHpRatio = c.hpRatio;
    boss->mPlayerStation = c.playerStation;
    boss->mOwnStation = c.ownStation;
    boss->mThinkReady = 0;
    boss->mThinkTimer = 100.0f;
    boss->UpdateThinkTimer();
    EXPECT_FLOAT_EQ(boss->mThinkTimer, 100.0f - c.rate) << c.hpRatio << " " << c.playerStation;
  }
  boss->mThinkTimer = 1.0f;
  boss->UpdateThinkTimer();
  EXPECT_EQ(boss->mThinkReady, 1);
  boss->mThinkTimer = 50.0f;
  boss->UpdateThinkTimer();
  EXPECT_FLOAT_EQ(boss->mThinkTimer, 50.0f) << "a ready think waits for its rule";
  const float byTier[5] = {480, 360, 270, 180, 90};
  for (int tier = 0; tier < 5; ++tier) {
    boss->mLevelTier = tier;
    boss->ResetThinkTimer();
    EXPECT_FLOAT_EQ(boss->mThinkTimer, byTier[tier]);
  }
}

struct ThinkCase {
  const char* name;
  std::vector<int> lit;
  int own;
  int player;
  uint8_t ready;
  uint8_t distBand = 3;
  uint8_t dirCode = 0;
  uint8_t heightBand = 0;
  float thinkTimer = 0.0f;
  int16_t action = EM031_ACT_IDLE;
  int tier = 0;
  float hp = 1.0f;
  int expect;  // -1: no rule decides
};

TEST_F(Em031, TheFourRulesChooseByStationsAndThePlayer) {
  const ThinkCase cases[] = {
      // Rule 1: off a lit own station to its last dark neighbour, by the direction.
      {"escape", {1}, 1, 3, 0, 3, 0, 0, 0, 2, 0, 1.0f, 3 * 0 + 30},
      // Rule 2: a player on another dark station.
      {"chase", {}, 1, 3, 1, 3, 0, 0, 0, 2, 0, 1.0f, 31},
      {"chase above, no gun", {}, 1, 3, 1, 3, 0, 1, 0, 2, 0, 1.0f, -2},
      // Rule 3: own dark, player's lit.
      {"stance 20", {3}, 1, 3, 0, 3, 0, 0, 170.0f, 2, 0, 1.0f, 20},
      {"stance 19", {3}, 1, 3, 0, 3, 0, 0, 70.0f, 2, 0, 1.0f, 19},
      {"no stance", {3}, 1, 3, 0, 3, 0, 0, 69.0f, 2, 0, 1.0f, -1},
      // Rule 4 with the player's station lit.
      {"one lit: eruption", {3}, 1, 3, 1, 3, 0, 0, 0, 2, 0, 1.0f, 15},
      // Rule 4 with the player's station dark (the player on the boss's own).
      {"behind", {}, 1, 1, 1, 0, 1, 0, 0, 2, 0, 1.0f, 38},
      {"close tier 2 quarter 3", {}, 1, 1, 1, 1, 0, 0, 0, 2, 2, 0.25f, 7},
      {"close tier 0", {}, 1, 1, 1, 0, 0, 0, 0, 2, 0, 1.0f, 5},
      {"middle", {}, 1, 1, 1, 2, 0, 0, 0, 2, 0, 1.0f, 27},
      {"middle after an escape", {}, 1, 1, 1, 2, 0, 0, 0, 31, 0, 1.0f, 28},
      {"far", {}, 1, 1, 1, 4, 0, 0, 0, 2, 0, 1.0f, 23},
  };
  CEm031* boss = Make();
  for (const ThinkCase& c : cases) {
    std::memset(boss->mStationLit, 0, sizeof boss->mStationLit);
    for (int i : c.lit) boss->mStationLit[i] = 1;
    boss->mLitCount = static_cast<int16_t>(c.lit.size());
    boss->mOwnStation = c.own;
    boss->mPlayerStation = c.player;
    boss->mThinkReady = c.ready;
    boss->mDistBand = c.distBand;
    boss->mDirCode = c.dirCode;
    boss->mHeightBand = c.heightBand;
    boss->mThinkTimer = c.thinkTimer;
    boss->mAction = c.action;
    boss->mLevelTier = c.tier;
    boss->mHpRatio = c.hp;
    boss->mActionFlags = 0;
    const bool decided = boss->ThinkRules();
    if (c.expect == -1) {
      EXPECT_FALSE(decided) << c.name;
      continue;
    }
    EXPECT_TRUE(decided) << c.name;
    EXPECT_EQ(boss->mNextAction, c.expect == -2 ? -1 : c.expect) << c.name;
    EXPECT_EQ(boss->mThinkReady, 0) << c.name;
  }
}

// The player's attack start tells every live enemy its kind; the boss keeps it as its stance byte.
TEST_F(Em031, ThePlayersAttackStartReachesTheStanceByte) {
  CEm031* boss = Make();
  room.enemySets.AddEnemy(boss);
  gWorkMove.MoveList(6);  // a frame of its list: the boss runs
  ASSERT_EQ(boss->GetLifeState(), WORK_STATE_RUNNING);
  ASSERT_EQ(boss->mStance, 255);
  room.player->SetActionAttack(17, 1, 1);
  EXPECT_EQ(boss->mStance, 1);
  room.player->SetActionAttack(17, 0, 1);
  EXPECT_EQ(boss->mStance, 0);
  room.player->SetActionAttack(17, 1, 0);
  EXPECT_EQ(boss->mStance, 0) << "an attack started without its notice tells nobody";
  room.enemySets.RemoveEnemy(boss);
}

TEST_F(Em031, TheEscapeTakesTheActionOfItsDirection) {
  CEm031* boss = Make(kEm031Stations[1].outerX, kEm031Stations[1].outerZ);
  struct Case {
    uint16_t yaw;
    int action;
  } cases[] = {{0, 0}, {0x4000, 0}, {0x8000, 0}, {0xC000, 0}};
  int seen = 0;
  for (const Case& c : cases) {
    boss->SetYaw16(c.yaw);
    std::memset(boss->mStationLit, 0, sizeof boss->mStationLit);
    boss->mStationLit[1] = boss->mStationLit[6] = 1;  // neighbours 0 and 2 dark: the last, 6, is lit
    boss->mOwnStation = 1;
    ASSERT_TRUE(boss->ThinkEscape());
    EXPECT_EQ(boss->mTargetStation, 2) << "the last dark neighbour";
    const int dir = boss->mTargetDir;
    const int expect = dir == 0 ? 30 : dir == 1 ? 32 : dir <= 3 ? 33 : 34;
    EXPECT_EQ(boss->mNextAction, expect) << dir;
    seen |= 1 << (expect - 30);
  }
  EXPECT_GE(__builtin_popcount(seen), 3) << "several directions met";
  boss->mStationLit[0] = boss->mStationLit[2] = 1;
  EXPECT_FALSE(boss->ThinkEscape()) << "all neighbours lit";
}

TEST_F(Em031, RuleFourTargetsTheDarkOppositeOfTheLitPlayerStation) {
  CEm031* boss = Make(kEm031Stations[3].outerX, kEm031Stations[3].outerZ);
  std::memset(boss->mStationLit, 0, sizeof boss->mStationLit);
  boss->mStationLit[0] = boss->mStationLit[5] = 1;
  boss->mLitCount = 2;
  boss->mOwnStation = 3;
  boss->mPlayerStation = 0;
  boss->mThinkReady = 1;
  boss->mThinkTimer = 0.0f;  // no stance
  ASSERT_TRUE(boss->ThinkRules());
  EXPECT_EQ(boss->mTargetStation, 3);
  EXPECT_EQ(boss->mOtherStation, 0);
  EXPECT_EQ(boss->mTargetInner, 1) << "395 from its own inner point: it leaps there";
  EXPECT_TRUE(boss->mNextAction == 13 || boss->mNextAction == 14) << boss->mNextAction;
  // Standing on the inner point of its own station, the throw follows.
  boss->mPos = FVECTOR{kEm031Stations[3].innerX, 0.0f, kEm031Stations[3].innerZ, 1.0f};
  boss->mThinkReady = 1;
  boss->mThinkTimer = 0.0f;
  ASSERT_TRUE(boss->ThinkRules());
  EXPECT_EQ(boss->mNextAction, EM031_ACT_THROW);
}

// ---- Actions ----

TEST_F(Em031, TheSwingChainsRunTheirTablesWithoutIdle) {
  struct Case {
    int action;
    std::vector<int> tables;
  } cases[] = {{5, {41}}, {6, {3, 42}}, {7, {3, 4, 5}}};
  Em031Spec spec;
  spec.motionFrames = 60.0f;
  Em031Package slow(spec);
  for (const Case& c : cases) {
    CEm031* boss = Make(slow);
    boss->mCanStun = 0;
    boss->ChangeAction(c.action);
    std::vector<int> tables;
    int lastTable = -1;
    bool idleBefore = false;
    for (int f = 0; f < 400 && boss->mAction != EM031_ACT_IDLE; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
      if (boss->mTable != lastTable && boss->mAction != EM031_ACT_IDLE) {
        tables.push_back(boss->mTable);
        lastTable = boss->mTable;
      }
      if (boss->mAction == EM031_ACT_IDLE && boss->mReturnToCentre == 0) idleBefore = true;
    }
    EXPECT_EQ(tables, c.tables) << c.action;
    EXPECT_FALSE(idleBefore);
    EXPECT_EQ(boss->mAction, EM031_ACT_IDLE);
    EXPECT_EQ(boss->mReturnToCentre, 1) << "back to idle with return";
    boss->Kill();
  }
}

TEST_F(Em031, IdleWithReturnLeapsToTheCentreUnlessStandingThere) {
  CEm031* centre = Make();
  centre->mCanStun = 0;
  centre->ChangeAction(EM031_ACT_IDLE);
  centre->mReturnToCentre = 1;
  Tick(centre);
  EXPECT_EQ(centre->mAction, EM031_ACT_IDLE);
  EXPECT_EQ(centre->mReturnToCentre, 0);

  CEm031* outer = Make(kEm031Stations[0].outerX, kEm031Stations[0].outerZ);
  outer->SetYaw16(0);  // facing +z, the centre ahead
  Tick(outer);
  outer->mCanStun = 0;
  outer->ChangeAction(EM031_ACT_IDLE);
  outer->mReturnToCentre = 1;
  Tick(outer);
  EXPECT_EQ(outer->mAction, 13);
  EXPECT_EQ(outer->mTargetStation, 6);
}

TEST_F(Em031, ACounterAtTierZeroNeverChainsAndOneThatMissedEndsInIdle) {
  struct Case {
    int tier;
    float hp;
    uint8_t landed;
    int after;
  } cases[] = {{0, 0.1f, 1, EM031_ACT_IDLE}, {4, 1.0f, 0, EM031_ACT_IDLE}, {4, 1.0f, 1, 7}, {2, 0.5f, 1, 6}};
  Em031Spec spec;
  spec.frames[53] = 80.0f;
  Em031Package counter(spec);
  for (const Case& c : cases) {
    CEm031* boss = Make(counter);
    boss->ChangeAction(EM031_ACT_COUNTER);
    boss->mCanStun = 0;
    Tick(boss);
    boss->mLevelTier = c.tier;
    boss->mDamageResult.hp = c.hp * 10000.0f;
    // A landed counter: its blow reaches the player through his damage part.
    const FVECTOR hit = boss->mPos;
    if (c.landed != 0) room.player->mDamage.Damage(&kEm031Attacks[0], boss, &hit);
    for (int f = 0; f < 200 && boss->mAction == EM031_ACT_COUNTER; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    EXPECT_EQ(boss->mAction, c.after) << c.tier << " " << int{c.landed};
    boss->Kill();
  }
}

// The counter's blow reaches a body through that body's damage part, which tells the boss whom it
// struck: only the player counts as a landed counter.
TEST_F(Em031, ACounterFollowsUpOnlyABlowThatLandedOnThePlayer) {
  Em031Spec spec;
  spec.frames[53] = 80.0f;
  Em031Package counter(spec);
  rigs::TestActor enemy{ACTOR_KIND_ENEMY};
  SDamageParam enemyParam{};
  CDamage enemyPart;
  enemyPart.Init(&enemyParam, nullptr, nullptr, &enemy, 0);
  const struct {
    bool onPlayer;
    int after;
  } cases[] = {{true, 7}, {false, EM031_ACT_IDLE}};
  for (const auto& c : cases) {
    CEm031* boss = Make(counter);
    boss->mLevelTier = 4;  // full vitality: the follow-up is action 7
    boss->ChangeAction(EM031_ACT_COUNTER);
    boss->mCanStun = 0;
    Tick(boss);
    const FVECTOR hit = boss->mPos;
    CDamage& struck = c.onPlayer ? room.player->mDamage : enemyPart;
    struck.Damage(&kEm031Attacks[0], boss, &hit);
    for (int f = 0; f < 200 && boss->mAction == EM031_ACT_COUNTER; ++f) {
      boss->mCanStun = 0;
      Tick(boss);
    }
    EXPECT_EQ(boss->mAction, c.after) << (c.onPlayer ? "on the player" : "on another enemy");
    boss->Kill();
  }
}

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

// ---- The shell ----

TEST_F(Em031, TheShockColumnRisesTo200500And800) {
  CEm031* boss = Make();
  CEm031Shl00* column = CEm031Shl00::Create(boss, EM031_SHELL_COLUMN, 0, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_NE(column, nullptr);
  column->Move();  // set-up
  for (int f = 0; f < 3; ++f) column->Move();
  ASSERT_EQ(column->Step(), 1);
  ASSERT_EQ(column->mSphereCount, 3);
  for (int f = 0; f < 20; ++f) column->Move();
  const float expect[3] = {200.0f, 500.0f, 800.0f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(column->mSphereMatrix[i].m[3][1] + 160.0f, expect[i], 0.01f) << i;
}

TEST_F(Em031, TheEruptionBurstsAfterItsWarningAndNeedsItsBurstEffect) {
  CEm031* boss = Make();
  for (int difficulty : {0, 4}) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
    CEm031Shl00* eruption = CEm031Shl00::CreateAt(boss, EM031_SHELL_ERUPTION);
    eruption->Move();
    int frames = 0;
    while (eruption->Step() < 2 && frames < 200) {
      eruption->Move();
      ++frames;
    }
    EXPECT_EQ(frames, 3 + (difficulty == 0 ? 72 : 32)) << difficulty;
    EXPECT_EQ(eruption->mSphereCount, 4);
    for (int f = 0; f < 20; ++f) eruption->Move();
    const float expect[4] = {220.0f, 460.0f, 600.0f, 700.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(eruption->mSphereMatrix[i].m[3][1] - (2.0f - 180.0f), expect[i], 0.02f);
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
}

struct Em031NoBurst : Em031 {
  Em031NoBurst() { withBurst = false; }
};

// Without its burst effect the eruption bursts into nothing: no spheres rise.
TEST_F(Em031NoBurst, AnEruptionWithoutItsBurstEffectHasNoSpheres) {
  CEm031* boss = Make();
  CEm031Shl00* eruption = CEm031Shl00::CreateAt(boss, EM031_SHELL_ERUPTION);
  eruption->Move();
  for (int f = 0; f < 200 && eruption->Step() < 2; ++f) eruption->Move();
  ASSERT_EQ(eruption->Step(), 2);
  EXPECT_EQ(eruption->mSphereCount, 0);
  EXPECT_EQ(eruption->mCollision.GetActiveCount(), 0);
}

// An eruption ends once its effects have ended, also without its burst, when the warning (657) is
// the last one it waits for. The effects are held by weak reference: once the warning ended, the
// next effect made in its memory is neither waited for nor ended by the eruption.
TEST_F(Em031NoBurst, AnEruptionEndsOnceItsEffectsEndAndNotWithAStrangerInTheirMemory) {
  const test::ReuseAtOnce reuse;
  CEm031Shl00* eruption = CEm031Shl00::CreateAt(nullptr, EM031_SHELL_ERUPTION);
  ASSERT_NE(eruption, nullptr);
  eruption->Move();
  for (int f = 0; f < 200 && eruption->Step() < 3; ++f) eruption->Move();
  ASSERT_EQ(eruption->Step(), 3);
  EXPECT_EQ(eruption->mEffect[0].Get(), nullptr) << "no burst; the marker was ended at the burst";
  CWork* warning = eruption->mEffect[1].Get();
  ASSERT_NE(warning, nullptr) << "the warning runs";
  for (int f = 0; f < 5; ++f) eruption->Move();
  EXPECT_FALSE(eruption->IsGone()) << "it waits while the warning runs";
  const int list = warning->GetListIndex();
  warning->RequestKill();
  gWorkMove.MoveList(list);  // the ended warning dies,
  gWorkMove.MoveList(list);  // leaves its list and frees its memory
  // New effects fill the freed memory (the marker's first) until one takes the warning's.
  CEffectBase* stranger = nullptr;
  for (int n = 0; n < 8 && static_cast<CWork*>(stranger) != warning; ++n) {
    stranger = CEffectBase::Create(3, 657, nullptr, 0x10);
  }
  ASSERT_EQ(static_cast<CWork*>(stranger), warning) << "an effect made later takes the warning's memory";
  eruption->Move();
  EXPECT_TRUE(eruption->IsGone());
  EXPECT_FALSE(stranger->IsGone()) << "its end leaves the other effect running";
}

TEST_F(Em031, AThrownObjectStruckBackTurnsSpeedsUpAndShattersUnderARangedHit) {
  CEm031* boss = Make();
  boss->mThrowLink = 1;
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  thrown->Move();
  EXPECT_FLOAT_EQ(thrown->mSpeedFwd, 20.0f);
  SAttackStatus blow{};
  blow.hitType = 0;
  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  EXPECT_EQ(thrown->Step(), 1);
  EXPECT_FLOAT_EQ(thrown->mSpeedFwd, 21.0f);
  EXPECT_EQ(boss->mThrowLink, 2);
  EXPECT_EQ(static_cast<uint16_t>(thrown->mYaw), 0x8000);

  CEm031Shl00* spit = CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  PlacePlayer(kCentre, kCentre + 100.0f, 2000.0f);
  spit->Move();
  EXPECT_EQ(spit->mPitch, -0x3000) << "steep: clamped";
  PlacePlayer(kCentre, kCentre + 5000.0f, 0.0f);
  CEm031Shl00* flat = CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  flat->Move();
  EXPECT_EQ(flat->mPitch, -0x1000);

  CEm031Shl00* shattered = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  shattered->Move();
  SAttackStatus shot{};
  shot.hitType = 1;
  shot.element = 12;
  shattered->Damage(&shot, room.player.get(), nullptr);
  shattered->Move();
  EXPECT_TRUE(shattered->IsGone());
  EXPECT_EQ(boss->mThrowLink, 0);
}

// The thrown object ends while a mission's pause holds the boss but not its shells, and another
// object takes its memory: the boss must not take that one for its throw.
TEST_F(Em031, AThrownObjectWhoseMemoryAnotherTookIsNoLongerTheBosssThrow) {
  CEm031* boss = Make();
  const FVECTOR at{kCentre, 180.0f, kCentre, 1.0f};
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, at);
  ASSERT_NE(thrown, nullptr);
  boss->mThrowShell = CWorkRef::Of(thrown);
  boss->mThrowLink = 1;
  ASSERT_TRUE(boss->ThrowFlying());
  const uintptr_t was = test::Address(thrown);
  CEm031Shl00* stranger = nullptr;
  {
    test::PauseEnemiesOnly pause;
    stranger = test::EndAndReplace(thrown, [&] { world.Frames(1); },
                                   [&] { return CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, at); });
  }
  ASSERT_NE(stranger, nullptr) << "the thrown object was not freed";
  ASSERT_EQ(test::Address(stranger), was) << "the next object took the thrown object's memory";
  boss->mThrowLink = 1;  // an object ended from outside leaves the link as it was
  Tick(boss);
  EXPECT_FALSE(boss->ThrowFlying()) << "the boss follows another object as its throw";
}

// The object the player batted back (link 2) meets the boss's return blow: it turns again toward
// the player, 5 percent faster, with the outgoing collision (group 3, entry 5, attribute 0x30443)
// and the link 1; only a turn toward the boss pays the player style points. On its way back a
// ranged hit (attribute 12) turns it as well instead of shattering it.
TEST_F(Em031, TheBosssReturnBlowTurnsTheObjectBackAtThePlayer) {
  CEm031* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mThrowLink = 1;
  CEm031Shl00* thrown = CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, FVECTOR{kCentre, 180.0f, kCentre, 1.0f});
  ASSERT_NE(thrown, nullptr);
  thrown->Move();
  const CStylishCount* style = room.player->GetStylishCount();
  auto styleNow = [style] { return std::pair{style->mRank, style->mPoints}; };
  const auto before = styleNow();
  SAttackStatus blow{};
  blow.hitType = 0;
  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  ASSERT_EQ(boss->mThrowLink, 2);
  ASSERT_EQ(thrown->Step(), 1);
  EXPECT_NE(styleNow(), before) << "the turn toward the boss pays style points";
  EXPECT_EQ(thrown->mCollision.mGroup, 4);
  ASSERT_NE(thrown->mCollision.GetVolume(0), nullptr);
  EXPECT_EQ(thrown->mCollision.GetVolume(0)->mHitMask, 0x30104u) << "sent back, it meets the boss's side";
  const auto batted = styleNow();

  thrown->Damage(&blow, boss, nullptr);  // the return blow
  const float z = thrown->mPos.z;
  thrown->Move();
  EXPECT_EQ(thrown->Step(), 0);
  EXPECT_EQ(boss->mThrowLink, 1);
  EXPECT_EQ(static_cast<uint16_t>(thrown->mYaw), 0) << "heading away from the boss again";
  EXPECT_NEAR(thrown->mSpeedFwd, 20.0f * 1.05f * 1.05f, 1e-4f);
  EXPECT_NEAR(thrown->mPos.z - z, thrown->mSpeedFwd, 1e-3f) << "moves toward the player";
  EXPECT_EQ(thrown->mId, boss->mId) << "the striker's id";
  EXPECT_EQ(thrown->mCollision.mGroup, 3);
  EXPECT_EQ(thrown->mCollision.GetAttackStatus(), &kEm031Attacks[5]);
  ASSERT_NE(thrown->mCollision.GetVolume(0), nullptr);
  EXPECT_EQ(thrown->mCollision.GetVolume(0)->mHitMask, 0x30443u) << "flying out, it meets the player's side";
  EXPECT_EQ(styleNow(), batted) << "no points for a turn toward the player";

  thrown->Damage(&blow, room.player.get(), nullptr);
  thrown->Move();
  ASSERT_EQ(thrown->Step(), 1);
  SAttackStatus shot{};
  shot.hitType = 0;
  shot.element = 12;
  thrown->Damage(&shot, room.player.get(), nullptr);
  thrown->Move();
  EXPECT_FALSE(thrown->IsGone()) << "a ranged hit on the way back does not shatter it";
  EXPECT_EQ(thrown->Step(), 0) << "it turns it";
}

// ---- Through the factory ----

TEST_F(Em031, TheFactoryBuildsId52FromTheLoadedPackage) {
  // The arena's floor under the stations; the room frame resolves the collision frame.
  ASSERT_TRUE(test::SetArenaFloor(room, 0, 5000));
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  auto frames = [&](int n) {
    for (int k = 0; k < n; ++k) test::EnemyRoomFrame(room, world, player);
  };
  const int group = CFactoryEnemy::GetLoadGroup(EM031_ENEMY_ID);
  rigs::Em031Spec spec;
  spec.body = true;
  spec.frames[22] = 50.0f;  // the landing's motion reaches its strike (35) and its putting out (40)
  rigs::LoadedEnemyGroups groups({{group, formats::PackageOfItems(rigs::Em031Items(spec))}}, &room);
  ASSERT_TRUE(groups.Ready());
  SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID, kCentre, 0.0f, kCentre);
  CNonPlayer* made = CFactoryEnemy().Create(&record, groups.Package(group));
  auto* boss = dynamic_cast<CEm031*>(made);
  ASSERT_NE(boss, nullptr);
  frames(2);
  EXPECT_EQ(boss->CWork::mStep[0], 1);
  ASSERT_FALSE(boss->IsGone());
  EXPECT_EQ(station[3]->mBoss.Get(), boss);

  // Its own station lit but more than 400 from the point: it escapes the light.
  boss->mPos = FVECTOR{kCentre, 0.0f, kCentre - 500.0f, 1.0f};
  Light({6});
  std::vector<int> actions;
  for (int f = 0; f < 5 && (boss->mAction < 30 || boss->mAction > 34); ++f) {
    frames(1);
    actions.push_back(boss->mAction);
  }
  EXPECT_GE(boss->mAction, 30) << "escaping";
  EXPECT_LE(boss->mAction, 34);
  // Every station lit: the stun, then the leap back to the centre.
  Light({0, 1, 2, 3, 4, 5, 6});
  int f = 0;
  for (; f < 30 && boss->mAction != EM031_ACT_STUN_LIGHT; ++f) frames(1);
  EXPECT_EQ(boss->mAction, EM031_ACT_STUN_LIGHT);
  for (f = 0; f < 700 && boss->mAction == EM031_ACT_STUN_LIGHT; ++f) frames(1);
  EXPECT_TRUE(boss->mAction >= 16 && boss->mAction <= 18) << boss->mAction;
  // It lands at the centre and puts it out.
  for (f = 0; f < 300 && boss->mAction >= 16 && boss->mAction <= 18; ++f) {
    frames(1);
  }
  EXPECT_FALSE(boss->mAction >= 16 && boss->mAction <= 18) << "landed";
  EXPECT_NEAR(boss->mPos.x, kCentre, 50.0f);
  EXPECT_NEAR(boss->mPos.z, kCentre, 50.0f);
  EXPECT_EQ(station[6]->mLit, 0) << "the centre put out";
  // As the room it leaves: its enemies end before their package is let go.
  gWorkMove.KillAll();
  world.Frames(2);
}

// The glow and the aura end while an event holds the enemies and other effects take their
// memory: the boss's next frame and its showing or hiding them must not reach those.
TEST_F(Em031, EndedEffectsWhoseMemoryOthersTookAreNeitherShownNorHidden) {
  CEm031* boss = Make();
  CEffectBase* glow = boss->mGlowEffect.Get();
  CEffectBase* aura = boss->mAuraEffect.Get();
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(aura, nullptr);
  const uintptr_t at[2] = {test::Address(glow), test::Address(aura)};
  CEffectBase* stranger[2] = {};
  {
    test::PauseEnemies pause;
    stranger[0] = test::EndAndTakeOver(glow, [&] { world.Frames(1); });
    stranger[1] = test::EndAndTakeOver(aura, [&] { world.Frames(1); });
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(stranger[i], nullptr) << "effect " << i << " was not freed";
    ASSERT_EQ(test::Address(stranger[i]), at[i]) << "the effect heap gave effect " << i << "'s blocks to the next";
    stranger[i]->mHide = 0;
  }
  Tick(boss);
  boss->ShowGlow(false);
  boss->ShowAura(false);
  EXPECT_EQ(stranger[0]->mHide, 0) << "the glow's hiding reached another effect";
  EXPECT_EQ(stranger[1]->mHide, 0) << "the aura's hiding reached another effect";
}

}  // namespace
