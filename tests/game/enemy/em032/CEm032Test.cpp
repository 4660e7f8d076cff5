#include "game/enemy/em032/CEm032.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em032Package.h"
#include "tests/support/PackageFuzz.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/game/enemy/em032/Em032Fixture.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

using Em032Test = Em032Fixture;

// ---- Creation and set-up ----

TEST_F(Em032Test, CreateTakesEachModelsBonesAndRefusesSkeletonsThatDoNotFit) {
  struct Case {
    int body;
    int arm;
    bool made;
    bool poolReport;  // refused by the pool ("FALSE" from high/CWorkPull 253)
  } cases[] = {
      {40, 12, true, false},  {18, 10, true, false},  {41, 0, false, false}, {30, 13, false, false},
      {41, 12, false, true},  {17, 12, false, false}, {40, 9, false, false},
  };
  for (const Case& c : cases) {
    Em032PackageSpec spec;
    spec.bodyJoints = c.body;
    spec.armJoints = std::max(c.arm, 1);
    spec.armJointByte = c.arm;
    const int before = LiveEnemyWorks();
    AssertRecorder asserts;
    CEm032* boss = Make(spec);
    EXPECT_EQ(boss != nullptr, c.made) << c.body << "+" << c.arm;
    if (boss == nullptr) {
      EXPECT_EQ(LiveEnemyWorks(), before) << c.body << "+" << c.arm;
      EXPECT_GE(asserts.Count(), 1u);
      bool pool = false;
      for (const AssertReport& r : asserts.reports) pool |= r.expr == "FALSE" && r.file == "high/CWorkPull" && r.line == 253;
      EXPECT_EQ(pool, c.poolReport) << c.body << "+" << c.arm;
      continue;
    }
    EXPECT_EQ(boss->mBoneFrames.mNum, c.body + c.arm);
    EXPECT_NE(boss->mpBones[c.body - 1], nullptr);
    if (c.body < EM032_ARM_FIRST) {
      EXPECT_EQ(boss->mpBones[c.body], nullptr);
    }
    EXPECT_NE(boss->mpBones[EM032_ARM_FIRST + c.arm - 1], nullptr);
    EXPECT_EQ(boss->GetBone(c.body), nullptr);
    EXPECT_EQ(boss->CWork::mStep[0], 1);
    Drop(boss);
  }
}

TEST_F(Em032Test, DamagedPackagesAreRefusedAndRemoved) {
  for (int missing : {1, 3, 6, 7}) {
    Em032PackageSpec spec;
    spec.missing = missing;
    AssertRecorder asserts;
    CEm032* boss = Make(spec);
    if (boss != nullptr) {
      EXPECT_TRUE(boss->IsGone()) << missing;
      Drop(boss);
    }
    EXPECT_GE(asserts.Count(), 1u) << missing;
    world.Frames(1);
  }
  // A model item too short to hold its header.
  Em032PackageSpec spec;
  spec.mutate = [](std::vector<std::optional<PackageBytes>>& items) { items[2] = PackageBytes(12, 0); };
  AssertRecorder asserts;
  EXPECT_EQ(Make(spec), nullptr);
  EXPECT_TRUE(asserts.Saw("model items"));
}

// Packages cut short, with item offsets or the item count made wrong: refused and reported at the
// create or the set-up, or made and run for a few frames; nothing stays linked. Model B's joint
// count (byte 17 of item 2) reads 0 in the block's cleared tail, so every cut up to it is refused.
TEST_F(Em032Test, FuzzedPackagesAreRefusedOrRunWithoutReadingOutside) {
  const std::vector<uint8_t> good = Em032Items();
  const uint32_t block = LoadedEnemyFile(good, 0).get()->GetDataSize();
  const uint32_t modelBJoints = ReadU32LE(&good[8 + 4 * 2]) + 17;
  const auto create = [](SEnemyCreateData* record, SLoadOne* load) -> CWork* {
    return CEm032::CreateFrom(record, load);
  };
  for (const DamagedPackage& d : DamagedPackages(good, block, modelBJoints, {1, 2, 3, 6, 7})) {
    RunDamaged(world, d, create, EM032_ENEMY_ID);
  }
}

TEST_F(Em032Test, SetUpStartsTheDropInAboveTheRingWithItsVitalityAndBand) {
  struct Case {
    float difficulty;
    int band;
  } cases[] = {{0.0f, 0}, {699.9f, 0}, {700.0f, 1}, {899.9f, 1}, {900.0f, 2}};
  for (const Case& c : cases) {
    difficult.value = c.difficulty;
    CEm032* boss = Make();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->mBand, c.band) << c.difficulty;
    EXPECT_FLOAT_EQ(boss->Hp(), 18000.0f);
    EXPECT_FLOAT_EQ(boss->mHpMax, 18000.0f);
    EXPECT_EQ(boss->mKind, ACTOR_KIND_ENEMY);
    EXPECT_EQ(boss->mClass, 35);
    EXPECT_EQ(boss->mId, 53);
    EXPECT_EQ(boss->Action(), EM032_ACT_DROP_POSE);
    EXPECT_FLOAT_EQ(boss->mPos.y, 600.0f);
    EXPECT_NEAR(std::hypot(boss->mPos.x - 2500.0f, boss->mPos.z - 2500.0f), 500.0f, 0.05f);
    EXPECT_EQ(boss->mEndAtHalf, 0);
    // Model B's root hangs on bone 2 of model A.
    EXPECT_EQ(boss->mpBones[EM032_ARM_FIRST]->mpConstraint, &boss->mArmMount);
    EXPECT_EQ(boss->mArmMount.mpMatrix, boss->mpBones[2]->mpWorld);
    Drop(boss);
  }
}

TEST_F(Em032Test, PhaseAndBandEdges) {
  EXPECT_EQ(Em032PhaseFor(9000.01f), 0);
  EXPECT_EQ(Em032PhaseFor(9000.0f), 1);
  EXPECT_EQ(Em032PhaseFor(3000.01f), 1);
  EXPECT_EQ(Em032PhaseFor(3000.0f), 2);
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  for (const auto& [hp, phase] : {std::pair{9000.01f, 0}, std::pair{9000.0f, 1}, std::pair{3000.0f, 2}}) {
    boss->mDamageResult.hp = hp;
    Step(boss);
    EXPECT_EQ(boss->mPhase, phase) << hp;
  }
}

TEST_F(Em032Test, Room421EndsAtHalfWithoutRewardOrStartsAtHalfOnTheGround) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM032_ROOM_HALF);
  CEm032* ending = Make({}, 0, 0);
  ASSERT_NE(ending, nullptr);
  EXPECT_EQ(ending->mEndAtHalf, 1);
  Land(ending);
  ending->mDamageResult.hp = 9000.01f;
  Step(ending, 2);
  EXPECT_NE(ending->Action(), EM032_ACT_DEATH);
  ending->mDamageResult.hp = 9000.0f;
  room.event.mRewardOrb = 0;
  Step(ending, 2);
  EXPECT_EQ(ending->Action(), EM032_ACT_DEATH);
  EXPECT_EQ(room.event.mRewardOrb, 0);

  CEm032* half = Make({}, 0, 1);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->mEndAtHalf, 0);
  EXPECT_FLOAT_EQ(half->Hp(), 9000.0f);
  EXPECT_EQ(half->Action(), EM032_ACT_IDLE);
  EXPECT_FLOAT_EQ(half->mPos.y, EM032_GROUND);
  // 500 from the centre on the side away from the player (who stands at -z), facing the player.
  EXPECT_NEAR(half->mPos.x, 2500.0f, 0.5f);
  EXPECT_NEAR(half->mPos.z, 3000.0f, 0.5f);
  EXPECT_NEAR(std::abs(static_cast<int>(half->mFacing)), 32768, 2);
}

// ---- Frame step ----

TEST_F(Em032Test, HitStopFreezesThinkActionAndTablesButNotMatricesOrLights) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  Step(boss, 3);
  const float timer = boss->mActionTimer;
  const float light = boss->mLightTimer;
  boss->mHitStop = 5.0f;
  boss->mPos.x += 30.0f;
  Step(boss);
  EXPECT_FLOAT_EQ(boss->mActionTimer, timer);
  EXPECT_LT(boss->mLightTimer, light);
  EXPECT_FLOAT_EQ(boss->mRootMatrix.m[3][0], boss->mPos.x);
  Step(boss, 5);
  EXPECT_LT(boss->mActionTimer, timer);
}

TEST_F(Em032Test, LightKeysChangeEveryFiftyFramesAndPackTheirColours) {
  EXPECT_EQ(Em032PackColour(30.9f, 0.0f, 255.0f), 0x80FF001Eu);
  EXPECT_EQ(Em032PackColour(1.0f, 2.0f, 3.0f), 0x80030201u);
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  boss->mLightStep = 0;
  Step(boss, 25);
  EXPECT_EQ(boss->mLightKey, 0);
  // Halfway from key 0 (all 0) to key 1 (30, 0, 0, 50, 150, ...).
  EXPECT_NEAR(boss->mLight[0], 15.0f, 0.01f);
  EXPECT_NEAR(boss->mLight[4], 75.0f, 0.01f);
  Step(boss, 26);
  EXPECT_EQ(boss->mLightKey, 1);
  Step(boss, 102);
  EXPECT_EQ(boss->mLightKey, 0);  // after key 2 it wraps
}

TEST_F(Em032Test, HitFlashFadesOutOverSixtyFrames) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  boss->SetColour(3);
  Step(boss);
  EXPECT_EQ(boss->mColourMode, 4);
  Step(boss, 60);
  EXPECT_EQ(boss->mColourMode, 4);
  Step(boss);
  EXPECT_EQ(boss->mColourMode, 5);
  AssertRecorder asserts;
  boss->SetColour(6);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(boss->mColourMode, 5);
}

// ---- Decisions ----

TEST_F(Em032Test, ActionSubstitutionsFollowTheLastFourActions) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  struct Case {
    std::vector<int32_t> asked;
    int32_t last;
  } cases[] = {
      {{12, 12}, 0},          {{12, 0, 0, 0, 12}, 0}, {{12, 0, 0, 0, 0, 12}, 12}, {{13, 13, 13}, 14}, {{15, 15, 15}, 12},
      {{16, 0, 16, 16}, 17},  {{18, 18}, 15},          {{18, 0}, 0},        {{13, 13}, 13},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(boss->mPrevAction), std::end(boss->mPrevAction), -1);
    for (int32_t n : c.asked) boss->ChangeAction(n);
    EXPECT_EQ(boss->Action(), c.last) << c.asked.size();
  }
  AssertRecorder asserts;
  boss->ChangeAction(25);
  EXPECT_TRUE(asserts.Saw("Em032 mActionStatus Err."));
  EXPECT_EQ(boss->Action(), 13);
}

TEST_F(Em032Test, WithStateWordOneTheBossNeverGrabs) {
  CEm032* boss = Make({}, 1);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetStateCode(), 1);
  boss->ChangeAction(EM032_ACT_GRAB);
  EXPECT_EQ(boss->Action(), EM032_ACT_SWEEP_A);
}

TEST_F(Em032Test, ReactionsRaiseFlinchAndDeathRequests) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  // Band 0, phase 0: a flinch after more than 800 lost since the last flinch.
  boss->mDamageResult.hp = 18000.0f - 800.0f;
  boss->SetAction(0);
  EXPECT_EQ(boss->mReqFlinch, 0);
  EXPECT_EQ(boss->mColourMode, 3);
  boss->mDamageResult.hp = 18000.0f - 801.0f;
  boss->SetAction(10);
  EXPECT_EQ(boss->mReqFlinch, 1);
  boss->mReqFlinch = 0;
  boss->ChangeAction(EM032_ACT_FLINCH);
  boss->SetAction(1);
  EXPECT_EQ(boss->mReqFlinch, 0);
  boss->SetAction(21);
  EXPECT_EQ(boss->mReqDie, 1);
  AssertRecorder asserts;
  boss->SetAction(23);
  EXPECT_TRUE(asserts.Saw("false"));
}

// The AI's hit and death reactions ask the action state whether the body is in the air: it is
// through the drop-in and the fall; the death keeps what the action before it said.
TEST_F(Em032Test, TheDropInAndTheFallAreInTheAirForTheAi) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  IComActionState* state = static_cast<CCom*>(boss)->mpActionState;
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(boss->Action(), EM032_ACT_DROP_POSE);
  EXPECT_EQ(state->GetAirFlag(), 1);
  struct Case {
    int32_t action;
    int32_t air;
  } cases[] = {{EM032_ACT_FALL, 1}, {EM032_ACT_DEATH, 1}, {EM032_ACT_LAND, 0},
               {EM032_ACT_DEATH, 0}, {EM032_ACT_DIVE, 0},  {EM032_ACT_DROP_POSE, 1}};
  for (const Case& c : cases) {
    boss->ChangeAction(c.action);
    EXPECT_EQ(state->GetAirFlag(), c.air) << c.action;
  }
}

TEST_F(Em032Test, RequestsTurnIntoActionsOnlyFromTheirAllowedActions) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_FALL);
  boss->mReqDive = 1;
  EXPECT_FALSE(boss->TakeRequest());
  EXPECT_EQ(boss->mReqDive, 0);
  EXPECT_EQ(boss->Action(), EM032_ACT_FALL);
  boss->ChangeAction(EM032_ACT_IDLE);
  boss->mReqBack = 1;
  boss->mReqDive = 1;
  EXPECT_TRUE(boss->TakeRequest());
  EXPECT_EQ(boss->Action(), EM032_ACT_DIVE);
  EXPECT_EQ(boss->mReqBack, 1);  // only the first raised flag is taken
  boss->mPhase = 1;
  boss->ChangeAction(EM032_ACT_IDLE);
  boss->mReqBack = 0;
  boss->mReqSideMinus = 1;
  EXPECT_TRUE(boss->TakeRequest());
  EXPECT_EQ(boss->Action(), EM032_ACT_SIDE_B);
}

TEST_F(Em032Test, APlayerInFrontForLongerThanTheLimitBringsTheFrontSweep) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  boss->mFacing = 0;  // +z
  Player(2500.0f, -50.0f, 2500.0f + 600.0f);
  // Band 0 phase 0: front limit 40 frames, no grab or chase roll.
  Step(boss, 40);
  EXPECT_EQ(boss->mReqFront, 0);
  EXPECT_NE(boss->Action(), EM032_ACT_SWEEP_A);
  Step(boss, 3);
  EXPECT_EQ(boss->Action(), EM032_ACT_SWEEP_A);
  // Outside the range of 700 no cone holds the player.
  Player(2500.0f, -50.0f, 2500.0f + 701.0f);
  boss->ChangeAction(EM032_ACT_IDLE);
  Step(boss, 2);
  EXPECT_EQ(boss->mPlayerInCone, 0);
}

TEST_F(Em032Test, HitsAddToTheOutsideTimerBelowItsLimit) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mConeTime[EM032_CONE_OUT] = 10.0f;
  boss->AddOutsideConeTime();
  EXPECT_FLOAT_EQ(boss->mConeTime[EM032_CONE_OUT], 25.0f);
  boss->mPhase = 2;
  boss->mBand = 2;
  boss->AddOutsideConeTime();
  EXPECT_FLOAT_EQ(boss->mConeTime[EM032_CONE_OUT], 80.0f);
  boss->mConeTime[EM032_CONE_OUT] = 1000.0f;
  boss->AddOutsideConeTime();
  EXPECT_FLOAT_EQ(boss->mConeTime[EM032_CONE_OUT], 1000.0f);
}

TEST_F(Em032Test, WalkingStaysInsideTheArena) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mPos = FVECTOR{2999.0f, EM032_GROUND, 2999.0f, 1.0f};
  boss->mFacing = 8192;  // +x +z
  boss->AimForward();
  boss->mMoveSpeed = 2.0f;
  EXPECT_FALSE(boss->Walk(false, false));
  EXPECT_FLOAT_EQ(boss->mPos.x, 2999.0f);
  boss->mPos.x = 2500.0f;
  EXPECT_TRUE(boss->Walk(false, false));
  EXPECT_GT(boss->mPos.x, 2500.0f);
  EXPECT_FLOAT_EQ(boss->mPos.z, 2999.0f);
}

// ---- Dive and swarm ----

TEST_F(Em032Test, DiveSpendsItsBudgetEvenWhenMinionsCannotBeMade) {
  for (const auto& [difficulty, budget] : {std::pair{0.0f, 30}, std::pair{950.0f, 40}}) {
    difficult.value = difficulty;
    Em032PackageSpec spec;
    spec.minionJoints = 7;  // every minion create is refused
    CEm032* boss = Make(spec);
    ASSERT_NE(boss, nullptr);
    Land(boss, EM032_ACT_DIVE);
    Step(boss, 25);  // the dive motion ends: hidden, budget loaded
    ASSERT_EQ(boss->SubStep(), 1);
    EXPECT_EQ(boss->mHidden, 1);
    EXPECT_EQ(gEm032SpawnBudget, budget);
    // One attempt every 30 frames; a failed create still spends the budget.
    Step(boss, 31);
    EXPECT_EQ(gEm032SpawnBudget, budget - 1);
    Step(boss, 31);
    EXPECT_EQ(gEm032SpawnBudget, budget - 2);
    EXPECT_EQ(boss->mChildCount, 0);
    Drop(boss);
  }
  Em032ResetSpawnBudget();
  EXPECT_EQ(gEm032SpawnBudget, -1);
}

TEST_F(Em032Test, AfterTheBudgetTheBossReappearsFromAbove) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_DIVE);
  Step(boss, 25);
  gEm032SpawnBudget = 0;
  Step(boss, 2);
  ASSERT_EQ(boss->SubStep(), 2);
  Step(boss, 240);
  EXPECT_EQ(boss->Action(), EM032_ACT_DIVE);
  Step(boss, 3);
  EXPECT_EQ(boss->Action(), EM032_ACT_DROP_POSE);
  EXPECT_EQ(boss->mHidden, 0);
  EXPECT_FLOAT_EQ(boss->mPos.y, 600.0f);
}

// A minion removed on its own is freed by its list; the boss's next frame counts it gone and its
// slot takes the next minion, without the boss reading the freed minion.
TEST_F(Em032Test, AMinionFreedOnItsOwnLeavesItsSlotToTheNext) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss, EM032_ACT_DIVE);
  Step(boss, 25);
  ASSERT_EQ(boss->SubStep(), 1);
  gEm032SpawnBudget = 0;
  ASSERT_TRUE(boss->SpawnChild());
  ASSERT_TRUE(boss->SpawnChild());
  Step(boss, 1);
  const TWorkRef<CEm033> first = boss->mpChild[0].Get();
  ASSERT_FALSE(first.IsEmpty());
  first.GetLinked()->RequestKill();
  Step(boss, 2);
  ASSERT_EQ(first.GetLinked(), nullptr) << "the minion's memory went back";
  Step(boss, 1);
  EXPECT_TRUE(boss->mpChild[0].IsEmpty());
  EXPECT_EQ(boss->mChildUsed[0], 0);
  EXPECT_EQ(boss->mChildCount, 1);
  ASSERT_TRUE(boss->SpawnChild());
  ASSERT_NE(boss->mpChild[0].Get(), nullptr);
  EXPECT_EQ(boss->mpChild[0].Get()->mSlot, 0);
  EXPECT_EQ(boss->mChildCount, 2);
  Em032ResetSpawnBudget();
}

TEST_F(Em032Test, FormationPointsOnTheRingAndTheSpokes) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Player(0.0f, 0.0f, 0.0f);
  boss->mSwarmAngle = 0;
  const float kTurn = 6.2831855f / 65536.0f;
  boss->mFormation = 0;
  for (int s : {0, 1, 5, 15}) {
    const FVECTOR p = boss->GetFormationPoint(s);
    const float a = static_cast<float>((65535 / 16) * s) * kTurn;
    EXPECT_NEAR(p.x, 200.0f * std::sin(a), 0.01f) << s;
    EXPECT_NEAR(p.z, 200.0f * std::cos(a), 0.01f) << s;
  }
  boss->mFormation = 1;
  const FVECTOR spoke = boss->GetFormationPoint(5);  // (5 mod 4) x 16384, 200 + 150 x (5 / 4)
  EXPECT_NEAR(spoke.x, 350.0f, 0.01f);
  EXPECT_NEAR(spoke.z, 0.0f, 0.01f);
}

TEST_F(Em032Test, SwarmCommandsComeFromTheRandomNumberModuloTen) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  constexpr uint8_t kExpected[10] = {1, 1, 1, 2, 2, 2, 3, 3, 4, 4};
  for (int round = 0; round < 12; ++round) {
    boss->mSwarmOn = 1;
    boss->mSwarmTimer = 100.0f;
    boss->mSwarmCommand = 0;
    boss->mCommandTimer = 0.5f;
    CMtRandom copy = gMtRandom;
    const uint32_t r = copy.GetU32();
    boss->UpdateSwarm();
    EXPECT_EQ(boss->mSwarmCommand, kExpected[r % 10]) << r;
    EXPECT_FLOAT_EQ(boss->mCommandTimer, 3.0f);
  }
  // A command lasts until its timer runs out, then the swarm waits the interval.
  boss->mCommandTimer = 0.5f;
  boss->UpdateSwarm();
  EXPECT_EQ(boss->mSwarmCommand, 0);
  EXPECT_FLOAT_EQ(boss->mCommandTimer, 240.0f);
}

// ---- Death ----

TEST_F(Em032Test, DeathPaysTheRewardAndEndsWithTheBodyTable) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  room.event.mRewardOrb = 0;
  room.event.mRewardStyle = 0.0f;
  boss->mDamageResult.hp = 0.0f;
  boss->SetAction(20);
  Step(boss, 2);
  EXPECT_EQ(boss->Action(), EM032_ACT_DEATH);
  EXPECT_EQ(room.event.mRewardOrb, static_cast<int32_t>(boss->ScaleOrbAmount(18000)));
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  for (int i = 0; i < 60 && !boss->IsGone(); ++i) world.Frames(1);
  EXPECT_TRUE(boss->IsGone());
}

}  // namespace

namespace {

using namespace test;

// A boss on the ground that starts its grab with the player `reach` in front of its hand (+z),
// the player's vitality at 10000.
struct Em032GrabTest : Em032Fixture {
  CEm032* Grabbing(float reach) {
    CEm032* boss = Make();
    if (boss == nullptr) return nullptr;
    Land(boss);
    Step(boss, 1);
    const FMATRIX* hand = boss->EntryMatrix(EM032_HAND_ENTRY);
    if (hand == nullptr) return nullptr;
    room.player->mDamageResult.hp = 10000.0f;
    Player(hand->m[3][0], hand->m[3][1], hand->m[3][2] + reach);
    boss->mFacing = 0;
    boss->ChangeAction(EM032_ACT_GRAB);
    return boss;
  }
  // The first volume of the arm of a boss that has come to hold the player (null otherwise).
  CCollision* HoldingHand() {
    CEm032* boss = Grabbing(100.0f);
    if (boss == nullptr) return nullptr;
    Step(boss, 3);
    if (boss->Action() != EM032_ACT_HOLD) return nullptr;
    holder = boss;
    CCollision* hand = nullptr;
    for (int slot = 0; slot < COLLISION_MGR_SLOTS && hand == nullptr; ++slot) hand = boss->mColArm.GetVolume(slot);
    return hand;
  }
  CEm032* holder = nullptr;
};

TEST_F(Em032GrabTest, AGrabWithinReachOfTheHandHoldsThePlayerAtTheHandAndDrainsThem) {
  // Band 0, phase 0: reach 150 from the hand.
  CEm032* boss = Grabbing(149.0f);
  ASSERT_NE(boss, nullptr);
  Step(boss, 2);
  ASSERT_EQ(boss->Action(), EM032_ACT_HOLD);
  Step(boss, 2);
  const FMATRIX* hand = boss->EntryMatrix(EM032_HAND_ENTRY);
  // Facing 0: the offset (100, -80, -110) is not turned.
  EXPECT_NEAR(room.player->mPos.x, hand->m[3][0] + 100.0f, 1.0f);
  EXPECT_NEAR(room.player->mPos.y, hand->m[3][1] - 80.0f, 1.0f);
  EXPECT_NEAR(room.player->mPos.z, hand->m[3][2] - 110.0f, 1.0f);
  EXPECT_FLOAT_EQ(room.player->Rotation().x, -0.34906584f);
  // After 60 frames the drain: 5 a frame.
  Step(boss, 60);
  ASSERT_EQ(boss->Action(), EM032_ACT_HOLD);
  ASSERT_EQ(boss->SubStep(), 2);
  const float before = room.player->mDamageResult.hp;
  Step(boss, 4);
  EXPECT_NEAR(room.player->mDamageResult.hp, before - 4 * 5.0f, 0.01f);
  // The player leaving the caught state ends the hold.
  room.player->mDamageResult.hp = 0.0f;
  Step(boss, 1);
  EXPECT_EQ(boss->Action(), EM032_ACT_RELEASE);
  EXPECT_FLOAT_EQ(room.player->Rotation().x, 0.0f);
}

TEST_F(Em032GrabTest, APlayerOutOfReachIsNotGrabbed) {
  CEm032* boss = Grabbing(151.0f);
  ASSERT_NE(boss, nullptr);
  Step(boss, 1);
  EXPECT_EQ(boss->Action(), EM032_ACT_GRAB);
  EXPECT_EQ(boss->mGrabTicket, 0);
}

// Once the drain has begun, a blow on the hand (a struck arm volume) breaks the hold: the player's
// tilt is cleared and the boss lets go.
TEST_F(Em032GrabTest, AStruckHandBreaksTheHoldOnceTheDrainHasBegun) {
  CEm032* boss = Grabbing(100.0f);
  ASSERT_NE(boss, nullptr);
  Step(boss, 2);
  ASSERT_EQ(boss->Action(), EM032_ACT_HOLD);
  const auto strike = [&] {
    int struck = 0;
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      if (CCollision* volume = boss->mColArm.GetVolume(slot)) {
        volume->mResult |= 1u;
        ++struck;
      }
    }
    return struck;
  };
  Step(boss, 61);
  ASSERT_EQ(boss->Action(), EM032_ACT_HOLD);
  ASSERT_EQ(boss->SubStep(), 2);
  EXPECT_FLOAT_EQ(room.player->Rotation().x, -0.34906584f);
  ASSERT_GE(strike(), 1);
  Step(boss, 1);
  EXPECT_EQ(boss->Action(), EM032_ACT_RELEASE);
  EXPECT_FLOAT_EQ(room.player->Rotation().x, 0.0f);
}

// The hold turns the player to face away from the boss: his yaw becomes the boss's facing less
// 32767, and his own frame, which builds his turn from his yaw, keeps him so.
TEST_F(Em032GrabTest, TheHeldPlayerIsTurnedByHisYaw) {
  fake::PlayerData data;
  data.Give(room.player.get());
  room.player->mYaw = 0x2000;
  CEm032* boss = Grabbing(100.0f);
  ASSERT_NE(boss, nullptr);
  boss->mFacing = 0x1000;
  Step(boss, 4);
  ASSERT_EQ(boss->Action(), EM032_ACT_HOLD);
  const auto yaw = static_cast<int16_t>(boss->mFacing - 32767);
  EXPECT_EQ(room.player->mYaw, yaw);
  room.player->mStep[0] = 1;
  room.player->Move();
  EXPECT_NEAR(room.player->Rotation().y, static_cast<float>(yaw) * 6.2831855f / 65536.0f, 1e-4f);
}

// The arm's volumes meet the player alone: a body of the player's group on the holding hand is
// reported on it, a gimmick's body on the same spot is not.
TEST_F(Em032GrabTest, TheArmMeetsThePlayerAlone) {
  CCollision* hand = HoldingHand();
  ASSERT_NE(hand, nullptr);
  const FVECTOR at = hand->mCentre;
  CollisionActor player{0, {{COLLISION_ENTRY_PUSH, Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
  CollisionActor gimmick{4, {{COLLISION_ENTRY_PUSH, Sphere(50.0f)}}, ACTOR_KIND_STAGE};
  for (CollisionActor* a : {&player, &gimmick}) {
    a->manager.mPushWeight = 0;  // probes: a touch is reported, nobody pushed
    a->Place(0, at.x, at.y, at.z);
    ASSERT_NE(a->Activate(0), nullptr);
  }
  uint32_t touched = 0;
  EnemyRoomFrame(room, world, {&player, &gimmick}, [&] { touched = hand->mResult; });
  EXPECT_NE(touched & 0x1000u, 0u) << "the player's body";
  EXPECT_EQ(touched & 0x10000u, 0u) << "no gimmick's body";
}

// The player's body pressed into the holding hand gives way alone: the arm is not shoved. The
// body's volumes are of the same firm kind.
TEST_F(Em032GrabTest, ThePlayersBodyGivesWayToTheArm) {
  CCollision* hand = HoldingHand();
  ASSERT_NE(hand, nullptr);
  CEm032* boss = holder;
  const FVECTOR at = hand->mCentre;
  CollisionActor player{0, {{COLLISION_ENTRY_PUSH, Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
  player.Place(0, at.x + hand->mWorld.sphere.radius + 20.0f, at.y, at.z);  // sunk 20 into its side
  ASSERT_NE(player.Activate(0), nullptr);
  FVECTOR shoved{};
  EnemyRoomFrame(room, world, {&player}, [&] {
    const FMATRIX& m = boss->mColArm.mCorrection[0];
    shoved = FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
  });
  EXPECT_NEAR(player.Moved().x, 20.0f, 0.01f) << "the player gives way by the whole overlap";
  EXPECT_EQ(std::fabs(shoved.x) + std::fabs(shoved.y) + std::fabs(shoved.z), 0.0f) << "the arm is not shoved";
  EXPECT_EQ(boss->mColBody.mPushWeight, 12);
}

// The rolls once a cone timer passes its limit (grab, then turn-chase) and once the outside timer
// passes its limit (volley, then turn-chase), by band and phase. A turn-chase that wins clears what
// the first roll raised. The rolls' random numbers come from a twin of the shared generator.
TEST_F(Em032Test, ConeAndOutsideRollsRaiseGrabVolleyOrTurnChaseByBandAndPhase) {
  CEm032* boss = Make();
  ASSERT_NE(boss, nullptr);
  Land(boss);
  boss->ChangeAction(EM032_ACT_IDLE);
  ASSERT_EQ(boss->Action(), EM032_ACT_IDLE);
  boss->mFacing = 0;  // +z
  constexpr float kGrab[3][3] = {{0, 30, 50}, {0, 35, 55}, {0, 40, 55}};
  constexpr float kChaseCone[3][3] = {{0, 5, 8}, {0, 8, 10}, {0, 10, 15}};
  constexpr float kVolley[3][3] = {{20, 30, 40}, {30, 40, 40}, {30, 40, 40}};
  constexpr float kChaseOutside[3][3] = {{0, 15, 20}, {0, 20, 30}, {0, 30, 40}};
  CMtRandom twin;
  int grabs = 0, volleys = 0, chases = 0;
  for (int band = 0; band < 3; ++band) {
    for (int phase = 0; phase < 3; ++phase) {
      for (uint32_t seed = 1; seed <= 24; ++seed) {
        for (bool inCone : {true, false}) {
          boss->mBand = static_cast<uint8_t>(band);
          boss->mPhase = static_cast<uint8_t>(phase);
          boss->mReqFront = boss->mReqSideMinus = boss->mReqSidePlus = boss->mReqBack = 0;
          boss->mReqGrab = boss->mReqTurnChase = boss->mReqVolley = 0;
          std::fill(std::begin(boss->mConeTime), std::end(boss->mConeTime), 0.0f);
          Player(boss->mPos.x, boss->mPos.y, boss->mPos.z + (inCone ? 600.0f : 701.0f));
          boss->mConeTime[inCone ? EM032_CONE_FRONT : EM032_CONE_OUT] = 999.0f;
          gMtRandom.SetSeed(seed);
          twin.SetSeed(seed);
          const float first = twin.GetFloat() * 100.0f;
          const float second = twin.GetFloat() * 100.0f;
          boss->UpdateCones();
          const std::string at = std::to_string(band) + "/" + std::to_string(phase) + " seed " + std::to_string(seed);
          if (inCone) {
            const bool chase = second < kChaseCone[band][phase];
            const bool grab = !chase && first < kGrab[band][phase];
            EXPECT_EQ(boss->mReqTurnChase, chase ? 1 : 0) << at;
            EXPECT_EQ(boss->mReqGrab, grab ? 1 : 0) << at;
            EXPECT_EQ(boss->mReqFront, chase || grab ? 0 : 1) << at;
            grabs += grab;
            chases += chase;
          } else {
            const bool chase = second < kChaseOutside[band][phase];
            const bool volley = !chase && first < kVolley[band][phase];
            EXPECT_EQ(boss->mReqTurnChase, chase ? 1 : 0) << at;
            EXPECT_EQ(boss->mReqVolley, volley ? 1 : 0) << at;
            EXPECT_FLOAT_EQ(boss->mConeTime[EM032_CONE_OUT], 0.0f) << at;
            volleys += volley;
            chases += chase;
          }
        }
      }
    }
  }
  // The seeds reach every outcome.
  EXPECT_GT(grabs, 0);
  EXPECT_GT(volleys, 0);
  EXPECT_GT(chases, 0);
}

}  // namespace
