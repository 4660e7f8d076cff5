// The boss's weights: slots, where they appear, falling, standing, strikes and breaking.
#include "game/enemy/em030/CEm030Shl01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em030/CEm030Shl00.h"
#include "game/item/CItem.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em030Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"

namespace {

using namespace rigs;

struct Em030Weights : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    world.RegisterEffects({{3, 856}, {3, 28}, {3, 732}});
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM030_ROOM_A);
    SEnemyCreateData record = EnemyRecord(EM030_ENEMY_ID, 0.0f, 0.0f, 0.0f);
    boss = static_cast<CEm030*>(CEm030::Create(&record, package.bytes.data()));
    ASSERT_NE(boss, nullptr);
    boss->mPackageSize = package.Size();
    boss->Move();
    boss->mFacing = 0;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
  }
  void TearDown() override {
    if (boss != nullptr) boss->RequestKill();
    world.Frames(1);
    // The weights outlive the boss; standing ones stay until struck.
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CEm030Shl01*>(w) != nullptr && !w->IsGone()) w->RequestKill();
    }
    world.Frames(1);
    EXPECT_EQ(CountWeights(), 0);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  }
  static int CountWeights() {
    int n = 0;
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CEm030Shl01*>(w) != nullptr && !w->IsGone()) ++n;
    }
    return n;
  }
  // A summoned weight moved until it stands.
  CEm030Shl01* Standing() {
    EXPECT_TRUE(boss->SummonWeight(0));
    CEm030Shl01* weight = boss->FindNearestWeight();
    if (weight == nullptr) return nullptr;
    for (int f = 0; f < 200 && weight->State() != EM030_WEIGHT_STAND; ++f) weight->Move();
    EXPECT_EQ(weight->State(), EM030_WEIGHT_STAND);
    return weight;
  }

  EnemyWorld world;
  rigs::Room room;
  Em030Package package;
  CEm030* boss = nullptr;
};

TEST_F(Em030Weights, UsableSlotsByLevel) {
  // 2, 3, 4 and 5 usable slots; the slots filled at the level before stay taken.
  const int added[4] = {2, 1, 1, 1};
  for (int level = 0; level < 4; ++level) {
    boss->mLevel = level;
    int made = 0;
    while (boss->SummonWeight(1) && made < 10) ++made;
    EXPECT_EQ(made, added[level]) << level;
    EXPECT_EQ(boss->CountFreeWeightSlots(), 0) << level;
  }
}

TEST_F(Em030Weights, WhereEachTypeAppears) {
  boss->mPos = FVECTOR{100.0f, 10.0f, 0.0f, 1.0f};
  room.player->mPos = FVECTOR{100.0f, 0.0f, 1000.0f, 1.0f};
  boss->mLevel = 3;
  struct Case {
    int type;
    FVECTOR at;
  } cases[] = {{0, {100, 1810, 1000, 1}}, {1, {100, 1810, 500, 1}}, {2, {100, 1810, 400, 1}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(boss->SummonWeight(c.type));
    CEm030Shl01* weight = nullptr;
    for (CEm030Shl01* w : boss->mpWeights) {
      if (w != nullptr) weight = w;
    }
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->mPos.x, c.at.x) << c.type;
    EXPECT_FLOAT_EQ(weight->mPos.y, c.at.y) << c.type;
    EXPECT_FLOAT_EQ(weight->mPos.z, c.at.z) << c.type;
  }
}

TEST_F(Em030Weights, InRoom217ItLandsBelow30AndStandsAt30) {
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  EXPECT_FLOAT_EQ(weight->mPos.y, 30.0f);
}

// Link k of the chain model lies between chain points k and k + 1, along them; while the chain
// holds the weight a link is stretched to its span (150 at rest), once freed it keeps its length.
TEST_F(Em030Weights, TheChainsLinksAreDrawnOnItsPoints) {
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  for (int f = 0; f < 5; ++f) weight->Move();
  auto check = [&](bool stretched) {
    CModel* model = weight->mChain.GetModel();
    ASSERT_NE(model, nullptr);
    for (int k = 0; k < EM030_CHAIN_POINTS - 1; ++k) {
      SCOPED_TRACE(k);
      const FVECTOR a = weight->mCloth.GetPos(k);
      const FVECTOR b = weight->mCloth.GetPos(k + 1);
      const FMATRIX& m = model->GetWorldMatrices()[k];
      EXPECT_NEAR(m.m[3][0], (a.x + b.x) / 2, 0.01f);
      EXPECT_NEAR(m.m[3][1], (a.y + b.y) / 2, 0.01f);
      EXPECT_NEAR(m.m[3][2], (a.z + b.z) / 2, 0.01f);
      const float span = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
      const float row = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
      EXPECT_NEAR(row, stretched ? span / 150.0f : 1.0f, 1e-3f);
      if (span > 0.0f) {
        EXPECT_NEAR(std::fabs(m.m[0][1]) / row, std::fabs(b.y - a.y) / span, 1e-3f) << "along the link";
      }
    }
  };
  check(true);
  // Its links hang 790 above a weight standing at 30 from a top point 1810 + 790 high.
  EXPECT_GT(std::fabs(weight->mCloth.GetPos(0).y - weight->mCloth.GetPos(7).y), 1000.0f);
  const SAttackStatus strong = Em030Blow(0, 10.0f, 60.0f);
  weight->Damage(&strong, room.player.get(), nullptr);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY);
  weight->Move();
  check(false);
}

// The weight belongs to the enemies' time group (rate 4, which the player's slow time lowers): at
// half that rate its delay counts half as fast.
TEST_F(Em030Weights, TheEnemiesTimeRateSlowsIt) {
  ASSERT_TRUE(boss->SummonWeight(0));
  CEm030Shl01* weight = boss->FindNearestWeight();
  ASSERT_NE(weight, nullptr);
  world.Frames(2);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_HANG);
  const float start = weight->mTimer;
  world.SetRate(0.5f);
  world.Frames(10);
  EXPECT_NEAR(start - weight->mTimer, 5.0f, 0.01f) << "at half the rate";
  world.SetRate(1.0f);
}

// A ground probe that meets a standing weight's volumes reads their hit-info record: kind 3 with
// flags 8.
TEST_F(Em030Weights, GroundProbesReadTheWeightsHitInfoRecord) {
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  room.collisionGame.BeginFrame();
  weight->Move();  // its volumes go into the collision frame
  room.collisionGame.EndFrame();
  FVECTOR ground{};
  SCollisionPoly poly{};
  const FVECTOR above{weight->mPos.x, weight->mPos.y + 1000.0f, weight->mPos.z, 1.0f};
  ASSERT_TRUE(room.stage.GetCollisionScr()->CheckGround(&above, &ground, &poly, 0));
  EXPECT_GT(ground.y, weight->mPos.y) << "on the weight";
  EXPECT_EQ(poly.attribute, 3);
  EXPECT_EQ(poly.flags, 8);
}

TEST_F(Em030Weights, WeakHitsBreakItAt150) {
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->mCollision.mPushWeight, 11) << "its test kind: the player's body cannot shove it";
  const SAttackStatus weak = Em030Blow(1, 149.0f, 0.0f);
  weight->Damage(&weak, room.player.get(), nullptr);
  EXPECT_EQ(weight->State(), EM030_WEIGHT_STAND);
  const SAttackStatus one = Em030Blow(1, 1.0f, 0.0f);
  weight->Damage(&one, room.player.get(), nullptr);
  EXPECT_EQ(weight->State(), EM030_WEIGHT_BREAK);
}

TEST_F(Em030Weights, AStrongBlowLaunchesItAtTheBossBeyondElseAwayFromThePlayer) {
  boss->mLevel = 2;  // 60 per frame
  struct Case {
    const char* name;
    FVECTOR player;
    FVECTOR dir;
  } cases[] = {
      {"boss beyond", {0, 30, 1800, 1}, {0, -30.0f / std::sqrt(900.0f + 1000.0f * 1000.0f), 0, 0}},
      {"boss aside", {1000, 30, 1000, 1}, {-1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    room.player->mPos = FVECTOR{0, 0, 1000, 1};
    CEm030Shl01* weight = Standing();
    ASSERT_NE(weight, nullptr) << c.name;
    room.player->mPos = c.player;
    const SAttackStatus strong = Em030Blow(0, 10.0f, 60.0f);
    weight->Damage(&strong, room.player.get(), nullptr);
    EXPECT_EQ(weight->State(), EM030_WEIGHT_FLY) << c.name;
    EXPECT_EQ(weight->mStruckByPlayer, 1);
    const float speed = std::sqrt(weight->mVelocity.x * weight->mVelocity.x + weight->mVelocity.y * weight->mVelocity.y +
                                  weight->mVelocity.z * weight->mVelocity.z);
    EXPECT_NEAR(speed, 60.0f, 1e-3f) << c.name;
    if (c.dir.y == 0.0f) {
      EXPECT_NEAR(weight->mVelocity.x / speed, c.dir.x, 1e-4f) << c.name;
    } else {
      EXPECT_LT(weight->mVelocity.z, 0.0f) << c.name << ": toward the boss";
      EXPECT_LT(weight->mVelocity.y, 0.0f) << c.name << ": also downward";
    }
    weight->RequestKill();
    world.Frames(1);
  }
}

// A shell that meets a flying weight turns it between the weight's own course and the push away
// from the shell, keeping its speed and flying level; only a shell squarely ahead of it, whose push
// cancels its course, sends it straight back.
TEST_F(Em030Weights, AShellDeflectsAFlyingWeightBetweenItsCourseAndThePush) {
  struct Case {
    const char* name;
    float degrees;  // the push's angle from straight back against the course
    bool back;
  } cases[] = {{"glancing", 50.0f, false}, {"nearly head-on", 25.0f, false}, {"head-on", 0.0f, true}};
  CEm030Shl00* shell = CEm030Shl00::Create(nullptr, 0, boss);
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->mKind, ACTOR_KIND_ENEMY_SHELL);
  for (const Case& c : cases) {
    room.player->mPos = FVECTOR{0, 0, 1000, 1};
    CEm030Shl01* weight = Standing();
    ASSERT_NE(weight, nullptr) << c.name;
    room.player->mPos = FVECTOR{0, 0, 3000, 1};
    const SAttackStatus bossBlow = Em030Blow(0, 10.0f, 0.0f);
    weight->Damage(&bossBlow, boss, nullptr);
    ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY) << c.name;
    const FVECTOR v = weight->mVelocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    ASSERT_GT(s, 0.0f) << c.name;
    // The shell stands ahead of the weight, its push turned by the case's angle off the course.
    const float vx = v.x / s;
    const float vz = v.z / s;
    const float a = c.degrees * 0.017453292f;
    const float px = -(vx * std::cos(a) - vz * std::sin(a));
    const float pz = -(vx * std::sin(a) + vz * std::cos(a));
    shell->mPos = FVECTOR{weight->mPos.x - px * 100.0f, weight->mPos.y, weight->mPos.z - pz * 100.0f, 1.0f};
    const SAttackStatus hit = Em030Blow(1, 10.0f, 0.0f);
    weight->Damage(&hit, shell, nullptr);
    ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY) << c.name;
    float ex = -vx;
    float ez = -vz;
    if (!c.back) {
      const float l = std::sqrt((px + vx) * (px + vx) + (pz + vz) * (pz + vz));
      ex = (px + vx) / l;
      ez = (pz + vz) / l;
    }
    EXPECT_NEAR(weight->mVelocity.x, ex * s, 1e-2f) << c.name;
    EXPECT_NEAR(weight->mVelocity.y, 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(weight->mVelocity.z, ez * s, 1e-2f) << c.name;
    weight->RequestKill();
    world.Frames(1);
  }
  shell->RequestKill();
}

TEST_F(Em030Weights, AWeightThatMeetsNoGroundBreaksAndFreesItsSlot) {
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);  // no scenery: no ground anywhere
  ASSERT_TRUE(boss->SummonWeight(0));
  CEm030Shl01* weight = boss->FindNearestWeight();
  ASSERT_NE(weight, nullptr);
  int frames = 0;
  while (weight->State() != EM030_WEIGHT_BREAK && frames < 800) {
    weight->Move();
    ++frames;
  }
  EXPECT_EQ(weight->State(), EM030_WEIGHT_BREAK);
  EXPECT_LE(frames, 60 + 2 + 601 + 1);
  for (int f = 0; f < 100 && boss->FindNearestWeight() != nullptr; ++f) world.Frames(1);
  EXPECT_EQ(boss->FindNearestWeight(), nullptr);
  EXPECT_EQ(boss->CountFreeWeightSlots(), 2);
}

TEST_F(Em030Weights, TheBossRemovedUnderItsWeightsLeavesThemSafe) {
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  const TWorkRef<CEm030> held = boss;
  boss->RequestKill();
  boss = nullptr;
  world.Frames(2);
  EXPECT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  EXPECT_TRUE(weight->mBoss.IsEmpty());
  // A strong blow now sends it away from the player.
  room.player->mPos = FVECTOR{0, 30, 2000, 1};
  const SAttackStatus strong = Em030Blow(0, 10.0f, 60.0f);
  weight->Damage(&strong, room.player.get(), nullptr);
  EXPECT_EQ(weight->State(), EM030_WEIGHT_FLY);
  EXPECT_LT(weight->mVelocity.z, 0.0f);
}

TEST_F(Em030Weights, TheTripleStampWithoutAFreeSlotRestsInTheSameFrame) {
  boss->mLevel = 0;
  ASSERT_TRUE(boss->SummonWeight(1));
  ASSERT_TRUE(boss->SummonWeight(1));
  boss->ChangeAction(EM030_ACT_STAMP);
  boss->Move();
  EXPECT_EQ(boss->Action(), EM030_ACT_STAND);
}

}  // namespace

namespace {

// Action 23: the far point by the boss's z, the stamps and the weight after the first stamp, and
// the end at the first summon that finds no slot.
TEST_F(Em030Weights, SummoningWalksStampsAndDrops) {
  for (const auto& [z, target] : {std::pair{2850.0f, 1}, std::pair{2850.5f, 0}}) {
    boss->mPos.z = z;
    boss->ChangeAction(EM030_ACT_SUMMON);
    boss->Move();
    EXPECT_EQ(boss->Action(), EM030_ACT_SUMMON);
    EXPECT_EQ(boss->mTarget, target) << z;
  }
  boss->mLevel = 0;
  // Straight into the stamps (the facing already on the room's centre).
  boss->mPos = FVECTOR{2900.0f, 0.0f, 2000.0f, 1.0f};
  boss->mFacing = 0;
  boss->CWork::mStep[1] = 2;
  int stampsStarted = -1;
  for (int f = 0; f < 200 && boss->Step() != 4; ++f) {
    const uint8_t before = boss->Step();
    boss->Move();
    if (before == 2 && boss->Step() == 3) stampsStarted = f;
  }
  ASSERT_GE(stampsStarted, 0);
  EXPECT_EQ(boss->Step(), 4);
  int weights = 0;
  for (CEm030Shl01* w : boss->mpWeights) weights += w != nullptr ? 1 : 0;
  EXPECT_EQ(weights, 1) << "one weight, at the end of the first stamp";

  // Every slot taken: the first summon fails and the action ends after its wait.
  ASSERT_TRUE(boss->SummonWeight(1));
  boss->ChangeAction(EM030_ACT_SUMMON);
  boss->Move();
  boss->CWork::mStep[1] = 2;
  boss->mFacing = 0;
  int frames = 0;
  while (boss->Action() == EM030_ACT_SUMMON && frames < 300) {
    boss->mAttackDesire = 0.0f;
    boss->Move();
    ++frames;
  }
  EXPECT_EQ(boss->Action(), EM030_ACT_STAND);
  EXPECT_LT(frames, 20 + 20 + 2 + 62) << "two stamps, then the 60-frame wait";
}

}  // namespace

namespace {


// The kinds of the orbs lying in the item list.
std::vector<int> DroppedKinds() {
  std::vector<int> kinds;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* orb = dynamic_cast<CItemOrb*>(w); orb != nullptr && !w->IsGone()) kinds.push_back(orb->mEntry.kind);
  }
  return kinds;
}

void ClearItems() {
  std::vector<CWork*> items;
  for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) items.push_back(w);
  for (CWork* w : items) w->RequestKill();
}

// A weight broken after the player alone struck it drops item kind 2; one the boss sent flying
// and the player then struck drops kind 10. A strong blow on a weight already in flight gives
// the player the launch award of 500 points.
TEST_F(Em030Weights, ItsBreakDropsKind2OrKind10WhenBothStruckItAndARelaunchIsAwarded) {
  const SAttackStatus weak = Em030Blow(0, 150.0f, 0.0f);
  CEm030Shl01* weight = Standing();
  ASSERT_NE(weight, nullptr);
  weight->Damage(&weak, room.player.get(), nullptr);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_BREAK);
  weight->Move();
  EXPECT_EQ(DroppedKinds(), std::vector<int>{2}) << "struck by the player alone";
  ClearItems();
  weight->RequestKill();
  world.Frames(1);

  weight = Standing();
  ASSERT_NE(weight, nullptr);
  const SAttackStatus bossBlow = Em030Blow(0, 10.0f, 0.0f);
  weight->Damage(&bossBlow, boss, nullptr);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY) << "the boss sends it flying";
  EXPECT_EQ(weight->mStruckByBoss, 1);
  CStylishCount* style = room.player->GetStylishCount();
  style->mRank = 0;
  style->mPoints = 0.0f;
  const SAttackStatus strong = Em030Blow(0, 10.0f, 60.0f);
  weight->Damage(&strong, room.player.get(), nullptr);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY);
  EXPECT_FLOAT_EQ(style->mPoints, 500.0f) << "the launch award";
  weight->Damage(&weak, room.player.get(), nullptr);
  ASSERT_EQ(weight->State(), EM030_WEIGHT_BREAK);
  weight->Move();
  EXPECT_EQ(DroppedKinds(), std::vector<int>{10}) << "struck by both";
  ClearItems();
}

}  // namespace
