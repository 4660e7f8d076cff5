/*
 * Steps a CComEm006 controller against a fake room and body, and checks which think state and
 * action it reaches and which motions, reactions and sounds it asks for. Tests of decisions go
 * through Think or the hit and attack callbacks, while tests of a single action start it with
 * ChangeAction and advance it with UpdateAction. Several tests write the controller's fields or
 * the body's frame directly to reach a condition without playing up to it. The body's log keeps
 * growing, so it is cleared before a part that is measured by itself.
 */
#include "game/enemy/com/CComEm006.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/EnemyBody.h"
#include "rigs/FakeRoom.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/SoundCapture.h"

namespace {

// A swelling enemy at the origin facing +z.
struct Em006Test : ::testing::Test {
  Em006Test() {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    body.record.AppearType = 99;
    com.Init(&body.record, &kComParamEm006, &body, &body, nullptr, nullptr, &speed);
    body.calls.clear();
  }
  void PlacePlayer(float distance, int angle, uint16_t yaw) {
    room.player->mPos = FVECTOR{Vu0SinAngle16(angle) * distance, 0.0f, Vu0CosAngle16(angle) * distance, 1.0f};
    // The player's yaw is kept in radians here and in 16 bits below; both must be set to the same
    // angle, or readers of the two would disagree.
    room.player->mVector[0].y = static_cast<float>(yaw) / ENEMY_YAW16_PER_RAD;
    room.player->mYaw = static_cast<int16_t>(yaw);
  }
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      com.Think();
      com.MoveBody();
    }
  }

  rigs::Room room;
  rigs::FakeEnemyBody body{24};
  float speed = 1.0f;
  CComEm006 com;
};

TEST_F(Em006Test, NeverWokenStandsAfterItsAppearance) {
  // Waiting alone does not lead out of think 22, however long the 300 frames; SetAppearMode1 does.
  Frames(300);
  EXPECT_EQ(com.mThink, 22);
  EXPECT_EQ(com.GetAction(), 14);
  com.SetAppearMode1();
  Frames(3);  // 22, 23, then the approach starts
  EXPECT_EQ(com.mThink, 24);
  EXPECT_EQ(com.GetAction(), 15);
}

TEST_F(Em006Test, PlayersAttackNoticedByDistanceAndFacing) {
  struct Case {
    const char* name;
    uint8_t kind;
    float distance;
    int facingOff;  // the player's yaw away from looking straight at the enemy
    bool guards;
  };
  // A degree is about 182 units, so 35 degrees is 6371 and 10 degrees is 1820. The yaws 6000 and
  // 6600 lie on either side of the first limit, 1700 and 1900 on either side of the second.
  const Case cases[] = {
      {"close at 399 within 35 degrees", 0, 399.0f, 6000, true},
      {"close at 400", 0, 400.0f, 0, false},
      {"close beyond 35 degrees", 0, 300.0f, 6600, false},
      {"ranged at 9999 within 10 degrees", 1, 9999.0f, 1700, true},
      {"ranged beyond 10 degrees", 1, 5000.0f, 1900, false},
  };
  com.mBaseLevel = 1199.0f;  // column 5: always the guard
  for (const Case& c : cases) {
    com.SetAction(23);
    // Written directly so that no start routine runs. Both states are set again for each case
    // because a guarded one leaves think 15 behind.
    com.mAction = 15;
    // The player in front of the enemy, turned back toward it then off by facingOff.
    PlacePlayer(c.distance, 0, static_cast<uint16_t>(0x8000 + c.facingOff));
    com.OnPlayerAttack(c.kind, nullptr);
    EXPECT_EQ(com.mThink, c.guards ? 15 : 23) << c.name;
  }
}

TEST_F(Em006Test, DeathThinkByAirAndRecord) {
  struct Case {
    const char* name;
    int32_t air;
    uint8_t variant;
    uint8_t kind;
    int32_t interruptible;
    int32_t think;
  };
  // Air is decided first. In the ground cases with hitType 0 the reaction kind decides, against
  // the interruptible flag; with hitType 1 the flag does, 0 giving 72 and 1 giving 70.
  const Case cases[] = {
      {"air, whatever the record", 1, 1, 3, 0, 71},
      {"ground launch kind", 0, 0, 3, 0, 70},
      {"ground other kind", 0, 0, 0, 1, 72},
      {"ground variant 1, busy", 0, 1, 0, 0, 72},
      {"ground variant 1, free", 0, 1, 0, 1, 70},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh controller, since OnDeath leaves the last one in the final state.
    CComEm006 enemy;
    enemy.Init(&body.record, &kComParamEm006, &body, &body, nullptr, nullptr, &speed);
    enemy.mAir = c.air;
    enemy.mInterruptible = c.interruptible;
    SAttackStatus record{};
    record.hitType = c.variant;
    record.enemyReaction = c.kind;
    enemy.OnDeath(&record, nullptr);
    EXPECT_EQ(enemy.mThink, c.think) << c.name;
    EXPECT_EQ(enemy.mState, COM_STATE_FINAL);
  }
}

// The standing and the air deaths end with the corpse sinking 2 units a frame (the witch's sinks
// 1), then asking for its removal.
TEST_F(Em006Test, ItsCorpseSinksTwoUnitsAFrame) {
  struct Case {
    const char* name;
    int32_t air;
    uint8_t kind;
    int32_t action;
    uint32_t sinkStep;
  };
  // The step each death enters as the corpse starts to sink.
  const Case cases[] = {{"standing death", 0, 3, 76, 1u}, {"death in the air", 1, 3, 77, 2u}};
  for (const Case& c : cases) {
    CComEm006 enemy;
    rigs::FakeEnemyBody corpse{24};
    enemy.Init(&corpse.record, &kComParamEm006, &corpse, &corpse, nullptr, nullptr, &speed);
    enemy.mAir = c.air;
    SAttackStatus record{};
    record.enemyReaction = c.kind;
    enemy.OnDeath(&record, nullptr);
    corpse.onGround = true;
    corpse.frame = 160.0f;
    for (int frame = 0; frame < 4 && enemy.mStep != c.sinkStep; ++frame) {
      // The motion counts as ended only from the second frame, once the first has begun the death.
      // The loop stops in the frame that enters the sinking step, so the checks below see its
      // first move, before the removal (904) is asked for.
      corpse.motionEnd = frame >= 1;
      enemy.Think();
      enemy.MoveBody();
    }
    EXPECT_EQ(enemy.GetAction(), c.action) << c.name;
    EXPECT_FLOAT_EQ(EnemyMove(&corpse).y, -2.0f) << c.name;
    EXPECT_EQ(corpse.Count("R", 904), 0) << c.name;
  }
}

TEST_F(Em006Test, PowerUpSoundsOnTheEndAndTheEffectNotTheBeginning) {
  rigs::SoundCapture sounds;
  // Returns the entries played since the last call and empties the record, so each check sees only
  // the sounds of the call just before it.
  auto entries = [&] {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) out.push_back(p.entry);
    sounds.played.clear();
    return out;
  };
  com.BeginPowerUp();
  EXPECT_TRUE(entries().empty());
  com.EndPowerUp();
  EXPECT_EQ(entries(), std::vector<int>{90});
  com.PowerUpEffect();
  EXPECT_EQ(entries(), std::vector<int>{92});
  EXPECT_EQ(body.Calls("R"), (std::vector<int32_t>{5000, 5001, 5002}));
}

TEST_F(Em006Test, AirStunAfter120FramesInTheAirLaunchesInstead) {
  com.ChangeAction(8);
  EXPECT_EQ(body.Calls("MB"), std::vector<int32_t>{8});
  for (int i = 0; i < 120; ++i) com.UpdateAction();
  body.calls.clear();
  // The same action starts differently now: the 120 updates above make it play motion A 78 and
  // enter at step 10 with the float time back at 0.
  com.ChangeAction(8);
  EXPECT_EQ(body.Calls("MA"), std::vector<int32_t>{78});
  EXPECT_EQ(com.mFloatTime, 0.0f);
  EXPECT_EQ(com.mStep, 10u);
  // The approach clears the count.
  for (int i = 0; i < 130; ++i) com.UpdateAction();
  com.ChangeAction(15);
  body.calls.clear();
  com.ChangeAction(8);
  EXPECT_EQ(body.Calls("MB"), std::vector<int32_t>{8});
}

TEST_F(Em006Test, GuardLasts30To120FramesThenEndsThroughTheGuardEnd) {
  struct Case {
    double roll;
    int frames;
  };
  // timer = (roll x 1.5 + 0.5) x 60; the guard ends in the frame it falls below 0.
  for (const Case c : {Case{0.0, 31}, Case{0.5, 76}, Case{0.999, 120}}) {
    // The roll is scripted before the guard starts, so that its timer draws it. Roll 0 gives 30,
    // which is exactly 0 after 30 updates and below it only at the 31st; 0.999 gives 119.94, which
    // is already below 0 at the 120th.
    rigs::ScriptRandom({rigs::FloatWord(c.roll)});
    com.ChangeAction(27);
    int frames = 0;
    while (com.GetAction() == 27 && frames < 300) {
      com.UpdateAction();
      ++frames;
    }
    EXPECT_EQ(com.GetAction(), 29) << c.roll;
    EXPECT_EQ(frames, c.frames) << c.roll;
  }
}

TEST_F(Em006Test, AppearanceByType) {
  struct Case {
    uint16_t type;
    uint32_t word;  // the random draw for unknown types
    int32_t appearType;
    float rise;
  };
  const Case cases[] = {
      {1, 0, 1, 150.0f}, {7, 0, 7, 150.0f}, {4, 0, 4, 0.0f},
      {0, 0, 1, 150.0f}, {0, 1, 15, 0.0f},  {2, 1, 15, 0.0f}, {100, 0, 1, 150.0f},
  };
  for (const Case& c : cases) {
    // Puts the body back on the ground, so that a rise left by the previous case cannot pass for
    // this one's.
    body.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    body.record.AppearType = c.type;
    rigs::ScriptRandom({c.word});
    com.ChangeAction(13);
    EXPECT_EQ(com.mAppearType, c.appearType) << c.type;
    EXPECT_EQ(body.mPos.y, c.rise) << c.type;
  }
  // 99: motion 0, reaction 900 and the stand in the same frame.
  body.record.AppearType = 99;
  body.calls.clear();
  // One call runs through to action 14, so the counts below cover both starts together.
  com.ChangeAction(13);
  EXPECT_EQ(com.GetAction(), 14);
  EXPECT_EQ(body.Count("R", 3000), 1);
  EXPECT_EQ(body.Count("R", 900), 2);
}

TEST_F(Em006Test, SwellGrowsFrom81To179AndHoldsTheScaleUntil197) {
  com.ChangeAction(31);
  std::vector<int> grown;
  int firstReset = 0;
  for (int count = 1; count <= 210; ++count) {
    // Leaves only this update's calls in the log, which ties each scale reaction to its count; the
    // first pass also drops those of ChangeAction.
    body.calls.clear();
    com.UpdateAction();
    for (const rigs::BodyCall& call : body.calls) {
      if (call.name != "R" || call.value != 2) continue;
      // Reaction 2 carries the scale: other than 1 in y it is growth, and 1 is the reset.
      if (call.arg.y != 1.0f) grown.push_back(count);
      else if (firstReset == 0) firstReset = count;
    }
  }
  // Stops the test here if nothing grew, since front and back need a filled vector.
  ASSERT_FALSE(grown.empty());
  EXPECT_EQ(grown.front(), 81);
  EXPECT_EQ(grown.back(), 179);
  // 179 - 81 + 1 = 99, one growth for each update of the span.
  EXPECT_EQ(grown.size(), 99u);
  EXPECT_EQ(firstReset, 197);
}

TEST_F(Em006Test, ExactFrameTestsSkippedByTheRateDoNotFire) {
  // The closing slide of the stagger: reaction 12 only at motion frame exactly 30.
  for (float frame : {30.0f, 29.5f, 30.5f}) {
    com.ChangeAction(50);
    // Set after ChangeAction, because starting an action can write the step as well. A motion
    // stepping from 29.5 to 30.5 passes 30 without ever equalling it, and then the reaction does
    // not come.
    com.mStep = 3;
    body.frame = frame;
    body.calls.clear();
    com.UpdateAction();
    EXPECT_EQ(body.Count("R", 12), frame == 30.0f ? 1 : 0) << frame;
  }
  // Thrown up: motion B 22 only at frame exactly 36.
  for (float frame : {36.0f, 35.5f}) {
    com.ChangeAction(7);
    body.frame = frame;
    // Cleared after the start, so that only a motion asked for by the update is counted.
    body.calls.clear();
    com.UpdateAction();
    EXPECT_EQ(body.Count("MB", 22), frame == 36.0f ? 1 : 0) << frame;
  }
}

}  // namespace
