/*
 * Drives a grabber directly, with no set script: the fixture owns the world, the room and an item
 * package, and Make creates an enemy and runs the first Move, which does its set-up. A test then
 * writes the routine into mStep[1] and the sub-step into mStep[2], sets the timers, and so starts
 * in the middle of a behaviour. It advances with Frame, RunRoutine or UpdateHold, or with
 * world.Frames when the enemy list has to run. Random choices are fixed by seeding gMtRandom just
 * before the call under test. Grabbers in `made` are killed by TearDown, so a test whose grabber
 * ended by itself takes it out first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/chara/shell/CPl000ShlBase.h"
#include "game/enemy/em016/CEm016.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "formats/TexturePackageWriter.h"
#include "rigs/DrawRig.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/RoutineEnemyPackage.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestEnemy.h"

namespace {

using namespace rigs;
using namespace formats;

// The variant travels in Param[0], from which set-up picks the first routine. The default z of 500
// puts the grabber ahead of a player who stands at the origin with yaw 0.
SEnemyCreateData Record(int32_t variant, float z = 500.0f) {
  SEnemyCreateData record = EnemyRecord(EM016_ENEMY_ID, 0.0f, 0.0f, z);
  record.Param[0] = variant;
  return record;
}

// Mind the names: the first argument fills the status field hitType, while the argument called
// hitType fills enemyReaction.
SAttackStatus Hit(uint8_t damageClass, uint8_t hitType, float damage) {
  SAttackStatus s{};
  s.hitType = damageClass;
  s.enemyReaction = hitType;
  s.damage = damage;
  return s;
}

// A seed whose first roll (x 100) lies in [low, high).
uint32_t SeedRolling(float low, float high) {
  // A private generator is used for the search, so gMtRandom is not advanced. Seed 0 is not tried,
  // which leaves 0 free to mean that no seed below 100000 fits.
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    CMtRandom peek;
    peek.SetSeed(seed);
    const float roll = peek.GetFloat() * 100.0f;
    if (roll >= low && roll < high) return seed;
  }
  return 0;
}

// The player at the origin looking along +z (toward the grabbers placed ahead of him).
struct Grabber : ::testing::Test {
  // Members are destroyed in reverse order, so the package and the room go before the world they
  // were built after.
  EnemyWorld world;
  rigs::Room room;
  RoutineEnemyPackage package{EM016_BONES, -1, EM016_ITEMS, 200.0f};
  std::vector<CEm016*> made;

  // Runs while the package and the room still exist, because the fixture's members are destroyed
  // only afterwards. An enemy still listed here is removed and killed once.
  void TearDown() override {
    for (CEm016* e : made) {
      room.enemySets.RemoveEnemy(e);
      e->Kill();
    }
  }
  // The package size must be set before the first Move, since that Move checks the package and
  // sets the enemy up. Tests that pass their own package call Create themselves, because this one
  // reads the fixture's.
  CEm016* Make(SEnemyCreateData record) {
    auto* e = static_cast<CEm016*>(CEm016::Create(&record, package.bytes.data()));
    if (e == nullptr) return nullptr;
    e->mPackageSize = package.Size();
    e->Move();
    gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
    made.push_back(e);
    return e;
  }
  // A frame of the enemy alone (its draw request cleared for the next).
  static void Frame(CEm016* e) {
    e->Move();
    gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
  }
  void Look(int16_t yaw) { room.player->mYaw = yaw; }
  // In routine 0 with a long wait, fully visible.
  static void Hovering(CEm016* e) {
    // Sub-step 1 is the wait itself, past the entry in sub-step 0. A timer of 1000 keeps the next
    // think far off, so the frames that follow change only what the test looks at.
    e->CWork::mStep[1] = 0;
    e->CWork::mStep[2] = 1;
    e->mTimer = 1000.0f;
    e->mSeenTimer = EM016_SEEN_FULL;
    e->mFade = 30.0f;
  }
};

// One Move must bring each known variant to its own routine with step 0 at 1. An unknown variant
// such as 5 still gets set up, but in routine 0 and with a single assert report.
TEST_F(Grabber, SetUpByVariant) {
  struct Case {
    int32_t variant;
    int routine;
  } cases[] = {{0, 13}, {1, 17}, {2, 18}};
  for (const Case& c : cases) {
    CEm016* e = Make(Record(c.variant));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CWork::mStep[0], 1) << c.variant;
    EXPECT_EQ(e->Routine(), c.routine) << c.variant;
    EXPECT_EQ(e->mMotionNo, 13) << c.variant;
    EXPECT_FLOAT_EQ(e->Hp(), 200.0f);
    EXPECT_EQ(e->mId, EM016_ENEMY_ID);
  }
  // Recording starts only here, after the valid variants, so the count below belongs to variant 5.
  AssertRecorder asserts;
  CEm016* odd = Make(Record(5));
  EXPECT_EQ(odd->Routine(), 0);
  int reported = 0;
  for (const AssertReport& r : asserts.reports) reported += r.file == "game/CEm016" && r.line == 328;
  EXPECT_EQ(reported, 1);
  // The level changes exactly on the limit: 329 gives 0, 330 gives 1 and 530 gives 2.
  EXPECT_EQ(Em016LevelFor(329.0f, 0), 0);
  EXPECT_EQ(Em016LevelFor(330.0f, 0), 1);
  EXPECT_EQ(Em016LevelFor(530.0f, 0), 2);
}

// Create succeeds even for a bad package; the refusal comes in the first Move, which ends the
// enemy. A missing index of -1 leaves every item in place, so the first case fails on its joint
// count alone.
TEST_F(Grabber, DamagedPackagesAreRefused) {
  AssertRecorder asserts;
  struct Case {
    const char* name;
    int joints;
    int missing;
  } cases[] = {{"25 joints", 25, -1}, {"no caught motions", EM016_BONES, EM016_ITEM_CAUGHT_MOTIONS}};
  for (const Case& c : cases) {
    RoutineEnemyPackage bad(c.joints, c.missing, EM016_ITEMS);
    SEnemyCreateData record = Record(1);
    auto* e = static_cast<CEm016*>(CEm016::Create(&record, bad.bytes.data()));
    ASSERT_NE(e, nullptr);
    e->mPackageSize = bad.Size();
    e->Move();
    EXPECT_TRUE(e->IsGone()) << c.name;
  }
  CEm016* e = Make(Record(1));
  // Bone indexes run from 0, so 23 is the last valid one and 24 must give null instead of reading
  // past the end.
  EXPECT_NE(e->GetBone(23), nullptr);
  EXPECT_EQ(e->GetBone(24), nullptr);
}

// Its textures get palettes of their own (the model's custom palettes).
TEST_F(Grabber, TheModelKeepsPalettesOfItsOwn) {
  RoutineEnemyPackage textured(EM016_BONES, -1, EM016_ITEMS, 200.0f, 32, false,
                               {{EM016_ITEM_TEXTURES, SolidTexturePackage(2, 0x80808080)}});
  SEnemyCreateData record = Record(1);
  // Kept out of `made`, because TearDown runs after this function's locals are gone, and
  // `textured` would then no longer exist. The guard below also covers an early return from a
  // failed ASSERT, as locals are destroyed in reverse order.
  auto* e = static_cast<CEm016*>(CEm016::Create(&record, textured.bytes.data()));
  ASSERT_NE(e, nullptr);
  // The enemy goes before the package it reads.
  struct EndFirst {
    CEm016* e;
    ~EndFirst() { e->Kill(); }
  } endFirst{e};
  e->mPackageSize = textured.Size();
  e->Move();
  ASSERT_EQ(e->CWork::mStep[0], 1);
  const CModel* model = e->mDraw.GetModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->mTextureNum, 2);
  EXPECT_NE(model->mpCluts, nullptr);
}

// From a full fade of 30, level 1 loses 1 a frame and level 0 loses 0.5, hence 30 and 60 frames.
// Grabbing and targeting must stay possible up to the last frame before zero and stop on it.
TEST_F(Grabber, WatchedItFadesOutInThirtyFramesAtLevelOneSixtyAtLevelZero) {
  Look(0);
  struct Case {
    uint8_t level;
    int frames;
  } cases[] = {{1, 30}, {0, 60}};
  for (const Case& c : cases) {
    CEm016* e = Make(Record(1));
    Hovering(e);
    e->mLevel = c.level;
    Frame(e);
    EXPECT_LT(e->mSeenTimer, EM016_SEEN_FULL);
    // The frame above and these make c.frames - 1 in total: for level 1, 1 + 28 = 29, so the fade
    // is still above zero here and the next frame ends it.
    for (int i = 1; i < c.frames - 1; ++i) Frame(e);
    EXPECT_GT(e->mFade, 0.0f) << "one frame before";
    EXPECT_TRUE(e->IsGrabbable());
    Frame(e);
    EXPECT_FLOAT_EQ(e->mFade, 0.0f) << int(c.level);
    EXPECT_FALSE(e->IsGrabbable());
    FVECTOR point{};
    float radius = 0.0f;
    EXPECT_FALSE(e->GetTargetPos(0, &point, &radius));
    EXPECT_NE(e->mFlags & EM016_FLAG_NODRAW, 0u);
    EXPECT_FALSE(e->IsDrawRequested());
    EXPECT_EQ(PartColour(e->mDraw), 0u);
  }
}

// With the player turned away, the seen timer is full again after one frame, while the fade climbs
// by only 1 a frame.
TEST_F(Grabber, LookingAwayShowsItAgainAndThePulseShrinks) {
  Look(0);
  CEm016* e = Make(Record(1));
  Hovering(e);
  e->mSeenTimer = 0.0f;
  e->mFade = 0.0f;
  e->mPulse = 2.0f;
  Look(static_cast<int16_t>(0x8000));
  Frame(e);
  EXPECT_FLOAT_EQ(e->mSeenTimer, EM016_SEEN_FULL);
  EXPECT_FLOAT_EQ(e->mFade, 1.0f);
  EXPECT_FLOAT_EQ(e->mPulse, 1.84f);
  // The colour follows the fade: 128 x 1 / 30 = 4.27, cut to 4 in each channel.
  EXPECT_EQ(PartColour(e->mDraw), 0x040404u);
  Frame(e);
  EXPECT_FLOAT_EQ(e->mFade, 2.0f);
}

// Routine 11 overrides the fade: with fade and seen timer both at 0 and the player watching, each
// channel still has the full 0x80.
TEST_F(Grabber, AttackingIsFullyColoured) {
  Look(0);
  CEm016* e = Make(Record(1));
  e->mFade = 0.0f;
  e->mSeenTimer = 0.0f;
  e->CWork::mStep[1] = 11;
  e->CWork::mStep[2] = 0;
  Frame(e);
  EXPECT_EQ(PartColour(e->mDraw), 0x808080u);
}

// The seen timer decides what a hit does. At 0 the hit costs no health and only leaves a mark that
// follows bone 1; above 0 it does damage and also lengthens the time the grabber is seen.
TEST_F(Grabber, HiddenHitMarksWithoutDamageSeenHitsRaiseTheTimer) {
  world.RegisterEffects({{3, 443}});
  CEm016* e = Make(Record(1));
  e->mSeenTimer = 0.0f;
  SAttackStatus blow = Hit(0, 0, 50.0f);
  blow.sparkDirection = 2;
  e->Damage(&blow, nullptr, nullptr);
  EXPECT_FLOAT_EQ(e->Hp(), 200.0f);
  int marks = 0;
  for (const MadeEffect& m : EnemyWorld::Effects())
    marks += m.kind == 3 && m.no == 443 && m.follows == e->mpBoneMatrix[1];
  EXPECT_EQ(marks, 1);

  AssertRecorder asserts;
  // A spark direction of 19 is out of range and must be reported once.
  blow.sparkDirection = 19;
  e->Damage(&blow, nullptr, nullptr);
  int reported = 0;
  for (const AssertReport& r : asserts.reports) reported += r.file == "game/CEm016" && r.line == 1359;
  EXPECT_EQ(reported, 1);

  // Class 0 adds 7 and class 1 adds 0.7, up to a limit of 30: 25 + 7 would be 32 and is held at
  // 30.
  struct Case {
    uint8_t damageClass;
    float before;
    float after;
  } cases[] = {{0, 10.0f, 17.0f}, {1, 10.0f, 10.7f}, {0, 25.0f, 30.0f}};
  for (const Case& c : cases) {
    e->mSeenTimer = c.before;
    const SAttackStatus s = Hit(c.damageClass, 0, 1.0f);
    e->Damage(&s, nullptr, nullptr);
    EXPECT_FLOAT_EQ(e->mSeenTimer, c.after) << int(c.damageClass) << " " << c.before;
  }
  EXPECT_LT(e->Hp(), 200.0f);
}

// The sound engine comes before the world: it takes the game memory first.
struct SoundFirst {
  rigs::SoundCapture sounds;
};
// Base classes are built in the order they are listed, so SoundFirst has to stay ahead of Grabber
// for the sounds to exist before the world does.
struct GrabberHeard : SoundFirst, Grabber {};

// A hit's sound word: enemy-bank sound 3 with system sound 5 in its high half; a seen grabber plays
// both, whichever way it is hit.
TEST_F(GrabberHeard, ASeenHitPlaysBothHalvesOfTheHitSound) {
  CEm016* e = Make(Record(2));
  ASSERT_NE(e, nullptr);
  // The scripted appearance shows it after its short hidden wait.
  for (int i = 0; i < 10 && !(e->mSeenTimer > 0.0f); ++i) Frame(e);
  ASSERT_GT(e->mSeenTimer, 0.0f);
  for (const uint8_t damageClass : {1, 0}) {
    SAttackStatus s = Hit(damageClass, 0, 1.0f);
    // The low half, 3, is heard as entry 3 of bank 7 and the high half, 5, as entry 5 of bank 0.
    // The comparison below also fixes their order, and the list is cleared first so that only this
    // hit counts.
    s.hitSound = 0x00050003;
    sounds.played.clear();
    e->Damage(&s, nullptr, nullptr);
    std::vector<std::pair<int, int>> heard;
    for (const rigs::PlayedSound& p : sounds.played) heard.emplace_back(p.bank, p.entry);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{7, 3}, {0, 5}})) << int(damageClass);
  }
}

// While another grabber is holding the player, a low roll leads from routine 0 to 4 and from 4 on
// to 10, and a high roll leads to 1. Rolls from 49 to 51 are left out, so the exact split is not
// pinned down here.
TEST_F(Grabber, ThinkWithAnotherHolder) {
  Look(static_cast<int16_t>(0x8000));
  TestEnemy holder(EM016_ENEMY_ID);
  holder.mStatusFlags = EM016_STATUS_HOLDING;
  room.enemySets.AddEnemy(&holder);
  struct Case {
    int current;
    float low, high;
    int routine;
  } cases[] = {{0, 0.0f, 49.0f, 4}, {4, 0.0f, 49.0f, 10}, {0, 51.0f, 99.0f, 1}};
  for (const Case& c : cases) {
    CEm016* e = Make(Record(1));
    e->mLevel = 1;
    e->CWork::mStep[1] = static_cast<uint8_t>(c.current);
    gMtRandom.SetSeed(SeedRolling(c.low, c.high));
    e->Think();
    EXPECT_EQ(e->Routine(), c.routine) << c.current << " " << c.low;
  }
  // The holder lives on this function's stack and must leave the room's list before it is
  // destroyed.
  room.enemySets.RemoveEnemy(&holder);
}

// Level 0 is tried with 29 seeds and must choose routine 1 each time. Level 2 with a roll below 39
// starts a series of three, and a hit that lands cuts the count to 1, whatever was left.
TEST_F(Grabber, LevelZeroNeverDashesLevelTwoDashesThrice) {
  Look(static_cast<int16_t>(0x8000));
  for (uint32_t seed = 1; seed < 30; ++seed) {
    CEm016* e = Make(Record(1));
    e->mLevel = 0;
    e->CWork::mStep[1] = 0;
    gMtRandom.SetSeed(seed);
    e->Think();
    EXPECT_EQ(e->Routine(), 1);
  }
  CEm016* e = Make(Record(1));
  e->mLevel = 2;
  e->CWork::mStep[1] = 0;
  gMtRandom.SetSeed(SeedRolling(0.0f, 39.0f));
  e->Think();
  ASSERT_EQ(e->Routine(), 10);
  EXPECT_EQ(e->mAttackCount, 3);
  e->OnDamageGiven(nullptr, nullptr);
  EXPECT_EQ(e->mAttackCount, 1) << "a landed attack ends the series";
}

TEST_F(Grabber, HoverThinksTwiceThenVanishes) {
  Look(0);  // watched: the think keeps routine 0
  CEm016* e = Make(Record(1));
  e->CWork::mStep[1] = 0;
  e->CWork::mStep[2] = 0;
  e->RunRoutine();
  for (int wait = 1; wait <= 3; ++wait) {
    // Half a frame is left, so the next run ends the wait. The first two waits end in a think and
    // a fresh timer; the third goes to routine 4 instead.
    e->mTimer = 0.5f;
    e->RunRoutine();
    if (wait < 3) {
      EXPECT_EQ(e->Routine(), 0) << wait;
      EXPECT_GT(e->mTimer, 0.5f) << "a new wait after the think";
    }
  }
  EXPECT_EQ(e->Routine(), 4);
}

// Each run covers half of what is left, so after n runs 1024 / 2^n remains: 512 after one and 2
// after nine, which gives x = 1022. The tenth run lands exactly on the target and moves to
// sub-step 3.
TEST_F(Grabber, TeleportHalvesTheDistanceThenSnaps) {
  CEm016* e = Make(Record(1));
  e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  e->mTargetPos = FVECTOR{1024.0f, 0.0f, 0.0f, 1.0f};
  e->CWork::mStep[1] = 4;
  e->CWork::mStep[2] = 2;
  e->mTimer = 10.0f;
  e->RunRoutine();
  EXPECT_FLOAT_EQ(e->mPos.x, 512.0f);
  for (int i = 0; i < 8; ++i) e->RunRoutine();
  EXPECT_FLOAT_EQ(e->mPos.x, 1022.0f);
  EXPECT_EQ(e->SubStep(), 2);
  e->RunRoutine();
  EXPECT_FLOAT_EQ(e->mPos.x, 1024.0f);
  EXPECT_EQ(e->SubStep(), 3);
}

// The first run enters the routine and 30 more finish it; after 29 of those the grabber must still
// be there.
TEST_F(Grabber, LeavingEndsTheWorkWithoutReward) {
  CEm016* e = Make(Record(1));
  e->CWork::mStep[1] = 9;
  e->CWork::mStep[2] = 0;
  e->RunRoutine();
  for (int i = 0; i < 29; ++i) e->RunRoutine();
  EXPECT_FALSE(e->IsGone());
  e->RunRoutine();
  EXPECT_TRUE(e->IsGone());
  room.enemySets.RemoveEnemy(e);
  // It has ended by itself, so it is taken out of `made` too, or TearDown would remove and kill it
  // a second time.
  made.erase(std::find(made.begin(), made.end(), e));
}

// UpdateHold must cope with a null player by dropping the hold and going back to routine 0. The
// pointer is restored before the checks, so the room has its player again whatever they find.
TEST_F(Grabber, HoldEndsWhenThePlayerIsGone) {
  CEm016* e = Make(Record(1));
  e->CWork::mStep[1] = 7;
  e->mHoldState = EM016_HOLD_STILL;
  CPlayer* const player = room.mediator.mpPlayer[PL_MAIN];
  room.mediator.mpPlayer[PL_MAIN] = nullptr;
  e->UpdateHold();
  room.mediator.mpPlayer[PL_MAIN] = player;
  EXPECT_EQ(e->mHoldState, EM016_HOLD_NONE);
  EXPECT_EQ(e->Routine(), 0);
}

// One list frame at rate 0.5 must take a whole 1 off the hit stop, 3 to 2; scaled by the rate it
// would be 2.5.
TEST_F(Grabber, TheHitStopCountsGameFramesWhateverItsOwnSpeed) {
  EnemyWorld::SetRate(0.5f);
  CEm016* e = Make(Record(1));
  Hovering(e);
  SAttackStatus status{};
  status.hitStop = 3.0f;
  e->OnReaction(&status, nullptr);
  // A frame of the enemy list, which runs its works at the enemies' rate.
  world.Frames(1);
  EXPECT_FLOAT_EQ(e->mHitStop, 2.0f);
}

TEST_F(Grabber, SeizeLiftsAndHoldsTheRealPlayer) {
  Look(0);
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  room.player->mDamageResult.hp = 100.0f;  // a living player can be seized
  CEm016* e = Make(Record(1, 0.0f));
  e->mPos = FVECTOR{0.0f, 100.0f, 0.0f, 1.0f};
  e->mSeenTimer = EM016_SEEN_FULL;
  e->mFade = 30.0f;
  e->CWork::mStep[1] = 6;
  e->CWork::mStep[2] = 0;
  int frames = 0;
  // The limit of 40 turns a seize that never comes into a failed check instead of an endless loop.
  while (e->Routine() == 6 && frames < 40) {
    Frame(e);
    ++frames;
  }
  ASSERT_EQ(e->Routine(), 14) << "seized after " << frames << " frames";
  EXPECT_EQ(frames, 23);
  EXPECT_NE(e->mHoldTicket, 0);
  EXPECT_EQ(room.player->mAction, eActCaught);
  // The lift: 18 on the seizing frame (the hold follows the routine), then 0.64 less each frame.
  EXPECT_NEAR(room.player->mPos.y, 18.0f, 1e-3f);
  const float y1 = room.player->mPos.y;
  Frame(e);
  EXPECT_NEAR(room.player->mPos.y - y1, 18.0f - 0.64f, 1e-3f);
  EXPECT_EQ(e->mHoldState, EM016_HOLD_LIFT);
  // The seizing frame, the one above and these 13 make the 15 frames of lift.
  for (int i = 0; i < 13; ++i) Frame(e);
  EXPECT_EQ(e->mHoldState, EM016_HOLD_STILL) << "15 frames of lift";
  EXPECT_FLOAT_EQ(e->mHoldTimer, 55.0f);
}

// The miss passes through routine 12, which would go on to another dash if any were left. With the
// count at 0 it must return to the hover and must not count below zero.
TEST_F(Grabber, AMissedSeizeWithNoDashesLeftEndsInTheHover) {
  // Fresh from its set-up no dash series is running; the seize finds the player too far away.
  room.player->mPos = FVECTOR{0.0f, 0.0f, -2000.0f, 1.0f};
  CEm016* e = Make(Record(1, 0.0f));
  ASSERT_EQ(e->mAttackCount, 0);
  e->CWork::mStep[1] = 6;
  e->CWork::mStep[2] = 0;
  for (int i = 0; i < 600 && e->Routine() == 6; ++i) Frame(e);
  ASSERT_EQ(e->Routine(), 12) << "the seize missed";
  for (int i = 0; i < 600 && e->Routine() == 12; ++i) Frame(e);
  EXPECT_EQ(e->Routine(), 0) << "no dash follows: the count stays at 0";
  EXPECT_EQ(e->mAttackCount, 0);
}

// A grabber holding the room's player (seized through its own routine 6), in routine `routine`.
CEm016* Holding(Grabber& t, int frames) {
  // Callers pass 23, the number of frames the seize takes from this position, and check for
  // routine 14 themselves, since nothing is checked here. The player needs health above zero or he
  // cannot be seized.
  t.Look(0);
  t.room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  t.room.player->mDamageResult.hp = 100.0f;
  CEm016* e = t.Make(Record(1, 0.0f));
  e->mPos = FVECTOR{0.0f, 100.0f, 0.0f, 1.0f};
  e->CWork::mStep[1] = 6;
  e->CWork::mStep[2] = 0;
  for (int i = 0; i < frames; ++i) Grabber::Frame(e);
  return e;
}

TEST_F(Grabber, TheSeizedPlayerTakesTheHeldPosesOfItsPackage) {
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  CPlayer* player = room.player.get();
  ASSERT_NE(player->mCaughtValue, nullptr) << "the seize hands over the package's motions";
  EXPECT_EQ(player->mCaughtValue->data, e->mpItem[EM016_ITEM_CAUGHT_MOTIONS]);
  // Frame moves only the grabber, so the player's own step is called by hand to act on what was
  // sent to him.
  player->ActCaught();  // the hold state the grabber sent this frame
  EXPECT_EQ(player->mMainMotionId >> 8, 32) << "a held pose, not the one he was in";
}

TEST_F(Grabber, APlayerFreedByHisOwnActionSendsItBackToHover) {
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  room.player->SetActionNeutral(0);  // no longer caught
  Frame(e);
  EXPECT_EQ(e->mHoldState, EM016_HOLD_NONE);
  EXPECT_EQ(e->Routine(), 0);
}

// Shows the whole way out: when routine 7's timer ends, routine 9 takes over, its first frame lets
// go of the player, and the grabber is gone within 31 more.
TEST_F(Grabber, HoldTimesOutAndTheGrabberLeaves) {
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  e->CWork::mStep[1] = 7;
  e->CWork::mStep[2] = 0;
  Frame(e);
  EXPECT_NE(e->mStatusFlags & EM016_STATUS_HOLDING, 0u);
  e->mTimer = 0.5f;
  Frame(e);
  EXPECT_EQ(e->Routine(), 9);
  Frame(e);
  EXPECT_EQ(e->mHoldState, EM016_HOLD_NONE) << "leaving sends the player nothing more";
  for (int i = 0; i < 31 && !e->IsGone(); ++i) Frame(e);
  EXPECT_TRUE(e->IsGone());
  room.enemySets.RemoveEnemy(e);
  made.erase(std::find(made.begin(), made.end(), e));
}

// Here the enemy list runs the grabber, so its own frames have to set it up, play out the death
// and take it off the list. Only `made` needs tidying afterwards, as the live count is already 0.
TEST_F(Grabber, FactoryMadeGrabberIsLiveAndDiesWithTheReward) {
  world.RegisterEffects({{3, 471}});
  SEnemyCreateData record = Record(1);
  CFactoryEnemy factory;
  auto* e = static_cast<CEm016*>(factory.Create(&record, package.bytes.data()));
  ASSERT_NE(e, nullptr);
  made.push_back(e);
  e->mPackageSize = package.Size();
  world.Frames(2);
  ASSERT_EQ(e->CWork::mStep[0], 1);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM016_ENEMY_ID), 1);
  e->SetAction(COM_ACT_DEATH_AIR);
  world.Frames(1);
  EXPECT_NE(e->mStatusFlags & EM016_STATUS_DYING, 0u);
  int burst = 0;
  for (const MadeEffect& m : EnemyWorld::Effects()) burst += m.kind == 3 && m.no == 471;
  EXPECT_EQ(burst, 1);
  world.Frames(31);
  EXPECT_TRUE(e->IsGone());
  EXPECT_EQ(room.enemySets.CountEnemyId(EM016_ENEMY_ID), 0);
  made.erase(std::find(made.begin(), made.end(), e));
}

TEST_F(Grabber, ReleaseDropsThePlayerAndTurnsHimRound) {
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  room.player->mYaw = 0x1000;
  e->mHoldState = EM016_HOLD_RELEASED;
  // The timer falls by 1 an update, 2.5, 1.5, 0.5 and then below zero, so the third update ends
  // the drop.
  e->mHoldTimer = 2.5f;
  e->UpdateHold();
  EXPECT_EQ(e->mHoldState, EM016_HOLD_DROP);
  e->UpdateHold();
  EXPECT_EQ(e->mHoldState, EM016_HOLD_DROP);
  e->UpdateHold();
  EXPECT_EQ(e->mHoldState, EM016_HOLD_NONE);
  // Half a turn is 0x8000, so 0x1000 becomes 0x9000. As a signed 16-bit value that is negative,
  // hence the cast.
  EXPECT_EQ(static_cast<uint16_t>(room.player->mYaw), 0x9000);
}

TEST_F(Grabber, MashingPastSixtyEscapesAndThePlayerIsDroppedTurnedRound) {
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  e->CWork::mStep[1] = 7;
  e->CWork::mStep[2] = 0;
  e->mHoldState = EM016_HOLD_WAIT_MASH;
  e->mTimer = 1000.0f;
  // Two points a face button: past 60 on the 31st press. Cross is mashed every other frame.
  test::PlayerPad pad;
  int presses = 0;
  for (int frame = 0; e->Routine() == 7 && presses < 40; ++frame) {
    // The button is let go on odd frames so that each even frame is a new press; holding it down
    // would not be mashing. The pad runs before the grabber, which then sees the press in the same
    // frame.
    const bool press = frame % 2 == 0;
    pad.Frame(*room.player, press ? PAD_CROSS : 0);
    Frame(e);
    presses += press ? 1 : 0;
    if (press && presses == 1) {
      EXPECT_EQ(e->mHoldState, EM016_HOLD_STRUGGLE) << "the first press starts the struggle";
    }
  }
  pad.Frame(*room.player, 0);
  EXPECT_EQ(presses, 31);
  ASSERT_EQ(e->Routine(), 8);
  // Taken before the drop starts, because the half turn is measured from the way he faces now.
  const int16_t yaw = room.player->mYaw;
  Frame(e);  // routine 8 releases: tint 7, the drop's code 14
  EXPECT_EQ(e->mHoldState, EM016_HOLD_DROP);
  EXPECT_EQ(room.player->mDrawEffect, 7);
  EXPECT_EQ(room.player->mHoldState, 14);
  int frames = 0;
  while (e->mHoldState != EM016_HOLD_NONE && frames < 60) {
    Frame(e);
    ++frames;
  }
  EXPECT_EQ(e->mHoldState, EM016_HOLD_NONE);
  // The frame that entered the drop has already used one of the 44, which leaves 43 to count here.
  EXPECT_EQ(frames, 43) << "the struggle's 44 frames at rate 1";
  EXPECT_EQ(static_cast<uint16_t>(room.player->mYaw), static_cast<uint16_t>(yaw + 0x8000)) << "half a turn";
}

TEST_F(Grabber, ThePlayerEndsASeizeTheFirstFrameItsHolderIsSilentAndTheTintFades) {
  // Kept as the player does it: a kind-1 seize whose holder sends nothing for a frame ends.
  CEm016* e = Holding(*this, 23);
  ASSERT_EQ(e->Routine(), 14);
  CPlayer* player = room.player.get();
  ASSERT_EQ(player->mAction, eActCaught);
  player->ActCaught();  // the holder spoke this frame
  player->UpdateCaught();
  EXPECT_EQ(player->mAction, eActCaught);
  player->SetDrawEffect(4, 0xA0E26B80u, 0.0f);
  Frame(e);
  player->ActCaught();
  player->UpdateCaught();
  EXPECT_EQ(player->mAction, eActCaught) << "held while the grabber runs";
  // Nothing has been sent since the previous call, so this one finds the holder silent and ends
  // the hold.
  player->ActCaught();  // a frame without the grabber
  EXPECT_NE(player->mAction, eActCaught) << "the first silent frame frees him";
  player->UpdateDrawEffect();
  EXPECT_EQ(player->mDrawEffect, 5) << "tint 4 turns into its fade once he is free";
  for (int i = 0; i < 200 && player->mDrawEffect == 5; ++i) player->UpdateDrawEffect();
  EXPECT_EQ(player->mDrawEffect, 7) << "and the fade ends";
}

// A box of walls (both faces) around the origin, 60 away, 0 to 400 high.
std::vector<uint8_t> WalledIn() {
  GridSpec grid;
  grid.min[0] = grid.min[2] = -1500.0f;
  grid.min[1] = -500.0f;
  grid.count[0] = grid.count[2] = 6;
  const auto quad = [&grid](Corner a, Corner b, Corner c, Corner d) {
    // Two triangles split the quad along a-c, and the same two in reverse order give the other
    // face, so a line is stopped from either side.
    for (const PolySpec& p : {PolySpec{a, b, c}, PolySpec{a, c, d}, PolySpec{a, c, b}, PolySpec{a, d, c}}) {
      grid.polygons.push_back(p);
    }
  };
  constexpr float r = 60.0f;
  constexpr float h = 400.0f;
  quad({-r, 0, -r}, {r, 0, -r}, {r, h, -r}, {-r, h, -r});
  quad({-r, 0, r}, {r, 0, r}, {r, h, r}, {-r, h, r});
  quad({-r, 0, -r}, {-r, 0, r}, {-r, h, r}, {-r, h, -r});
  quad({r, 0, -r}, {r, 0, r}, {r, h, r}, {r, h, -r});
  return WriteCollisionGrid(grid);
}

// A second generator with the same seed foretells the two rolls: the first gives an angle from
// -180 to 180 degrees, the second a distance from 400 to 900. Rolls of 0.5 and 0.5 would give
// angle 0 and distance 650, so a point at x = 100, z = 850.
TEST_F(Grabber, TeleportPointByTheRollsAndKeptWhenSceneryIsInTheWay) {
  struct Case {
    const char* name;
    int level;
    bool camera;
  } cases[] = {{"level 1", 1, true}, {"level 2", 2, true}, {"level 0 without a camera", 0, false}};
  room.player->mPos = FVECTOR{100.0f, 0.0f, 200.0f, 1.0f};
  room.player->mFloorHeight = 20.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEm016* e = Make(Record(1, 0.0f));
    e->mLevel = static_cast<uint8_t>(c.level);
    if (!c.camera) CView::SetCurrent(nullptr);
    gMtRandom.SetSeed(77);
    CMtRandom peek;
    peek.SetSeed(77);
    const float a = (peek.GetFloat() * 360.0f - 180.0f) * 3.14159265f / 180.0f;
    const float d = 400.0f + peek.GetFloat() * 500.0f;
    e->PickTeleportPoint();
    EXPECT_NEAR(e->mTargetPos.x, 100.0f + d * std::sin(a), 0.05f);
    EXPECT_NEAR(e->mTargetPos.z, 200.0f + d * std::cos(a), 0.05f);
    EXPECT_FLOAT_EQ(e->mTargetPos.y, 120.0f) << "the floor height raised by 100";
    // The view is put back after each case, since the one without a camera leaves none set.
    CView::SetCurrent(&world.view.view);
  }
  // Walled in: every line out meets the scenery, so the old target stays.
  ASSERT_TRUE(room.SetScenery(WalledIn()));
  // The player is about 224 from the origin and a target at least 400 from him, so it lies at
  // least 176 out. The box's corners are only about 85 out, so every target is beyond the walls.
  CEm016* e = Make(Record(1, 0.0f));
  e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  e->mLevel = 1;
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    // Set afresh for each seed, to values a new pick would not give, so that any overwriting
    // shows.
    e->mTargetPos = FVECTOR{7.0f, 8.0f, 9.0f, 1.0f};
    gMtRandom.SetSeed(seed);
    e->PickTeleportPoint();
    EXPECT_FLOAT_EQ(e->mTargetPos.x, 7.0f) << seed;
    EXPECT_FLOAT_EQ(e->mTargetPos.y, 8.0f) << seed;
    EXPECT_FLOAT_EQ(e->mTargetPos.z, 9.0f) << seed;
  }
}

// CanCarry must agree with IsGrabbable. The flag alone has to stop it, even though the grabber is
// still fully visible.
TEST_F(Grabber, TheThrownWeaponsCarryItOnlyWhileItCanBeGrabbed) {
  CEm016* e = Make(Record(1));
  Hovering(e);
  EXPECT_EQ(CPl000ShlBase::CanCarry(e), e->IsGrabbable());
  EXPECT_TRUE(CPl000ShlBase::CanCarry(e)) << "seen and hovering";
  e->mFlags |= EM016_FLAG_NOGRAB;
  EXPECT_FALSE(CPl000ShlBase::CanCarry(e));
}

// Each seed yields a changed record and package. Either the enemy ends within three frames, or
// every item it kept must lie inside the package's bytes.
TEST_F(Grabber, FuzzedCreateRecordsAndItemTablesAreRefusedOrBuiltInsideThePackage) {
  AssertRecorder asserts;
  int built = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    rigs::FuzzedCreate fuzz = rigs::FuzzCreate(EM016_BONES, EM016_ITEMS, EM016_ENEMY_ID, seed);
    auto* e = static_cast<CEm016*>(CEm016::Create(&fuzz.record, fuzz.bytes.data()));
    ASSERT_NE(e, nullptr) << seed;
    e->mPackageSize = static_cast<uint32_t>(fuzz.bytes.size());
    for (int frame = 0; frame < 3 && !e->IsGone(); ++frame) {
      e->Move();
      gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
    }
    if (!e->IsGone()) {
      ++built;
      const uint8_t* begin = fuzz.bytes.data();
      for (int n = 0; n < EM016_ITEMS; ++n) {
        const auto* item = static_cast<const uint8_t*>(e->mpItem[n]);
        ASSERT_NE(item, nullptr) << seed << " item " << n;
        EXPECT_GE(item, begin) << seed << " item " << n;
        // Equality is allowed, because the last item may end exactly where the package does.
        EXPECT_LE(item + e->mItemSize[n], begin + fuzz.bytes.size()) << seed << " item " << n;
      }
    }
    // Done inside the loop, while this pass's bytes still exist for the enemy that points into
    // them.
    room.enemySets.RemoveEnemy(e);
    e->Kill();
    gWorkMove.Move();
  }
  // Both limits are needed: with nothing built the item checks would never run, and with
  // everything built no refusal would have been tried.
  EXPECT_GT(built, 0) << "some mutations leave a usable package";
  EXPECT_LT(built, 200) << "and some are refused";
}

}  // namespace
