#include "game/enemy/em034/CEm034.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/enemy/CFactoryEnemy.h"
#include "game/event/CEventMission.h"
#include "high/motion/CBone.h"
#include "tests/game/enemy/em034/Em034Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CharTableWriter.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/PackageFuzz.h"
#include "rigs/SoundCapture.h"
#include "mw/MSE/MseGrm.h"
#include "game/player/CStylishCount.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

using Em034Test = Em034Fixture;

// A package whose table (4, 50) of the burst (action 133) turns the burst on at frame 2 and off at
// frame `off`.
Em034PackageSpec BurstPackage(int16_t off) {
  Em034PackageSpec spec;
  spec.programs[{4, 50}] = CharProgram()
                               .Motion(0, 0)
                               .End(2, 0)
                               .Triggers(0, {1, 0, 0, 0, 0})
                               .End(off, 0)
                               .Triggers(0, {2, 0, 0, 0, 0})
                               .End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  spec.motionFrames = 2.0f * off;
  return spec;
}

// ---- Creation and set-up ----

TEST_F(Em034Test, CreateTakesTheFixedBoneRunsAndRefusesPackagesThatDoNotFit) {
  {
    CEm034* boss = Make();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->mBoneFrames.mNum, 42);
    for (int entry : {0, 22, 23, 31, 32, 34, 35, 36, 37, 40, 41}) EXPECT_NE(boss->mpBones[entry], nullptr) << entry;
    EXPECT_NE(boss->GetBone(22), nullptr);
    EXPECT_EQ(boss->GetBone(23), nullptr);
    EXPECT_EQ(boss->CWork::mStep[0], 1);
  }
  // Joints: body, hair, weapons 0..4, rider body, rider hair.
  struct Case {
    int model;
    int joints;
  } cases[] = {
      {0, 24}, {1, 10}, {2, 4}, {2, 2}, {3, 2}, {5, 5}, {6, 2}, {0, 200},  // a run overflows or lacks a named bone
      {7, 22}, {8, 8},                                          // rider and normal models differ
  };
  for (const Case& c : cases) {
    Em034PackageSpec spec;
    spec.joints[c.model] = c.joints;
    const int before = LiveEm034Works();
    AssertRecorder asserts;
    EXPECT_EQ(Make(spec), nullptr) << c.model << ": " << c.joints;
    EXPECT_EQ(LiveEm034Works(), before);
    EXPECT_GE(asserts.Count(), 1u);
  }
}

TEST_F(Em034Test, DamagedPackagesAreRefusedAndNothingIsLinked) {
  for (int missing : {1, 12, 15, 16, 27, 28, 32, 34}) {
    Em034PackageSpec spec;
    spec.missing = missing;
    const int before = LiveEm034Works();
    AssertRecorder asserts;
    EXPECT_EQ(Make(spec), nullptr) << missing;
    EXPECT_EQ(LiveEm034Works(), before) << missing;
    EXPECT_GE(asserts.Count(), 1u) << missing;
  }
  // A package cut short: the items past its end are not read.
  {
    std::vector<uint8_t> bytes = Em034Items();
    bytes.resize(bytes.size() / 2);
    LoadedEnemyFile file(bytes, 0);
    SEnemyCreateData record = EnemyRecord(EM034_ENEMY_ID, 2500.0f, 1.0f, 1126.0f);
    AssertRecorder asserts;
    EXPECT_EQ(CEm034::CreateFrom(&record, file.get()), nullptr);
    EXPECT_GE(asserts.Count(), 1u);
  }
  // A model item cut short: its header does not hold the joint count.
  Em034PackageSpec spec;
  spec.mutate = [](std::vector<std::optional<PackageBytes>>& items) { items[20] = PackageBytes(8, 0); };
  AssertRecorder asserts;
  EXPECT_EQ(Make(spec), nullptr);
  EXPECT_GE(asserts.Count(), 1u);
}

TEST_F(Em034Test, SetupGivesTheBossItsStartingState) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  float hp = 0.0f;
  float hpMax = 0.0f;
  boss->GetHp(&hp);
  boss->GetHpMax(&hpMax);
  EXPECT_FLOAT_EQ(hp, 4000.0f);
  EXPECT_FLOAT_EQ(hpMax, 4000.0f);
  EXPECT_EQ(boss->mThinkNo, 29);
  EXPECT_EQ(boss->mActionNo, EM034_ACT_NONE);
  EXPECT_EQ(boss->mHandGunBulletNum, 32);
  EXPECT_EQ(boss->mMachineGunBulletNum, 50);
  EXPECT_EQ(boss->mGunHand, 1);
  EXPECT_EQ(boss->mRing, 1);
  EXPECT_EQ(boss->mCollision.mGroup, 2);
  EXPECT_EQ(boss->mAlly, 0);
  EXPECT_EQ(boss->mFlinch.mEnable, 0);
  EXPECT_EQ(boss->GetBone(2)->mpConstraint, &boss->mFlinch);
  // Every weapon starts holstered on its joint.
  EXPECT_EQ(boss->mWeaponFollow[0].mpMatrix, boss->BoneMatrix(3));
  EXPECT_EQ(boss->mWeaponFollow[3].mpMatrix, boss->BoneMatrix(19));
  EXPECT_EQ(boss->mpBones[23]->mpConstraint, &boss->mHairFollow);
  EXPECT_EQ(boss->mHairFollow.mpMatrix, boss->BoneMatrix(5));
}

TEST_F(Em034Test, AllyModeHasNoGaugeFightsInGroupZeroAndStartsAtThink48) {
  CEm034* boss = Make({}, 1);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mAlly, 1);
  EXPECT_TRUE(boss->mGauge.IsEmpty());
  EXPECT_EQ(boss->mCollision.mGroup, 0);
  EXPECT_EQ(boss->mThinkNo, 48);
  CEm034* other = Make({}, 2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->mAlly, 0);
}

TEST_F(Em034Test, TheRiderSetFollowsThePlayersTypeAndLook) {
  struct Case {
    int type;
    int look;
    bool rider;
  } cases[] = {{0, 4, true}, {0, 5, true}, {0, 7, true}, {0, 6, false}, {0, 0, false}, {3, 1, true},
               {3, 3, true}, {3, 4, true}, {3, 2, false}, {1, 4, false}, {2, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(Em034RiderFor(c.type, c.look), c.rider) << c.type << "/" << c.look;

  room.player->mId = 0;
  room.player->mCostume = 7;
  CEm034* rider = Make();
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->mRider, 1);
  room.player->mCostume = 6;
  CEm034* normal = Make();
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->mRider, 0);
  room.player->mCostume = 0;
}

TEST_F(Em034Test, TheLevelIndexStaysWithinTheFourLevelTables) {
  struct Case {
    float difficulty;
    int level;
  } cases[] = {{0.0f, 0}, {299.9f, 0}, {300.0f, 1}, {499.9f, 1}, {500.0f, 2}, {800.0f, 3}, {1200.0f, 3}, {5000.0f, 3}};
  for (const Case& c : cases) {
    difficult.value = c.difficulty;
    CEm034* boss = Make();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->mLevel, c.level) << c.difficulty;
  }
}

TEST_F(Em034Test, TheFactoryBuildsClassThirtySeven) {
  Em034Package package;
  SEnemyCreateData record = EnemyRecord(EM034_ENEMY_ID, 2500.0f, 1.0f, 1126.0f);
  auto* boss = static_cast<CEm034*>(CEm034::CreateFrom(&record, package.get()));
  ASSERT_NE(boss, nullptr);
  made.push_back(boss);
  EXPECT_EQ(CFactoryEnemy::GetClassCode(EM034_ENEMY_ID), 37);
  const SEnemyClassTable* table = CFactoryEnemy::SetClassTable(nullptr);
  CFactoryEnemy::SetClassTable(table);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->create[37], &CEm034::Create);
}

// ---- Arena queries ----

TEST_F(Em034Test, TheNearestCheckPointPrefersTheInnerRingOnATie) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  struct Case {
    float x, z;
    int ring;
    int index;
  } cases[] = {
      {2500.0f, 1424.5f, 0, 0},  // 298.5 from both rings
      {2500.0f, 1424.0f, 1, 0},  // outer strictly nearer
      {2500.0f, 3600.0f, 1, 8},  {1300.0f, 2400.0f, 1, 4}, {1900.0f, 2450.0f, 0, 4}, {3000.0f, 2000.0f, 0, 14},
  };
  for (const Case& c : cases) {
    boss->mPos = FVECTOR{c.x, 1.0f, c.z, 1.0f};
    EXPECT_EQ(boss->NearestCheckPoint(), c.index) << c.x << "," << c.z;
    EXPECT_EQ(boss->mRing, c.ring) << c.x << "," << c.z;
  }
}

TEST_F(Em034Test, RingStepsWrapAndTheSideOfTheCentreFollowsTheCrossProduct) {
  EXPECT_EQ(Em034NextCheckPoint(0, 1), 15);
  EXPECT_EQ(Em034NextCheckPoint(15, 0), 0);
  EXPECT_EQ(Em034NextCheckPoint(3, 0), 4);
  EXPECT_EQ(Em034NextCheckPoint(3, 1), 2);
  const FVECTOR boss{3500.0f, 0.0f, 2400.0f, 1.0f};
  EXPECT_TRUE(Em034SideOfCentre(FVECTOR{2500.0f, 0.0f, 3400.0f, 1.0f}, boss));
  EXPECT_FALSE(Em034SideOfCentre(FVECTOR{2500.0f, 0.0f, 1400.0f, 1.0f}, boss));
  EXPECT_TRUE(Em034SideOfCentre(FVECTOR{2500.0f, 0.0f, 2400.0f, 1.0f}, boss));  // 0 counts
  EXPECT_EQ(Em034PhaseFor(2640.1f, 4000.0f), 0);
  EXPECT_EQ(Em034PhaseFor(2639.9f, 4000.0f), 1);
  EXPECT_EQ(Em034PhaseFor(1320.1f, 4000.0f), 1);
  EXPECT_EQ(Em034PhaseFor(1319.9f, 4000.0f), 2);
}

TEST_F(Em034Test, TheShelfIsTheNearestToThePlayerOrItsNearerNeighbourForEvenBullets) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  struct Case {
    float x, z;
    int bullets;
    int shelf;
  } cases[] = {
      {2500.0f, 3353.0f, 31, 2},  // odd: the nearest
      {2500.0f, 3353.0f, 32, 3},  // even, a tie between 1 and 3: number + 1
      {2400.0f, 3353.0f, 32, 1},  // even: the nearer neighbour
      {2100.0f, 1500.0f, 0, 4},   // shelf 0's neighbours wrap to 4 (nearer than 1)
      {2900.0f, 1500.0f, 2, 0},   // shelf 4's neighbours wrap to 0 (nearer than 3)
  };
  for (const Case& c : cases) {
    Player(c.x, 0.0f, c.z);
    boss->mHandGunBulletNum = c.bullets;
    EXPECT_EQ(boss->ChooseShelf(), c.shelf) << c.x << "," << c.z << " " << c.bullets;
  }
}

// ---- Requests ----

TEST_F(Em034Test, HitReactionsFollowTheThinkTheActionAndTheStaggerTime) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  // Reactions 2 and 3 are ignored during the wire escape and on the shelf.
  for (int think : {29, 30}) {
    boss->mThinkNo = think;
    boss->SetAction(2);
    EXPECT_EQ(boss->mThinkNo, think);
  }
  boss->mThinkNo = 23;
  boss->mLevel = 1;
  boss->SetAction(3);
  EXPECT_EQ(boss->mThinkNo, 31);
  boss->mThinkNo = 23;
  boss->mLevel = 2;
  boss->SetAction(2);
  EXPECT_EQ(boss->mThinkNo, 32);
  boss->mThinkNo = 23;
  boss->mEmptyTriggerCount = 3;
  boss->SetAction(2);
  EXPECT_EQ(boss->mThinkNo, 31);

  // A stagger chain stops restarting after 180 frames of staggering.
  boss->ChangeAction(42);
  boss->mThinkNo = 23;
  boss->mStaggerTimer = 179.9f;
  boss->SetAction(8);
  EXPECT_EQ(boss->mThinkNo, 41);
  boss->mThinkNo = 23;
  boss->mStaggerTimer = 180.0f;
  boss->SetAction(8);
  EXPECT_EQ(boss->mThinkNo, 23);
  // The heavy staggers alternate.
  boss->mStaggerTimer = 0.0f;
  boss->ChangeAction(123);
  boss->SetAction(8);
  const int32_t first = boss->mThinkNo;
  boss->SetAction(8);
  EXPECT_EQ(first, 42);
  EXPECT_EQ(boss->mThinkNo, 43);
  // Any other action flinches body joint 2 for 10 frames.
  boss->ChangeAction(0);
  boss->mThinkNo = 23;
  boss->SetAction(8);
  EXPECT_EQ(boss->mThinkNo, 23);
  EXPECT_EQ(boss->mFlinch.mEnable, 1);
  EXPECT_FLOAT_EQ(boss->mFlinch.mDuration, 10.0f);
}

TEST_F(Em034Test, DodgesGoByTheTurnToTheTarget) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  struct Case {
    int degrees;
    int think;
  } cases[] = {{0, 37}, {30, 37}, {45, 36}, {-45, 36}, {46, 38}, {135, 38}, {-90, 39}, {-134, 39}, {-135, 36}, {180, 36}};
  for (const Case& c : cases) {
    boss->mFacing = 0;
    boss->mTargetAngle = static_cast<uint16_t>(static_cast<int16_t>(std::lround(c.degrees * 65536.0 / 360.0)));
    boss->mThinkNo = 23;
    boss->Dodge();
    EXPECT_EQ(boss->mThinkNo, c.think) << c.degrees;
    EXPECT_GT(boss->mAttackDesire, 100.0f);
  }
}

TEST_F(Em034Test, ShotsClashOnlyWhileAimingWithBulletsAndAnAllyNeverLosesVitality) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  SAttackStatus shot{};
  shot.hitType = 1;
  shot.damage = 100.0f;
  CStylishCount* count = room.player->GetStylishCount();
  const float start = count->mPoints + static_cast<float>(count->mRank) * (STYLISH_RANK_POINTS - STYLISH_RESTART_POINTS);
  const auto style = [&] {
    return count->mPoints + static_cast<float>(count->mRank) * (STYLISH_RANK_POINTS - STYLISH_RESTART_POINTS) - start;
  };
  boss->ChangeAction(52);  // aimed: hits of both modes are dodged
  boss->mAiming = 1;
  boss->mThinkNo = 24;
  boss->DamagePart(&shot, nullptr, nullptr, 0);
  EXPECT_EQ(boss->mHandGunBulletNum, 31);
  EXPECT_EQ(boss->mThinkNo, 24);
  EXPECT_NEAR(style(), 100.0f, 0.01f);  // the clash pays the parry's style
  boss->mHandGunBulletNum = 0;
  boss->DamagePart(&shot, nullptr, nullptr, 0);
  EXPECT_GE(boss->mThinkNo, 36);
  EXPECT_LE(boss->mThinkNo, 39);

  CEm034* ally = Make({}, 1);
  ASSERT_NE(ally, nullptr);
  ally->ChangeAction(42);  // hits of mode 0 are taken
  SAttackStatus blow{};
  blow.hitType = 0;
  blow.damage = 500.0f;
  ally->mAllyCharge = 70.0f;
  ally->DamagePart(&blow, nullptr, nullptr, 0);
  ally->DamagePart(&blow, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(ally->mAllyCharge, 0.0f);
  ally->DamagePart(&blow, nullptr, nullptr, 0);
  float hp = 0.0f;
  ally->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, ally->mHpMax);  // no hit lowers her vitality
  ally->mAllyCharge = 120.0f;
  ally->DamagePart(&blow, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(ally->mAllyCharge, 70.0f);
  // A blow above her whole vitality neither lowers it nor ends her.
  blow.damage = 100000.0f;
  ally->DamagePart(&blow, nullptr, nullptr, 0);
  ally->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, ally->mHpMax);
  EXPECT_NE(ally->mState, COM_STATE_FINAL);
}

// A blow that lands on her body through the collision frame goes to her hit entry. Aiming, she
// dodges a blow (thinks 36 to 39) and keeps her vitality; as an ally she takes an enemy's blow, loses
// no vitality and has her charge cut by 50.
TEST_F(Em034Test, BlowsOnHerBodyGoToHerHitEntry) {
  struct Case {
    const char* name;
    int32_t word40;
    int32_t action;
    int group;
    uint8_t kind;
  } cases[] = {{"dodged", 0, 52, 0, ACTOR_KIND_PLAYER}, {"ally", 1, 42, 2, ACTOR_KIND_ENEMY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEm034* boss = Make({}, c.word40);
    ASSERT_NE(boss, nullptr);
    boss->ChangeAction(c.action);  // its table switches the body volume on
    boss->mAiming = 0;
    boss->mThinkNo = 24;
    boss->mAllyCharge = 70.0f;
    boss->mHitStop = 5.0f;  // her think holds still through the hit's frame
    CollisionActor blade{c.group, {{COLLISION_ENTRY_ATTACK, Sphere(30.0f)}}, c.kind};
    blade.status.hitType = 0;
    blade.status.damage = 500.0f;
    blade.manager.NewAttackNo();
    blade.Place(0, boss->mPos.x, boss->mPos.y + 60.0f, boss->mPos.z);
    ASSERT_NE(blade.Activate(0, 0), nullptr);
    EnemyRoomFrame(room, world, blade);
    float hp = 0.0f;
    boss->GetHp(&hp);
    EXPECT_FLOAT_EQ(hp, boss->mHpMax);
    if (c.word40 == 0) {
      EXPECT_GE(boss->mThinkNo, 36) << "she dodged";
      EXPECT_LE(boss->mThinkNo, 39);
    } else {
      EXPECT_FLOAT_EQ(boss->mAllyCharge, 20.0f);
    }
  }
}

// Her body's collision test kind against the player's body (5): 2 on the ground, so the push
// moves her by 5/7 of the overlap and the player by 2/7; 12 while on the wire and on the shelf, so
// she does not move at all and the player takes the whole push.
TEST_F(Em034Test, ThePlayerShovesHerOnTheGroundButNotOnTheWireOrTheShelf) {
  struct Case {
    const char* name;
    int32_t think;  // -1: on the ground, her think held still
    float share;    // her part of the push
  } cases[] = {{"ground", -1, 5.0f / 7.0f}, {"wire", 29, 0.0f}, {"shelf", 30, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEm034* boss = Make();
    ASSERT_NE(boss, nullptr);
    if (c.think < 0) {
      boss->ChangeAction(42);
      boss->mHitStop = 5.0f;
    } else {
      boss->mThinkNo = c.think;
      boss->mThinkStep = 0;
    }
    CollisionActor body{0, {{COLLISION_ENTRY_PUSH, Sphere(50.0f)}}, ACTOR_KIND_PLAYER};
    body.Place(0, boss->mPos.x + 80.0f, boss->mPos.y + 60.0f, boss->mPos.z);
    ASSERT_NE(body.Activate(0), nullptr);
    EnemyRoomFrame(room, world, body);
    const float hers = -boss->mCollision.mCorrection[0].m[3][0];
    const float players = body.Moved().x;
    ASSERT_GT(hers + players, 1.0f) << "the bodies met";
    EXPECT_NEAR(hers / (hers + players), c.share, 0.01f);
  }
}

// ---- Actions ----

TEST_F(Em034Test, ActionRowsSetTheStateValuesTheGunHandAndTheWeapons) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->ChangeAction(96);
  EXPECT_EQ(boss->mActionNo, 96);
  EXPECT_EQ(boss->mAirborne, 1);
  EXPECT_EQ(boss->mGunHand, 0);
  EXPECT_EQ(boss->mWeaponFollow[0].mpMatrix, boss->BoneMatrix(9));
  EXPECT_EQ(boss->mWeaponFollow[4].mpMatrix, boss->BoneMatrix(13));
  EXPECT_EQ(boss->mWeaponFollow[1].mpMatrix, boss->BoneMatrix(14));  // holstered
  boss->ChangeAction(15);
  EXPECT_EQ(boss->mAirborne, 0);
  EXPECT_EQ(boss->mValue[0], 3);
  EXPECT_EQ(boss->mValue[1], 2);
  EXPECT_EQ(boss->mValue[2], 2);
  EXPECT_EQ(boss->mValue[3], 2);
  EXPECT_EQ(boss->mGunHand, 0);  // unchanged
  EXPECT_EQ(boss->mWeaponFollow[4].mpMatrix, boss->BoneMatrix(14));
  boss->ChangeAction(129);
  EXPECT_EQ(boss->mWeaponFollow[3].mpMatrix, &boss->mLauncherMatrix);
  EXPECT_EQ(boss->mGunHand, 1);
  boss->ChangeAction(48);
  EXPECT_EQ(boss->mWeaponFollow[1].mpMatrix, boss->BoneMatrix(9));
  boss->ChangeAction(110);
  EXPECT_EQ(boss->mWeapon0Free, 1);
  EXPECT_EQ(boss->mWeaponFollow[0].mEnable, 0);
  boss->ChangeAction(88);
  EXPECT_EQ(boss->mWeapon0Free, 0);
  EXPECT_EQ(boss->mWeaponFollow[0].mEnable, 1);

  AssertRecorder asserts;
  for (int bad : {7, 21, 47, 116, 131, 145, -1}) {
    boss->ChangeAction(bad);
    EXPECT_EQ(boss->mActionNo, 88) << bad;
  }
  EXPECT_EQ(asserts.Count(), 7u);
}

TEST_F(Em034Test, AmmunitionAndElevationChooseTheVariant) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mHandGunBulletNum = 0;
  boss->ChangeByAmmo(69);
  EXPECT_EQ(boss->mActionNo, 69);
  boss->mHandGunBulletNum = 1;
  boss->ChangeByAmmo(69);
  EXPECT_EQ(boss->mActionNo, 70);

  const float rise = std::tan(20.0f * 0.017453292f) * 1000.0f;
  boss->mPos = FVECTOR{2500.0f, 0.0f, 1000.0f, 1.0f};
  boss->mTargetPos = FVECTOR{2500.0f, rise, 2000.0f, 1.0f};
  boss->ChangeAimed(52);
  EXPECT_EQ(boss->mActionNo, 53);
  boss->mTargetPos.y = -rise;
  boss->ChangeAimed(52);
  EXPECT_EQ(boss->mActionNo, 54);
  boss->mTargetPos.y = std::tan(14.0f * 0.017453292f) * 1000.0f;
  boss->ChangeAimed(52);
  EXPECT_EQ(boss->mActionNo, 52);
  boss->mAlly = 1;
  boss->mTargetPos.y = rise;
  boss->ChangeAimed(52);
  EXPECT_EQ(boss->mActionNo, 52);
}

TEST_F(Em034Test, AnEmptyHandGunOnlyClicksAndDifficultyFourNeverSpends) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mHandGunBulletNum = 0;
  boss->HandGunShot(false);
  boss->HandGunShot(false);
  EXPECT_EQ(boss->mEmptyTriggerCount, 2);
  EXPECT_EQ(boss->mHandGunBulletNum, 0);

  boss->mHandGunBulletNum = 5;
  boss->UseHandGunBullet();
  EXPECT_EQ(boss->mHandGunBulletNum, 4);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  boss->UseHandGunBullet();
  EXPECT_EQ(boss->mHandGunBulletNum, 4);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  boss->mAlly = 1;
  boss->UseHandGunBullet();
  EXPECT_EQ(boss->mHandGunBulletNum, 4);
}

TEST_F(Em034Test, ActionThreeEndsWithHalfATurn) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mFacing = 1000;
  boss->ChangeAction(3);
  for (int f = 0; f < 60 && boss->mActionNo == 3; ++f) {
    boss->mTableLower.Update();
    boss->mTableUpper.Update();
    boss->UpdateAction();
  }
  EXPECT_EQ(boss->mActionNo, EM034_ACT_NONE);
  EXPECT_EQ(boss->mFacing, static_cast<int16_t>(1000 + 32768));
}

// ---- Thinks ----

TEST_F(Em034Test, WithoutALineOfFireTheThirdEmptyPullReloadsAndAnEmptyMachineGunFollows) {
  AssertRecorder quiet;
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  Player(2500.0f, -500.0f, 2400.0f);  // below the floor: no line of fire
  boss->mThinkNo = 23;
  boss->mThinkStep = 1;
  boss->mEmptyTriggerCount = 2;
  boss->mMachineGunBulletNum = 0;
  boss->RunThink();
  EXPECT_EQ(boss->mThinkNo, 45);  // two empty pulls: the empty machine gun first
  boss->mThinkNo = 23;
  boss->mThinkStep = 1;
  boss->mEmptyTriggerCount = 3;
  boss->RunThink();
  ASSERT_EQ(boss->mThinkNo, 44);
  boss->mHandGunBulletNum = 0;
  std::vector<int32_t> thinks;
  for (int f = 0; f < 120 && boss->mThinkNo != 22 && boss->mThinkNo != 23; ++f) {
    boss->mTableLower.Update();
    boss->mTableUpper.Update();
    boss->UpdateAction();
    boss->RunThink();
    if (thinks.empty() || thinks.back() != boss->mThinkNo) thinks.push_back(boss->mThinkNo);
  }
  EXPECT_EQ(thinks, (std::vector<int32_t>{44, 45, 22}));
  EXPECT_EQ(boss->mHandGunBulletNum, 32);
  EXPECT_EQ(boss->mEmptyTriggerCount, 0);
  EXPECT_EQ(boss->mMachineGunBulletNum, 50);
}

TEST_F(Em034Test, AtDifficultyFourALineOfFireBringsABurstUnlessTheLastThinkWasOne) {
  AssertRecorder quiet;
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  Player(2500.0f, 100.0f, 3000.0f);  // in clear view
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  boss->mAttackDesire = 0.0f;
  boss->mThinkNo = 23;
  boss->mThinkStep = 1;
  boss->mPrevThink = 24;
  boss->RunThink();
  EXPECT_EQ(boss->mThinkNo, 26);
  boss->mAttackDesire = 0.0f;
  boss->mThinkNo = 23;
  boss->mThinkStep = 1;
  boss->mPrevThink = 26;
  boss->RunThink();
  EXPECT_EQ(boss->mThinkNo, 24);
}

TEST_F(Em034Test, TheMachineGunBurstFiresABulletAFrameWhileItsKeyKeepsItOn) {
  AssertRecorder quiet;
  CEm034* boss = Make(BurstPackage(12));
  ASSERT_NE(boss, nullptr);
  boss->ChangeAction(133);
  int fired = 0;
  for (int f = 0; f < 30 && boss->mActionNo == 133; ++f) {
    const int before = boss->mMachineGunBulletNum;
    boss->mTableLower.Update();
    boss->mTableUpper.Update();
    boss->UpdateAction();
    fired += before - boss->mMachineGunBulletNum;
  }
  EXPECT_GE(fired, 9);
  EXPECT_LE(fired, 11);
  EXPECT_EQ(boss->mBurst, 0);
}

// ---- Frame, death and removal ----

TEST_F(Em034Test, HitStopFreezesThinkingAndGravityButNotTheCollisionStep) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mPos.y = 300.0f;
  boss->mHitStop = 5.0f;
  const int32_t think = boss->mThinkNo;
  const uint8_t step = boss->mThinkStep;
  boss->Move();
  EXPECT_FLOAT_EQ(boss->mPos.y, 300.0f);
  EXPECT_EQ(boss->mThinkNo, think);
  EXPECT_EQ(boss->mThinkStep, step);
  boss->mHitStop = 0.0f;
  boss->Move();
  EXPECT_LT(boss->mPos.y, 300.0f);
}

TEST_F(Em034Test, DeathPaysNoOrbsAndStyleAndTheBossGoesAfterItsDyingFrames) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  room.event.mRewardOrb = 55;
  boss->SetAction(20);
  boss->RunThink();
  EXPECT_EQ(boss->mThinkNo, 46);
  boss->RunThink();
  EXPECT_EQ(boss->mActionNo, 26);
  EXPECT_EQ(room.event.mRewardOrb, 0);
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  boss->ChangeAction(EM034_ACT_NONE);
  boss->RunThink();
  EXPECT_EQ(boss->CWork::mStep[0], 2);
  int frames = 0;
  while (!boss->IsGone() && frames < 200) {
    boss->Move();
    ++frames;
  }
  EXPECT_TRUE(boss->IsGone());
  EXPECT_GE(frames, 119);
  EXPECT_LE(frames, 121);
}

TEST_F(Em034Test, FarOutsideTheRoomTheBossIsRemovedWithoutDying) {
  CEm034* boss = Make();
  ASSERT_NE(boss, nullptr);
  boss->mPos = FVECTOR{50000.0f, 0.0f, 0.0f, 1.0f};
  boss->PostMove();
  EXPECT_EQ(boss->CWork::mStep[0], 3);
  EXPECT_TRUE(boss->IsGone());
  EXPECT_NE(boss->mThinkNo, 46);
}

}  // namespace

// ---- The ally's target ----

// The ally takes the listed enemy nearest to her (the later one on a tie). While the player stands
// close, enemies outside her forward cone are passed over once she has a candidate. "Close" is her
// cone from facing + 32586, 65354 wide, range 300: with the 16-bit wrap it holds all round her
// except a sliver 92 to 272 units below her facing.
TEST_F(Em034Test, TheAllyTakesTheNearestListedEnemyAndPassesOverOnesBehindHerWhileThePlayerIsClose) {
  CEm034* ally = Make({}, 1);
  ASSERT_NE(ally, nullptr);
  ally->mFacing = 0;
  const FVECTOR at = ally->mPos;
  const auto aside = [&](int yaw16, float range) {
    const float a = static_cast<float>(yaw16) * (6.2831853f / 65536.0f);
    return FVECTOR{at.x + std::sin(a) * range, at.y, at.z + std::cos(a) * range, 1.0f};
  };

  // No candidates: the player is her target.
  CLockOnTarget::ResetAll();
  ally->ChooseAllyTarget();
  EXPECT_EQ(ally->mTargetFound, 0);
  EXPECT_FLOAT_EQ(ally->mTargetPos.z, room.player->mPos.z);

  rigs::LockOnEnemy one(at.x, at.y, at.z + 500.0f);
  rigs::LockOnEnemy two(at.x, at.y, at.z - 200.0f);
  ASSERT_TRUE(rigs::LockOnFrame({&one, &two}));
  ASSERT_EQ(CLockOnTarget::GetNum(0), 2);
  // The list's first entry stands ahead of her and far, the second behind and near.
  auto* ahead = static_cast<rigs::LockOnEnemy*>(static_cast<CActor*>(CLockOnTarget::GetEntryActor(0, 0)));
  auto* behind = static_cast<rigs::LockOnEnemy*>(static_cast<CActor*>(CLockOnTarget::GetEntryActor(0, 1)));
  ASSERT_TRUE((ahead == &one && behind == &two) || (ahead == &two && behind == &one));
  ahead->Place(at.x, at.y, at.z + 500.0f);
  behind->Place(at.x, at.y, at.z - 200.0f);

  struct Case {
    int yaw;  // the player's yaw from her, her facing 0
    float range;
    bool close;
  } cases[] = {
      {0, 250.0f, true},      {-80, 250.0f, true},    {-100, 250.0f, false}, {-182, 250.0f, false},
      {-265, 250.0f, false},  {-285, 250.0f, true},   {16384, 250.0f, true}, {-16384, 250.0f, true},
      {-32768, 290.0f, true}, {0, 310.0f, false},     {-182, 310.0f, false},
  };
  for (const Case& c : cases) {
    const FVECTOR p = aside(c.yaw, c.range);
    Player(p.x, p.y, p.z);
    ally->ChooseAllyTarget();
    EXPECT_EQ(ally->mPlayerClose, c.close ? 1 : 0) << c.yaw << " at " << c.range;
    EXPECT_EQ(ally->mTargetFound, 1);
    const CActor* expected = c.close ? static_cast<CActor*>(ahead) : static_cast<CActor*>(behind);
    EXPECT_FLOAT_EQ(ally->mTargetPos.z, expected->mPos.z) << c.yaw << " at " << c.range;
  }

  // Equal distances: the later entry wins.
  Player(at.x, at.y, at.z + 1000.0f);
  ahead->Place(at.x - 100.0f, at.y, at.z + 300.0f);
  behind->Place(at.x + 100.0f, at.y, at.z + 300.0f);
  ally->ChooseAllyTarget();
  EXPECT_FLOAT_EQ(ally->mTargetPos.x, behind->mPos.x);
  CLockOnTarget::ResetAll();
}

// ---- Damaged packages ----

// Packages cut short, with item offsets or the item count made wrong, and with models' joint
// counts changed (fixed seed). A refused create is reported and links nothing; a boss that is
// made runs a few frames (under the sanitizer nothing is read outside the package) and goes
// before its package does.
TEST_F(Em034Test, FuzzedPackagesAreRefusedOrRunWithoutReadingOutside) {
  const std::vector<uint8_t> good = Em034Items();
  const auto offset = [&](int item) { return ReadU32LE(&good[8 + 4 * static_cast<size_t>(item)]); };
  const auto create = [](SEnemyCreateData* record, SLoadOne* load) -> CWork* {
    return CEm034::CreateFrom(record, load);
  };
  // The gunner refuses at its create: nothing it makes may then remove itself at its set-up.
  const auto run = [&](std::vector<uint8_t> bytes, bool refused, const std::string& what) {
    DamagedPackage damaged{std::move(bytes), refused, what};
    if (refused) {
      AssertRecorder asserts;
      LoadedEnemyFile file(damaged.bytes, 0);
      SEnemyCreateData record = EnemyRecord(EM034_ENEMY_ID, 2500.0f, 1.0f, 1126.0f);
      EXPECT_EQ(CEm034::CreateFrom(&record, file.get()), nullptr) << what;
    }
    RunDamaged(world, damaged, create, EM034_ENEMY_ID);
  };

  // Cut short, items moved, the count changed: every cut up to the rider hair's joint count leaves
  // that count 0 (the loader clears the block's tail); every item but 18 is read.
  const uint32_t block = LoadedEnemyFile(good, 0).get()->GetDataSize();
  ASSERT_GE(block, good.size());
  std::vector<int> needed;
  for (int item = 0; item < EM034_ITEMS; ++item) {
    if (item != 18) needed.push_back(item);
  }
  for (int look : {0, 7}) {  // the normal and the rider set
    room.player->mCostume = static_cast<uint8_t>(look);
    for (DamagedPackage& d : DamagedPackages(good, block, offset(EM034_ITEM_RIDER_HAIR) + 17, needed)) {
      run(std::move(d.bytes), d.mustRefuse, d.what + " look " + std::to_string(look));
    }
  }
  room.player->mCostume = 0;

  // Joint counts: the runs hold 23, 9, 3, 1, 1, 4 and 1 bones; the rider body and hair must match
  // the normal ones (23 and 9 here).
  constexpr int kModelItem[9] = {1, 17, 20, 21, 22, 23, 24, 32, 34};
  constexpr int kSlots[9] = {23, 9, 3, 1, 1, 4, 1, 23, 9};
  std::mt19937 random(70);
  for (int draw = 0; draw < 40; ++draw) {
    const int model = static_cast<int>(random() % 9);
    const int joints = static_cast<int>(random() % 256);
    std::vector<uint8_t> bytes = good;
    bytes[offset(kModelItem[model]) + 17] = static_cast<uint8_t>(joints);
    const bool matched = model == 0 || model == 1 || model >= 7;
    const bool refused = matched ? joints != kSlots[model] : joints == 0 || joints > kSlots[model];
    run(bytes, refused, "model " + std::to_string(model) + " joints " + std::to_string(joints));
  }
  // A weapon one joint over its run while the launcher has one under: the total still fits the 42
  // bones, the runs do not.
  for (int model : {2, 3, 4, 6}) {
    std::vector<uint8_t> bytes = good;
    bytes[offset(kModelItem[model]) + 17] = static_cast<uint8_t>(kSlots[model] + 1);
    bytes[offset(kModelItem[5]) + 17] = static_cast<uint8_t>(kSlots[5] - 1);
    run(bytes, true, "model " + std::to_string(model) + " over its run");
  }
}

namespace {

// The sound engine before the world: it takes the game memory first.
struct Em034SoundFirst {
  rigs::SoundCapture sounds;
};
struct Em034SoundTest : Em034SoundFirst, test::Em034Fixture {};

// Bullets may leave every frame, but the machine gun's sound plays at most once every four frames.
TEST_F(Em034SoundTest, TheMachineGunSoundPlaysOnceEveryFourFramesWhileBulletsLeaveEveryFrame) {
  gMseGrm.PlayEnemySe3d(62, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, EM034_SOUND_SET, 0);
  ASSERT_FALSE(sounds.played.empty());
  const int shotSound = sounds.played.back().entry;
  AssertRecorder quiet;
  CEm034* boss = Make(BurstPackage(22));
  ASSERT_NE(boss, nullptr);
  boss->ChangeAction(133);
  sounds.played.clear();
  int fired = 0;
  std::vector<int> soundFrames;
  for (int f = 0; f < 40 && boss->mActionNo == 133; ++f) {
    const int before = boss->mMachineGunBulletNum;
    const size_t heard = sounds.played.size();
    boss->mTableLower.Update();
    boss->mTableUpper.Update();
    boss->UpdateAction();
    fired += before - boss->mMachineGunBulletNum;
    for (size_t i = heard; i < sounds.played.size(); ++i) {
      if (sounds.played[i].entry == shotSound) soundFrames.push_back(f);
    }
  }
  EXPECT_GE(fired, 18);
  ASSERT_GE(soundFrames.size(), 4u);
  EXPECT_LE(soundFrames.size(), static_cast<size_t>(fired / 4 + 1));
  for (size_t i = 1; i < soundFrames.size(); ++i) EXPECT_GE(soundFrames[i] - soundFrames[i - 1], 4) << i;
}

}  // namespace
