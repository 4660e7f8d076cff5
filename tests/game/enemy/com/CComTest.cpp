/*
 * Checks how the enemy controller CCom answers hits, deaths, distance, level and power-up state by
 * the action numbers and hooks it asks for. The fixture joins a recording subclass to a fake room,
 * a test enemy and a settable body state, then clears the log that set-up leaves. Tests fill the
 * shared param tables or poke the controller's fields, make a call, and compare the log or the
 * fields afterwards. Difficulty and the random generator are globals, so the difficulty has to be
 * written before InitPowerUp, and a predicted roll holds only until the next draw.
 */
#include "game/enemy/com/CCom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComAction.h"
#include "high/work/CMtRandom.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestEnemy.h"

namespace {

// The body state the handlers read.
struct BodyState : IComActionState {
  int32_t GetAction() override { return 14; }
  int32_t GetAirFlag() override { return air; }
  int32_t GetActionParam1() override { return posture; }
  int32_t GetActionParam2() override { return hitClass; }
  int32_t GetActionCount1() override { return 0; }
  int32_t GetActionCount2() override { return 0; }
  // 0 is on the ground and 1 in the air. The tests also pass 2, for which the hit handlers ask for
  // no action and OnDeath asserts.
  int32_t air = 0;
  int32_t posture = 0;
  // Read by modes 1 and 2. In mode 2 it matters in the air: class 3 asks for action 8, class 0 for
  // nothing.
  int32_t hitClass = 0;
};

// A controller that writes down the actions and hooks it is asked for.
class Com : public CCom {
 public:
  // The base method is not called, so a request is only logged and the body state goes on
  // reporting action 14. calls keeps the order of actions against hooks, while actions holds the
  // bare numbers.
  void SetAction(int32_t action) override { calls.push_back("action " + std::to_string(action)); actions.push_back(action); }
  void OnReaction(const SAttackStatus*, IActor*) override { calls.push_back("reaction"); }
  void BeginPowerUp() override { calls.push_back("begin"); }
  void EndPowerUp() override { calls.push_back("end"); }
  std::vector<int32_t> actions;
  std::vector<std::string> calls;
};

constexpr uint16_t kDeg90 = 0x4000;

// A controller on a test enemy at the origin facing +z, in a room whose player stands at the
// origin too.
struct ComTest : ::testing::Test {
  // The difficulty comes first because InitPowerUp picks the gauge rate by it. Init itself asks
  // for action 14, so both logs are emptied last and each test starts from a clean record.
  ComTest() {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    com.Init(nullptr, &param, &body, &enemy);
    com.InitPowerUp(&powerUp);
    com.actions.clear();
    com.calls.clear();
  }
  void PlacePlayer(float x, float z) { room.player->mPos = FVECTOR{x, 0.0f, z, 1.0f}; }
  // The roll the next weighted choice will make.
  static float NextRoll() {
    // Draws from a copy, so the global generator does not advance and the controller's next draw
    // gives the same value. Any other draw in between makes the prediction stale.
    CMtRandom peek = gMtRandom;
    return peek.GetFloat() * 99.0f;
  }

  // Members are built in this order and destroyed in reverse: the room outlives the enemy, and
  // powerUp exists before param takes its address.
  rigs::Room room;
  rigs::TestEnemy enemy;
  BodyState body;
  // The five numbers in braces are the gauge rates indexed by difficulty: 1 gives 2.0 and 4 gives
  // 60.0. The leading 10.0 is the gift handed out on death.
  SComPowerUp powerUp{10.0f, 100.0f, {1.0f, 2.0f, 3.0f, 50.0f, 60.0f}, 100.0f};
  // The seven tables start empty. A test must point the ones its call reads at arrays that live
  // until the call is done; the controller keeps the address of param, so tables set after Init
  // still count.
  SComParam param{{}, {}, {}, {}, {}, {}, {}, &powerUp};
  Com com;
};

TEST_F(ComTest, SetUpAsksForTheNeutralActionAndTakesTheDynamicDifficulty) {
  CDifficult difficult;
  difficult.Reset();  // value 100
  // Has to be in place before Init, which takes the base level from it.
  room.world.mpDifficult = &difficult;
  Com fresh;
  fresh.Init(nullptr, &param, &body, &enemy);
  EXPECT_EQ(fresh.actions, std::vector<int32_t>{14});
  EXPECT_EQ(fresh.mBaseLevel, 100.0f);
  EXPECT_EQ(fresh.mState, 0);
  // The difficulty object is a local and dies before the fixture's room, so the world must let go
  // of it here.
  room.world.mpDifficult = nullptr;
}

TEST_F(ComTest, HitHandlersAskForTheActionOfKindPostureAndSide) {
  enum Mode { kMode0, kMode1, kMode2 };
  struct Case {
    const char* name;
    Mode mode;
    int8_t kind;
    uint8_t variant;
    uint8_t facing;
    int32_t air, posture, hitClass;
    float attackerX, attackerZ;  // the enemy stands at the origin facing +z
    uint16_t attackerYaw;
    std::vector<int32_t> actions;
    // Yaws are 16-bit turns. An attacker at (100, 100) lies at 0x2000, which the enemy takes to
    // face it. At (100, -100) the direction is 0x6000, and turning the back adds 0x8000 to give
    // 0xE000. With facing 1 from the front, the attacker's yaw 0x1000 plus 0x8000 gives 0x9000.
    int yaw;  // the enemy's yaw afterwards, -1 unchanged (0)
  };
  // In mode 1 on the ground the hit class can settle the action before the side is looked at: 1
  // asks for nothing, 4 and 7 for 10, 5 for 11. Otherwise facing 0 judges the side by the
  // attacker's position and facing 1 by comparing yaws, so an attacker behind with yaw 0x8000
  // still counts as front.
  const Case cases[] = {
      {"mode0 kind 3", kMode0, 3, 0, 0, 0, 0, 0, 0, 100, 0, {7}, -1},
      {"mode0 kind 5 ground", kMode0, 5, 0, 0, 0, 0, 0, 0, 100, 0, {4}, -1},
      {"mode0 kind 5 air", kMode0, 5, 0, 0, 1, 0, 0, 0, 100, 0, {5}, -1},
      {"mode0 kind 5 air flag 2", kMode0, 5, 0, 0, 2, 0, 0, 0, 100, 0, {}, -1},
      {"mode0 front faces the attacker", kMode0, 0, 0, 0, 0, 0, 0, 100, 100, 0, {2}, 0x2000},
      {"mode0 front along the attacker", kMode0, 0, 0, 1, 0, 0, 0, 100, 100, 0x1000, {2}, 0x9000},
      {"mode0 front keeps the yaw", kMode0, 0, 0, 2, 0, 0, 0, 100, 100, 0x1000, {2}, 0},
      {"mode0 behind turns its back", kMode0, 0, 0, 0, 0, 0, 0, 100, -100, 0, {3}, 0xE000},
      {"mode0 behind takes the attacker's yaw", kMode0, 0, 0, 1, 0, 0, 0, 0, -100, 0x1234, {3}, 0x1234},
      {"mode0 exactly 90 degrees off is behind", kMode0, 0, 0, 2, 0, 0, 0, -100, 0, 0, {3}, 0},
      {"mode1 ground class 1", kMode1, 0, 0, 0, 0, 0, 1, 0, 100, 0, {}, -1},
      {"mode1 ground class 4", kMode1, 0, 0, 0, 0, 0, 4, 0, 100, 0, {10}, -1},
      {"mode1 ground class 7", kMode1, 0, 0, 0, 0, 0, 7, 0, 100, 0, {10}, -1},
      {"mode1 ground class 5", kMode1, 0, 0, 0, 0, 0, 5, 0, 100, 0, {11}, -1},
      {"mode1 ground kind 6", kMode1, 6, 0, 0, 0, 0, 2, 0, 100, 0, {12}, -1},
      {"mode1 ground from the front", kMode1, 0, 0, 0, 0, 0, 2, 0, 100, 0, {0}, -1},
      {"mode1 ground from behind", kMode1, 0, 0, 0, 0, 0, 2, 0, -100, 0, {1}, -1},
      {"mode1 ground facing each other", kMode1, 0, 0, 1, 0, 0, 2, 0, -100, 0x8000, {0}, -1},
      {"mode1 ground same facing", kMode1, 0, 0, 1, 0, 0, 2, 0, -100, 0, {1}, -1},
      {"mode1 ground facing byte 2", kMode1, 0, 0, 2, 0, 0, 2, 0, 100, 0, {}, -1},
      {"mode1 air class 1", kMode1, 3, 0, 0, 1, 0, 1, 0, 100, 0, {}, -1},
      {"mode1 air kind 3", kMode1, 3, 1, 0, 1, 0, 2, 0, 100, 0, {7}, -1},
      {"mode1 air variant 0", kMode1, 0, 0, 0, 1, 0, 2, 0, 100, 0, {9}, -1},
      {"mode1 air variant 1", kMode1, 0, 1, 0, 1, 0, 2, 0, 100, 0, {8}, -1},
      {"mode1 air variant 2", kMode1, 0, 2, 0, 1, 0, 2, 0, 100, 0, {}, -1},
      {"mode1 air flag 2", kMode1, 0, 0, 0, 2, 0, 2, 0, 100, 0, {}, -1},
      {"mode2 guarding", kMode2, 0, 0, 0, 0, 1, 0, 0, 100, 0, {16}, -1},
      {"mode2 free", kMode2, 0, 0, 0, 0, 0, 3, 0, 100, 0, {}, -1},
      {"mode2 air with a class", kMode2, 0, 0, 0, 1, 0, 3, 0, 100, 0, {8}, -1},
      {"mode2 air without a class", kMode2, 0, 0, 0, 1, 0, 0, 0, 100, 0, {}, -1},
      {"mode2 guarding in the air: 8 last", kMode2, 0, 0, 0, 1, 1, 3, 0, 100, 0, {16, 8}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rigs::TestEnemy attacker;
    attacker.mPos = FVECTOR{c.attackerX, 0.0f, c.attackerZ, 1.0f};
    SetEnemyYaw(&attacker, c.attackerYaw);
    // Mode 0 can turn the enemy, so every case starts again from yaw 0; this is also why -1 in the
    // table is checked as 0.
    SetEnemyYaw(&enemy, 0);
    body.air = c.air, body.posture = c.posture, body.hitClass = c.hitClass;
    SAttackStatus status{};
    status.enemyReaction = static_cast<uint8_t>(c.kind);
    status.hitType = c.variant;
    status.hitYaw = c.facing;
    com.actions.clear();
    com.calls.clear();
    switch (c.mode) {
      case kMode0: com.OnDamageMode0(&status, &attacker); break;
      case kMode1: com.OnDamageMode1(&status, &attacker); break;
      case kMode2: com.OnDamageMode2(&status, &attacker); break;
    }
    EXPECT_EQ(com.actions, c.actions);
    // Rows that expect no action still log the hook, so the log has a last entry to read.
    EXPECT_EQ(com.calls.back(), "reaction") << "every hit ends in the reaction hook";
    EXPECT_EQ(GetEnemyYaw(&enemy), c.yaw < 0 ? 0 : c.yaw);
    EXPECT_EQ(com.mDamageRecord.hitYaw, c.facing) << "the record is kept";
  }
}

TEST_F(ComTest, DeathFreezesTheReactions) {
  rigs::TestEnemy attacker;
  attacker.mPos = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};
  SAttackStatus status{};
  body.air = 1;
  com.OnDeath(&status, &attacker);
  EXPECT_EQ(com.calls, (std::vector<std::string>{"action 21", "reaction"}));
  EXPECT_EQ(com.mpLastAttacker.GetLinked(), &attacker);
  EXPECT_EQ(com.mState, 3);

  com.calls.clear();
  // A kind unlike the one in the fatal hit, so that a handler overwriting the record after death
  // would show in the check for 0 below.
  status.enemyReaction = 3;
  com.OnDeath(&status, &attacker);
  com.OnDamageMode0(&status, &attacker);
  com.OnDamageMode1(&status, &attacker);
  com.OnDamageMode2(&status, &attacker);
  com.OnStagger(&status, &attacker);
  com.KeepDamageRecord0(&status, &attacker);
  com.OnSpecialHit(&status, &attacker);
  EXPECT_TRUE(com.calls.empty());
  EXPECT_EQ(com.mDamageRecord.enemyReaction, 0) << "the record of the death stays";

  // A power-up that ends after the death calls no hook; the edge memory still follows.
  com.mPowerUpPrev = 1;
  com.mPowerRate = 0.0f;
  // The previous state is 1 and nothing powers the enemy now, so this update sees a falling edge.
  // On a live controller that would log "end".
  com.UpdatePowerUp();
  EXPECT_TRUE(com.calls.empty());
  EXPECT_EQ(com.mPowerUpPrev, 0);
}

TEST_F(ComTest, ADeathGivesItsGiftToEveryLiveEnemyOnce) {
  rigs::TestEnemy other;
  room.enemySets.AddEnemy(&enemy);
  room.enemySets.AddEnemy(&other);
  SAttackStatus status{};
  com.OnDeath(&status, nullptr);
  // The dying enemy is in the set too and gets the gift like the other one.
  for (const rigs::TestEnemy* e : {&enemy, &other}) {
    ASSERT_EQ(e->Count("AddPowerUpGauge"), 1);
    EXPECT_EQ(e->calls.back().amount, 10.0f) << "the gift of the power-up record";
  }
  com.OnDeath(&status, nullptr);  // dead already: no second gift
  EXPECT_EQ(other.Count("AddPowerUpGauge"), 1);
  // The set must drop both enemies before the test ends, since other is a local and is destroyed
  // before the room.
  room.enemySets.RemoveEnemy(&enemy);
  room.enemySets.RemoveEnemy(&other);
}

TEST_F(ComTest, DeathOnTheGroundAndWithABadAirFlag) {
  SAttackStatus status{};
  body.air = 0;
  // Death is final for a controller, so the ground case uses its own and leaves com alive for the
  // bad flag below. Its log keeps the 14 from Init, as nothing clears it.
  Com ground;
  ground.Init(nullptr, &param, &body, &enemy);
  ground.OnDeath(&status, nullptr);
  EXPECT_EQ(ground.actions, (std::vector<int32_t>{14, 20}));

  AssertRecorder asserts;
  body.air = 2;
  com.OnDeath(&status, nullptr);
  EXPECT_TRUE(com.actions.empty());
  EXPECT_TRUE(asserts.From("game/CCom"));
  // The bad flag costs only the action: the controller still enters the dead state.
  EXPECT_EQ(com.mState, 3);
}

TEST_F(ComTest, OtherNotifications) {
  SAttackStatus status{};
  status.damage = 5.0f;
  com.OnStagger(&status, nullptr);
  com.KeepDamageRecord1(&status, nullptr);
  com.OnSpecialHit(&status, nullptr);
  com.OnAttackHit(&status, nullptr, nullptr);
  // The log is compared as one sequence over all four calls, so it also pins the order between
  // them.
  EXPECT_EQ(com.calls, (std::vector<std::string>{"action 17", "reaction", "reaction", "action 16", "reaction"}));
  EXPECT_EQ(com.mDamageRecord.damage, 5.0f);
  EXPECT_FALSE(com.QueryDown(0));
  EXPECT_FALSE(com.QueryAction(0));
  com.SetAppearMode2();
  EXPECT_EQ(com.mAppearMode, 2);
}

// Rows of one pair each: the action tells which band and column were used.
constexpr SComChoice kBand0Col0[] = {{100, 100.0f}};
// The last two digits of an action are band and column: 101 is band 0, column 1. A single pair of
// weight 100 leaves the roll no say in the result.
constexpr SComChoice kBand0Col1[] = {{101, 100.0f}};
constexpr SComChoice kBand0Col2[] = {{102, 100.0f}};
constexpr SComChoice kBand0Col3[] = {{103, 100.0f}};
constexpr SComChoice kBand1Col0[] = {{110, 100.0f}};
constexpr SComRow kBand0[] = {kBand0Col0, kBand0Col1, kBand0Col2, kBand0Col3};
// Band 1 repeats one row in every column, so 110 shows the band alone.
constexpr SComRow kBand1[] = {kBand1Col0, kBand1Col0, kBand1Col0, kBand1Col0};
constexpr SComRowSet kChoice[] = {kBand0, kBand1};
constexpr float kDistBand[] = {300.0f, 0.0f};
// Levels from 100 take column 1 and from 200 column 2. The level is capped at 1199, so 1200 is
// never reached by level alone; column 3 is left to the powered-up state.
constexpr float kLevelBand[] = {100.0f, 200.0f, 1200.0f, 0.0f};

TEST_F(ComTest, DistanceBandsAndLevelColumnsTakeTheHigherSideAtAThreshold) {
  param.pChoice0 = kChoice;
  param.pChoice1 = kChoice;
  param.pDistBand = kDistBand;
  param.pLevelBand = kLevelBand;
  struct Case {
    const char* name;
    float distance;
    float level;
    uint8_t powerUp;
    int32_t action;
  };
  const Case cases[] = {
      {"299.9: band 0", 299.9f, 0.0f, 0, 100},
      {"300: band 1", 300.0f, 0.0f, 0, 110},
      {"level 99.9: column 0", 0.0f, 99.9f, 0, 100},
      {"level 100: column 1", 0.0f, 100.0f, 0, 101},
      {"level 200: column 2", 0.0f, 200.0f, 0, 102},
      {"level 5000: the column of 1199", 0.0f, 5000.0f, 0, 102},
      {"level -50: column 0", 0.0f, -50.0f, 0, 100},
      {"powered up: one past the column of 1199", 0.0f, 0.0f, 1, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacePlayer(0.0f, c.distance);
    com.mBaseLevel = c.level;
    com.mPowerUp = c.powerUp;
    EXPECT_EQ(com.SelectAction(0), c.action);
    EXPECT_EQ(com.SelectAction(1), c.action);
    EXPECT_FLOAT_EQ(com.mTargetDist, c.distance);
  }
  AssertRecorder asserts;
  // Only tables 0 and 1 exist for this call; another number asserts.
  com.SelectAction(2);
  EXPECT_TRUE(asserts.From("game/CCom"));
}

TEST_F(ComTest, TriggeredPowerUpsRaiseTheLevelUpTo1199) {
  param.pLevelBand = kLevelBand;
  com.mBaseLevel = 50.0f;
  com.mPowerCount = 2;
  EXPECT_EQ(com.GetLevel(), 50.0f) << "steps count only once triggered";
  com.mPowerTriggered = 1;
  // Each counted power-up adds 100: 50 + 2 x 100 = 250. With 20 of them the sum is 2050, which is
  // cut to 1199.
  EXPECT_EQ(com.GetLevel(), 250.0f);
  com.mPowerCount = 20;
  EXPECT_EQ(com.GetLevel(), 1199.0f);
  EXPECT_EQ(com.GetLevelIndex(1199.0f), 2);
}

TEST_F(ComTest, WeightedChoiceWalksPastEqualTotalsAndZeroWeights) {
  // Must be read just before the choice it predicts. The running totals are then 0, roll and 100;
  // a pair is taken only when its total exceeds the roll, so the second is passed and the third
  // taken.
  const float roll = NextRoll();
  // Row one of column 0; column 1 behind it as stored.
  const SComChoice exact[] = {{1, 0.0f}, {2, roll}, {3, 100.0f - roll}};
  // Never expected: a 9 would show that the walk ran past the end of the first row.
  const SComChoice nextColumn[] = {{9, 100.0f}};
  const SComRow rows[] = {exact, nextColumn};
  const SComRowSet sets[] = {rows};
  param.pRowTable = sets;
  param.pLevelBand = kLevelBand;
  EXPECT_EQ(com.SelectActionRow(0), 3) << "a roll equal to the running total walks on";

  const SComChoice onlyZero[] = {{5, 0.0f}, {6, 100.0f}};
  const SComRow zeroRows[] = {onlyZero};
  const SComRowSet zeroSets[] = {zeroRows};
  param.pRowTable = zeroSets;
  // Many draws, since a zero-weight pair in front must lose whatever the roll is.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(com.SelectActionRow(0), 6);
}

TEST_F(ComTest, ShortRowsWalkIntoTheNextColumnsAndStopAtTheLastWeightedPair) {
  param.pLevelBand = kLevelBand;  // level 0: column 0
  const float roll = NextRoll();
  ASSERT_GT(roll, 1.0f);
  // Column 0 totals half the roll: the walk goes on into column 1 as the row set holds it.
  const SComChoice half[] = {{20, roll * 0.5f}};
  const SComChoice onward[] = {{21, roll}};
  // The totals are 0.5 and then 1.5 times the roll, so the walk passes 20 and stops at 21 in the
  // second column.
  const SComRow walkOn[] = {half, onward};
  const SComRowSet walkOnSets[] = {walkOn};
  param.pRowTable = walkOnSets;
  EXPECT_EQ(com.SelectActionRow(0), 21);

  // Every column together stays under the roll: the last pair of weight above 0.
  const float roll2 = NextRoll();
  const SComChoice quarter[] = {{30, roll2 * 0.25f}};
  const SComChoice last[] = {{31, roll2 * 0.25f}, {32, roll2 * 0.1f}, {33, 0.0f}};
  // The totals reach only 0.25, 0.5 and 0.6 of the roll, so no pair is passed by weight. The
  // fallback is 32, because 33 behind it has weight 0.
  const SComRow allShort[] = {quarter, last};
  const SComRowSet allShortSets[] = {allShort};
  param.pRowTable = allShortSets;
  EXPECT_EQ(com.SelectActionRow(0), 32);
}

TEST_F(ComTest, AttackConesMatchTheFirstConeThatHoldsTheTarget) {
  // Cones: near and narrow (30 degrees), then far and all round; the end mark hides the last.
  const SComCone cones[] = {{200.0f, 30.0f, 2.0f}, {500.0f, 180.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {900.0f, 180.0f, 9.0f}};
  // A cone holds its distance limit, the angle to either side and the desire it gives. The
  // distance must be below the limit, so 200 misses the first cone and falls to the second.
  param.pAttackCone = cones;
  constexpr uint16_t kHalf30 = 5461;  // 30 x 65536 / 360 + 0.5, cut
  struct Case {
    const char* name;
    float distance;   // the target stands on +z
    // Turning the enemy by +5461 puts the target at -5461, which is inside; turning it by -5461
    // puts the target at +5461, which is outside. The range is closed below and open above.
    uint16_t ownYaw;  // the target is -ownYaw off the enemy's facing
    bool hit;
    float desire;
  };
  const Case cases[] = {
      {"inside the narrow cone", 100.0f, 0, true, 2.0f},
      {"negative edge is inside", 100.0f, kHalf30, true, 2.0f},
      {"positive edge is outside, the wide cone takes it", 100.0f, static_cast<uint16_t>(-kHalf30), true, 5.0f},
      {"the wide cone holds every direction", 100.0f, 0x8000, true, 5.0f},
      {"at the narrow cone's distance: skipped", 200.0f, 0, true, 5.0f},
      {"beyond every cone before the end mark", 600.0f, 0, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacePlayer(0.0f, c.distance);
    SetEnemyYaw(&enemy, c.ownYaw);
    // The last row expects 0.0 after a row that ends at 5.0, so the desire must not carry over
    // between cases.
    com.ClearAttackDesire();
    EXPECT_EQ(com.UpdateAttackDesire(), c.hit);
    EXPECT_FLOAT_EQ(com.mAttackDesire, c.desire);
  }
}

TEST_F(ComTest, AttackIsReadyOnlyAboveTheLimitOfTheLevelColumn) {
  // One limit per level column and none for a powered-up column, so the lookup must stay on column
  // 1 here, unlike SelectAction, which moves to column 3.
  const float limits[] = {10.0f, 20.0f, 30.0f};
  param.pLevelBand = kLevelBand;
  param.pAttackLimit = limits;
  com.mBaseLevel = 150.0f;  // column 1
  com.mAttackDesire = 20.0f;
  EXPECT_FALSE(com.IsAttackReady());
  com.mAttackDesire = 20.5f;
  EXPECT_TRUE(com.IsAttackReady());
  com.mPowerUp = 1;
  EXPECT_TRUE(com.IsAttackReady()) << "the powered-up state keeps the column";
}

TEST_F(ComTest, PowerUpFollowsGaugeDifficultyAndForce) {
  struct Case {
    const char* name;
    int difficulty;
    float gauge;
    uint8_t triggered;
    uint8_t force;
    bool powered;
  };
  // Force works at difficulty 3, where a full gauge does not. In the last row the update first
  // adds the rate, 40 + 60 = 100, and then compares; exactly 100 is not above the threshold.
  const Case cases[] = {
      {"difficulty 3 full gauge", 3, 500.0f, 0, 0, false},
      {"difficulty 3 forced", 3, 0.0f, 0, 1, true},
      {"difficulty 4 full gauge", 4, 500.0f, 0, 0, true},
      {"difficulty 4 triggered, empty gauge", 4, 0.0f, 1, 0, true},
      {"difficulty 4 gauge at the threshold", 4, 100.0f - 60.0f, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(c.difficulty));
    com.InitPowerUp(&powerUp);
    com.mPowerRate = powerUp.rate[c.difficulty];
    com.mPowerGauge = c.gauge;
    com.mPowerTriggered = c.triggered;
    com.SetPowerUpForce(c.force);
    com.calls.clear();
    com.UpdatePowerUp();
    EXPECT_EQ(com.IsPowerUp(), c.powered);
    EXPECT_EQ(com.calls, c.powered ? std::vector<std::string>{"begin"} : std::vector<std::string>{});
    // Every source of power is taken away, so the next update must fall to unpowered. It logs
    // "end" only if the case was powered, and leaves the edge memory at 0 for the next case.
    com.SetPowerUpForce(0);
    com.mPowerTriggered = 0;
    com.mPowerGauge = -1000.0f;
    com.mPowerRate = 0.0f;
    com.calls.clear();
    com.UpdatePowerUp();
    EXPECT_EQ(com.calls, c.powered ? std::vector<std::string>{"end"} : std::vector<std::string>{});
  }
}

TEST_F(ComTest, GaugeRateComesFromTheDifficultyAndANegativeRateDrainsToZero) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  com.InitPowerUp(&powerUp);
  EXPECT_EQ(com.mPowerRate, 2.0f);
  EXPECT_EQ(com.mPowerMax, 100.0f);
  EXPECT_EQ(com.mPowerGift, 10.0f);
  com.UpdatePowerUp();
  EXPECT_EQ(com.mPowerGauge, 2.0f);
  com.mPowerRate = -1.5f;
  com.UpdatePowerUp();
  EXPECT_EQ(com.mPowerGauge, 0.5f);
  // 0.5 - 1.5 would be -1.0; the gauge stops at 0.
  com.UpdatePowerUp();
  EXPECT_EQ(com.mPowerGauge, 0.0f);

  com.AddPowerUpGauge(100.0f);
  EXPECT_FALSE(com.CheckPowerUpTrigger()) << "only above the threshold";
  com.AddPowerUpGauge(0.5f);
  // A successful check spends the gauge: 100.5 goes back to 0, the count rises by one and the
  // triggered flag is set.
  EXPECT_TRUE(com.CheckPowerUpTrigger());
  EXPECT_EQ(com.mPowerGauge, 0.0f);
  EXPECT_EQ(com.mPowerCount, 1u);
  EXPECT_EQ(com.mPowerTriggered, 1);
}

TEST_F(ComTest, PalaceFloorsPowerUpTheSmallEnemies) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 21);
  // At the fixture's difficulty 2 the rate is 3.0, so three updates bring the gauge to 9 at most.
  // The power seen here therefore comes from the palace state, not from the gauge.
  room.event.AddPalaceCounter(9000);
  ASSERT_EQ(room.event.GetPalaceCounter(), 9000);
  struct Case {
    uint8_t classCode;
    bool powered;
  };
  // The class code decides: 22 is the last one powered up and 23 the first left out.
  for (const Case c : {Case{0, true}, Case{22, true}, Case{23, false}}) {
    SCOPED_TRACE(c.classCode);
    enemy.mClass = c.classCode;
    com.mPowerUpPrev = 0;
    com.UpdatePowerUp();
    EXPECT_EQ(com.IsPowerUp(), c.powered);
  }
}

}  // namespace
