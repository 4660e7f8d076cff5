// The pendulum-weight boss's actions, hits, reactions and death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/em030/CEm030.h"
#include "game/player/CPlayer.h"
#include "high/model/CModel.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em030Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"
#include "rigs/SoundCapture.h"

namespace {

using namespace rigs;

// A close (0) or ranged (1) hit of the attack class and value, without critical hits.
SAttackStatus Hit(uint8_t hitType, float value, uint8_t cls = 0) {
  SAttackStatus s{};
  // The class defaults to 0; the weak point test passes 3. Fields not set here stay zero from the
  // braces above.
  s.enemyReaction = cls;
  s.hitType = hitType;
  s.damage = value;
  s.hitStop = 0.0f;
  return s;
}

// Tests step the boss by calling Move themselves, one call to a frame, so its state can be read or
// forced between two frames. The world's own frames run only to let a boss that has been asked to
// go, or has gone, leave the work list.
struct Em030Acts : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    world.RegisterEffects({{3, 856}, {3, 363}, {2, 329}, {3, 732}, {3, 324}, {3, 793}, {3, 792}, {3, 379}});
  }
  // This reads through the pointers in made, so a boss that may already have been deleted must not
  // be in the list. It runs before the fixture's members are destroyed, so the shared package
  // still exists while the bosses leave.
  void TearDown() override {
    for (CEm030* e : made) {
      if (!e->IsGone()) e->RequestKill();
    }
    world.Frames(2);
  }
  // Creates the boss, gives it its package size before its first Move, and turns it to facing 0
  // afterwards, so that the positions set by Player and PlayerAt can be read as angles off its
  // front. Returns null if creation fails. Pass track as false when the test itself sees the boss
  // through to its end.
  CEm030* Make(Em030Package& from, bool track = true) {
    SEnemyCreateData record = EnemyRecord(EM030_ENEMY_ID, 0.0f, 0.0f, 0.0f);
    auto* e = static_cast<CEm030*>(CEm030::Create(&record, from.bytes.data()));
    if (e == nullptr) return nullptr;
    e->mPackageSize = from.Size();
    if (track) made.push_back(e);
    e->Move();
    e->mFacing = 0;
    return e;
  }
  CEm030* Make() { return Make(package); }
  void Player(float x, float z) { room.player->mPos = FVECTOR{x, 0.0f, z, 1.0f}; }
  // A player `angle` (16-bit) off the facing 0, 1000 away.
  void PlayerAt(int angle) {
    // 65536 is a full turn. Sine goes to x and cosine to z, so angle 0 lies along +z and 16384, a
    // quarter turn, puts the player at x 1000, z 0.
    const double a = angle * 6.283185307179586 / 65536.0;
    Player(static_cast<float>(1000.0 * std::sin(a)), static_cast<float>(1000.0 * std::cos(a)));
  }
  // Moves until the action is no longer `action`; the frames taken, -1 after `limit`.
  int FramesIn(CEm030* e, int action, int limit) {
    for (int f = 1; f <= limit; ++f) {
      // Cleared before each Move so that desire can't build up over the frames being counted.
      e->mAttackDesire = 0.0f;
      e->Move();
      // Checked after the Move with the count starting at 1, so leaving in the very first frame
      // gives 1.
      if (e->Action() != action) return f;
    }
    return -1;
  }

  EnemyWorld world;
  rigs::Room room;
  Em030Package package;
  std::vector<CEm030*> made;
};

// ---- Movement ----

TEST_F(Em030Acts, AWalkEndsOnlyAfterItsTimeAndItsMotion) {
  CEm030* e = Make();
  Player(0.0f, -5000.0f);
  e->ChangeAction(EM030_ACT_WALK);
  // 300 frames of time: the timer runs out in the 301st frame, when the motion has long ended.
  EXPECT_EQ(FramesIn(e, EM030_ACT_WALK, 400), 301);
  EXPECT_EQ(e->Action(), EM030_ACT_STAND);
}

TEST_F(Em030Acts, LongWalkDecidesOnlyOnItsStepTrigger) {
  Em030PackageSpec spec;
  // The second trigger reads 1 at frame 8 of the motion, which is where the walk is expected to
  // decide.
  spec.programs[{0, 7}] = TriggerProgram(0, 0, 0, {0, 1, 0, 0, 0}, 8);
  Em030Package stepping(spec);
  CEm030* e = Make(stepping);
  Player(0.0f, -1000.0f);  // behind: a turn-about
  e->ChangeAction(EM030_ACT_LONG_WALK);
  e->Move();
  // The step is written directly, so the count below starts in the deciding step and not in the
  // walk's opening ones.
  e->CWork::mStep[1] = 3;
  e->mLanded = 1;
  int turnedAt = FramesIn(e, EM030_ACT_LONG_WALK, 30);
  EXPECT_EQ(turnedAt, 8) << "the motion's frame 8";
  EXPECT_EQ(e->Action(), EM030_ACT_TURN_ABOUT);
  e->Move();
  EXPECT_EQ(e->mTurnCount, 1);

  // A fourth turn-about is refused: the player behind is out of the front cone, the walk stops.
  e->ChangeAction(EM030_ACT_LONG_WALK);
  e->Move();
  e->CWork::mStep[1] = 3;
  e->mTurnCount = 3;
  EXPECT_NE(FramesIn(e, EM030_ACT_LONG_WALK, 30), -1);
  EXPECT_EQ(e->Action(), EM030_ACT_STOP);
  // The package `stepping` ends with this test body, so the boss is sent off while it still
  // exists. The list is emptied as well, because TearDown must not read the pointer after the
  // frame below.
  e->RequestKill();
  made.clear();
  world.Frames(1);
}

TEST_F(Em030Acts, TurnAboutTurnsAtMost1820PerFrame) {
  CEm030* e = Make();
  PlayerAt(7000);
  e->ChangeAction(EM030_ACT_TURN_ABOUT);
  e->Move();
  e->CWork::mStep[1] = 2;
  e->mFacing = 0;
  struct Case {
    float left;
    int turn;
  } cases[] = {{4.0f, 1820}, {8.0f, 1000}};
  // The turn left is shared over one frame fewer than the timer shows. With 8 left, 7000 / 7 gives
  // 1000; with 4 left, 7000 / 3 gives 2333, which is cut to 1820. Facing and step are reset for
  // each case because the Move changes the facing.
  for (const Case& c : cases) {
    e->mFacing = 0;
    e->CWork::mStep[1] = 2;
    e->mTimer = c.left;
    e->Move();
    EXPECT_EQ(e->mFacing, c.turn) << c.left;
  }
}

TEST_F(Em030Acts, ALeapFromTheTurnAboutIsNoRepeat) {
  Em030PackageSpec spec;
  spec.programs[{0, 9}] = TriggerProgram(0, 0, 0, {0, 1, 0, 0, 0}, 2);
  Em030Package leaping(spec);
  CEm030* e = Make(leaping);
  e->mPhase = 1;
  Player(0.0f, 1000.0f);
  e->ChangeAction(EM030_ACT_LEAP);
  // The walk in between must not replace the leap as the last started action; otherwise the check
  // on mRepeat at the end would prove nothing.
  e->ChangeAction(EM030_ACT_WALK);
  EXPECT_EQ(e->mLastStarted, EM030_ACT_LEAP);
  e->ChangeAction(EM030_ACT_TURN_ABOUT);
  e->Move();
  e->CWork::mStep[1] = 3;
  ScriptRandom({FloatWord(0.1)});  // 10 < 40: leap
  e->mAttackDesire = 0.0f;
  for (int f = 0; f < 5 && e->Action() == EM030_ACT_TURN_ABOUT; ++f) e->Move();
  ASSERT_EQ(e->Action(), EM030_ACT_LEAP);
  EXPECT_EQ(e->mLastStarted, EM030_ACT_LEAP);
  EXPECT_EQ(e->mRepeat, 0);
}

// ---- Attacks ----

TEST_F(Em030Acts, TheSpinTurnsExactlyHalfATurn) {
  CEm030* e = Make();
  Player(0.0f, -1000.0f);
  e->mFacing = 1234;
  e->ChangeAction(EM030_ACT_SPIN);
  // The limit of 100 makes a spin that never reaches step 3 fail at the assertion and not hang.
  for (int f = 0; f < 100 && e->Step() != 3; ++f) e->Move();
  ASSERT_EQ(e->Step(), 3);
  // The cast takes the difference modulo a full turn. From 1234 the boss ends at 34002, or -31534
  // if held as signed 16 bits, and both give 0x8000.
  EXPECT_EQ(static_cast<uint16_t>(e->mFacing - 1234), 0x8000);
}

TEST_F(Em030Acts, TheBlastPushesThePlayerOnlyWhileTheBurstRuns) {
  Em030PackageSpec spec;
  spec.programs[{3, 3}] = TriggerProgram(0, 0, 0, {0, 1, 0, 0, 1}, 2);
  Em030Package bursting(spec);
  CEm030* e = Make(bursting);
  Player(0.0f, 1000.0f);
  e->ChangeAction(EM030_ACT_BURST);
  e->Move();
  e->Move();
  e->Move();
  ASSERT_GT(e->mTimer2, 0.0f);
  // The position is taken just before a single Move, so the distance below is one frame's push,
  // measured over all three axes.
  const FVECTOR p = room.player->mPos;
  e->Move();
  const float pushed = std::hypot(room.player->mPos.x - p.x, room.player->mPos.y - p.y, room.player->mPos.z - p.z);
  EXPECT_NEAR(pushed, 4.7f, 1e-3f);
  for (int f = 0; f < 60 && e->Action() == EM030_ACT_BURST; ++f) e->Move();
  ASSERT_NE(e->Action(), EM030_ACT_BURST);
  // The burst's timer must still be running here. Only then does the unmoved player below show
  // that leaving the action stops the push, and not the timer running out.
  EXPECT_GT(e->mTimer2, 0.0f) << "time remains";
  const float after = room.player->mPos.z;
  e->Move();
  EXPECT_FLOAT_EQ(room.player->mPos.z, after);
}

// ---- Hits ----

TEST_F(Em030Acts, HeadDamageReaching1500StaggersTheHeadOutsidePhase2) {
  for (int phase : {0, 2}) {
    CEm030* e = Make();
    e->mPhase = phase;
    e->ChangeAction(phase == 0 ? EM030_ACT_STAND : EM030_ACT_WALK);
    // Marks the first head hit as already spent, so its sure flinch can't take the place of the
    // stagger.
    e->mFirstHeadHit = 1;
    // Starts 1 short of the limit. Outside phase 2, crossing it requests the stagger and clears
    // the sum; in phase 2 the sum just goes on past 1500.
    e->mHeadDamage = 1500.0f - 1.0f;
    const SAttackStatus hit = Hit(1, 10.0f);
    e->DamagePart(&hit, nullptr, nullptr, 6);
    if (phase == 0) {
      EXPECT_EQ(e->mRequested, EM030_ACT_HEAD_STAGGER);
      EXPECT_FLOAT_EQ(e->mHeadDamage, 0.0f);
    } else {
      EXPECT_EQ(e->mRequested, EM030_ACTION_NONE);
      EXPECT_GT(e->mHeadDamage, 1500.0f);
    }
  }
}

TEST_F(Em030Acts, TheFirstHeadHitFlinchesTheHeadLaterOnesByChance) {
  CEm030* e = Make();
  const SAttackStatus hit = Hit(0, 1.0f);
  e->DamagePart(&hit, nullptr, nullptr, 6);
  EXPECT_EQ(e->mRequested, EM030_ACT_HEAD_FLINCH);
  EXPECT_EQ(e->mFlinchState, 1);
  // No Move runs between these hits to take the request up, so it is cleared by hand; a leftover
  // flinch would look like a new one.
  e->mRequested = EM030_ACTION_NONE;
  ScriptRandom({FloatWord(0.6), FloatWord(0.6)});  // whatever the damage calculation draws first
  e->DamagePart(&hit, nullptr, nullptr, 6);
  EXPECT_EQ(e->mRequested, EM030_ACTION_NONE);
  // 0.6 gave no flinch and 0.4 gives one, so the chance's limit lies between them.
  ScriptRandom({FloatWord(0.4), FloatWord(0.4)});
  e->DamagePart(&hit, nullptr, nullptr, 6);
  EXPECT_EQ(e->mRequested, EM030_ACT_HEAD_FLINCH);
}

TEST_F(Em030Acts, ABigShellFlinchesTheLongWalkThenStaggers) {
  CEm030* e = Make();
  FakeEnemyBody shell;
  shell.mKind = ACTOR_KIND_ENEMY_SHELL;
  e->ChangeAction(EM030_ACT_LONG_WALK);
  const SAttackStatus big = Hit(1, 600.5f);
  e->DamagePart(&big, &shell, nullptr, 0);
  EXPECT_EQ(e->mRequested, EM030_ACT_FLINCH) << "mask 1 is passed by";
  // DamagePart only files a request; the next Move turns it into the action.
  e->Move();
  EXPECT_EQ(e->Action(), EM030_ACT_FLINCH);
  e->ChangeAction(EM030_ACT_STAND);
  const SAttackStatus small = Hit(0, 1.0f);
  e->DamagePart(&small, nullptr, nullptr, 0);
  EXPECT_EQ(e->mRequested, EM030_ACT_STAGGER);
}

TEST_F(Em030Acts, TheOpenWeakPointFlinchesAndAwardsStyle) {
  Em030PackageSpec spec;
  spec.programs[{0, 0}] = TriggerProgram(0, 0, 0, {7, 0, 0, 0, 0}, 0);
  Em030Package weak(spec);
  CEm030* e = Make(weak);
  e->ChangeAction(EM030_ACT_STAND);
  e->Move();
  // Confirms that the trigger reads 7 before the hits, so a missing flinch can't be blamed on the
  // motion data.
  ASSERT_EQ(e->mBodyTable[0].GetTrigger(0, 0), 7);
  const int rank = room.player->GetStylishCount()->mRank;
  const SAttackStatus blow = Hit(0, 10.0f, 3);
  e->DamagePart(&blow, nullptr, nullptr, 5);
  EXPECT_EQ(e->mRequested, EM030_ACTION_NONE) << "another part";
  e->DamagePart(&blow, nullptr, nullptr, 7);
  EXPECT_EQ(e->mRequested, EM030_ACT_FLINCH);
  // 300 + 1000 points lift the rank.
  EXPECT_GT(room.player->GetStylishCount()->mRank, rank);
}

TEST_F(Em030Acts, EveryHitRaisesTheDesireByThreeTenthsOfItsValue) {
  CEm030* e = Make();
  e->mAttackDesire = 10.0f;
  const SAttackStatus hit = Hit(0, 200.0f);
  e->DamagePart(&hit, nullptr, nullptr, 0);
  // 10 + 0.3 * 200 = 70.
  EXPECT_FLOAT_EQ(e->mAttackDesire, 70.0f);
}

TEST_F(Em030Acts, DeathPaysTheEventFadesWhiteAndLeaves) {
  // Untracked, because this boss goes by itself and the last frame of the test may delete it
  // before TearDown.
  CEm030* e = Make(package, false);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  e->SetAction(COM_ACT_DEATH_GROUND);
  EXPECT_EQ(e->mRequested, EM030_ACT_DEATH);
  e->Move();
  EXPECT_EQ(e->Action(), EM030_ACT_DEATH);
  // The expected orbs go through the boss's own scaling, so the check doesn't fix the factor for
  // this difficulty.
  EXPECT_EQ(room.event.mRewardOrb, static_cast<int32_t>(e->ScaleOrbAmount(10000)));
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  int frames = 0;
  float lastFade = 128.0f;
  while (!e->IsGone() && frames < 200) {
    e->Move();
    ++frames;
    if (e->mFading != 0) {
      // Compared with the previous fading frame, so the fade may hold or fall but never rise; the
      // first reading may be at most 128.
      EXPECT_LE(e->mFade, lastFade);
      lastFade = e->mFade;
    }
  }
  EXPECT_TRUE(e->IsGone());
  EXPECT_FLOAT_EQ(e->mFade, 0.0f);
  world.Frames(1);
}

// The death's trigger 0 reading 1 starts a fade to white (red, green and blue 255) at 1/30 a frame
// on all three models; every later frame carries it on.
TEST_F(Em030Acts, TheDeathFadesAllThreeModelsToWhite) {
  Em030PackageSpec spec;
  spec.programs[{1, 6}] = TriggerProgram(0, 0, 0, {1, 0, 0, 0, 0}, 3);
  Em030Package dying(spec);
  CEm030* e = Make(dying);
  ASSERT_NE(e, nullptr);
  CModel* models[3] = {e->mBodyDraw.GetModel(), e->mSecondDraw.GetModel(), e->mThirdDraw.GetModel()};
  for (CModel* m : models) ASSERT_NE(m, nullptr);
  e->SetAction(COM_ACT_DEATH_GROUND);
  e->Move();
  ASSERT_EQ(e->Action(), EM030_ACT_DEATH);
  EXPECT_FLOAT_EQ(models[0]->mFadeFactor, 0.0f) << "nothing before the trigger";
  int frames = 0;
  for (; frames < 30 && e->mColorFade == 0; ++frames) e->Move();
  ASSERT_EQ(e->mColorFade, 1) << "the trigger came";
  // The loop above stops after the frame that set mColorFade, and that frame has already made one
  // step. Four more make 5 / 30, about 0.167.
  for (int f = 0; f < 4; ++f) e->Move();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(models[i]->mFadeTarget[0], 255);
    EXPECT_EQ(models[i]->mFadeTarget[1], 255);
    EXPECT_EQ(models[i]->mFadeTarget[2], 255);
    EXPECT_FLOAT_EQ(models[i]->mFadeSpeed, 1.0f / 30.0f);
    EXPECT_NEAR(models[i]->mFadeFactor, 5.0f / 30.0f, 1e-5f) << "the starting frame and four more";
  }
}

}  // namespace

namespace {

struct SoundFirst {
  rigs::SoundCapture sounds;
};
// Bases are built in the order listed, so the sound capture exists before the world and room of
// Em030Acts and outlasts them.
struct Em030DeathSound : SoundFirst, Em030Acts {};

// The death's first frame plays the boss's sound 65, once.
TEST_F(Em030DeathSound, TheDeathPlaysSound65) {
  // Played once directly to learn which entry the capture records for sound 65; the death is then
  // matched by that entry.
  gMseGrm.PlayEnemySe3d(65, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 30, 0);
  ASSERT_FALSE(sounds.played.empty());
  const int death = sounds.played.back().entry;
  CEm030* e = Make(package);
  ASSERT_NE(e, nullptr);
  // Drops the reference sound and whatever the boss's setup played, so neither is counted.
  sounds.played.clear();
  e->SetAction(COM_ACT_DEATH_GROUND);
  e->Move();
  ASSERT_EQ(e->Action(), EM030_ACT_DEATH);
  // A second frame of the death shows that the sound isn't started again. Other sounds may play,
  // since only matching entries are counted.
  e->Move();
  EXPECT_EQ(std::count_if(sounds.played.begin(), sounds.played.end(),
                          [&](const rigs::PlayedSound& p) { return p.entry == death; }),
            1);
}

}  // namespace
