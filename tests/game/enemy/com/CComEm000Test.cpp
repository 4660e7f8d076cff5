/*
 * Checks how an enemy controller chooses its think states and plays its actions, first on a fake
 * body, then spawned in a room by a script. In the fixture tests Make sets the controller up,
 * ChangeAction or SetAction puts it into a state, Think runs the think handler and the action
 * update, and MoveBody carries the movement into the position. Step runs the action update alone,
 * and two tests call a think handler directly through its table. Body flags, the motion frame and
 * scripted random words steer the outcome, which is read from the call log and the controller's
 * fields. The random generator, work rate and system data are global, so a value set in one test
 * can reach the next.
 */
#include "game/enemy/com/CComEm000.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "rigs/FakeRoom.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"
#include "rigs/FakeEnemyBody.h"

namespace {

using rigs::FloatWord;
using rigs::ScriptRandom;

// A controller on a fake body at the origin facing +z, in a room whose player stands 1000 ahead.
struct ComEm000Test : ::testing::Test {
  ComEm000Test() {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    PlacePlayer(0.0f, 1000.0f);
  }
  // The work rate is global and the hit-stop test changes it; the value saved when the fixture was
  // built goes back here.
  ~ComEm000Test() override { gWorkRate.mRate[0] = rate0; }

  // Set up for enemy `id` with appear type 99 (straight to stand) unless given.
  void Make(int8_t id, const SComParam& param = kComParamEm000, uint16_t appear = 99) {
    // The record is filled before Init, which receives its address. Loops call Make repeatedly on
    // the same controller and body, so body fields such as position, yaw and flags carry over
    // unless a test sets them.
    body.record.EnemyID = id;
    body.record.AppearType = appear;
    // The speed goes in by address, so a test can change it after Make; those that do run one
    // Think before they measure.
    com.Init(&body.record, &param, &body, &body, nullptr, nullptr, &speed);
    body.calls.clear();
  }
  void PlacePlayer(float x, float z, float y = 0.0f) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Runs one action update as the frame does.
  void Step() { com.UpdateAction(); }
  // The cast to a signed 16-bit value gives the shorter way round: a difference of 0xFFFF reads as
  // -1, not 65535.
  int16_t YawOff() const {
    return static_cast<int16_t>(CCom::SubAngle(com.mTargetAngle, GetEnemyYaw(const_cast<rigs::FakeEnemyBody*>(&body))));
  }

  float rate0 = gWorkRate.mRate[0];
  rigs::Room room;
  rigs::FakeEnemyBody body;
  float speed = 1.0f;
  CComEm000 com;
};

TEST_F(ComEm000Test, SetUpStandsAndLeavesTheAppearanceForTheFirstThink) {
  Make(0);
  EXPECT_EQ(com.mAction, 14);
  EXPECT_EQ(com.mThink, 14);
  EXPECT_EQ(com.mpActionState, static_cast<IComActionState*>(&com));
  // Appear type 99 switches straight to stand: the first think already waits in 22.
  com.Think();
  EXPECT_EQ(com.mAction, 14);
  EXPECT_EQ(com.mThink, 22);
  // The appearance starts (900), asks for the stand motion and leaves for 14 (903).
  EXPECT_EQ(body.Calls("R"), (std::vector<int32_t>{900, 3000, 900, 903}));
  // Woken by the enemy set, it chooses its waiting state.
  com.SetAppearMode1();
  com.Think();
  EXPECT_EQ(com.mThink, 23);
  com.Think();
  EXPECT_EQ(com.mThink, 24);
}

// Appear type 3 is given here, yet one Think already leaves both ids in action 14 and think 22. A
// stagger does not move them out of 22, while a death does.
TEST_F(ComEm000Test, StatuesSkipTheirAppearanceAndNeverStagger) {
  for (int8_t id : {16, 19}) {
    Make(id, kComParamEm004, 3);
    com.Think();
    EXPECT_EQ(com.mAction, 14) << int(id);
    EXPECT_EQ(com.mThink, 22) << int(id);
    SAttackStatus hit{};
    com.OnStagger(&hit, nullptr);
    EXPECT_EQ(com.mThink, 22) << int(id);
    EXPECT_EQ(body.Calls("MA").back(), 1000) << int(id);
    hit.enemyReaction = 0;
    com.OnDeath(&hit, nullptr);
    EXPECT_EQ(com.mThink, 20) << int(id);
    EXPECT_EQ(com.mState, COM_STATE_FINAL);
    EXPECT_EQ(body.Count("R", 992), 1);
    EXPECT_EQ(body.Count("R", 993), 1);
  }
}

TEST_F(ComEm000Test, StatueWaitsInItsThinkWhileThePlayerIsOutOfReach) {
  Make(16, kComParamEm004);
  com.SetAppearMode1();
  PlacePlayer(0.0f, 600.0f);
  // At distance 600 the state must be stable, not just reached, hence the 300 repeated thinks
  // before the check.
  for (int i = 0; i < 300; ++i) com.Think();
  EXPECT_EQ(com.mThink, 26);
  EXPECT_EQ(com.mAction, 32);
}

TEST_F(ComEm000Test, HitStopFreezesTheActionForTheFramesWhoseStepsSumPastIt) {
  Make(0);
  com.ChangeAction(15);
  // Think 23 moves on to 24 in the first frame, which gives the loop a visible sign that thinking
  // continues while the action is frozen.
  com.SetAction(23);
  gWorkRate.mRate[0] = 0.8f;
  SAttackStatus hit{};
  hit.hitStop = 2.0f;
  com.OnReaction(&hit, nullptr);
  // 2.0 - 0.8 x 3 < 0: three frozen frames.
  EnemyMove(&body) = FVECTOR{0.0f, 0.0f, 5.0f, 1.0f};
  std::vector<int> roots;
  std::vector<float> z;
  for (int frame = 0; frame < 5; ++frame) {
    com.Think();
    com.MoveBody();
    roots.push_back(body.rootCount);
    z.push_back(body.mPos.z);
    if (frame == 0) {
      EXPECT_EQ(com.mThink, 24) << "the think still runs";
    }
  }
  // The hold runs 2.0, 1.2, 0.4, -0.4. The action is skipped while the hold is above 0 at the
  // start of its step, so frames 0 to 2 are lost and root motion begins in frame 3.
  EXPECT_EQ(roots, (std::vector<int>{0, 0, 0, 1, 2}));
  // The body waits while the hold is above 0 after the action's step: the third frame used it up.
  EXPECT_EQ(z[1], 0.0f);
  // After the third step the hold is -0.4, so the body already moves by 5 in this frame, one frame
  // before the action resumes.
  EXPECT_EQ(z[2], 5.0f);
}

TEST_F(ComEm000Test, LeavingAnActionSendsItsEndReactions) {
  struct Case {
    int32_t from, to;
    std::vector<int32_t> reactions;
  };
  // What is sent depends on both ends of the change: action 31 sends -1 even when it restarts
  // itself and adds 2 on the way to 14, while 13 and 2 send their reaction towards 14 but not
  // towards 38 and 50.
  const Case cases[] = {
      {31, 31, {-1}},
      {31, 14, {-1, 2}},
      {13, 38, {}},
      {13, 14, {903}},
      {57, 41, {}},
      {2, 14, {18}},
      {2, 50, {}},
  };
  for (const Case& c : cases) {
    Make(0);
    // Writing the field directly skips the start of the old action and whatever that start would
    // do to the controller.
    com.mAction = c.from;
    body.calls.clear();
    com.ChangeAction(c.to);
    std::vector<int32_t> leaving;
    for (const rigs::BodyCall& call : body.calls) {
      if (call.name != "R") continue;
      // Keeps just the four leaving reactions, since the start of the new action may log its own.
      if (call.value == -1 || call.value == 2 || call.value == 903 || call.value == 18) leaving.push_back(call.value);
    }
    // Starting 31 itself sends reaction 0 only; the leaving reactions come first.
    EXPECT_EQ(leaving, c.reactions) << c.from << " -> " << c.to;
    if (c.from == 31 && c.to == 14) {
      // Indexes the unfiltered log, so a call of another kind logged earlier would shift the entry
      // read here.
      EXPECT_EQ(body.calls[1].arg.x, 1.0f);
      EXPECT_EQ(body.calls[1].arg.y, 1.0f);
      EXPECT_EQ(body.calls[1].arg.z, 1.0f);
    }
  }
}

TEST_F(ComEm000Test, MoveBodyCarriesTheDisplacementAlongTheFacingAndPullsDownOnTheGround) {
  Make(0);
  speed = 0.5f;
  com.Think();
  // A full turn is 65536, so 0x4000 is a quarter turn.
  SetEnemyYaw(&body, 0x4000);  // facing +x
  EnemyMove(&body) = FVECTOR{0.0f, 0.0f, 10.0f, 1.0f};
  EnemyAccel(&body) = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
  com.MoveBody();
  // The displacement arrives whole, 10 and not 5, although the speed is 0.5: MoveBody does not
  // scale it by the rate again.
  EXPECT_NEAR(body.mPos.x, 10.0f, 1e-3f);
  EXPECT_NEAR(body.mPos.z, 0.0f, 1e-3f);
  // On the ground the vertical speed gains -0.54 x rate and the ground's push, at most 0.
  EXPECT_FLOAT_EQ(EnemyAccel(&body).y, -1.0f - 0.27f);
  EXPECT_FLOAT_EQ(body.mPos.y, -1.27f);
  // The sum is now -1.27 - 0.27 + 5 = 3.46, which the cap brings to 0, so the push can cancel the
  // fall but not lift the body through this speed.
  body.mPushBackOffset.y = 5.0f;
  com.MoveBody();
  EXPECT_EQ(EnemyAccel(&body).y, 0.0f);
  // In the air the displacement is taken as it is.
  com.mAir = 1;
  EnemyAccel(&body).y = -3.0f;
  EnemyMove(&body) = FVECTOR{0.0f, 2.0f, 0.0f, 1.0f};
  const float y = body.mPos.y;
  com.MoveBody();
  // Neither gravity nor the stored vertical speed takes part in the air; the -3 set above is left
  // as it was.
  EXPECT_FLOAT_EQ(body.mPos.y, y + 2.0f);
  EXPECT_EQ(EnemyAccel(&body).y, -3.0f);
}

TEST_F(ComEm000Test, ChangeActionSetsCountersAndTheInterruptibleFlag) {
  Make(0, kComParamEm000, 50);  // an appearance that stays in action 13
  struct Case {
    int32_t action, count1, interruptible;
  };
  for (const Case& c : {Case{32, 4, 1}, Case{33, 4, 1}, Case{61, 4, 1}, Case{15, 0, 1}, Case{2, 0, 0},
                        Case{13, 0, 0}, Case{37, 0, 0}, Case{44, 0, 0}, Case{26, 0, 1}}) {
    // Given a nonzero value before each change, so that the zero below proves a reset.
    com.mActionCount2 = 7;
    com.ChangeAction(c.action);
    EXPECT_EQ(com.mActionCount1, c.count1) << c.action;
    EXPECT_EQ(com.mActionCount2, 0) << c.action;
    EXPECT_EQ(com.mInterruptible, c.interruptible) << c.action;
  }
}

TEST_F(ComEm000Test, ApproachWallThenActionTestEndsInTheLaterState) {
  Make(0);
  com.SetAction(24);
  com.Think();
  EXPECT_EQ(com.mAction, 15);
  body.wallHit = true;
  com.mAction = 20;  // neither 15 nor 21
  (com.*CComEm000::kThinkTable[24])();
  // The wall hit and the foreign action hold in the same handler call, and 23 is the state that
  // must remain after it. Calling the handler through the table keeps the rest of Think from
  // interfering.
  EXPECT_EQ(com.mThink, 23);
}

TEST_F(ComEm000Test, PowerUpTriggerSkipsTheAttackTest) {
  Make(0);
  com.SetAction(24);
  com.Think();
  PlacePlayer(0.0f, 200.0f);
  // The player stands close and the desire is far above the attack limit, so an attack would be
  // due if the power gauge did not take precedence.
  com.mAttackDesire = 1000.0f;
  com.mPowerGauge = 1.0e6f;
  const int freeBefore = room.enemySets.mPermitAttack.IsFree();
  (com.*CComEm000::kThinkTable[24])();
  EXPECT_EQ(com.mThink, 41);
  EXPECT_EQ(com.mAttackDesire, 1000.0f + 10.0f) << "no attack cleared the desire";
  EXPECT_EQ(room.enemySets.mPermitAttack.IsFree(), freeBefore);
  // Without the trigger the same call asks for a permit and attacks: near band, column 0.
  com.SetAction(24);
  // Sets the step and action by hand to pass the entry of think 24, so that this single handler
  // call reaches the attack test.
  com.mThinkStep[0] = 1;
  com.mAction = 15;
  ScriptRandom({FloatWord(0.5)});
  (com.*CComEm000::kThinkTable[24])();
  EXPECT_EQ(com.mThink, 27);
  EXPECT_EQ(com.mAttackDesire, 0.0f);
}

TEST_F(ComEm000Test, ShortRowsWalkIntoTheNextColumn) {
  struct Case {
    const SComParam* param;
    float level;
    bool row;  // the row table's row 0, else the mode-0 choice
    double roll;
    int32_t think;
  };
  // The roll walks a running sum of weights and does not stop at the end of its column. For
  // kComParamEm007 at level 300 the sums are 70, 70 + 20 = 90 and 90 + 80 = 170: a roll of 60
  // gives 13, 80 gives 15 and 95 gives 13 again.
  const Case cases[] = {
      {&kComParamEm000, 600.0f, false, 85.0, 33},  // column 3, band 1: inside its 90
      {&kComParamEm000, 600.0f, false, 95.0, 32},  // past 90: column 4's first pair
      {&kComParamEm007, 300.0f, true, 60.0, 13},   // column 1: 13 with 70
      {&kComParamEm007, 300.0f, true, 80.0, 15},   // past 70: column 2's 15 with 20
      {&kComParamEm007, 300.0f, true, 95.0, 13},   // then its 13 with 80
      {&kComParamEm000, 300.0f, true, 95.0, 13},
      {&kComParamEm000, 300.0f, true, 20.0, 15},
  };
  PlacePlayer(0.0f, 400.0f);
  for (const Case& c : cases) {
    Make(0, *c.param);
    com.mBaseLevel = c.level;
    // The choice scales a float draw by 99, so dividing by 99 makes the draw come out as the
    // wanted roll: 85 / 99 is about 0.859.
    ScriptRandom({FloatWord(c.roll / 99.0)});
    EXPECT_EQ(c.row ? com.SelectActionRow(0) : com.SelectAction(0), c.think) << c.roll;
  }
}

TEST_F(ComEm000Test, LeapAttackSpeedFollowsTheTargetDistance) {
  struct Case {
    float distance, speed;
  };
  // The expected speeds fit (distance - 150) / 44 held between 8 and 15: 656 gives 506 / 44 =
  // 11.5, 501 gives 7.98 and is raised to 8, 810 gives exactly 15 and 2000 is cut to 15.
  for (const Case& c : {Case{300.0f, 8.0f}, Case{501.0f, 8.0f}, Case{656.0f, 11.5f}, Case{810.0f, 15.0f},
                        Case{2000.0f, 15.0f}}) {
    Make(0);
    PlacePlayer(0.0f, c.distance);
    com.ChangeAction(20);
    body.motionEnd = true;
    Step();
    body.motionEnd = false;
    // The take-off waits for this motion frame, so the frame is set after the first motion has
    // been ended by the step above.
    body.frame = 9.0f;
    Step();
    EXPECT_EQ(com.mAir, 1);
    EXPECT_NEAR(com.mVel.z, c.speed, 1e-4f) << c.distance;
    // The take-off step already includes one step of gravity.
    EXPECT_FLOAT_EQ(com.mVel.y, 33.0f - 1.5f);
    EXPECT_EQ(body.Calls("MA"), (std::vector<int32_t>{70, 72, 73}));
  }
}

TEST_F(ComEm000Test, TeleportLandsBesideThePlayerAndKeepsItsHeightWithoutGround) {
  Make(0);
  body.mPos.y = 123.0f;
  PlacePlayer(50.0f, 1000.0f, 7.0f);
  com.ChangeAction(38);
  const float frames[] = {40.0f, 44.0f, 45.0f};
  for (float f : frames) {
    body.frame = f;
    // Scripted right before the step that draws the direction, so no earlier step can use up the
    // word.
    if (f == 45.0f) ScriptRandom({0x4000u});  // a quarter turn: along +x
    Step();
  }
  EXPECT_EQ(com.mStep, 3u);
  // The landing place is 300 from the player in the drawn direction: 50 + 300 along x, with z
  // unchanged.
  EXPECT_NEAR(body.mPos.x, 50.0f + 300.0f, 1e-3f);
  EXPECT_NEAR(body.mPos.z, 1000.0f, 1e-3f);
  // The player's height of 7 is not taken over; with no ground found, the body keeps its own 123.
  EXPECT_EQ(body.mPos.y, 123.0f);
  EXPECT_EQ(GetEnemyYaw(&body), 0xC000);  // facing back at the player
  EXPECT_EQ(body.Calls("R"), (std::vector<int32_t>{3, 902}));
}

TEST_F(ComEm000Test, ChargeSkipsItsWindUpNearThePlayer) {
  for (float distance : {150.0f, 250.0f}) {
    Make(3);
    PlacePlayer(0.0f, distance);
    com.ChangeAction(60);
    Step();
    // Below 200 a single step passes the wind-up and starts 89 right after 88; at 250 the same
    // step leaves the action in step 0.
    const bool skipped = distance < 200.0f;
    EXPECT_EQ(com.mStep, skipped ? 1u : 0u) << distance;
    EXPECT_EQ(body.Calls("MA"), skipped ? (std::vector<int32_t>{88, 89}) : (std::vector<int32_t>{88}));
  }
}

TEST_F(ComEm000Test, BurstAfterWaitingOnlyNearThePlayer) {
  for (float distance : {400.0f, 600.0f}) {
    Make(16, kComParamEm004);
    PlacePlayer(0.0f, distance);
    com.ChangeAction(61);
    // One frame before the wait of 240 is over nothing may happen, whatever the distance.
    body.frame = 239.0f;
    Step();
    EXPECT_EQ(com.mStep, 0u);
    body.frame = 240.0f;
    Step();
    body.motionEnd = true;
    Step();
    const bool far = distance >= 500.0f;
    // The far case gives up and returns to 14 without a reaction, while the near one stays in 61
    // and sends 904 and 9 once each.
    EXPECT_EQ(com.mAction, far ? 14 : 61) << distance;
    EXPECT_EQ(body.Count("R", 904), far ? 0 : 1) << distance;
    EXPECT_EQ(body.Count("R", 9), far ? 0 : 1) << distance;
  }
}

TEST_F(ComEm000Test, StaggerLeapSkidSignalsOnlyOnItsExactFrame) {
  for (float rate : {1.0f, 0.75f}) {
    Make(0);
    speed = rate;
    com.Think();
    com.ChangeAction(50);
    // Jumps straight to the skid, so the leap before it need not be played.
    com.mStep = 3;
    EnemyAccel(&body) = FVECTOR{0.0f, 0.0f, 30.0f, 1.0f};
    EnemyMove(&body) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    body.calls.clear();
    // A rate of 0.75 steps the motion over frame 30.
    const float start = rate == 1.0f ? 28.0f : 28.6f;
    for (int i = 0; i < 4; ++i) {
      // At rate 1 the frames are 28, 29, 30 and 31 and meet 30 exactly. At 0.75 they are 28.6,
      // 29.35, 30.1 and 30.85, so the signal is never sent.
      body.frame = start + static_cast<float>(i) * rate;
      Step();
    }
    EXPECT_EQ(body.Count("R", 12), rate == 1.0f ? 1 : 0) << rate;
    // The skid: 30 x rate first, the velocity change losing a tenth of itself x rate each frame.
    EXPECT_GT(EnemyMove(&body).z, 0.0f);
  }
}

TEST_F(ComEm000Test, TimedTurnEndsUpToFifteenUnitsShort) {
  Make(0);
  // The player is straight ahead at yaw 0, so the turn to make is 16383. Split over 16 steps it
  // gives 1023 a step with the fraction dropped; 16 x 1023 = 16368 leaves 15.
  SetEnemyYaw(&body, static_cast<uint16_t>(65536 - 16383));
  com.SetAction(42);
  // Four thinks more than the turn needs, which shows that the remaining 15 units are not made up
  // later.
  for (int i = 0; i < 20; ++i) com.Think();
  com.CalcTargetAngle();
  EXPECT_EQ(com.mTurnStep, 1023);
  EXPECT_EQ(YawOff(), 15);
}

TEST_F(ComEm000Test, TurnLeapTakesOneOfTwoArcsByOneRandomBit) {
  struct Case {
    uint32_t word;
    float up, forward;
  };
  // The lowest bit decides: word 2 gives the flat, far arc and word 3 the high, short one. Both
  // upward speeds already contain one step of gravity, 1.5 or 2.0.
  for (const Case& c : {Case{2u, 33.0f - 1.5f, 8.0f}, Case{3u, 44.0f - 2.0f, 4.0f}}) {
    Make(0);
    com.ChangeAction(21);
    body.motionEnd = true;
    ScriptRandom({c.word});
    Step();
    EXPECT_EQ(com.mAir, 1);
    EXPECT_FLOAT_EQ(com.mVel.y, c.up);
    EXPECT_FLOAT_EQ(EnemyMove(&body).z, c.forward);
    // It lands only while falling onto ground.
    body.motionEnd = false;
    // Ground is reported while the body still rises, and the action must stay in step 1.
    body.onGround = true;
    Step();
    EXPECT_EQ(com.mStep, 1u);
  }
}

TEST_F(ComEm000Test, AirDeathStaysDownForGood) {
  Make(0);
  SAttackStatus hit{};
  hit.enemyReaction = 4;
  // Reaction 4 together with the air flag leads to think 21.
  com.mAir = 1;
  com.OnDeath(&hit, nullptr);
  EXPECT_EQ(com.mThink, 21);
  com.Think();
  EXPECT_EQ(com.mAction, 34);
  EXPECT_EQ(body.Calls("R"), (std::vector<int32_t>{5002, 901, 1000}));
  body.onGround = true;
  body.motionEnd = true;
  // Ground and motion end stay true throughout, the conditions under which other actions return to
  // 14; this one must come to rest in step 2 with the air flag cleared.
  for (int i = 0; i < 50; ++i) com.Think();
  EXPECT_EQ(com.mAction, 34);
  EXPECT_EQ(com.mThink, 21);
  EXPECT_EQ(com.mStep, 2u);
  EXPECT_EQ(com.mAir, 0);
}

TEST_F(ComEm000Test, PlayerAttackNoticeByDistanceAndFacing) {
  struct Case {
    uint8_t kind;
    float distance;
    int16_t playerYaw;  // the player stands ahead on +z; 0x8000 faces the enemy
    bool consulted;
  };
  // Kind 0 needs a distance below 400 and a player facing within a bound between 34 and 39
  // degrees; kind 1 reaches to just below 10000 but with a bound between 8 and 11 degrees. A
  // distance equal to the limit is already out.
  const Case cases[] = {
      {0, 399.0f, static_cast<int16_t>(0x8000), true},
      {0, 400.0f, static_cast<int16_t>(0x8000), false},
      {0, 399.0f, static_cast<int16_t>(0x8000 + 0x1800), true},   // about 34 degrees off
      {0, 399.0f, static_cast<int16_t>(0x8000 + 0x1C00), false},  // about 39 degrees off
      {1, 9999.0f, static_cast<int16_t>(0x8000 + 0x0600), true},  // about 8 degrees
      {1, 9999.0f, static_cast<int16_t>(0x8000 + 0x0800), false},  // about 11 degrees
      {1, 10000.0f, static_cast<int16_t>(0x8000), false},
  };
  for (const Case& c : cases) {
    Make(0);
    // With a certain result from the row, think 15 means that the row was consulted and 24 that
    // the notice was ignored; no random word has to be scripted.
    com.mBaseLevel = 1000.0f;  // column 5: row 0 guards for sure
    com.SetAction(24);
    PlacePlayer(0.0f, c.distance);
    room.player->mYaw = c.playerYaw;
    com.OnPlayerAttack(c.kind, nullptr);
    EXPECT_EQ(com.mThink, c.consulted ? 15 : 24) << int(c.kind) << " " << c.distance << " " << c.playerYaw;
  }
}

TEST_F(ComEm000Test, BlowAwayDeathByStyleRank) {
  struct Case {
    int32_t rank, interruptible, think;
    bool blowAway;
  };
  // At rank 4 the enemy is blown away even while interruptible. At rank 5 an interruptible one
  // dies through think 20, and at rank 6 a cleared flag brings the blow-away back.
  for (const Case& c : {Case{4, 1, 2, true}, Case{5, 1, 20, false}, Case{6, 0, 2, true}}) {
    Make(0);
    room.player->GetStylishCount()->mRank = c.rank;
    com.mInterruptible = c.interruptible;
    SAttackStatus hit{};
    hit.enemyReaction = 0;
    com.OnDeath(&hit, room.player.get());
    EXPECT_EQ(com.mThink, c.think) << c.rank;
    EXPECT_EQ(body.Count("R", 999), c.blowAway ? 1 : 0) << c.rank;
    EXPECT_EQ(com.mState, COM_STATE_FINAL);
  }
}

TEST_F(ComEm000Test, GroundDeathCutsByWeaponAndReportsAnUnknownWeapon) {
  struct Case {
    int32_t weapon, reaction;
  };
  for (const Case& c : {Case{9, 6000}, Case{15, 6001}, Case{17, 6002}, Case{13, 6003}, Case{16, 6004},
                        Case{3, 6005}, Case{19, 0}}) {
    Make(0);
    com.mDamageRecord.enemyReaction = 4;
    // The weapon number is carried in sparkDirection, and the start of action 26 picks the cutting
    // reaction from it. Number 19 has no entry, so only 901 is sent.
    com.mDamageRecord.sparkDirection = c.weapon;
    com.ChangeAction(26);
    std::vector<int32_t> expected{901};
    if (c.reaction != 0) expected.push_back(c.reaction);
    EXPECT_EQ(body.Calls("R"), expected) << c.weapon;
    EXPECT_EQ(body.Calls("MA"), std::vector<int32_t>{0});
  }
}

TEST_F(ComEm000Test, KnockBackMeetingAWallTurnsBeforeItMoves) {
  Make(0);
  com.mDamageRecord.launchAngle = 90.0f;
  com.mDamageRecord.launchSpeed = 10.0f;
  com.ChangeAction(2);
  // Measured before any update: the start of the action has already taken one step of gravity.
  EXPECT_NEAR(com.mVel.y, 10.0f - 0.54f, 1e-3f);  // straight up
  EXPECT_NEAR(com.mVel.z, 0.0f, 1e-3f);
  body.wallHit = true;
  body.wallAngle = 0x2000;
  const float yBefore = EnemyMove(&body).y;
  Step();
  EXPECT_EQ(GetEnemyYaw(&body), 0x2000);
  EXPECT_EQ(com.mStep, 2u);
  EXPECT_EQ(com.mHitClass, 8);
  EXPECT_EQ(EnemyMove(&body).y, yBefore) << "no trajectory step on the wall frame";
}

TEST_F(ComEm000Test, SlideFrictionAndTrajectoryScaleWithTheRate) {
  for (float rate : {1.0f, 0.5f}) {
    Make(0);
    speed = rate;
    com.Think();
    com.ChangeAction(2);
    com.mStep = 6;
    com.mVel = FVECTOR{0.0f, 0.0f, -14.0f, 1.0f};
    com.mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    Step();
    // The velocity is kept per full frame and loses a fourteenth of itself times the rate: -13 at
    // rate 1, -13.5 at rate 0.5. Only the displacement is scaled by the rate, giving -13 and
    // -6.75.
    EXPECT_FLOAT_EQ(com.mVel.z, -14.0f + 14.0f * rate / 14.0f) << rate;
    EXPECT_FLOAT_EQ(EnemyMove(&body).z, com.mVel.z * rate) << rate;
  }
}

TEST_F(ComEm000Test, WithoutAPlayerTheLastTargetIsKept) {
  Make(0, kComParamEm000);
  // Placed by hand so that the later teleport has a last known target to aim at.
  com.mTargetPos = FVECTOR{100.0f, 0.0f, 0.0f, 1.0f};
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  // The mark for removal by height is set, so Think reaches that test with no player to compare
  // against.
  body.record.Param[1] = 1;
  com.Think();  // the height test skips
  EXPECT_EQ(body.Count("R", 904), 0);
  com.OnPlayerAttack(0, nullptr);
  com.ChangeAction(38);
  for (float f : {40.0f, 44.0f, 45.0f}) {
    body.frame = f;
    if (f == 45.0f) ScriptRandom({0u});
    Step();
  }
  // A drawn word of 0 points along +z, so the body lands 300 beyond the kept target: x 100, z 0 +
  // 300.
  EXPECT_NEAR(body.mPos.x, 100.0f, 1e-3f);
  EXPECT_NEAR(body.mPos.z, 300.0f, 1e-3f);
  com.ChangeAction(48);
  Step();
  EXPECT_EQ(com.mStep, 1u) << "nothing holds the body";
}

TEST_F(ComEm000Test, PlayerFarAboveRemovesAMarkedEnemy) {
  Make(0);
  body.record.Param[1] = 1;
  PlacePlayer(0.0f, 100.0f, 1000.0f);
  com.Think();
  EXPECT_EQ(body.Count("R", 904), 0);
  // The limit itself does not count: exactly 1000 above keeps the enemy, and half a unit more
  // sends 904.
  PlacePlayer(0.0f, 100.0f, 1000.5f);
  com.Think();
  EXPECT_EQ(body.Count("R", 904), 1);
}

// Held by the riding player (actions 48 from the front, 49 from behind), the body hangs at the
// player's bone 18 moved by (8.0088, -22.0434) in the player's frame and 28.8183 down, facing the
// player's way or the opposite one, whichever is nearer its own: one place for either facing.
TEST_F(ComEm000Test, AHeldBodyHangsAtOnePlaceBesideThePlayersBoneFacingEitherWay) {
  Make(0);
  FMATRIX world{};
  // An identity matrix with the bone's place in its fourth row, so the bone adds no rotation of
  // its own.
  world[0][0] = world[1][1] = world[2][2] = world[3][3] = 1.0f;
  world[3][0] = 100.0f;
  world[3][1] = 50.0f;
  world[3][2] = 200.0f;
  CBone bone;
  bone.mpWorld = &world;
  room.player->mpBone[room.player->GetBoneTop() + 18] = &bone;
  room.player->mAction = eActRide;
  const uint16_t playerYaw = 0x2000;
  room.player->mYaw = static_cast<int16_t>(playerYaw);
  // The same yaw in radians, kept in agreement with the 16-bit value above.
  room.player->mVector[0].y = static_cast<float>(playerYaw) / ENEMY_YAW16_PER_RAD;
  const float c = Vu0CosAngle16(playerYaw);
  const float s = Vu0SinAngle16(playerYaw);
  const FVECTOR at{100.0f + 8.0088f * c - 22.0434f * s, 50.0f - 28.8183f, 200.0f - 22.0434f * c - 8.0088f * s, 1.0f};
  struct Case {
    int action;
    uint16_t ownYaw;
    uint16_t facing;
  };
  // From 0x2000 the own yaw 0x3000 is 0x1000 away, so the player's way is nearer. 0xB000 is 0x7000
  // away from it but only 0x1000 from the opposite way, 0xA000.
  for (const Case k : {Case{48, 0x3000, 0x2000}, Case{48, 0xB000, 0xA000}, Case{49, 0x3000, 0x2000},
                       Case{49, 0xB000, 0xA000}}) {
    SCOPED_TRACE(testing::Message() << "action " << k.action << ", own yaw " << k.ownYaw);
    SetEnemyYaw(&body, k.ownYaw);
    com.ChangeAction(k.action);
    Step();
    EXPECT_EQ(GetEnemyYaw(&body), k.facing);
    EXPECT_NEAR(body.mPos.x, at.x, 1e-3f);
    EXPECT_NEAR(body.mPos.y, at.y, 1e-3f);
    EXPECT_NEAR(body.mPos.z, at.z, 1e-3f);
  }
  // The bone and its matrix are locals that end with this test body, while the room and its player
  // last until the fixture is destroyed; the pointer must not outlive them.
  room.player->mpBone[room.player->GetBoneTop() + 18] = nullptr;
  room.player->mAction = 0;
}

// ---- A room: the enemy-set script spawns the enemy through the factory ----

rigs::EnemyPackage* gRoomPackage = nullptr;
// The class table takes a plain function pointer, which cannot carry the fixture, so the spawn
// function reaches the package and the controller list through these globals.
std::vector<std::unique_ptr<CComEm000>>* gRoomComs = nullptr;

// The room's packages: the rig's package for every load group.
class RoomSource : public CEnemySource {
 public:
  void* FindPackage(CGameLoader*, int) override { return gRoomPackage != nullptr ? gRoomPackage->data() : nullptr; }
};

// The simple enemy of class code 0: the rig's enemy body driven by the controller with the data of
// enemy ids 0 to 3.
CNonPlayer* CreateControlled(SEnemyCreateData* record, void*) {
  rigs::RigEnemy* enemy = rigs::RigEnemy::Create(record, gRoomPackage);
  if (enemy == nullptr) return nullptr;
  auto com = std::make_unique<CComEm000>();
  com->Init(&enemy->mEnemyCreateData, &kComParamEm000, enemy, enemy, enemy->mpJointWork, &enemy->mCollision,
            &enemy->mSpeed);
  // The enemy gets a raw pointer and the list keeps ownership, so the list has to outlive the
  // enemy. The pointer is taken before the move empties com.
  enemy->mpCom = com.get();
  gRoomComs->push_back(std::move(com));
  return enemy;
}

class ComEm000RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    // The globals, the class table and the package source must all be in place before a test
    // starts the set, because spawning uses them.
    gRoomPackage = &package;
    gRoomComs = &coms;
    classes.create[0] = &CreateControlled;
    room.enemySets.mpSource = &source;
    formats::EnemySetWriter writer;
    writer.Add({formats::SetSpawn(0, 0, 0, 0, 0, 99), formats::SetWaitCount(0, 0), formats::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  }
  void TearDown() override {
    gRoomPackage = nullptr;
    gRoomComs = nullptr;
  }
  // The set script runs first, so an enemy it spawns is already updated in the same frame. The
  // collision calls enclose the update of the works.
  void Frame() {
    room.enemySets.Move();
    room.collisionGame.BeginFrame();
    world.Frames(1);
    room.collisionGame.EndFrame();
  }
  CComEm000* Com() { return coms.empty() ? nullptr : coms.front().get(); }

  std::vector<std::unique_ptr<CComEm000>> coms;  // outlives the works
  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::EnemyPackage package;
  SEnemyClassTable classes{};
  rigs::EnemyClassScope scope{classes};
  RoomSource source;
  std::vector<uint8_t> block;
};

TEST_F(ComEm000RoomTest, AppearsApproachesAttacksWithAPermitAndIsKnockedBack) {
  room.player->mPos = FVECTOR{0.0f, 0.0f, 200.0f, 1.0f};  // near band, inside the first attack cone
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  Frame();
  ASSERT_NE(Com(), nullptr);
  CComEm000& com = *Com();
  auto* enemy = static_cast<CNonPlayer*>(room.enemySets.IterateStart());
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->mpCom, &com);
  // Appear type 99 and the set's appear switch: straight to its waiting state.
  EXPECT_EQ(com.mAction, 14);
  EXPECT_EQ(com.mThink, 22);
  // Records changes of think only, so the order of states can be compared whatever time each one
  // takes.
  std::vector<int32_t> thinks;
  int approachFrames = 0;
  // The limit of 300 frames ends the loop if the attack never starts; the checks after it then
  // fail instead of hanging.
  for (int frame = 0; frame < 300 && com.mAction != 16; ++frame) {
    Frame();
    if (thinks.empty() || thinks.back() != com.mThink) thinks.push_back(com.mThink);
    approachFrames += com.mAction == 15;
  }
  // The desire grows 10 a frame inside the cone and passes the limit of column 0 (100) on the
  // eleventh approach frame; the permit is granted and the near band's only choice is think 27.
  EXPECT_EQ(thinks, (std::vector<int32_t>{23, 24, 27}));
  EXPECT_EQ(approachFrames, 11);
  EXPECT_EQ(com.mAction, 16);
  EXPECT_EQ(com.mPosture, 4);
  EXPECT_TRUE(room.enemySets.mPermitAttack.IsBusy(0));
  EXPECT_EQ(com.mAttackDesire, 0.0f);

  // The player's blow from the front launches it backward at 30 degrees, 20 a frame.
  SAttackStatus hit{};
  hit.enemyReaction = 0;
  hit.launchAngle = 30.0f;
  hit.launchSpeed = 20.0f;
  enemy->OnDamageMode0(&hit, room.player.get());
  EXPECT_EQ(com.mThink, 2);
  const FVECTOR start = enemy->mPos;
  const uint16_t yaw = GetEnemyYaw(enemy);
  // The launch angle is rounded to a 16-bit angle first: 30 degrees is 5461.33 units, taken as
  // 5461, and that is turned back into radians.
  const double theta = std::floor(30.0 * 65536.0 / 360.0 + 0.5) * 2.0 * M_PI / 65536.0;
  double up = std::sin(theta) * 20.0;
  const double back = std::cos(theta) * 20.0;
  double y = start.y;
  double travelled = 0.0;
  for (int frame = 1; frame <= 5; ++frame) {
    Frame();
    ASSERT_EQ(com.mAction, 2) << frame;
    // Gravity comes before the position, so the first frame rises by about 10 - 0.54 = 9.46 and
    // not by 10. The backward speed of about 17.32 stays constant.
    up -= 0.54;
    y += up;
    travelled += back;
    EXPECT_NEAR(enemy->mPos.y, y, 1e-2) << frame;
    const double dx = enemy->mPos.x - start.x;
    const double dz = enemy->mPos.z - start.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), travelled, 1e-2) << frame;
    // Straight away from its facing.
    EXPECT_NEAR(dz, -travelled * Vu0CosAngle16(yaw), 1e-2) << frame;
  }
  // After five frames the upward speed is still about 10 - 5 x 0.54 = 7.3, so it cannot have
  // landed.
  EXPECT_EQ(com.mAir, 1);
}

TEST(ComYaw, FloatYawChangesNarrowThroughThirtyTwoBits) {
  EXPECT_EQ(ComYawAdd(0x7FFF, 2.0f), 0x8001);
  EXPECT_EQ(ComYawAdd(0x0001, -3.5f), 0xFFFE);  // -2.5 truncates to -2
  // A sum beyond the 32-bit range is held at its largest value, whose low 16 bits are 0xFFFF. In
  // C++ a direct cast from such a float would be undefined.
  EXPECT_EQ(ComYawAdd(0x8000, 1.0e20f), static_cast<uint16_t>(INT32_MAX));
  EXPECT_EQ(ComTruncate(std::nanf("")), 0);
}

TEST(FakeEnemyBodyRig, ScriptedRandomDrawsTheScriptedWords) {
  // Words come out in the order given, and a float draw uses up one word, for which FloatWord is
  // the inverse.
  ScriptRandom({1u, 0xDEADBEEFu, FloatWord(0.5)});
  EXPECT_EQ(gMtRandom.GetU32(), 1u);
  EXPECT_EQ(gMtRandom.GetU32(), 0xDEADBEEFu);
  EXPECT_FLOAT_EQ(gMtRandom.GetFloat(), 0.5f);
}

}  // namespace
