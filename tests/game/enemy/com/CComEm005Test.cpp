/*
 * Steps a CComEm005 controller against a fake room and body and checks its state numbers, the
 * body's turns and the calls the body recorded. SetAction chooses the think state, from which a
 * later Think can start an action, while ChangeAction starts an action at once. UpdateAction
 * advances the running action alone. The body's call log builds up until it is cleared, so a list
 * covers everything since the last clear.
 */
#include "game/enemy/com/CComEm005.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/EnemyBody.h"
#include "rigs/FakeRoom.h"
#include "rigs/FakeEnemyBody.h"

namespace {

// A spawning enemy at the origin facing +z.
struct Em005Test : ::testing::Test {
  Em005Test() {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    com.Init(&body.record, &kComParamEm005, &body, &body, nullptr, nullptr, &speed);
    // Drops whatever Init made the body record.
    body.calls.clear();
  }
  // The player `distance` away at yaw `angle` from the enemy.
  void PlacePlayer(float distance, int angle) {
    // Yaw 0 is +z and a quarter turn, 16384, is +x: distance 500 at 16384 gives x 500, z 0.
    room.player->mPos = FVECTOR{Vu0SinAngle16(angle) * distance, 0.0f, Vu0CosAngle16(angle) * distance, 1.0f};
  }
  // Frames of the action alone until it ends (at most `limit`).
  int RunAction(int limit) {
    const int32_t action = com.GetAction();
    int frames = 0;
    // An action that restarts under its own number does not count as ended, and a result equal to
    // the limit may mean that it never ended.
    while (com.GetAction() == action && frames < limit) {
      com.UpdateAction();
      ++frames;
    }
    return frames;
  }

  rigs::Room room;
  rigs::FakeEnemyBody body{20};
  float speed = 1.0f;
  CComEm005 com;
};

TEST_F(Em005Test, SetUpStandsInTheAppearanceThink) {
  EXPECT_EQ(com.GetAction(), 1);
  EXPECT_EQ(com.mThink, 23);
}

TEST_F(Em005Test, CirclingKeepsThePlayerAtTheSideByDistance) {
  struct Case {
    const char* name;
    int32_t dir;
    float distance;
    int angle;  // of the player from the enemy's facing
    int turn;   // expected yaw change at rate 1
  };
  const Case cases[] = {
      {"near: 100 degrees to the side", 0, 500.0f, -18204 + 100, 100},
      {"near, other side", 1, 500.0f, 18204 - 100, -100},
      {"between 550 and 650 keeps the heading", 0, 600.0f, -18204 + 100, 0},
      {"far: 60 degrees to the side", 0, 700.0f, -10923 + 100, 100},
      {"far, limited to one degree", 0, 700.0f, 0, 182},
      {"near, limited the other way", 0, 500.0f, -18204 - 1000, -181},
      // More than 80 degrees round the sum passes half a turn; it is limited as it stands.
      {"near, the player far round to the offset's side", 0, 500.0f, 20000, 182},
      {"near, far round the other way", 1, 500.0f, -20000, -181},
      {"far, the player behind", 0, 700.0f, 30000, 182},
  };
  com.mRate = 1.0f;
  for (const Case& c : cases) {
    SetEnemyYaw(&body, 0);
    com.mCircleDir = c.dir;
    PlacePlayer(c.distance, c.angle);
    // The turn is the player's yaw plus the side offset for direction 0, minus it for 1, limited
    // to about 182, one degree. Near, 20000 + 18204 = 38204 stays positive and gives 182; wrapped
    // to 16 bits it would turn the other way.
    com.UpdateCircle();
    EXPECT_NEAR(static_cast<int16_t>(GetEnemyYaw(&body)), c.turn, 2) << c.name;
  }
}

TEST_F(Em005Test, WallContactSwitchesToTheShortCircleWhichEndsAfter180) {
  PlacePlayer(2000.0f, 0);
  com.SetAction(25);
  com.Think();
  EXPECT_EQ(com.GetAction(), 2);
  body.wallHit = true;
  com.Think();
  EXPECT_EQ(com.mThink, 26);
  body.wallHit = false;
  com.Think();
  EXPECT_EQ(com.GetAction(), 3);
  // The update that ends the action is counted too.
  EXPECT_EQ(RunAction(400), 181);
  EXPECT_EQ(com.GetAction(), 1);
  com.Think();
  EXPECT_EQ(com.mThink, 22);
}

TEST_F(Em005Test, SecondSummonOnlyAtColumnsThreeToFive) {
  struct Case {
    float level;
    std::vector<int32_t> motions;
  };
  const Case cases[] = {
      {0.0f, {3, 1000, 1002}},
      {350.0f, {3, 1000, 1002}},    // column 2
      {500.0f, {3, 1000, 1001, 1002}},   // column 3
      {1199.0f, {3, 1000, 1001, 1002}},  // column 5
  };
  body.frame = 140.0f;
  body.motionEnd = true;
  for (const Case& c : cases) {
    com.mBaseLevel = c.level;
    body.calls.clear();
    com.ChangeAction(6);
    RunAction(400);
    EXPECT_EQ(body.Calls("MA"), c.motions) << "level " << c.level;
    EXPECT_EQ(com.GetAction(), 1);
  }
}

TEST_F(Em005Test, AppearanceByType) {
  body.motionEnd = true;
  body.frame = 140.0f;
  // 24: the appearance is itself a summoning.
  body.record.AppearType = 24;
  com.ChangeAction(0);
  RunAction(400);
  // The middle three are the calls of action 6 at a low column.
  EXPECT_EQ(body.Calls("MA"), (std::vector<int32_t>{5, 3, 1000, 1002, 4}));
  EXPECT_EQ(com.GetAction(), 1);
  // 99: no reaction 6; others ask for it.
  for (uint16_t type : {uint16_t{99}, uint16_t{0}}) {
    body.calls.clear();
    body.record.AppearType = type;
    com.ChangeAction(0);
    const std::vector<int32_t> expected = type == 99 ? std::vector<int32_t>{900} : std::vector<int32_t>{900, 6};
    // No update runs in between, so these reactions come from the start of action 0 inside
    // ChangeAction.
    EXPECT_EQ(body.Calls("R"), expected) << type;
  }
}

TEST_F(Em005Test, KnockBacksAndStaggersStopTheDecisionsUntilDeath) {
  PlacePlayer(2000.0f, 0);
  com.SetAction(25);
  com.Think();
  SAttackStatus record{};
  record.enemyReaction = 3;  // a launching hit: think 7, which this controller has not
  com.OnDamageMode0(&record, nullptr);
  EXPECT_EQ(com.mThink, 7);
  com.OnStagger(&record, nullptr);
  EXPECT_EQ(com.mThink, 17);
  com.mAttackDesire = 1000.0f;
  // Action 2 is still the one think 25 started: neither think 7 nor 17 begins another, even with
  // the desire at 1000.
  for (int i = 0; i < 5; ++i) com.Think();
  EXPECT_EQ(com.mThink, 17);
  EXPECT_EQ(com.GetAction(), 2);
  com.OnDeath(&record, nullptr);
  com.Think();
  EXPECT_EQ(com.mThink, 28);
  EXPECT_EQ(com.GetAction(), 8);
  EXPECT_EQ(body.Count("MA", 1003), 1);
}

}  // namespace
