#include "game/enemy/CNonPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/com/ICom.h"
#include "game/item/CItem.h"
#include "game/world/CDamage.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/TestView.h"

namespace {

// The empty overrides give a concrete enemy with no behaviour of its own, so whatever a test
// observes comes from CNonPlayer.
class Enemy : public CNonPlayer {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

// Stands in for the damage object behind mpDamage. Damage and Apply have separate counters, so a
// test can tell which path a call took; AttackHit is ignored because no test reads it here.
struct Record : IDamage {
  void Damage(const SAttackStatus*, IActor* attacker, const FVECTOR*) override {
    ++damages;
    lastAttacker = attacker;
  }
  void AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override {}
  void Apply(const SAttackStatus*, IActor*) override { ++applied; }
  int damages = 0;
  int applied = 0;
  IActor* lastAttacker = nullptr;
};

// An AI object that writes down the name of each operation it receives.
struct RecordingCom : ICom {
  void Think() override { calls.push_back("Think"); }
  void SetAppearMode1() override { calls.push_back("SetAppearMode1"); }
  void SetAppearMode2() override { calls.push_back("SetAppearMode2"); }
  void MoveBody() override { calls.push_back("MoveBody"); }
  void UpdateCollision() override { calls.push_back("UpdateCollision"); }
  void OnAttackHit(const SAttackStatus*, IActor*, const FVECTOR*) override { calls.push_back("OnAttackHit"); }
  void OnPlayerAttack(uint8_t, void*) override { calls.push_back("OnPlayerAttack"); }
  void OnPlayerNotice(uint8_t, const SAttackStatus*, IActor*) override { calls.push_back("OnPlayerNotice"); }
  void OnDeath(const SAttackStatus*, IActor*) override { calls.push_back("OnDeath"); }
  void OnDamageMode0(const SAttackStatus*, IActor*) override { calls.push_back("OnDamageMode0"); }
  void OnDamageMode1(const SAttackStatus*, IActor*) override { calls.push_back("OnDamageMode1"); }
  void OnDamageMode2(const SAttackStatus*, IActor*) override { calls.push_back("OnDamageMode2"); }
  void OnStagger(const SAttackStatus*, IActor*) override { calls.push_back("OnStagger"); }
  void KeepDamageRecord0(const SAttackStatus*, IActor*) override { calls.push_back("KeepDamageRecord0"); }
  void KeepDamageRecord1(const SAttackStatus*, IActor*) override { calls.push_back("KeepDamageRecord1"); }
  void KeepDamageRecord2(const SAttackStatus*, IActor*) override { calls.push_back("KeepDamageRecord2"); }
  void OnSpecialHit(const SAttackStatus*, IActor*) override { calls.push_back("OnSpecialHit"); }
  // The queries answer true because an enemy without an AI object answers false. A true result
  // therefore proves that the answer came from this object.
  bool QueryDown(uint8_t) override {
    calls.push_back("QueryDown");
    return true;
  }
  void NotifyDown(uint8_t) override { calls.push_back("NotifyDown"); }
  bool QueryAction(uint8_t) override {
    calls.push_back("QueryAction");
    return true;
  }
  bool IsPowerUp() override {
    calls.push_back("IsPowerUp");
    return true;
  }
  void SetPowerUpForce(uint8_t) override { calls.push_back("SetPowerUpForce"); }
  void AddPowerUpGauge(float) override { calls.push_back("AddPowerUpGauge"); }
  // Kept in call order. Comparing the whole vector with a one-element vector proves both that the
  // expected operation arrived and that no second one came with it.
  std::vector<std::string> calls;
};

TEST(CNonPlayerTest, DamageGoesToTheRecordAndTargetPointsStandAtThePosition) {
  Enemy enemy;
  Enemy attacker;
  Record record;
  // The enemy holds a bare pointer to a local object here, so the record has to stay alive for as
  // long as damage calls are made.
  enemy.mpDamage = &record;
  const SAttackStatus status{};
  const FVECTOR hit{};
  enemy.Damage(&status, &attacker, &hit);
  EXPECT_EQ(record.damages, 1);
  EXPECT_EQ(record.lastAttacker, &attacker);
  // Each of the two calls leaves out one argument, status or attacker, so a check on just one of
  // them would let the other call through and raise the counter.
  enemy.ApplyDamage(&status, nullptr);
  enemy.ApplyDamage(nullptr, &attacker);
  EXPECT_EQ(record.applied, 0) << "only with both";
  enemy.ApplyDamage(&status, &attacker);
  EXPECT_EQ(record.applied, 1);

  enemy.mPos = FVECTOR{1.0f, 2.0f, 3.0f, 1.0f};
  FVECTOR point{};
  float radius = 0.0f;
  // ASSERT is used because point and radius mean something only when the call returns true. Index
  // 0 is the position itself, index 1 lies 100 higher (2 + 100 = 102) with x unchanged, and index
  // 2 is refused.
  ASSERT_TRUE(enemy.GetTargetPos(0, &point, &radius));
  EXPECT_EQ(point.y, 2.0f);
  EXPECT_EQ(radius, 100.0f);
  ASSERT_TRUE(enemy.GetTargetPos(1, &point, &radius));
  EXPECT_EQ(point.y, 102.0f);
  EXPECT_EQ(point.x, 1.0f);
  EXPECT_FALSE(enemy.GetTargetPos(2, &point, &radius));
}

TEST(CNonPlayerTest, ActorNotificationsReachTheirAiOperationAndNothingHappensWithoutOne) {
  Enemy enemy;
  const SAttackStatus s{};
  using Call = void (*)(Enemy&, const SAttackStatus*);
  // Pairs an actor call with the AI operation it must end in. The names often differ on the two
  // sides, for instance OnRepel arrives as OnStagger and OnGuard as OnSpecialHit, so this table is
  // the place to look up the mapping. The lambdas capture nothing, which lets them convert to the
  // plain function pointer type; the status is passed in as an argument for the same reason.
  const struct {
    Call call;
    const char* expected;
  } cases[] = {
      {[](Enemy& e, const SAttackStatus* st) { e.AttackHit(st, nullptr, nullptr); }, "OnAttackHit"},
      {[](Enemy& e, const SAttackStatus*) { e.OnSignal(0, nullptr); }, "OnPlayerAttack"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnAttackGuarded(0, st, nullptr); }, "OnPlayerNotice"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnDeath(st, nullptr); }, "OnDeath"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnDamageMode0(st, nullptr); }, "OnDamageMode0"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnDamageMode1(st, nullptr); }, "OnDamageMode1"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnDamageMode2(st, nullptr); }, "OnDamageMode2"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnRepel(st, nullptr); }, "OnStagger"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnDamageGiven(st, nullptr); }, "KeepDamageRecord0"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnHitNoticeA(st, nullptr); }, "KeepDamageRecord1"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnHitNoticeB(st, nullptr); }, "KeepDamageRecord2"},
      {[](Enemy& e, const SAttackStatus* st) { e.OnGuard(st, nullptr); }, "OnSpecialHit"},
      {[](Enemy& e, const SAttackStatus*) { e.CanBeGrabbed(0); }, "QueryDown"},
      {[](Enemy& e, const SAttackStatus*) { e.OnGrabbed(0); }, "NotifyDown"},
      {[](Enemy& e, const SAttackStatus*) { e.IsGrabbed(0); }, "QueryAction"},
      {[](Enemy& e, const SAttackStatus*) { e.IsPowerUp(); }, "IsPowerUp"},
      {[](Enemy& e, const SAttackStatus*) { e.SetPowerUpForce(1); }, "SetPowerUpForce"},
      {[](Enemy& e, const SAttackStatus*) { e.SetAppearMode1(); }, "SetAppearMode1"},
      {[](Enemy& e, const SAttackStatus*) { e.SetAppearMode2(); }, "SetAppearMode2"},
      {[](Enemy& e, const SAttackStatus*) { e.AddPowerUpGauge(1.0f); }, "AddPowerUpGauge"},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case keeps calls from an earlier case out of the comparison.
    RecordingCom com;
    enemy.mpCom = &com;
    c.call(enemy, &s);
    EXPECT_EQ(com.calls, std::vector<std::string>{c.expected}) << c.expected;
    // Clearing the pointer sets up the second half of the case and also keeps the enemy, which
    // outlives com, from holding the address of a destroyed object in the next round.
    enemy.mpCom = nullptr;
    c.call(enemy, &s);  // no AI object: nothing, no crash
  }
  // With no AI object the queries need a defined answer, and it is false.
  EXPECT_FALSE(enemy.CanBeGrabbed(0));
  EXPECT_FALSE(enemy.IsGrabbed(0));
  EXPECT_FALSE(enemy.IsPowerUp());
  RecordingCom com;  // answers true to the three queries
  enemy.mpCom = &com;
  EXPECT_TRUE(enemy.CanBeGrabbed(0));
  EXPECT_TRUE(enemy.IsGrabbed(0));
  EXPECT_TRUE(enemy.IsPowerUp());
  // com is destroyed before enemy because it was declared later, so the pointer is taken away
  // first.
  enemy.mpCom = nullptr;
}

TEST(CNonPlayerTest, PushBackDecidesGroundAndWall) {
  // Ground needs a y push above 0: 0.5 counts, 0 does not. A wall needs more than 1 on x or z in
  // either direction, so 1.5 and -1.5 count. The case (1, 0, -1) sits exactly on the limit on both
  // axes and is no wall, although its length is about 1.41; a length test against 1 would get it
  // wrong.
  const struct {
    float x, y, z;
    bool ground, wall;
  } cases[] = {{0, 0.5f, 0, true, false}, {0, 0, 0, false, false}, {1.0f, 0, -1.0f, false, false},
               {1.5f, 0, 0, false, true},  {0, 0, -1.5f, false, true}};
  for (const auto& c : cases) {
    Enemy enemy;
    enemy.mPushBackOffset = FVECTOR{c.x, c.y, c.z, 1.0f};
    EXPECT_EQ(enemy.IsOnGround(), c.ground) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(enemy.IsWallHit(), c.wall) << c.x << " " << c.y << " " << c.z;
  }
  Enemy enemy;
  // The angle is an integer in which 0x4000 is a quarter of 0x10000, so a push along +x reads as a
  // quarter turn.
  enemy.mPushBackOffset = FVECTOR{1.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(enemy.GetWallAngle(), 0x4000) << "toward +x";
}

// ---- The reward tables ----

TEST(EnemyRewardTables, FirstRollThresholds) {
  // Thresholds fall as q rises: vitality at rank 7 goes from 50 at q 0 to 0 at q 4, which means no
  // drop by chance at full vitality. The last three cases step outside the table, with rank 8,
  // rank -1 and q 5, and must give 0 instead of reading past its ends.
  const struct {
    int table, rank, q;
    float expected;
  } cases[] = {
      {REWARD_TABLE_VITALITY, 0, 0, 15}, {REWARD_TABLE_VITALITY, 1, 2, 5},  {REWARD_TABLE_VITALITY, 3, 3, 5},
      {REWARD_TABLE_VITALITY, 4, 0, 30}, {REWARD_TABLE_VITALITY, 6, 1, 20}, {REWARD_TABLE_VITALITY, 7, 0, 50},
      {REWARD_TABLE_VITALITY, 7, 4, 0},  {REWARD_TABLE_GAUGE, 0, 1, 5},     {REWARD_TABLE_GAUGE, 2, 1, 10},
      {REWARD_TABLE_GAUGE, 4, 3, 5},     {REWARD_TABLE_GAUGE, 5, 0, 25},    {REWARD_TABLE_GAUGE, 7, 3, 10},
      {REWARD_TABLE_GAUGE, 7, 4, 0},     {REWARD_TABLE_VITALITY, 8, 0, 0},  {REWARD_TABLE_VITALITY, -1, 0, 0},
      {REWARD_TABLE_VITALITY, 0, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EnemyRewardThreshold(c.table, c.rank, c.q), c.expected) << c.table << " " << c.rank << " " << c.q;
  }
}

TEST(EnemyRewardTables, SecondRollPicksByTierAndQuarterLargerFirst) {
  // The cases sit on the edges of the tiers and roll bands. For vitality, 7500 is still in the
  // lowest tier and 7501 in the next, which also holds 15000; 15001 starts another. Upper roll
  // limits are exclusive: at 7500 and q 0 a roll of 19.9 gives one orb of kind 11, while 20 gives
  // two of kind 10. Where sizes are mixed, the larger kind comes first in the list.
  const struct {
    int table;
    float hpMax;
    int q;
    float roll;
    std::vector<int> kinds;
  } cases[] = {
      {REWARD_TABLE_VITALITY, 7500, 0, 19.9f, {11}},           {REWARD_TABLE_VITALITY, 7500, 0, 20, {10, 10}},
      {REWARD_TABLE_VITALITY, 7500, 0, 70, {10}},              {REWARD_TABLE_VITALITY, 7501, 0, 5, {11, 10, 10, 10}},
      {REWARD_TABLE_VITALITY, 15000, 1, 39, {11}},             {REWARD_TABLE_VITALITY, 15000, 2, 50, {10, 10}},
      {REWARD_TABLE_VITALITY, 15001, 0, 0, {12}},              {REWARD_TABLE_VITALITY, 20000, 0, 69, {11, 10, 10}},
      {REWARD_TABLE_VITALITY, 20000, 4, 0, {10, 10, 10}},      {REWARD_TABLE_GAUGE, 100, 0, 49, {13, 13}},
      {REWARD_TABLE_GAUGE, 100, 2, 9, {13, 13}},               {REWARD_TABLE_GAUGE, 10000, 1, 5, {13, 13, 13}},
      {REWARD_TABLE_GAUGE, 10000, 0, 10, {14, 13, 13}},        {REWARD_TABLE_GAUGE, 30000, 0, 99, {14}},
      {REWARD_TABLE_GAUGE, 30000, 3, 0, {13, 13}},             {REWARD_TABLE_GAUGE, 30000, 1, 10, {14}},
  };
  for (const auto& c : cases) {
    // The return value says how many entries were filled. The array starts uninitialised, so just
    // the first n may be read.
    int kinds[REWARD_PICK_MAX];
    const int n = EnemyRewardPick(c.table, c.hpMax, c.q, c.roll, kinds);
    EXPECT_EQ(std::vector<int>(kinds, kinds + n), c.kinds) << c.table << " " << c.hpMax << " q" << c.q << " r" << c.roll;
  }
}

// ---- Rewards in a room ----

// An enemy of the rig in a room whose first player is a FakePlayer, with the item effects there.
class EnemyRewardTest : public ::testing::Test {
 protected:
  // The system data, orb collector and held item kind are globals that outlive a test, so they are
  // set to known values before each one. The player starts at full vitality with mCostumeExtra at
  // 1, the state in which gauge orbs may drop by chance.
  void SetUp() override {
    world.RegisterEffects({{3, 45}, {3, 186}, {3, 187}, {3, 188}, {3, 189}, {3, 586}, {3, 160}, {1, 185}});
    gSystemData.SetU8(SYSTEM_DATA_ORB_MODE, 1);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    OrbCollector = SOrbCollector{};
    ItemHeldKind = 255;
    SetPlayerHp(1000.0f, 1000.0f);
    player()->mCostumeExtra = 1;
  }
  void TearDown() override { OrbCollector = SOrbCollector{}; }

  CPlayer* player() { return room.player.get(); }
  // The ratio of these two values gives the quarter q used by the reward tables: 1000 of 1000 is q
  // 4, and 0 of 1000 is q 0.
  void SetPlayerHp(float hp, float max) {
    player()->mDamageResult.hp = hp;
    player()->mStatusBlock.calc.hp = max;
  }
  // Orbs on the floor: red orbs as {0, 1} when there are any (their split is the item's own),
  // vitality 10..12 and gauge 13..15 by count.
  static std::map<int, int> Orbs() {
    std::map<int, int> out;
    for (CWork* w = gWorkMove.GetHead(ITEM_WORK_LIST); w != nullptr; w = w->GetNext()) {
      const auto* item = dynamic_cast<const CItem*>(w);
      // The list may hold works that are not items, and items that are finished but still linked;
      // neither counts as an orb on the floor.
      if (item == nullptr || item->IsGone()) continue;
      if (item->mEntry.kind <= 4) {
        out[0] = 1;
      } else {
        ++out[item->mEntry.kind];
      }
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse, so the world exists before the room
  // and the enemy and is still there when they go.
  rigs::EnemyWorld world;
  rigs::Room room;
  Enemy enemy;
};

TEST_F(EnemyRewardTest, OrbAmountScalesByRankAndDifficulty) {
  // The factor multiplies the amount: rank 3 at difficulty 1 turns 1000 into 125. One-hit mode
  // cuts it sharply, from 500 to 25 at rank 7 and difficulty 4. Rank 8 and difficulty 9 show that
  // values past the usual range still give a defined factor.
  const struct {
    int rank, difficulty, oneHit;
    float factor;
  } cases[] = {{7, 4, 0, 0.5f}, {0, 0, 0, 0.025f}, {3, 1, 0, 0.125f}, {5, 3, 0, 0.3f},
               {2, 9, 0, 0.1f},   {7, 4, 1, 0.025f}, {0, 2, 1, 0.005f},  {8, 1, 0, 0.01f}};
  for (const auto& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, static_cast<uint8_t>(c.oneHit));
    enemy.mRewardRank = c.rank;
    EXPECT_NEAR(enemy.ScaleOrbAmount(1000), 1000.0f * c.factor, 1e-3f)
        << "rank " << c.rank << " difficulty " << c.difficulty << " one-hit " << c.oneHit;
  }
}

TEST_F(EnemyRewardTest, DropCodesForceSuppressOrLeaveToChance) {
  // The code is read as decimal fields. 10000 switches the red orbs off, the hundreds are the
  // gauge field and the rest is the vitality field. In a field 0 leaves the drop to chance, 1
  // suppresses it, and 2, 3 and 4 force a small, medium or large orb. So 10302 means no red orbs,
  // a small vitality orb (kind 10) and a medium gauge orb (kind 14).
  const struct {
    uint16_t code;
    float hp;  // of 1000
    std::map<int, int> expected;
  } cases[] = {
      {101, 1000.0f, {{0, 1}}},               // red orbs only: vitality and gauge fields 1
      {10000, 1000.0f, {}},                   // no red orbs; at full vitality no chance drop
      {10000 + 302, 1000.0f, {{10, 1}, {14, 1}}},  // forced small vitality, medium gauge
      {10000 + 404, 1000.0f, {{12, 1}, {15, 1}}},
      {10000 + 505, 0.0f, {}},                // fields above 4: none
  };
  for (const auto& c : cases) {
    // Orbs() reads the global list, so drops left from the previous case would be counted again.
    rigs::EffectEnv::EndAllWorks();
    SetPlayerHp(c.hp, 1000.0f);
    enemy.mRewardRank = 7;
    const SEnemyCreateData record = rigs::EnemyRecord(0, 0, 0, 0, c.code);
    enemy.DropRewards(&record, 1000);
    EXPECT_EQ(Orbs(), c.expected) << c.code;
  }
}

TEST_F(EnemyRewardTest, FullVitalityNeverDropsByChanceAndOnlyATransformingPlayerGetsGaugeOrbs) {
  // Code 10000 drops no red orbs and leaves both fields at 0, so anything found on the floor must
  // have come from a chance roll.
  const SEnemyCreateData record = rigs::EnemyRecord(0, 0, 0, 0, 10000);
  enemy.mRewardRank = 7;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Fixed seeds vary the rolls from one pass to the next yet keep the test repeatable. Orbs pile
    // up over the whole loop, so one wrong drop under any seed shows in the check after it.
    rigs::EnemyWorld::Seed(seed);
    enemy.DropRewards(&record, 1000);
  }
  EXPECT_TRUE(Orbs().empty()) << "q 4: every threshold is 0";
  SetPlayerHp(5000.0f, 1000.0f);  // more than the maximum: q stays 4
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    rigs::EnemyWorld::Seed(seed);
    enemy.DropRewards(&record, 1000);
  }
  EXPECT_TRUE(Orbs().empty()) << "q clamped to 4";

  // Vitality below 0 counts as q 0: rank 7 drops often; without the transformation no gauge orb.
  SetPlayerHp(-50.0f, 1000.0f);
  player()->mCostumeExtra = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    rigs::EnemyWorld::Seed(seed);
    enemy.DropRewards(&record, 1000);
  }
  const std::map<int, int> orbs = Orbs();
  EXPECT_GT(orbs.count(10) + orbs.count(11), 0u);
  EXPECT_EQ(orbs.count(13) + orbs.count(14) + orbs.count(15), 0u);
}

TEST_F(EnemyRewardTest, APlayerWithoutMaximumOrNoPlayerLeavesNoChanceDrops) {
  // Vitality is left to chance and the gauge field is 2, which forces a small orb without asking
  // the tables. Twenty calls must therefore leave exactly twenty orbs of kind 13 and no vitality
  // orb.
  const SEnemyCreateData record = rigs::EnemyRecord(0, 0, 0, 0, 10000 + 200);
  enemy.mRewardRank = 7;
  SetPlayerHp(0.0f, 0.0f);  // q would divide by zero
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    rigs::EnemyWorld::Seed(seed);
    enemy.DropRewards(&record, 1000);
  }
  EXPECT_EQ(Orbs(), (std::map<int, int>{{13, 20}})) << "the forced gauge orb only";

  rigs::EffectEnv::EndAllWorks();
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  // Code 2 forces a small vitality orb and leaves gauge to chance. Red and forced drops work
  // without a player, while the chance roll has no vitality to judge by and gives nothing.
  const SEnemyCreateData chance = rigs::EnemyRecord(0, 0, 0, 0, 2);
  enemy.DropRewards(&chance, 1000);
  EXPECT_EQ(Orbs(), (std::map<int, int>{{0, 1}, {10, 1}})) << "red and the forced vitality orb; no gauge orbs";
  // The rank was 7 until here, so reading 0 shows that a missing player resets it and does not
  // just leave the old value.
  enemy.TakeAttackerRank();
  EXPECT_EQ(enemy.mRewardRank, 0);
  // The room gets its player back so that the fixture is torn down in its normal state.
  room.mediator.mpPlayer[PL_MAIN] = room.player.get();
}

TEST_F(EnemyRewardTest, KillRewardNeedsAPlayerAttackerOutsideTheCreditsRoom) {
  SEnemyDamageParam param;
  param.calc.hp = 1000.0f;
  param.styleExp = 25.0f;
  const SEnemyCreateData record = rigs::EnemyRecord(0, 0, 0, 0, 10101);  // nothing but red orbs off: none
  const SEnemyCreateData red = rigs::EnemyRecord(0, 0, 0, 0, 101);
  player()->GetStylishCount()->mRank = 6;

  // A null attacker is stored as the no-attacker value, and the kill reward then stops before any
  // orb is made, even though the code asks for red ones.
  enemy.SetAttacker(nullptr, &param);
  EXPECT_EQ(enemy.mAttacker, NONPLAYER_NO_ATTACKER);
  enemy.GiveKillReward(&red, KILL_REWARD_NORMAL);
  EXPECT_TRUE(Orbs().empty()) << "attacker 255";

  // SetAttacker also takes over the player's stylish rank, which is why mRewardRank becomes 6.
  enemy.SetAttacker(player(), &param);
  EXPECT_EQ(enemy.mAttacker, 0);
  EXPECT_EQ(enemy.mRewardRank, 6);
  // The attacker is valid by now, so the room flag alone is what holds the reward back.
  room.mediator.mStaffRollRoom = 1;
  enemy.GiveKillReward(&red, KILL_REWARD_NORMAL);
  EXPECT_TRUE(Orbs().empty()) << "room 12";
  room.mediator.mStaffRollRoom = 0;

  const float expBefore = player()->mStyleExp;
  // Uses the record that drops nothing. Orbs left on the floor here would spoil the empty check
  // for kind 1 below.
  enemy.GiveKillReward(&record, KILL_REWARD_RANK4);
  EXPECT_EQ(enemy.mRewardRank, 4) << "kind 2 rewards at rank 4";
  EXPECT_EQ(player()->mStyleExp, expBefore) << "kind 2: no style experience";
  enemy.GiveKillReward(&red, KILL_REWARD_NONE);
  EXPECT_TRUE(Orbs().empty()) << "kind 1 gives nothing";
  enemy.GiveKillReward(&red, KILL_REWARD_NORMAL);
  EXPECT_EQ(Orbs(), (std::map<int, int>{{0, 1}})) << "red orbs";
  EXPECT_GT(player()->mStyleExp, expBefore) << "kind 0 gives style experience";

  // Created just before the call, so the count covers this one report.
  AssertRecorder asserts;
  enemy.GiveKillReward(&red, 5);
  EXPECT_EQ(asserts.Count(), 1u) << "an unknown kind is reported";
}

// ---- Camera fade ----

TEST(CNonPlayerFadeTest, FarOpaqueNearValueAndTheRatioBetween) {
  // The camera stands at the origin and looks along +z, so a point at (0, 0, d) is exactly d away
  // from it.
  rigs::TestView view(FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 1.0f, 1.0f});
  Enemy enemy;
  // Up to 150 the near value 48 holds with ratio 0, and from 200 on there is no fade. In between
  // the ratio grows with distance: at 175 it is (175 - 150) / (200 - 150) = 0.5. The -1 entries
  // are placeholders that are not compared when no fade is expected.
  const struct {
    float distance;
    bool fade;
    int value;
    float ratio;
  } cases[] = {{200.0f, false, -1, -1.0f}, {250.0f, false, -1, -1.0f}, {150.0f, true, 48, 0.0f},
               {10.0f, true, 48, 0.0f},    {175.0f, true, 87, 0.5f}};
  for (const auto& c : cases) {
    const FVECTOR at{0.0f, 0.0f, c.distance, 1.0f};
    // 255 and -1 are values that no fading case expects, so an output that was not written is
    // noticed.
    uint8_t value = 255;
    float ratio = -1.0f;
    EXPECT_EQ(enemy.GetCameraFade(&value, &ratio, &at), c.fade) << c.distance;
    if (c.fade) {
      EXPECT_EQ(value, c.value) << c.distance;
      EXPECT_FLOAT_EQ(ratio, c.ratio) << c.distance;
    } else {
      EXPECT_EQ(value, 255) << "outputs untouched";
    }
  }
  // Removes the current view, so the call below has no camera to measure from; it must return
  // false and report this once.
  CView::SetCurrent(nullptr);
  AssertRecorder asserts;
  uint8_t value = 0;
  float ratio = 0.0f;
  EXPECT_FALSE(enemy.GetOwnCameraFade(&value, &ratio));
  EXPECT_EQ(asserts.Count(), 1u) << "no camera is reported";
}

}  // namespace
