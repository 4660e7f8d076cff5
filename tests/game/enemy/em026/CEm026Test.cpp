/*
 * Builds twin-blade enemies from test packages and checks them stage by stage: measures, set-up,
 * choice of action, the actions themselves, answers to hits, and the controller that gives a pair
 * its roles. Distance band, readiness and role word feed ChooseAttack or the pair's movement
 * choice, which write mReqAction; ApplyRequest then makes it the running action. Many tests write
 * one stage's inputs by hand and call that stage alone, so the fields must be set just before the
 * call. Difficulty, room number, gLoad and the random generator are shared globals that tests set
 * for themselves.
 */
#include "game/enemy/em026/CEm026.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm027.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/LoadedGauge.h"
#include "rigs/TestActor.h"
#include "rigs/TwinBladePackage.h"
#include "tests/support/TwinBladeRig.h"

namespace {

using namespace test;
using namespace rigs;

// ---- Measures ----

TEST(Em026Measures, DistanceSectorLevelAndRoleClasses) {
  const struct {
    float distance;
    int band;
  } bands[] = {{0.0f, 0}, {210.0f, 0}, {210.01f, 1}, {350.0f, 1}, {350.5f, 2}, {650.0f, 2},
               {651.0f, 3}, {1000.0f, 3}, {1000.5f, 4}, {99999.0f, 4}};
  for (const auto& c : bands) EXPECT_EQ(Em026DistBand(c.distance), c.band) << c.distance;

  const struct {
    uint16_t angle;
    int sector;
  } sectors[] = {{0x0000, 0}, {0x1000, 0}, {0x1001, 2}, {0x4000, 2}, {0x4001, 3}, {0x7000, 3},
                 {0x7001, 1}, {0x9000, 1}, {0x9001, 5}, {0xC000, 5}, {0xC001, 4}, {0xF000, 4},
                 {0xF001, 0}, {0xFFFF, 0}};
  // The angle is read as signed: 0xF001 is -4095 and shares sector 0 with 0x1000 (4096) on the
  // other side, while 0xF000, one step further round, is already sector 4.
  for (const auto& c : sectors) EXPECT_EQ(EmSubGetDirSector(static_cast<int16_t>(c.angle)), c.sector) << c.angle;

  const struct {
    float level;
    int band;
  } levels[] = {{0.0f, 0}, {129.9f, 0}, {130.0f, 1}, {419.0f, 1}, {420.0f, 2}, {520.0f, 3}, {739.0f, 3}, {740.0f, 4}};
  // Level bands take in their lower limit, the other way round from the distance bands: level
  // 420.0 is already band 2, while distance 350.0 is still band 1.
  for (const auto& c : levels) EXPECT_EQ(Em026LevelBand(c.level), c.band) << c.level;

  // Approach classes of the role nibble: six entries, the rest as a lone member.
  const int approach[16] = {2, 0, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The 0x1200 in front shows that bits above the low nibble do not count: 0x1205 gives class 4,
  // and 0x1206 is past the six entries and gives 1.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(Em026ApproachClass(static_cast<uint16_t>(0x1200 | n)), approach[n]) << n;

  // Flank: a partner straight across the player is class 0; nearer on either side 1/2 or 3/4.
  const struct {
    uint16_t d;
    int flank;
  } flanks[] = {{0x7FFF, 0}, {0x7FFF - 0x13FF, 0}, {0x7FFF - 0x1400, 1}, {0x7FFF - 0x47FF, 1},
                {0x7FFF - 0x4800, 2}, {0x0000, 2}, {0x8000, 0}, {0x7FFF + 0x1400, 3}, {0x7FFF + 0x4800, 4},
                {0xFFFF, 4}};
  // What counts is how far the value lies from 0x7FFF. On the lower side, 0x7FFF - 0x47FF = 0x3800
  // is the last value of class 1 and 0x37FF the first of class 2.
  for (const auto& c : flanks) EXPECT_EQ(Em026FlankClass(c.d), c.flank) << c.d;

  // Vitality steps 0.8, 0.65, 0.5, 0.35, 0.2: how many lie at or above the ratio.
  EXPECT_EQ(Em026HpStepCount(1.0f), 0);
  EXPECT_EQ(Em026HpStepCount(0.8f), 1);
  EXPECT_EQ(Em026HpStepCount(0.5f), 3);
  EXPECT_EQ(Em026HpStepCount(0.1f), 5);
  EXPECT_EQ(Em026HpStepCount(0.0f), 5);
}

struct Em026 : TwinBladeRig {};

TEST_F(Em026, APairIsAControllerAndTwoMembersWithOneBladeEach) {
  Spawn(45, 500.0f);
  const std::vector<CWork*> works = Works();
  ASSERT_EQ(works.size(), 3u);
  auto* controller = dynamic_cast<CEm027*>(works[0]);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->mMemberNum, 2);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 2) << "the members, not the controller";
  EXPECT_EQ(record.Pos.x, 500.0f) << "the record ends as it came";
  for (int i = 0; i < 2; ++i) {
    auto* m = dynamic_cast<CEm026*>(works[1 + i]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(controller->mMember[i].GetLinked(), m);
    EXPECT_EQ(m->mController.Get(), controller);
    EXPECT_EQ(m->mPairSlot, i);
    EXPECT_EQ(m->mWeaponSide, i);
    EXPECT_EQ(m->mVariant, i + 1);
    // The first member is set 150 to the side, 500 - 150 = 350, and the second stands at the
    // record's own x. The shift is kept in the member's create data, while the caller's record
    // still reads 500.
    EXPECT_EQ(m->mEnemyCreateData.Pos.x, i == 0 ? 350.0f : 500.0f);
    // The first Move runs the set-up that fills the fields checked below; controller, slot, side
    // and variant are known from creation on.
    m->Move();
    EXPECT_EQ(m->mOwner, 255);
    EXPECT_EQ(m->mKind, ACTOR_KIND_ENEMY);
    EXPECT_EQ(m->mId, 44) << "a member reads as enemy 44, not 45";
    EXPECT_EQ(m->mClass, 26);
    float hp = 0.0f;
    float max = 0.0f;
    m->GetHp(&hp);
    m->GetHpMax(&max);
    EXPECT_EQ(hp, 7000.0f);
    EXPECT_EQ(max, 7000.0f);
  }
  // Side 0 keeps only the first blade: body part 3 and the second blade are hidden.
  auto* first = static_cast<CEm026*>(works[1]);
  EXPECT_FALSE(first->mBodyDraw.GetModel()->IsPartVisible(3));
  EXPECT_TRUE(first->mBodyDraw.GetModel()->IsPartVisible(2));
  for (int p = 0; p < first->mWeaponDraw[1].GetModel()->GetPartNum(); ++p) {
    EXPECT_FALSE(first->mWeaponDraw[1].GetModel()->IsPartVisible(p));
  }
  EXPECT_FALSE(first->mWeaponDraw[1].GetModel()->IsCalcAlways());
  EXPECT_TRUE(first->mWeaponDraw[0].GetModel()->IsCalcAlways());
  auto* second = static_cast<CEm026*>(works[2]);
  EXPECT_FALSE(second->mBodyDraw.GetModel()->IsPartVisible(2));
  EXPECT_TRUE(second->mBodyDraw.GetModel()->IsPartVisible(3));
  EXPECT_EQ(second->mDamageParam.damage.rates.classRate[3], 100.0f) << "block C (variant 2)";
  EXPECT_EQ(first->mDamageParam.damage.rates.classRate[3], 120.0f) << "block B (variant 1)";
}

TEST_F(Em026, SinglesHoldBothBladesWithBlockD) {
  for (int variant = 0; variant < 3; ++variant) {
    CEm026* e = Single(variant);
    ASSERT_NE(e, nullptr) << variant;
    EXPECT_EQ(e->mPairSlot, 16);
    EXPECT_EQ(e->mPairIndex, 0);
    EXPECT_EQ(e->mWeaponSide, EM026_SIDE_BOTH);
    EXPECT_EQ(e->mVariant, variant);
    EXPECT_TRUE(e->mController.IsEmpty());
    EXPECT_EQ(e->mId, 44);
    EXPECT_EQ(e->mDamageParam.damage.rates.typeRate[1], 20.0f) << "block D";
    EXPECT_EQ(e->mpBlock->gauge2, 99999.0f);
    EXPECT_EQ(e->mCharged, 3) << "both blades start charged";
    // The limit grows with the level band up to 4 and is doubled for two blades: band 1 gives 2 *
    // 2 = 4, and bands 3 and 4 both give 8.
    const int limits[5] = {1, 2, 3, 4, 4};
    EXPECT_EQ(e->mGuardLimit, 2 * limits[e->mLevelBand]) << "doubled for both blades";
    EXPECT_TRUE(e->mBodyDraw.GetModel()->IsPartVisible(2) && e->mBodyDraw.GetModel()->IsPartVisible(3));
    EXPECT_EQ(e->mActionNo, 2) << "outside the arena it stands";
    EXPECT_EQ(e->mPos.x, 500.0f);
    EXPECT_EQ(e->mPos.z, 1000.0f);
  }
}

// The pair's variants draw their body's first material with palette words (0xAABBGGRR) of their
// own look; the second material keeps the plain words it was bound with. Variant 0's body has no
// palettes of its own: its textures are drawn as they are.
TEST_F(Em026, TheVariantsTintTheirBodysFirstPalette) {
  TwinBladeSpec spec;
  spec.pictures = 2;
  TwinBladePackage textured(spec);
  // The enemies bound from it end before it goes, however the test ends.
  struct EndEnemiesFirst {
    // Locals are destroyed in reverse order, so this has to be declared after the package. A
    // failed ASSERT returns early and still runs it.
    ~EndEnemiesFirst() { ClearEnemyList(); }
  } endEnemiesFirst;
  gLoad = textured.get();
  struct Case {
    int variant;
    bool palettes;
    uint32_t from, to;
  };
  const Case cases[] = {
      {0, false, 0, 0},
      {1, true, 0x60200A00u, 0x40B48C50u},  // steel blue: 00 0A 20 and 50 8C B4, alphas 96 and 64
      {2, true, 0x6000082Au, 0x403C64B4u},  // copper: 2A 08 00 and B4 64 3C, alphas 96 and 64
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    CEm026* e = Single(c.variant);
    ASSERT_NE(e, nullptr);
    const CModel* body = e->mBodyDraw.GetModel();
    if (!c.palettes) {
      EXPECT_EQ(body->mpCluts, nullptr);
      continue;
    }
    ASSERT_NE(body->mpCluts, nullptr);
    ASSERT_EQ(body->mTextureNum, 2);
    EXPECT_EQ(body->mpCluts[0].from, c.from);
    EXPECT_EQ(body->mpCluts[0].to, c.to);
    EXPECT_EQ(body->mpCluts[1].from | body->mpCluts[1].to, 0u);
  }
}

TEST_F(Em026, EachSkeletonMustFitItsOwnBones) {
  const struct {
    const char* name;
    // The numbers are the joints of the body, of the two blades and of the costume. Each refused
    // case goes over in one of them alone, so the refusal can be put down to that skeleton.
    TwinBladeSpec spec;
    bool made;
  } cases[] = {
      {"19-joint body", TwinBladeSpec{19, {3, 3}, 4}, true},
      {"20-joint body", TwinBladeSpec{20, {3, 3}, 4}, false},
      {"4-joint first blade", TwinBladeSpec{16, {4, 3}, 4}, false},
      {"4-joint second blade", TwinBladeSpec{16, {3, 4}, 4}, false},
      {"11-joint costume", TwinBladeSpec{16, {3, 3}, 11}, false},
  };
  for (const auto& c : cases) {
    TwinBladePackage p(c.spec);
    AssertRecorder asserts;
    SEnemyCreateData r = EnemyRecord(46, 0.0f, 0.0f, 0.0f);
    // No controller, slot 16, both blades and variant 0 are the values of an enemy that fights
    // alone.
    CNonPlayer* e = CEm026::CreateFrom(&r, p.get(), nullptr, 16, 2, 0);
    EXPECT_EQ(e != nullptr, c.made) << c.name;
    if (!c.made) {
      EXPECT_TRUE(Works().empty()) << c.name << ": nothing linked";
      ASSERT_EQ(asserts.Count(), 1u) << c.name;
      EXPECT_EQ(asserts.reports[0].expr, "FALSE") << c.name;
    }
    ClearEnemyList();
  }
}

TEST_F(Em026, AMissingRequiredItemRemovesTheEnemyInItsSetUp) {
  const struct {
    int item;
    int variant;
    bool kept;
  } cases[] = {{EM026_ITEM_TABLE, 0, false},     {EM026_ITEM_TABLE, 1, true},    {EM026_ITEM_TABLE_V1, 1, false},
               {EM026_ITEM_MOTION_BODY, 0, false}, {EM026_ITEM_COLLISION, 0, false}, {EM026_ITEM_SHAPES, 2, false},
               {EM026_ITEM_WEAPON1, 0, false},    {EM026_ITEM_COSTUME1, 0, true}, {EM026_ITEM_COSTUME1, 1, false},
               {EM026_ITEM_CLOTH2, 2, false},     {EM026_ITEM_CLOTH2, 1, true},   {EM026_ITEM_SHADOW_BODY, 0, true}};
  // Creation succeeds without the item; the lack is found by the first Move. An item is needed
  // only by the variants that use it: without EM026_ITEM_TABLE variant 0 is removed, but variant 1
  // stays, as it needs EM026_ITEM_TABLE_V1 instead.
  for (const auto& c : cases) {
    TwinBladeSpec spec;
    spec.omit = c.item;
    TwinBladePackage p(spec);
    AssertRecorder asserts;
    SEnemyCreateData r = EnemyRecord(46 + c.variant, 0.0f, 0.0f, 0.0f);
    auto* e = static_cast<CEm026*>(CEm026::CreateFrom(&r, p.get(), nullptr, 16, 2, c.variant));
    ASSERT_NE(e, nullptr) << c.item;
    e->Move();
    EXPECT_EQ(e->GetLifeState() != WORK_STATE_KILL_REQUESTED, c.kept) << "item " << c.item << " variant " << c.variant;
    EXPECT_EQ(asserts.Count() == 0, c.kept) << "item " << c.item << ": reported";
    if (!c.kept) world.Frames(1);  // the removal runs its course
    ClearEnemyList();
  }
}

TEST_F(Em026, TheArenaFixesTheStartAndDropsInUnlessWord13) {
  LoadedGauge gauge;
  gBossCameraRequest.mode = 0;
  CEm026* outside = Single(0);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(gBossCameraRequest.mode, 0) << "no camera request outside the arena";
  ClearEnemyList();
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 414);
  const struct {
    int32_t word13;
    float y;
    int action;
  } cases[] = {{0, 100.0f, 1}, {7, 0.0f, 2}};
  // In room 414 the record's x of 500 gives way to fixed points, 2900 for the first member and
  // 2120 for the second. Word 13 at 0 starts them at height 100 in action 1; at 7 they stand at
  // height 0 in action 2.
  for (const auto& c : cases) {
    Spawn(45, 500.0f, c.word13);
    const std::vector<CWork*> works = Works();
    ASSERT_EQ(works.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      auto* m = static_cast<CEm026*>(works[1 + i]);
      m->Move();
      EXPECT_EQ(m->mPos.x, i == 0 ? 2900.0f : 2120.0f);
      EXPECT_EQ(m->mPos.y, c.y);
      EXPECT_EQ(m->mPos.z, 2125.0f);
      EXPECT_EQ(m->mActionNo, c.action);
      ASSERT_NE(m->mGauge.Get(), nullptr);
      EXPECT_EQ(m->mGauge.Get()->GetKind(), i == 0 ? 1 : 2) << "the gauge by pair index";
      EXPECT_EQ(gBossCameraRequest.mode, 5) << "the pair camera";
    }
    ClearEnemyList();
  }
  // The camera request is a global that outlives the test, so it is put back for the tests that
  // follow.
  gBossCameraRequest.mode = 0;
}

TEST_F(Em026, WithoutTheGaugeFileTheFightGoesOn) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  // No LoadedGauge is made in this test, so the reference stays empty after the set-up. Code that
  // uses mGauge has to allow for that, which the 30 frames below try out.
  EXPECT_TRUE(e->mGauge.IsEmpty());
  world.Frames(30);
  EXPECT_EQ(e->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(e->CWork::mStep[0], 1);
}

TEST_F(Em026, KillWithGaugeGivesTheGiftToEveryLiveEnemyThenLeaves) {
  CEm026* a = Single(0);
  CEm026* b = Single(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const float before = b->mPowerGauge;
  EmKillWithGauge(a, a);
  EXPECT_EQ(b->mPowerGauge, before + 100.0f) << "the gift of the power-up record";
  EXPECT_EQ(a->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(a->mLifeStage, 4);
  // Two singles were live before. The count drops with the kill request itself, since no frame has
  // run in between.
  EXPECT_EQ(room.enemySets.GetLiveCount(), 1) << "it left the live list";
}

// ---- Think ----

TEST_F(Em026, HighPlayerAndReadinessAskForTheRisingAttackAtAnyBand) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  for (int band = 0; band <= 4; ++band) {
    e->mDistBand = static_cast<uint8_t>(band);
    e->mHpRatio = 1.0f;
    e->mAttackReady = 1;
    e->mHighTime = 88.0f;
    ASSERT_TRUE(e->ChooseAttack()) << band;
    EXPECT_EQ(e->mReqAction, 55) << band;
    e->mHighTime = 87.9f;
    // Cleared because a call that picks nothing could leave the old 55 standing, which would look
    // like a rising attack.
    e->mReqAction = -1;
    e->ChooseAttack();
    EXPECT_NE(e->mReqAction, 55) << band;
  }
}

TEST_F(Em026, AttackTablesWalkedWithASeed) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  // The picks each (side, readiness, band, charged) may give, from the attack table.
  const struct {
    uint8_t side;
    uint8_t ready;
    uint8_t band;
    bool charged;
    std::set<int> allowed;
  } cases[] = {
      {2, 2, 0, true, {54, 43, 45}},  {2, 2, 2, true, {54, 47, 49}}, {2, 2, 4, true, {54, 11}},
      {2, 1, 1, true, {54, 43, 45}},  {2, 1, 3, true, {54, 56}},     {2, 1, 4, true, {}},
      {1, 4, 0, true, {53, 45}},      {1, 2, 0, false, {44}},        {1, 1, 2, false, {51}},
      {1, 1, 3, true, {56}},          {1, 2, 4, true, {}},           {0, 2, 2, true, {52, 47}},
      {0, 1, 2, false, {50}},         {0, 2, 3, false, {56}},        {0, 1, 0, true, {43}},
  };
  for (const auto& c : cases) {
    std::map<int, int> seen;
    // The same seed for each case keeps it independent of the cases before it. In 400 draws a
    // one-in-sixteen pick comes up about 25 times, so the set of actions seen can be compared as a
    // whole.
    gMtRandom.SetSeed(12345);
    for (int n = 0; n < 400; ++n) {
      e->mWeaponSide = c.side;
      e->mAttackReady = c.ready;
      e->mDistBand = c.band;
      e->mCharged = c.charged ? 3 : 0;
      // No height time and full vitality keep out the two picks that do not come from the table,
      // the rising attack 55 and the vitality special. The inputs are written again before each
      // draw because a pick may change them.
      e->mHighTime = 0.0f;
      e->mHpRatio = 1.0f;
      e->mHpStep = 0;
      e->mReqAction = -1;
      if (e->ChooseAttack()) ++seen[e->mReqAction];
    }
    std::set<int> got;
    for (const auto& [action, count] : seen) got.insert(action);
    EXPECT_EQ(got, c.allowed) << int(c.side) << "/" << int(c.ready) << "/" << int(c.band);
  }
  // Side 2 at readiness 2, band 0: 54 for rnd & 15 = 15, about one in sixteen.
  std::map<int, int> seen;
  gMtRandom.SetSeed(777);
  for (int n = 0; n < 1600; ++n) {
    e->mWeaponSide = 2;
    e->mAttackReady = 2;
    e->mDistBand = 0;
    e->ChooseAttack();
    ++seen[e->mReqAction];
  }
  // One in sixteen of 1600 draws is 100, and the other 1500 are shared by 43 and 45 at about 750
  // each. The limits leave room for chance but would show a wrong share.
  EXPECT_GT(seen[54], 60);
  EXPECT_LT(seen[54], 150);
  EXPECT_GT(seen[43], 600);
  EXPECT_GT(seen[45], 600);
}

TEST_F(Em026, ReadinessFourReadsTheRowsOfTwo) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  for (uint8_t side = 0; side < 3; ++side) {
    for (uint8_t band = 0; band <= 4; ++band) {
      std::vector<int> picks[2];
      for (int k = 0; k < 2; ++k) {
        // Both runs start from the same seed, so their draws match one by one. Another row, or one
        // random value more or less, could then show as a different pick.
        gMtRandom.SetSeed(99);
        for (int n = 0; n < 32; ++n) {
          e->mWeaponSide = side;
          e->mAttackReady = k == 0 ? 2 : 4;
          e->mDistBand = band;
          e->mCharged = static_cast<uint8_t>(n & 1);
          e->mReqAction = -1;
          e->ChooseAttack();
          picks[k].push_back(e->mReqAction);
        }
      }
      EXPECT_EQ(picks[0], picks[1]) << int(side) << "/" << int(band);
    }
  }
}

TEST_F(Em026, TheVitalityStepSpecialFiresOncePerStep) {
  CEm026* e = Single(1);
  ASSERT_NE(e, nullptr);
  e->mAttackReady = 1;
  e->mDistBand = 4;
  // At 0.79 one step (0.8) is reached and none is used yet, so the special fires and mHpStep
  // becomes 1. At 0.3 four steps are reached, 0.8 to 0.35, and a single special uses up all that
  // are left. Band 4 at readiness 1 offers no other pick, so what is seen here is the special
  // alone.
  e->mHpRatio = 0.79f;
  ASSERT_TRUE(e->ChooseAttack());
  EXPECT_EQ(e->mReqAction, 57) << "variant 1";
  EXPECT_EQ(e->mHpStep, 1);
  e->mReqAction = -1;
  EXPECT_FALSE(e->ChooseAttack()) << "the next step is 0.65; band 4 of readiness 1 gives nothing";
  e->mHpRatio = 0.3f;
  ASSERT_TRUE(e->ChooseAttack());
  EXPECT_EQ(e->mReqAction, 57);
  EXPECT_EQ(e->mHpStep, 4) << "the steps passed at once count together";
}

TEST_F(Em026, PairMovementByBandApproachAndFlank) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  const struct {
    uint8_t band, approach, flank;
    uint16_t role;
    int action;  // -1 nothing
    float next;
  } cases[] = {
      {0, 2, 0, 0, 13, 0.0f},       {0, 1, 0, 0, 4, 0.0f},        {0, 0, 0, 0, -1, 0.0f},
      {1, 3, 0, 0, 13, 0.0f},       {1, 2, 1, 0, 10, 12.0f},      {1, 1, 0, 0x10, 5, 12.0f},
      {1, 1, 0, 0x20, 8, 12.0f},    {1, 1, 0, 0x02, 2, 0.0f},     {2, 4, 2, 0, 13, 0.0f},
      {2, 3, 3, 0, 7, 12.0f},       {2, 0, 4, 0, 14, 12.0f},      {2, 1, 0, 0, 3, 12.0f},
      {3, 1, 0, 0, 12, 0.0f},       {3, 2, 1, 0, 9, 12.0f},       {3, 4, 0, 0, 4, 12.0f},
      {4, 2, 0, 0, 11, 0.0f},       {4, 3, 3, 0, 6, 12.0f},       {4, 4, 2, 0, 15, 12.0f},
  };
  for (const auto& c : cases) {
    e->mDistBand = c.band;
    e->mApproachClass = c.approach;
    e->mFlankClass = c.flank;
    e->mRoleWord = c.role;
    // A timer that has run out lets the rows that wait for it answer as well. The choice only
    // notes the following wait in mNextThinkTimer; ApplyRequest loads it into mThinkTimer when the
    // request is taken.
    e->mThinkTimer = 0.0f;
    e->mNextThinkTimer = 0.0f;
    e->mReqAction = -1;
    // In band 1 with approach class 1 the role word decides: 0x10 gives action 5, 0x20 gives 8,
    // and 0x02 gives 2 with no wait to follow.
    EXPECT_EQ(e->ChooseMovePair(), c.action >= 0) << int(c.band) << "/" << int(c.approach);
    EXPECT_EQ(e->mReqAction, c.action) << int(c.band) << "/" << int(c.approach) << "/" << int(c.flank);
    if (c.action >= 0) {
      EXPECT_EQ(e->mNextThinkTimer, c.next) << int(c.band) << "/" << int(c.approach);
    }
  }
  // A timer row waits for its timer.
  e->mDistBand = 1;
  e->mApproachClass = 2;
  e->mThinkTimer = 3.0f;
  e->mReqAction = -1;
  EXPECT_FALSE(e->ChooseMovePair());
  EXPECT_EQ(e->mReqAction, -1);
}

TEST_F(Em026, RequestsOutsideTheTableAreDropped) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mReqAction = 66;
  EXPECT_FALSE(e->ApplyRequest());
  EXPECT_EQ(e->mReqAction, -1);
  e->mReqAction = 12;
  e->mNextThinkTimer = 7.0f;
  EXPECT_TRUE(e->ApplyRequest());
  EXPECT_EQ(e->mActionNo, 12);
  EXPECT_EQ(e->mPrevAction, 2);
  EXPECT_EQ(e->mThinkTimer, 7.0f);
  // Set to 0 so that loading the wait again would show. Asking for the running action still
  // returns true, so a caller cannot take true as a sign that a new action has begun.
  e->mThinkTimer = 0.0f;
  e->mReqAction = 12;
  EXPECT_TRUE(e->ApplyRequest()) << "the running action: nothing changes";
  EXPECT_EQ(e->mThinkTimer, 0.0f);
}

// ---- Actions ----

TEST_F(Em026, AnInterruptedDashLeavesNoVelocity) {
  // With motions of 120 frames, the frame 80 set below lies well before the end, so the dash is
  // cut short by the turn and not by its motion running out.
  TwinBladeSpec spec;
  spec.motionFrames = 120.0f;
  TwinBladePackage longMotions(spec);
  gLoad = longMotions.get();
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->ChangeAction(12);
  e->RunFrame();
  // At the recovery step past the interrupt frame, with the player behind: the turn-around
  // interrupts the dash.
  e->CWork::mStep[1] = 4;
  // These values stand for a dash in full run. Changing to the turn has to clear them, or the
  // enemy would slide on while it turns.
  e->Velocity() = FVECTOR{3.0f, 0.0f, 7.0f, 1.0f};
  e->Acceleration() = FVECTOR{0.0f, 0.0f, 1.0f, 1.0f};
  // Yaw 0 looks along +z, so a player 600 toward -z is straight behind.
  e->SetYaw16(0);
  room.player->mPos = FVECTOR{e->mPos.x, 0.0f, e->mPos.z - 600.0f, 1.0f};
  e->mBodyDraw.SetFrame(0, 80.0f);
  e->RunFrame();
  EXPECT_EQ(e->mActionNo, 0) << "turned around";
  EXPECT_EQ(e->Velocity().x, 0.0f);
  EXPECT_EQ(e->Velocity().z, 0.0f);
  EXPECT_EQ(e->Acceleration().z, 0.0f);
  // The enemy is bound to longMotions, a local of this test, so it has to go before the package is
  // destroyed.
  ClearEnemyList();
}

// The leap's run: one that may lunge (two blades, or a level band above 1) runs on past its run
// time until the player is near and then lunges; any other stops once its run time is out.
TEST_F(Em026, ALeapRunsOnUntilItMayLungeOrStopsWhenItMayNot) {
  // Plays the leap's opening until its run, step 3, and answers false if 200 frames do not bring
  // it there. The player's place must be set first, since the run looks at the distance.
  auto leapToRun = [](CEm026* e) {
    e->ChangeAction(11);
    for (int n = 0; n < 200 && e->Step() != 3; ++n) e->RunFrame();
    return e->Step() == 3;
  };
  CEm026* single = Single(0);
  ASSERT_NE(single, nullptr);
  ASSERT_EQ(single->mWeaponSide, EM026_SIDE_BOTH);
  room.player->mPos = FVECTOR{single->mPos.x, 0.0f, single->mPos.z + 4000.0f, 1.0f};
  ASSERT_TRUE(leapToRun(single));
  // The one-blade member further down stops within 6 frames of its run, while this one is still
  // running after 20 and holds its speed of 16.
  for (int n = 0; n < 20; ++n) single->RunFrame();
  EXPECT_EQ(single->mActionNo, 11);
  EXPECT_EQ(single->Step(), 3) << "far from the player: keeps running";
  EXPECT_EQ(single->Velocity().z, 16.0f);
  room.player->mPos = FVECTOR{single->mPos.x, 0.0f, single->mPos.z + 300.0f, 1.0f};
  single->RunFrame();
  EXPECT_EQ(single->Step(), 10) << "near: the lunge";
  EXPECT_EQ(single->mTableNo, 93);
  ClearEnemyList();

  CEm027* pair = Pair();
  CEm026* member = Member(pair, 0);
  ASSERT_NE(member, nullptr);
  ASSERT_EQ(member->mWeaponSide, EM026_SIDE_FIRST);
  ASSERT_LE(member->mLevelBand, 1);
  room.player->mPos = FVECTOR{member->mPos.x, 0.0f, member->mPos.z + 4000.0f, 1.0f};
  ASSERT_TRUE(leapToRun(member));
  for (int n = 0; n < 6; ++n) member->RunFrame();
  EXPECT_EQ(member->Step(), 6) << "one blade at a low band stops";
  EXPECT_EQ(member->mTableNo, 5);
  EXPECT_EQ(member->Velocity().z, 0.0f);
  ClearEnemyList();
}

TEST_F(Em026, AGuardWithoutReactionPlaysOnlyItsLastTable) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mWeaponSide = EM026_SIDE_FIRST;
  e->mReactOn = 0;
  e->ChangeAction(22);
  // The action is called once without RunFrame, so the fields show what a single run of it wrote.
  // Going straight to the last table also leaves readiness 2, which ChooseAttack reads to pick its
  // rows.
  e->ActGuardBlow();
  EXPECT_EQ(e->mTableNo, 29) << "the last table of action 22";
  EXPECT_EQ(e->Step(), 3);
  EXPECT_EQ(e->mTimer2, 0.0f);
  EXPECT_EQ(e->mAttackReady, 2);
  e->mReactOn = 1;
  e->ChangeAction(24);
  e->ActGuardBlow();
  EXPECT_EQ(e->mTableNo, 31) << "with reaction it holds the guard";
  EXPECT_EQ(e->Step(), 1);
  EXPECT_EQ(e->mTimer2, 19.0f) << "20 frames of turning, counted from the first";
}

TEST_F(Em026, TheDisarmStunCountsGameFramesAtHalfSpeed) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mLevelBand = 4;  // 60 frames
  e->ChangeAction(36);
  e->ActDisarmed();
  EXPECT_EQ(e->mShellSignal, 0) << "the blades fly off";
  EXPECT_EQ(e->mCharged, 0);
  e->CWork::mStep[1] = 10;
  // RunFrame is not used here, so the test moves both tables on itself. Step 10 goes over to the
  // stun at step 20 once they have ended, and loads the 60 frames of level band 4.
  for (int n = 0; n < 100 && !e->TablesEnded(); ++n) {
    e->mCharTbl[0].Update();
    e->mCharTbl[1].Update();
  }
  e->ActDisarmed();
  ASSERT_EQ(e->Step(), 20);
  EXPECT_EQ(e->mTimer1, 60.0f);
  // Counted by mSpeed, 60 frames would take 120 calls at 0.5. The stun takes off a whole frame per
  // call instead, while a speed of 0 holds it still.
  e->mSpeed = 0.5f;
  int frames = 0;
  while (e->Step() == 20 && frames < 200) {
    e->ActDisarmed();
    ++frames;
  }
  EXPECT_EQ(frames, 60) << "not 120: the stun is in game frames";
  e->mSpeed = 0.0f;
  e->CWork::mStep[1] = 20;
  e->mTimer1 = 5.0f;
  e->ActDisarmed();
  EXPECT_EQ(e->mTimer1, 5.0f) << "a stopped enemy does not count";
}

// ---- Hits ----

SAttackStatus Blow(uint8_t hitType) {
  SAttackStatus r{};
  r.hitType = hitType;
  r.damage = 100.0f;
  r.critical = 0.0f;
  r.hitStop = 5.0f;
  return r;
}

TEST_F(Em026, HitsByTypeGuardModeAndSide) {
  const struct {
    const char* name;
    uint8_t hitType;
    int mode;
    bool rear;
    bool damaged;
    float hitStop;
    int action;  // after the hit
  } cases[] = {
      {"type 0 mode 0", 0, 0, false, true, 5.0f, 2},
      {"type 0 mode 1 front", 0, 1, false, false, 0.0f, 2},
      {"type 0 mode 1 rear", 0, 1, true, false, 0.0f, 2},
      {"type 0 mode 2 front: guarded", 0, 2, false, false, 5.0f, 26},
      {"type 0 mode 2 rear", 0, 2, true, true, 5.0f, 2},
      {"type 0 mode 3 front: parried", 0, 3, false, false, 5.0f, 2},
      {"type 0 mode 3 rear", 0, 3, true, true, 5.0f, 2},
      {"type 0 mode 4 rear", 0, 4, true, true, 5.0f, 2},
      {"type 1 mode 0: no hit stop", 1, 0, false, true, 0.0f, 2},
      {"type 1 mode 2 front", 1, 2, false, false, 5.0f, 26},
      {"type 1 mode 2 rear", 1, 2, true, true, 0.0f, 2},
      {"type 1 mode 3", 1, 3, false, false, 0.0f, 2},
      {"type 1 mode 3 rear", 1, 3, true, false, 0.0f, 2},
  };
  // Hit type 0 reads its mode from mActionCount1 and type 1 from mActionCount2. Mode 0 lets a blow
  // through, 1 ignores it, and 2 guards the front with action 26 and leaves the rear open. Mode 3
  // parries type 0 from the front and ignores type 1 from both sides. Where no damage is done, the
  // hit stop tells a guarded or parried blow (5) from an ignored one (0).
  for (const auto& c : cases) {
    CEm026* e = Single(0);
    ASSERT_NE(e, nullptr);
    e->SetYaw16(0);
    e->mDistBand = 4;
    TestActor player(0, 0);
    player.mPos = FVECTOR{e->mPos.x, 0.0f, e->mPos.z + (c.rear ? -300.0f : 300.0f), 1.0f};
    (c.hitType == 0 ? e->mWork.mActionCount1 : e->mWork.mActionCount2) = c.mode;
    const SAttackStatus r = Blow(c.hitType);
    const FVECTOR at = e->mPos;
    e->DamagePart(&r, &player, &at, 0);
    EXPECT_EQ(e->mDamageResult.hp < 7000.0f, c.damaged) << c.name;
    EXPECT_EQ(e->mHitStop, c.hitStop) << c.name;
    EXPECT_EQ(e->mActionNo, c.action) << c.name;
    ClearEnemyList();
  }
}

TEST_F(Em026, APartnersLethalBlowLeavesOne) {
  CEm026* e = Single(0);
  CEm026* partner = Single(1);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(partner, nullptr);
  const SAttackStatus r = Blow(0);
  // Vitality is emptied by hand, as a lethal blow would leave it. Because the blow is another
  // enemy's, OnDeath gives 1 back, and neither the final state nor death action 39 follows.
  e->mDamageResult.hp = 0.0f;
  e->OnDeath(&r, partner);
  EXPECT_EQ(e->mDamageResult.hp, 1.0f);
  EXPECT_NE(e->mState, COM_STATE_FINAL);
  EXPECT_EQ(e->mActionNo, 2);
}

TEST_F(Em026, RepelsPayStylePointsAndTheGuardLimitDisarms) {
  Spawn(45);
  std::vector<CWork*> works = Works();
  auto* member = static_cast<CEm026*>(works[1]);
  member->Move();
  CEm026* single = Single(0);
  const SAttackStatus r = Blow(0);
  TestActor player(0, 0);
  CStylishCount* style = room.player->GetStylishCount();
  // The member has a controller and pays 400; the single pays 600. The second repel comes within
  // the same frame, so it must not add to the guard hits that lead to the disarm.
  for (CEm026* e : {member, single}) {
    style->mPoints = 0.0f;
    e->mGuardHits = 0;
    e->OnRepel(&r, &player);
    EXPECT_EQ(style->mPoints, e == member ? 400.0f : 600.0f);
    e->OnRepel(&r, &player);
    EXPECT_EQ(e->mGuardHits, 1) << "once a frame";
  }
  // At the guard limit the next repel disarms.
  member->mGuardByte[0] = 0;
  // One hit below the limit, so the next repel reaches it. Clearing mGuardByte[0] first stands for
  // a new frame; with the mark still set, the repel would not be counted.
  member->mGuardHits = static_cast<uint8_t>(member->mGuardLimit - 1);
  member->OnRepel(&r, &player);
  EXPECT_EQ(member->mActionNo, 36);
  // Below it a side-0 member recoils by its action.
  member->mGuardByte[0] = 0;
  member->mGuardHits = 0;
  // A limit of 10 keeps the next repel, the first counted hit, far from the disarm, so the recoil
  // that belongs to action 44 is what shows.
  member->mGuardLimit = 10;
  member->ChangeAction(44);
  member->OnRepel(&r, &player);
  EXPECT_EQ(member->mActionNo, 33);
}

TEST_F(Em026, EveryParryPaysItsStylePoints) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  const SAttackStatus r = Blow(0);
  TestActor player(0, 0);
  CStylishCount* style = room.player->GetStylishCount();
  // The same parry comes three times in a row, with an update of the style counter in between. A
  // cut for repeating it would show in the second or third payment.
  for (int parry = 0; parry < 3; ++parry) {
    style->mPoints = 0.0f;
    e->mGuardByte[0] = 0;  // a new frame
    e->mGuardHits = 0;
    e->OnRepel(&r, &player);
    EXPECT_EQ(style->mPoints, 600.0f) << "parry " << parry;
    style->Update(false);
  }
}

TEST_F(Em026, AGuardAgainstABlowRemembersTheBlowItGuards) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  e->mWeaponSide = EM026_SIDE_FIRST;
  e->mReactOn = 1;
  room.player->mAction = eActAttack;
  room.player->mAttackId = 4;  // a thrust it answers near and in front
  e->mDistBand = 0;
  e->mSector = 0;
  e->ChangeAction(22);
  e->ActGuardBlow();
  ASSERT_EQ(e->Step(), 1) << "holding the guard";
  // A recoil cuts the guard short: the same blow asks for no second guard.
  e->ChangeAction(37);
  // Cleared so that a flag of the motion cannot be the cause of the refusal. The same call accepts
  // attack 7 just after, which leaves the remembered attack 4 as the reason.
  e->mMotionFlags = 0;
  EXPECT_FALSE(e->ReactToPlayerAttack());
  room.player->mAttackId = 7;
  EXPECT_TRUE(e->ReactToPlayerAttack()) << "another blow does";
}

TEST_F(Em026, AGuardHitAtTheToleranceLosesTheReactionOnlyInAPair) {
  CEm026* e = Single(0);
  ASSERT_NE(e, nullptr);
  const SAttackStatus gun = Blow(1);
  e->mPlayerAttackCount = e->mAttackTolerance;
  e->OnGuard(&gun, e);
  EXPECT_EQ(e->mReactOn, 1) << "a single enemy keeps it";
  EXPECT_EQ(e->mActionNo, 26);
  const SAttackStatus sword = Blow(0);
  // Stands for a new frame, so that the second guarded hit is taken up. The type 1 blow led to the
  // plain guard action 26; the type 0 blow leads to the broken guard 29.
  e->mGuardByte[1] = 0;
  e->OnGuard(&sword, e);
  EXPECT_EQ(e->mActionNo, 29) << "guard broken";
}

TEST_F(Em026, AnArenaDeathWritesTheRewardsAndCountsOneKill) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 435);
  CEm026* e = Single(2);
  ASSERT_NE(e, nullptr);
  const int kills = room.enemySets.GetKillCount();
  TestActor player(0, 0);
  const SAttackStatus r = Blow(0);
  e->OnDeath(&r, &player);
  EXPECT_EQ(e->mState, COM_STATE_FINAL);
  EXPECT_EQ(e->mActionNo, 39);
  EXPECT_EQ(e->mLifeStage, 1);
  EXPECT_EQ(room.event.mRewardStyle, 7000.0f);
  EXPECT_EQ(room.event.mRewardOrb, static_cast<int32_t>(e->ScaleOrbAmount(7000)));
  // Tested on its own because a scaling that came to 0 would also satisfy the comparison above.
  EXPECT_GT(room.event.mRewardOrb, 0);
  EXPECT_EQ(room.enemySets.GetKillCount(), kills + 1);
  e->RequestKill();
  EXPECT_EQ(room.enemySets.GetKillCount(), kills + 1) << "leaving the list twice counts one kill";
}

// ---- The pair controller ----

struct Em027 : Em026 {};

TEST_F(Em027, DifficultyFourAlternatesPatternsOneAndTwo) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 4);
  CEm027* c = Pair();
  c->RunFrame();
  EXPECT_EQ(c->mPattern, 1) << "the first run chooses at once";
  EXPECT_EQ(c->mTimer, 1800.0f);
  EXPECT_EQ(c->mRole[0], 0x12);
  // The first run loads 1800 without counting it down, so 1799 more leave 1 on the timer and
  // pattern 1 in place. The run after that brings pattern 2 and a new full wait, hence 1800 for
  // the change back.
  for (int f = 0; f < 1799; ++f) c->RunFrame();
  EXPECT_EQ(c->mPattern, 1);
  c->RunFrame();
  EXPECT_EQ(c->mPattern, 2);
  for (int f = 0; f < 1800; ++f) c->RunFrame();
  EXPECT_EQ(c->mPattern, 1);
}

TEST_F(Em027, AFallenMemberSendsTheOtherAwayAtOnce) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  CEm027* c = Pair();
  c->RunFrame();
  EXPECT_EQ(c->mPattern, 3);
  CEm026* fallen = Member(c, 0);
  CEm026* survivor = Member(c, 1);
  // Stage 2 already takes a member out of the live count, although its work still exists. The
  // controller then changes to the leave pattern without waiting for its timer.
  fallen->mLifeStage = 2;
  c->RunFrame();
  EXPECT_EQ(c->mLiveNum, 1);
  EXPECT_EQ(c->mPattern, EM027_PATTERN_LEAVE);
  EXPECT_EQ(c->mRole[0], 0x8000);
  const float timer = c->mTimer;
  c->RunFrame();
  EXPECT_EQ(c->mTimer, timer) << "one member and no change: no counting";
  // The survivor reads its leave role.
  survivor->mDamageResult.hp = 7000.0f;
  fallen->mDamageResult.hp = 0.0f;
  c->ApplyPattern(EM027_PATTERN_LEAVE);
  EXPECT_EQ(c->mMember[0].GetLinked(), survivor) << "the living first";
  survivor->PairBookkeeping();
  EXPECT_EQ(survivor->mRoleWord, 0x8000);
  EXPECT_TRUE(survivor->ThinkPair());
  EXPECT_EQ(survivor->mReqAction, 63);
}

// A member whose work went (destroyed before it ran, or ended and freed) is not read again: the
// controller's entry and the other member's partner answer null at once, the controller lets the
// entry go on its next frame, and the other member's partners, rebuilt every frame from the
// controller's entries, no longer hold it.
TEST_F(Em027, AMemberWhoseWorkWentIsNotReadAgainByTheControllerOrItsPartner) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  auto holds = [](const TWorkRef<CEm026>* partners, const CEm026* member) {
    return std::count_if(partners, partners + 4, [&](const TWorkRef<CEm026>& p) { return p.GetLinked() == member; });
  };
  for (const bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "destroyed before it ran" : "ended and freed");
    CEm027* c = Pair();
    ASSERT_NE(c, nullptr);
    CEm026* gone = Member(c, 0);
    CEm026* other = Member(c, 1);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(other, nullptr);
    if (destroyed) {
      // No frame has run yet in this case, so the partners are filled by hand; otherwise there
      // would be no reference to the lost member to test.
      other->PairBookkeeping();
      ASSERT_EQ(holds(other->mPartner, gone), 1);
      EXPECT_TRUE(gone->Kill());
    } else {
      world.Frames(1);
      ASSERT_EQ(holds(other->mPartner, gone), 1);
      gone->RequestKill();
      world.Frames(3);
      ASSERT_TRUE(CWorkRef::Of(gone).IsEmpty()) << "the member's work is freed";
    }
    // Checked before the next frame. In the destroyed case the controller has had no turn to clear
    // its entry, so the null has to come from the reference itself.
    for (const TWorkRef<CNonPlayer>& m : c->mMember) EXPECT_NE(m.GetLinked(), gone);
    world.Frames(1);
    EXPECT_FALSE(c->IsGone()) << "one member fights on";
    EXPECT_EQ(c->mLiveNum, 1);
    EXPECT_EQ(Member(c, 0), other) << "the living first";
    // All four entries are empty, so the member does not list itself as a partner either.
    EXPECT_EQ(holds(other->mPartner, nullptr), 4);
    // Clears the works of this pass and gives them frames to be freed, so that the second pass
    // starts with a new pair alone.
    gWorkMove.KillAll();
    world.Frames(3);
  }
}

// A controller that ended is let go by its members: they fight on alone and leave a later work in
// its memory alone.
TEST_F(Em027, AControllerThatEndedIsLetGoByItsMembers) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  CEm027* c = Pair();
  ASSERT_NE(c, nullptr);
  CEm026* member = Member(c, 0);
  ASSERT_NE(member, nullptr);
  world.Frames(1);
  EXPECT_TRUE(member->PairLive());
  const int16_t pattern = member->mPattern;
  ASSERT_NE(pattern, 0) << "the pair fights by a pattern";
  c->RequestKill();
  world.Frames(3);
  ASSERT_TRUE(CWorkRef::Of(c).IsEmpty()) << "the controller's work is freed";
  // A controller made right after the old one was freed may land in the same memory. A bare
  // pointer would then seem to lead to a live controller again, while mController answers empty.
  CEm027* stranger = CEm027::Create(&record, package.get()->data, 0);
  ASSERT_NE(stranger, nullptr);
  world.Frames(1);
  EXPECT_TRUE(member->mController.IsEmpty());
  EXPECT_FALSE(member->PairLive());
  EXPECT_EQ(member->mPattern, pattern) << "nothing is read from the new controller";
}

TEST_F(Em027, SortingFlagPutsTheHealthierFirst) {
  CEm027* c = Pair();
  CEm026* a = Member(c, 0);
  CEm026* b = Member(c, 1);
  a->mDamageResult.hp = 2000.0f;
  b->mDamageResult.hp = 5000.0f;
  // RunFrame has not counted the living yet, so the number is given by hand before the pattern is
  // applied.
  c->mLiveNum = 2;
  c->ApplyPattern(2);  // no flag: the order stays
  EXPECT_EQ(c->mMember[0].GetLinked(), a);
  c->ApplyPattern(5);
  EXPECT_EQ(c->mMember[0].GetLinked(), b);
  EXPECT_EQ(c->mRole[1], 0x0213);
  // Each member looks up its own place in the controller's list and takes index, role and partners
  // from there. Partners keep the controller's positions: b at 0 finds a in entry 1, and a finds b
  // in entry 0.
  b->PairBookkeeping();
  a->PairBookkeeping();
  EXPECT_EQ(b->mPairIndex, 0);
  EXPECT_EQ(a->mPairIndex, 1);
  EXPECT_EQ(a->mRoleWord, 0x0213) << "the weaker one waits for a counter";
  EXPECT_EQ(b->mPartner[1].GetLinked(), a);
  EXPECT_EQ(a->mPartner[0].GetLinked(), b);
  a->mDamageResult.hp = 5000.0f;
  c->ApplyPattern(5);
  // Entries change places only when the later one has more vitality. With 5000 each the order
  // stands, so equal members do not swap roles whenever the pattern is applied.
  EXPECT_EQ(c->mMember[0].GetLinked(), b) << "equal entries are not exchanged";
}

TEST_F(Em027, ArenaSideByThePlayersHalfAndSelfRemoval) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 121);
  const struct {
    float z;
    int side;
  } cases[] = {{3100.0f, 1}, {3101.0f, 1}, {3099.0f, 2}, {2200.0f, 2}, {4000.0f, 1}};
  CEm027* c = Pair();
  // The halves meet at z 3100, which itself belongs to side 1: 3099 gives side 2.
  for (const auto& k : cases) {
    room.player->mPos.z = k.z;
    c->UpdateArenaSide();
    EXPECT_EQ(c->mArenaSide, k.side) << k.z;
  }
  // At stage 4 both members count as gone. The next run finds none living, empties its entries and
  // asks for its own removal, so a controller does not outlast its pair.
  Member(c, 0)->mLifeStage = 4;
  Member(c, 1)->mLifeStage = 4;
  c->RunFrame();
  EXPECT_EQ(c->mLiveNum, 0);
  EXPECT_TRUE(c->mMember[0].IsEmpty());
  EXPECT_EQ(c->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(Em027, APairFightsThroughItsFramesWithRolesByPattern) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  EnemyWorld::Seed(5);
  CEm027* c = Pair(1400.0f);
  ASSERT_NE(c, nullptr);
  room.player->mPos.x = 500.0f;
  for (int f = 0; f < 300; ++f) {
    // The player circles the pair so that both turn, walk and dash.
    const float a = static_cast<float>(f) * 0.02f;
    // 300 frames of 0.02 come to about 6 radians, nearly one full circle of radius 700 around x
    // 500, z 1000.
    room.player->mPos.x = 500.0f + 700.0f * std::sin(a);
    room.player->mPos.z = 1000.0f + 700.0f * std::cos(a);
    world.Frames(1);
  }
  ASSERT_EQ(c->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(c->mPattern, 3) << "difficulty 2 starts with pattern 3";
  std::set<int> actions;
  for (int i = 0; i < 2; ++i) {
    CEm026* m = Member(c, i);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mPairIndex, i);
    EXPECT_EQ(m->mRoleWord, c->mRole[i]) << "the role of its list position";
    EXPECT_EQ(m->mLiveCount, 2);
    EXPECT_EQ(m->mPartner[1 - i].GetLinked(), Member(c, 1 - i));
    EXPECT_EQ(m->mApproachClass, Em026ApproachClass(c->mRole[i]));
    // Only the present and the previous action of the two members are gathered, after the last
    // frame, so two different numbers are enough here.
    actions.insert(m->mPrevAction);
    actions.insert(m->mActionNo);
  }
  EXPECT_GT(actions.size(), 1u) << "they did more than stand";
}

}  // namespace
