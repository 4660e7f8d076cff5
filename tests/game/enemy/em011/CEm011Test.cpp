/*
 * Drives the flyer and its shot by hand, with no enemy set spawning them, and checks think
 * choices, action timings, guard rules and the shot's timeline. A test builds an enemy from a
 * creation record and a package, runs its first frame, then forces a state: SetAction picks the
 * think, ChangeAction the action. From there UpdateAction steps the think and action alone, while
 * Move runs a whole frame, including hit stop and removal. The enemies share one room, so permits
 * taken and the player's place carry over between enemies of the same test. Works made here are
 * killed in TearDown, while the world, room and package still exist.
 */
#include "game/enemy/em011/CEm011.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/em011/CEm011Shl00.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/FakePlayer.h"
#include "rigs/FlyerEnemyPackage.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using namespace rigs;
using namespace formats;

// Appearance type 2 is the default because it ends at once, so a test that doesn't care about the
// appearance has an enemy ready after one frame.
SEnemyCreateData Record(uint16_t appear = 2) {
  SEnemyCreateData record = EnemyRecord(EM011_ENEMY_ID, 0.0f, 0.0f, 0.0f);
  record.AppearType = appear;
  return record;
}

// The default gauge damages take 60 x 0.2 + 100 x 0.8 = 92 from the guard gauge when a melee hit
// is guarded, so one such hit leaves 8 of 100 and a second breaks the guard.
SAttackStatus Hit(float damage, uint8_t hitType = 0, float gauge1 = 100.0f, float gauge2 = 60.0f) {
  SAttackStatus s{};
  s.hitType = hitType;
  s.damage = damage;
  s.gauge1Damage = gauge1;
  s.gauge2Damage = gauge2;
  return s;
}

// The members are built in this order and destroyed in reverse, so the world outlives the room and
// the package. Tests that need a special character table or a damaged package pass their own to
// Make.
struct Em011 : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  FlyerEnemyPackage package;

  Em011() {
    world.RegisterEffects({{3, 250}, {3, 253}, {3, 717}, {3, 220}, {3, 233}, {3, 831}, {3, 832}, {3, 386},
                           {3, 959}, {3, 267}, {3, 400}, {3, 871}, {3, 872}});
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so no enemy or shot outlives the package
    // bytes and room it was made with.
    for (CWork* w : made) w->Kill();
  }
  // Created and set up as the factory does it; null when the pool is out.
  CEm011* Make(SEnemyCreateData record, FlyerEnemyPackage* from = nullptr) {
    FlyerEnemyPackage& p = from != nullptr ? *from : package;
    auto* e = static_cast<CEm011*>(CEm011::Create(&record, p.bytes.data()));
    if (e == nullptr) return nullptr;
    // The size has to be in place between Create and Setup, because nothing here plays the loader
    // that would report it.
    e->mPackageSize = p.Size();
    e->Setup();
    made.push_back(e);
    return e;
  }
  // Created and through its first frame.
  CEm011* Running(SEnemyCreateData record = Record()) {
    // Make's result is used unchecked, so this is for tests that expect the pool to have room.
    CEm011* e = Make(record);
    e->Move();
    return e;
  }
  void PlacePlayer(float x, float z) { room.player->mPos = FVECTOR{x, 0.0f, z, 1.0f}; }
  // Setting the number the permit already has looks like a no-op, but it hands back the permits
  // taken so far, so the next attack request can succeed.
  void FreePermits() { room.enemySets.mPermitAttack.SetAttackNum(room.enemySets.mPermitAttack.GetAttackNum()); }
  void TakePermits() {
    // Takes permits until none is free. An attack request is then refused, which keeps an enemy in
    // its hover or circle for as long as a test needs.
    CPermitAttack& permit = room.enemySets.mPermitAttack;
    while (permit.IsFree()) permit.Take(100000.0f);
  }
  std::vector<CWork*> made;
};

// Bone numbers run from 0 to 42: 42 is the last that gives a bone and 43 gives null. The guard
// query accepts a null enemy and answers false.
TEST_F(Em011, BonesHpAndTheGuardQuery) {
  CEm011* e = Running();
  ASSERT_FALSE(e->IsGone());
  EXPECT_NE(e->GetBone(42), nullptr);
  EXPECT_EQ(e->GetBone(42), e->mpBones[42]);
  EXPECT_EQ(e->GetBone(43), nullptr);
  float hp = 0.0f;
  e->GetHpMax(&hp);
  EXPECT_FLOAT_EQ(hp, 1300.0f);
  e->GetHp(&hp);
  EXPECT_FLOAT_EQ(hp, 1300.0f);
  e->mForm = EM011_FORM_CLOSED;
  e->SetGuard(1);
  EXPECT_TRUE(CEm011::IsGuardOn(e));
  e->SetGuard(0);
  EXPECT_FALSE(CEm011::IsGuardOn(e));
  EXPECT_FALSE(CEm011::IsGuardOn(nullptr));
}

// Items 0 and 1 are the ones setup cannot do without. Create still returns an object then, so the
// failure shows in IsGone and not in a null pointer. With another item missing the enemy has to
// survive several frames too, since the gap may first be met when something uses it.
TEST_F(Em011, MissingModelOrTexturesRemoveTheEnemyOtherItemsDoNot) {
  AssertRecorder asserts;
  for (int missing : {0, 1}) {
    FlyerEnemyPackageSpec spec;
    spec.missing = missing;
    FlyerEnemyPackage holed(spec);
    CEm011* e = Make(Record(), &holed);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsGone()) << "item " << missing;
  }
  for (int missing : {2, 3, 8, 9, 12}) {
    FlyerEnemyPackageSpec spec;
    spec.missing = missing;
    FlyerEnemyPackage holed(spec);
    CEm011* e = Make(Record(), &holed);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->IsGone()) << "item " << missing;
    for (int f = 0; f < 5; ++f) e->Move();
  }
  // A skeleton larger than the bones held is refused.
  FlyerEnemyPackageSpec big;
  // One joint more than the 43 bones the enemy holds, the smallest skeleton that would run past
  // its bone array.
  big.joints = 44;
  FlyerEnemyPackage tooMany(big);
  EXPECT_TRUE(Make(Record(), &tooMany)->IsGone());
}

// The same word goes into the appearance type and both parameters. The type keeps its low 16 bits,
// so 0x80000000 arrives there as 0 and 0xFFFFFFFF as 0xFFFF, while the parameters get all 32.
TEST_F(Em011, FuzzedCreateBytesRunWithoutReadingOutside) {
  const uint32_t words[] = {0u, 1u, 2u, 3u, 7u, 0x7Fu, 0x80u, 0xFFu, 0xFFFFu, 0x80000000u, 0xFFFFFFFFu};
  for (uint32_t w : words) {
    SEnemyCreateData record = Record(static_cast<uint16_t>(w));
    record.Param[0] = static_cast<int32_t>(w);
    record.Param[1] = static_cast<int32_t>(w);
    CEm011* e = Make(record);
    ASSERT_NE(e, nullptr);
    e->Move();
    // Straight into the wide circle, which reads bytes 40 and 44.
    e->mForm = EM011_FORM_OPEN;
    // Far more than the three frames run below, so the open form's time cannot end and take the
    // enemy out of the circle.
    e->mCloseTimer = 1000.0f;
    e->SetAction(26);
    for (int f = 0; f < 3; ++f) e->Move();
    EXPECT_LE(e->mCircleSpeed, 2) << w;
  }
}

// Going from form 0 to form 1 or 2 hides parts 1 and 10 to 16 and shows 18 to 23; the others stay
// visible. A form outside 0 to 2 shows no part at all, and does not keep the parts of the form
// before it.
TEST_F(Em011, FormsShowTheirParts) {
  CEm011* e = Running();
  CModel* model = e->mDraw.GetModel();
  auto shown = [&] {
    std::vector<int> out;
    for (int p = 0; p < model->GetPartNum(); ++p) {
      if ((model->GetPart(p)->flags & MDL_PART_VISIBLE) != 0) out.push_back(p);
    }
    return out;
  };
  std::vector<int> closed;
  for (int p = 0; p <= 17; ++p) closed.push_back(p);
  closed.push_back(24);
  const std::vector<int> open = {0, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24};
  struct Case {
    int32_t form;
    std::vector<int> parts;
  } cases[] = {{0, closed}, {1, open}, {2, open}, {3, {}}, {-1, {}}};
  for (const Case& c : cases) {
    e->mForm = c.form;
    e->SetAction(23);
    e->ChangeAction(EM011_ACT_IDLE);
    e->Move();
    EXPECT_EQ(shown(), c.parts) << "form " << c.form;
  }
}

// Hit stop has to hold the table frame, the action timer and the volumes' life together. If one of
// them ran on, a hit would shift the attack's volumes against its motion.
TEST_F(Em011, HitStopFreezesTableActionAndTimedVolumes) {
  CEm011* e = Running();
  e->SetAction(23);
  e->mThinkStep[0] = 1;
  e->ChangeAction(EM011_ACT_SHOT);
  e->Move();
  const float frame = e->mCharTbl.GetFrame();
  const float timer = e->mTimer;
  const FMATRIX* bones[EM011_BONES] = {};
  for (int b = 0; b < EM011_BONES; ++b) bones[b] = e->BoneMatrix(b);
  ASSERT_NE(e->mCollision.SetCollision(3, 2, bones, EM011_BONES), nullptr);
  const int16_t active = e->mCollision.GetActiveCount();
  // Six frames take this from 10 to 4, so the enemy is still frozen at the last check.
  e->mHitStop = 10.0f;
  for (int f = 0; f < 6; ++f) e->Move();
  EXPECT_FLOAT_EQ(e->mCharTbl.GetFrame(), frame);
  EXPECT_FLOAT_EQ(e->mTimer, timer);
  EXPECT_EQ(e->mComAction, EM011_ACT_SHOT);
  EXPECT_EQ(e->mCollision.GetActiveCount(), active) << "a 2-frame volume outlives 6 frames of hit stop";
  EXPECT_FLOAT_EQ(e->mHitStop, 4.0f);
}

// ---- Think ----

struct Em011Think : Em011 {
  // The choice the attack request makes with the roll (x 99) scripted.
  int32_t Choose(CEm011* e, double roll) {
    // Starts from think 23, so a refused request would show as 23 and not as the choice made by an
    // earlier call.
    e->mThink = 23;
    ScriptRandom({FloatWord(roll)});
    e->RequestAttack(3.0f);
    // The request took a permit if it chose an attack. Handing it back lets the next call choose
    // again.
    FreePermits();
    return e->mThink;
  }
};

// A row is a list of pairs of think and upper bound, and the roll times 99 is compared with the
// bounds in order. Distance picks the near row below 400 and the far row from 400 on; the form and
// the power-up pick other rows.
TEST_F(Em011Think, RowsByDistanceFormAndPower) {
  CEm011* e = Running();
  e->mForm = EM011_FORM_CLOSED;
  PlacePlayer(0.0f, 399.9f);
  EXPECT_EQ(Choose(e, 0.5), 39) << "near: 49.5 within {39, 80}";
  PlacePlayer(0.0f, 400.0f);
  EXPECT_EQ(Choose(e, 0.5), 33) << "far: 49.5 within {33, 50}";

  PlacePlayer(0.0f, 100.0f);
  e->CCom::mPowerUp = 1;
  // With the power-up set, the base level makes no difference to the row: 0.6 x 99 = 59.4 stays
  // under the bound of 60 and 0.61 x 99 = 60.39 passes it, at both levels.
  for (float level : {0.0f, 1000.0f}) {
    e->mBaseLevel = level;
    e->CCom::mPowerUp = 1;
    EXPECT_EQ(Choose(e, 0.6), 39) << "59.4 below 60, level " << level;
    e->CCom::mPowerUp = 1;
    EXPECT_EQ(Choose(e, 0.61), 32) << "60.39 past 60, level " << level;
  }
  e->CCom::mPowerUp = 0;
  e->mBaseLevel = 0.0f;

  e->mForm = EM011_FORM_OPEN;
  PlacePlayer(0.0f, 1000.0f);
  // 0.995 x 99 = 98.505, close to the top of the range, so a roll this high still has to find a
  // pair. The next two rolls, 29.7 and 39.6, lie on either side of the bound between thinks 40 and
  // 41.
  EXPECT_EQ(Choose(e, 0.995), 35) << "98.5 ends on the last pair";
  EXPECT_EQ(Choose(e, 0.3), 40);
  EXPECT_EQ(Choose(e, 0.4), 41);
}

// A refusal spends the desire as well. Otherwise an enemy without a permit would ask again in the
// very next update. The think and the action stay as they were.
TEST_F(Em011Think, RefusedPermitKeepsMovingWithNoDesire) {
  CEm011* e = Running();
  PlacePlayer(0.0f, 100.0f);
  TakePermits();
  e->SetAction(23);
  e->ChangeAction(EM011_ACT_HOVER);
  e->mAttackDesire = 200.0f;
  e->UpdateAction();
  EXPECT_EQ(e->mThink, 23);
  EXPECT_EQ(e->mComAction, EM011_ACT_HOVER);
  EXPECT_LT(e->mAttackDesire, 1.0f);
  FreePermits();
  e->mAttackDesire = 200.0f;
  e->UpdateAction();
  EXPECT_NE(e->mThink, 23) << "a free permit takes an attack think";
  EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f);
}

TEST_F(Em011Think, DiveTableByWhereItComesFrom) {
  // Each table of the character table marks its (group, number) in a trigger byte nothing reads.
  FlyerEnemyPackageSpec spec;
  for (uint8_t g = 0; g < 4; ++g) {
    std::vector<CharProgram> entries;
    for (uint8_t n = 0; n < 8; ++n) {
      // The mark is 10 x group + number, so table (3, 0) carries 30 and table (2, 4) carries 24.
      // Reading the byte back from the running table tells which one the action started.
      const auto mark = static_cast<uint8_t>(10 * g + n);
      entries.push_back(
          CharProgram().Triggers(1, {0, 0, 0, 0, mark}).Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    }
    spec.groups.push_back(entries);
  }
  FlyerEnemyPackage marked(spec);
  CEm011* e = Make(Record(1), &marked);
  ASSERT_NE(e, nullptr);
  e->Move();
  const auto started = [e] { return e->mCharTbl.GetTrigger(1, 4); };
  e->SetAction(33);
  e->Think();
  EXPECT_EQ(e->mComAction, EM011_ACT_DIVE);
  EXPECT_EQ(started(), 30) << "table (3, 0)";
  // The appearance of type 1 goes on with the dive once the appearance has ended.
  e->SetAction(14);
  // Step 1 with the idle action stands for an appearance that has already begun and finished, so
  // the test need not run its frames.
  e->mThinkStep[0] = 1;
  e->ChangeAction(EM011_ACT_IDLE);
  e->Think();
  EXPECT_EQ(e->mComAction, EM011_ACT_DIVE);
  EXPECT_EQ(started(), 24) << "table (2, 4)";
}

// An unknown number is reported through an assert and does not crash. Think gives one report; the
// action change and the update after it add two more between them.
TEST_F(Em011Think, UnknownThinkAndActionAreReported) {
  CEm011* e = Running();
  AssertRecorder asserts;
  e->SetAction(46);
  e->Think();
  EXPECT_EQ(asserts.Count(), 1u);
  e->ChangeAction(33);
  e->UpdateAction();
  EXPECT_EQ(asserts.Count(), 3u);
}

// ---- Actions ----

TEST_F(Em011, HoverPointsAlternateSidesNegativeFirst) {
  CEm011* e = Running();
  PlacePlayer(0.0f, 0.0f);
  SetEnemyYaw(room.player.get(), 0);
  // Without free permits the hover cannot turn into an attack, so it goes on choosing points. With
  // the player at the origin and yaw 0, the side is simply the sign of x.
  TakePermits();
  e->SetAction(23);
  e->ChangeAction(EM011_ACT_HOVER);
  std::vector<float> sides;
  for (int f = 0; f < 400 && sides.size() < 3; ++f) {
    const uint8_t before = e->Rno(2);
    e->UpdateAction();
    // Step 2 is entered when a new target has been chosen. Putting the enemy on that target at
    // once ends the flight, so three points fit well inside the 400 updates.
    if (e->Rno(2) == 2 && before != 2) {
      sides.push_back(e->mTargetPos.x);
      e->mPos = e->mTargetPos;
    }
  }
  ASSERT_EQ(sides.size(), 3u);
  EXPECT_LT(sides[0], 0.0f);
  EXPECT_GT(sides[1], 0.0f);
  EXPECT_LT(sides[2], 0.0f);
}

// The word 0x80 shows the unsigned read: as a signed byte it would be -128 and slip under the cap,
// but it has to give the same 448 as 2 does.
TEST_F(Em011, WideCircleSpeedByteReadUnsignedAndCapped) {
  struct Case {
    int32_t word;
    int step;
  } cases[] = {{0, 224}, {1, 344}, {2, 448}, {7, 448}, {0x80, 448}, {0xFF, 448}};
  for (const Case& c : cases) {
    SEnemyCreateData record = Record();
    record.Param[1] = c.word;
    CEm011* e = Running(record);
    PlacePlayer(0.0f, 500.0f);
    e->mCloseTimer = 100.0f;
    e->SetAction(26);
    e->ChangeAction(EM011_ACT_CIRCLE_WIDE);
    // The first update gets the circle going, and the angle is measured across the second. The
    // angle falls, and the 16-bit cast keeps the difference right if it wraps through 0.
    e->UpdateAction();
    const uint16_t a0 = e->mCircleAngle;
    e->UpdateAction();
    EXPECT_EQ(static_cast<uint16_t>(a0 - e->mCircleAngle), c.step) << c.word;
  }
}

// The bands begin at 100, 300, 500 and 700, and a distance equal to a bound belongs to the farther
// band: 99.9 gives -20, but 100 gives -16.
TEST_F(Em011, ShotHeightStepByDistance) {
  struct Case {
    float d;
    float h;
  } cases[] = {{0.0f, -20.0f},  {99.9f, -20.0f}, {100.0f, -16.0f}, {300.0f, -12.0f},
               {500.0f, -8.0f}, {699.9f, -8.0f}, {700.0f, -4.0f},  {5000.0f, -4.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Em011ShotDrop(c.d), c.h) << c.d;

  CEm011* e = Running();
  PlacePlayer(0.0f, 50.0f);
  e->ChangeAction(EM011_ACT_SHOT);
  // Jumps to the step that fires. The player is 50 away, in the nearest band, so the aim point
  // lies 20 below the muzzle and just 10 ahead of it. It sets a direction and is not the player's
  // position.
  e->Rno(1) = 2;
  e->UpdateAction();
  CEm011Shl00* shot = nullptr;
  for (CWork* w = gWorkMove.GetHead(EM011_SHOT_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* s = dynamic_cast<CEm011Shl00*>(w)) shot = s;
  }
  ASSERT_NE(shot, nullptr);
  made.push_back(shot);
  EXPECT_FLOAT_EQ(shot->mTo.y - shot->mFrom.y, -20.0f);
  EXPECT_FLOAT_EQ(shot->mFrom.y, 250.0f);
  EXPECT_FLOAT_EQ(shot->mFrom.z, 100.0f);
  EXPECT_FLOAT_EQ(shot->mTo.z - shot->mFrom.z, 10.0f);
}

// Reaching speed 0 does not end the dash; the next update does. The guard flinch shows 40, 30, 20,
// 10 and 0 in five updates and goes idle in the sixth. For the other flinch 14 / 0.3 is about
// 46.7, so 47 steps reach 0 and the 48th update ends it.
TEST_F(Em011, FlinchDashesEndTheFrameAfterTheSpeedIsUsedUp) {
  CEm011* e = Running();
  e->ChangeAction(EM011_ACT_GUARD_FLINCH);
  const float expected[] = {40.0f, 30.0f, 20.0f, 10.0f, 0.0f};
  for (float speed : expected) {
    e->UpdateAction();
    EXPECT_EQ(e->mComAction, EM011_ACT_GUARD_FLINCH);
    EXPECT_FLOAT_EQ(e->mDashSpeed, speed);
  }
  e->UpdateAction();
  EXPECT_EQ(e->mComAction, EM011_ACT_IDLE);
  // Action 28 from 14 by 0.3: the frame after it reaches 0 it ends.
  e->ChangeAction(EM011_ACT_FLINCH);
  int frames = 0;
  while (e->mComAction == EM011_ACT_FLINCH && frames < 100) {
    const float before = e->mDashSpeed;
    e->UpdateAction();
    ++frames;
    if (e->mComAction != EM011_ACT_FLINCH) {
      EXPECT_FLOAT_EQ(before, 0.0f);
    }
  }
  EXPECT_EQ(frames, 48) << "47 steps from 14 by 0.3, then the end";
}

TEST_F(Em011, RecoilStaysInPlaceWithTheClassValuesNothingSets) {
  CEm011* e = Running();
  const FVECTOR before = e->mPos;
  e->ChangeAction(EM011_ACT_RECOIL);
  // Several updates are run so that even a slow slide would add up before x and z are compared.
  for (int f = 0; f < 5; ++f) e->UpdateAction();
  EXPECT_FLOAT_EQ(e->mPos.x, before.x);
  EXPECT_FLOAT_EQ(e->mPos.z, before.z);
  EXPECT_EQ(e->mActionCount, 3);
}

// The guard break sets the timer to 1200, the hover leaves it alone, and the wide circle needs
// 1201 updates to move on to think 31, one more than the timer's value. Levels 0 and 5 behave
// alike, and the guard stays off throughout.
TEST_F(Em011, OpenEnemyStaysOpen1200FramesCountingOnlyInTheWideCircle) {
  for (uint8_t level : {uint8_t{0}, uint8_t{5}}) {
    CEm011* e = Running();
    PlacePlayer(0.0f, 500.0f);
    TakePermits();
    e->mLevel = level;
    e->ChangeAction(EM011_ACT_GUARD_BREAK);
    e->UpdateAction();
    EXPECT_EQ(e->mForm, EM011_FORM_OPEN);
    EXPECT_FLOAT_EQ(e->mCloseTimer, 1200.0f);
    EXPECT_EQ(e->mGuardOn, 0);
    e->ChangeAction(EM011_ACT_HOVER);
    for (int f = 0; f < 50; ++f) e->UpdateAction();
    EXPECT_FLOAT_EQ(e->mCloseTimer, 1200.0f) << "the hover does not count";
    e->SetAction(26);
    e->ChangeAction(EM011_ACT_CIRCLE_WIDE);
    int frames = 0;
    while (e->mThink != 31 && frames < 2000) {
      e->UpdateAction();
      ++frames;
      EXPECT_EQ(e->mGuardOn, 0);
    }
    EXPECT_EQ(frames, 1201) << "level " << int(level);
    // The room is shared by both passes, so the permits taken above are given back before the next
    // one.
    FreePermits();
  }
}

TEST_F(Em011, AppearanceTypes) {
  // Type 2: the record's yaw and the end at once.
  SEnemyCreateData record = Record(2);
  record.RotY = 0x2000;
  CEm011* e = Make(record);
  e->Move();
  EXPECT_EQ(static_cast<uint16_t>(e->Yaw16()), 0x2000);
  // Type 0: 60 frames of wait, then the fade-in over 120.
  e = Make(Record(0));
  e->Move();
  ASSERT_EQ(e->mComAction, EM011_ACT_APPEARANCE);
  for (int f = 0; f < 61; ++f) e->UpdateAction();
  EXPECT_EQ(e->Rno(1), 2);
  EXPECT_FLOAT_EQ(e->mFade, 0.0f);
  for (int f = 0; f < 60; ++f) e->UpdateAction();
  EXPECT_NEAR(e->mFade, 0.5f, 1e-4f);
  // Type 1: after 252 + 27 frames a drift of 0.4801 along x for 220 frames.
  e = Make(Record(1));
  e->Move();
  while (e->Rno(1) != 3) e->UpdateAction();
  // Measured from the start of the drift: 100 updates x 0.4801 = 48.01. The drift then needs 121
  // more, 221 in all, because its counter of 220 has to fall below 0 and not just reach it.
  const float x = e->mPos.x;
  for (int f = 0; f < 100; ++f) e->UpdateAction();
  EXPECT_NEAR(e->mPos.x - x, 48.01f, 1e-3f);
  int more = 0;
  while (e->mComAction == EM011_ACT_APPEARANCE && more < 500) {
    e->UpdateAction();
    ++more;
  }
  EXPECT_EQ(more, 121) << "220 frames in all, the step in the frame it falls below 0";
}

// Counted in updates: the reward step is passed in the 32nd, the fade has reached 0 by the 184th,
// and the final step comes in the 246th. The removal itself is done by Move, so updates alone
// would leave the enemy in place.
TEST_F(Em011, DeathRewardAfter30FramesRemovalAfterTheFadeAnd60More) {
  CEm011* e = Running();
  e->ChangeAction(EM011_ACT_DEATH);
  int updates = 0;
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i, ++updates) e->UpdateAction();
  };
  run(31);
  EXPECT_EQ(e->Rno(1), 1);
  run(1);
  EXPECT_EQ(e->Rno(1), 2) << "the reward in the 32nd update";
  run(152);
  EXPECT_EQ(e->Rno(1), 4);
  EXPECT_FLOAT_EQ(e->mFade, 0.0f);
  run(61);
  EXPECT_EQ(e->Rno(0), 1);
  run(1);
  EXPECT_EQ(e->Rno(0), 2);
  e->Move();
  EXPECT_TRUE(e->IsGone());
}

// ---- Guard ----

TEST_F(Em011, GuardedMeleeLowersTheGaugeFromFiftyInAFrame) {
  CEm011* e = Running();
  e->SetAction(23);
  e->ChangeAction(EM011_ACT_HOVER);
  ASSERT_EQ(e->mGuardOn, 1);
  e->mGuard = 100.0f;
  const SAttackStatus small = Hit(49.9f);
  e->Damage(&small, room.player.get(), nullptr);
  EXPECT_FLOAT_EQ(e->mGuard, 100.0f);
  EXPECT_EQ(e->mThink, 23);
  e->mGuardDamage = 0.0f;
  for (uint8_t level = 0; level < 6; ++level) {
    const float delay[] = {240.0f, 220.0f, 200.0f, 180.0f, 140.0f, 100.0f};
    e->mLevel = level;
    // Gauge and gathered damage are both reset for each level. Left at 8, the gauge would be
    // emptied by the next hit and the guard would break instead.
    e->mGuard = 100.0f;
    e->mGuardDamage = 0.0f;
    e->SetAction(23);
    const SAttackStatus heavy = Hit(50.0f, 0, 100.0f, 60.0f);
    e->Damage(&heavy, room.player.get(), nullptr);
    EXPECT_FLOAT_EQ(e->mGuard, 100.0f - (60.0f * 0.2f + 100.0f * 0.8f));
    EXPECT_FLOAT_EQ(e->mGuardWait, delay[level]);
    EXPECT_EQ(e->mThink, 2);
  }
  // Emptied: the break and, through it, the open form.
  e->mGuardDamage = 0.0f;
  // The last pass left the gauge at 8, so this hit's 92 empties it. The break fills the gauge to
  // its maximum again and clears the wait at once, while the form opens in the next frame.
  const SAttackStatus heavy = Hit(60.0f, 0, 100.0f, 60.0f);
  e->Damage(&heavy, room.player.get(), nullptr);
  EXPECT_EQ(e->mThink, 30);
  EXPECT_FLOAT_EQ(e->mGuard, e->mGuardMax);
  EXPECT_FLOAT_EQ(e->mGuardWait, 0.0f);
  e->Move();
  EXPECT_EQ(e->mForm, EM011_FORM_OPEN);
  EXPECT_FALSE(CEm011::IsGuardOn(e));
}

// The sound engine before the world: it takes the game memory first.
struct SoundFirst {
  SoundCapture sounds;
};
// Bases are built from left to right, so SoundFirst has to stay in front of Em011. Swapping them
// would build the world before the sound engine.
struct Em011Sounds : SoundFirst, Em011 {};

// A guarded hit of type 1 leaves the gauge alone even at ten times the 50 a melee hit needs, and
// has its own sound. The melee hit of 10 is too weak to lower the gauge but is still heard.
TEST_F(Em011Sounds, GuardedGunHitSoundsSixAndKeepsTheGauge) {
  CEm011* e = Running();
  e->ChangeAction(EM011_ACT_HOVER);
  e->mGuard = 100.0f;
  const SAttackStatus gun = Hit(500.0f, 1);
  e->Damage(&gun, room.player.get(), nullptr);
  EXPECT_FLOAT_EQ(e->mGuard, 100.0f);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.back().entry, 6);
  sounds.played.clear();
  const SAttackStatus melee = Hit(10.0f, 0);
  e->Damage(&melee, room.player.get(), nullptr);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.back().entry, 8);
}

TEST_F(Em011Sounds, AnOpenHitPlaysBothHalvesOfTheAttacksSound) {
  CEm011* e = Running();
  // A guard recoil drops the guard for its run.
  e->SetAction(5);
  e->Move();
  ASSERT_EQ(e->mComAction, EM011_ACT_GUARD_RECOIL);
  ASSERT_EQ(e->mHitMode[0], EM011_HIT_NORMAL);
  SAttackStatus hit = Hit(10.0f);
  hit.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  sounds.played.clear();
  e->Damage(&hit, room.player.get(), nullptr);
  bool second = false;
  // Looks through the whole list because the low half of the value plays a sound as well, and the
  // order of the two is not part of the check.
  for (const PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
  EXPECT_TRUE(second) << "system sound 5";
}

// The form overrules the argument of SetGuard: closing keeps the guard up when asked to drop it,
// and open keeps it down when asked to raise it. While closing, a hit of 500 changes neither the
// gauge, the gathered damage nor the think.
TEST_F(Em011, ClosingFormGuardsButNeverReachesTheGuardHit) {
  CEm011* e = Running();
  e->mForm = EM011_FORM_CLOSING;
  e->SetGuard(0);
  EXPECT_EQ(e->mGuardOn, 1);
  EXPECT_EQ(e->mHitMode[0], EM011_HIT_GUARDED);
  e->mGuard = 100.0f;
  e->SetAction(23);
  const SAttackStatus heavy = Hit(500.0f);
  e->Damage(&heavy, room.player.get(), nullptr);
  EXPECT_FLOAT_EQ(e->mGuard, 100.0f);
  EXPECT_FLOAT_EQ(e->mGuardDamage, 0.0f);
  EXPECT_EQ(e->mThink, 23);
  e->mForm = EM011_FORM_OPEN;
  e->SetGuard(1);
  EXPECT_EQ(e->mGuardOn, 0);
  EXPECT_EQ(e->mHitMode[1], EM011_HIT_NORMAL);
}

// Byte 1 of the table's trigger row switches the guard: 1 drops it, 2 raises it, and both are
// cleared once used. The value 3 is no command, so it stays in place and the guard keeps whatever
// state it had, which is why it is tried from both.
TEST_F(Em011, GuardTriggerBytes) {
  struct Case {
    uint8_t byte;
    uint8_t startGuard;
    uint8_t guard;
    uint8_t left;
  } cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 1, 1, 3}, {3, 0, 0, 3}};
  for (const Case& c : cases) {
    FlyerEnemyPackageSpec spec;
    std::vector<CharProgram> plain(8, CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    spec.groups = {plain, plain, plain, plain};
    spec.groups[3][1] = TriggerProgram(0, 0, 0, {0, c.byte, 0, 0, 0}, 1);
    spec.motionFrames = 30.0f;
    FlyerEnemyPackage triggered(spec);
    CEm011* e = Make(Record(), &triggered);
    e->Move();
    e->ChangeAction(EM011_ACT_SPIN);
    e->SetGuard(c.startGuard);
    for (int f = 0; f < 4; ++f) e->UpdateAction();
    EXPECT_EQ(e->mGuardOn, c.guard) << int(c.byte);
    EXPECT_EQ(e->mCharTbl.GetTrigger(0, 1), c.left) << int(c.byte);
  }
}

// A player's shot kills it and ends as it hits; the death is thought over at the enemy's next
// frame. While the shot is only asked to end, its player is credited; once its memory went before
// that frame (an event held the enemy meanwhile) nobody is, and nothing of it is read.
TEST_F(Em011, TheKillingShotIsCreditedOnlyWhileItsMemoryLasts) {
  constexpr int kShotList = 10;
  struct Case {
    bool freed;
    uint8_t attacker;
  } cases[] = {{false, 0}, {true, NONPLAYER_NO_ATTACKER}};
  for (const Case& c : cases) {
    CEm011* e = Running();
    auto* shot = CWork::Create<TestActor>(kShotList, 0, ACTOR_KIND_PLAYER_SHELL, 0);
    ASSERT_NE(shot, nullptr);
    const SAttackStatus killing = Hit(5000.0f);
    // OnDeath merely records the shot and sets the final state. The attacker is worked out in the
    // Move below, and whether the shot still exists by then is what the two cases vary.
    e->OnDeath(&killing, shot);
    ASSERT_EQ(e->mState, COM_STATE_FINAL);
    shot->RequestKill();
    if (c.freed) {
      // Two passes over the list take a shot that was asked to end all the way out of memory. The
      // same pair after the check empties the list for the case where it was still there.
      gWorkMove.MoveList(kShotList);
      gWorkMove.MoveList(kShotList);
    }
    e->Move();
    EXPECT_EQ(e->mAttacker, c.attacker) << c.freed;
    gWorkMove.MoveList(kShotList);
    gWorkMove.MoveList(kShotList);
    EXPECT_TRUE(gWorkMove.IsEmpty(kShotList));
  }
}

// OnDeath accepts null for both the attack and the attacker. The handlers are then called directly
// as well as through Damage, so that a path the current hit mode would not choose is covered too.
TEST_F(Em011, AfterDeathNothingChangesTheThink) {
  CEm011* e = Running();
  e->OnDeath(nullptr, nullptr);
  EXPECT_EQ(e->mThink, 21);
  EXPECT_EQ(e->mState, COM_STATE_FINAL);
  e->SetAction(21);
  const SAttackStatus hit = Hit(100.0f);
  e->mForm = EM011_FORM_CLOSED;
  e->SetGuard(1);
  e->Damage(&hit, room.player.get(), nullptr);
  e->OnGuard(&hit, room.player.get());
  e->OnDamageMode0(&hit, room.player.get());
  e->OnDamageMode1(&hit, room.player.get());
  e->OnDamageMode2(&hit, room.player.get());
  e->OnAttackGuarded(2, &hit, room.player.get());
  EXPECT_EQ(e->mThink, 21);
}

// Reaction 5 leads to think 5 in both modes, while reaction 0 depends on the mode: 3 in mode 0 and
// 9 in mode 1. Mode 1 also raises the second gauge's maximum by 50. The hit stop is taken from the
// attack.
TEST_F(Em011, HitReactionsTakeTheirThinkStates) {
  struct Case {
    int mode;
    uint8_t reaction;
    int32_t think;
  } cases[] = {{0, 0, 3}, {0, 5, 5}, {1, 0, 9}, {1, 5, 5}};
  for (const Case& c : cases) {
    CEm011* e = Running();
    SAttackStatus hit = Hit(10.0f);
    hit.enemyReaction = c.reaction;
    hit.hitStop = 4.0f;
    const float gauge = e->mDamageParam.calc.gauge2Max;
    if (c.mode == 0) e->OnDamageMode0(&hit, room.player.get());
    else e->OnDamageMode1(&hit, room.player.get());
    EXPECT_EQ(e->mThink, c.think);
    EXPECT_FLOAT_EQ(e->mHitStop, 4.0f);
    EXPECT_FLOAT_EQ(e->mDamageParam.calc.gauge2Max, gauge + (c.mode == 1 ? 50.0f : 0.0f));
  }
  CEm011* e = Running();
  const SAttackStatus hit = Hit(10.0f);
  // Of the two values tried for the first argument, 2 sends the enemy to think 17 and 1 leaves its
  // think as it was.
  e->OnAttackGuarded(2, &hit, room.player.get());
  EXPECT_EQ(e->mThink, 17);
  e->SetAction(23);
  e->OnAttackGuarded(1, &hit, room.player.get());
  EXPECT_EQ(e->mThink, 23);
}

// ---- Shot ----

struct Em011Shot : Em011 {
  CEm011Shl00* Fire(const FVECTOR& from, const FVECTOR& to) {
    CEm011Shl00* s = CEm011Shl00::Create(&from, &to);
    if (s != nullptr) made.push_back(s);
    return s;
  }
  // Moves until the shot stops; the frame of the stop is frame 0.
  int FlyToStop(CEm011Shl00* s) {
    // The limit of 200 moves ends the loop if the shot never stops, so callers check the step or
    // what they read after it.
    int frames = 0;
    while (s->Step() < EM011_SHOT_STOPPED && frames < 200) {
      s->Move();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Em011Shot, StopsAtMostOneMovePast2000) {
  PlacePlayer(0.0f, -5000.0f);
  // High above the ground and flying away from the player, so the range is what ends the flight.
  // The distance is tested after a move, which is why the shot may overshoot 2000 by up to one
  // move, 50 here.
  CEm011Shl00* s = Fire(FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 5000.0f, 10.0f, 1.0f});
  ASSERT_NE(s, nullptr);
  FlyToStop(s);
  ASSERT_EQ(s->Step(), EM011_SHOT_STOPPED);
  const float travelled = s->mPos.z - s->mStartPos.z;
  EXPECT_GT(travelled, 2000.0f);
  EXPECT_LE(travelled, 2050.0f);
  EXPECT_EQ(static_cast<uint16_t>(GetEnemyYaw(s)), 0);
}

struct Em011ShotSounds : SoundFirst, Em011Shot {
  // The bank entry an enemy sound number of this enemy reaches.
  int EnemySoundEntry(int number) {
    const FVECTOR at{0.0f, 0.0f, 0.0f, 1.0f};
    // Plays the number through the game's own function and reads which entry it reached, so the
    // test does not repeat the mapping. Nothing played gives -2. The list is cleared so that this
    // probe is not taken for a sound of the shot.
    UtilPlayEnemySe(static_cast<uint32_t>(number), &at, EM011_ENEMY_ID, 0, 0);
    const int entry = sounds.played.empty() ? -2 : sounds.played.back().entry;
    sounds.played.clear();
    return entry;
  }
};

TEST_F(Em011ShotSounds, TimelineFromTheStop) {
  PlacePlayer(0.0f, -5000.0f);
  CEm011Shl00* s = Fire(FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 5000.0f, 10.0f, 1.0f});
  // Both probes come before the flight because they clear the captured sounds, and the stop sound
  // has to be the last one in the list afterwards.
  const int stopSound = EnemySoundEntry(36);
  const int burstSound = EnemySoundEntry(39);
  FlyToStop(s);
  ASSERT_FALSE(sounds.played.empty());
  EXPECT_EQ(sounds.played.back().entry, stopSound);
  ASSERT_NE(s->mEffect[EM011_SHOT_TRAIL].Get(), nullptr);
  ASSERT_NE(s->mEffect[EM011_SHOT_HIT].Get(), nullptr);
  int burstUpdates = 0;
  for (int frame = 1; frame <= 86; ++frame) {
    // Cleared for each frame, so the burst sound found in frame 64 was played in that very move.
    sounds.played.clear();
    s->Move();
    if (frame >= 32 && s->mCollision.GetActiveCount() > 0) ++burstUpdates;
    if (frame == 30) {
      EXPECT_GT(s->mCollision.GetActiveCount(), 0);
    }
    if (frame == 31) {
      EXPECT_EQ(s->mCollision.GetActiveCount(), 0) << "volumes released";
    }
    if (frame == 31) {
      EXPECT_EQ(s->mEffect[EM011_SHOT_BURST].Get(), nullptr);
    }
    if (frame == 32) {
      EXPECT_NE(s->mEffect[EM011_SHOT_BURST].Get(), nullptr) << "burst effect";
    }
    if (frame == 61) {
      EXPECT_NE(s->mEffect[EM011_SHOT_TRAIL].Get(), nullptr);
    }
    if (frame == 62) {
      EXPECT_EQ(s->mEffect[EM011_SHOT_TRAIL].Get(), nullptr);
      EXPECT_EQ(s->mEffect[EM011_SHOT_HIT].Get(), nullptr);
    }
    if (frame == 63) {
      EXPECT_EQ(s->mCollision.GetActiveCount(), 0);
    }
    if (frame == 64) {
      EXPECT_EQ(s->mCollision.GetActiveCount(), 1) << "burst volume";
      ASSERT_FALSE(sounds.played.empty());
      EXPECT_EQ(sounds.played.back().entry, burstSound);
    }
    if (frame == 85) {
      EXPECT_EQ(s->Step(), EM011_SHOT_END);
    }
    if (frame == 85) {
      EXPECT_FALSE(s->IsGone());
    }
    if (frame == 86) {
      EXPECT_TRUE(s->IsGone());
    }
  }
  // Frames 64 to 85 make 85 - 64 + 1 = 22. The count starts at frame 32, so a burst volume that
  // came early or stayed for frame 86 would raise it.
  EXPECT_EQ(burstUpdates, 22) << "the burst volume in the updates of frames 64 to 85";
}

TEST_F(Em011Shot, EarlyKillLeavesARunningBurst) {
  PlacePlayer(0.0f, -5000.0f);
  CEm011Shl00* s = Fire(FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f}, FVECTOR{0.0f, 5000.0f, 10.0f, 1.0f});
  FlyToStop(s);
  // Forty moves after the stop lie between frame 32, when the burst effect starts, and frame 62,
  // when the trail is dropped, so both effects exist at the kill. The trail ends with the shot,
  // but the burst is left to play out.
  for (int f = 0; f < 40; ++f) s->Move();
  CEffectBase* burst = s->mEffect[EM011_SHOT_BURST].Get();
  CEffectBase* trail = s->mEffect[EM011_SHOT_TRAIL].Get();
  ASSERT_NE(burst, nullptr);
  ASSERT_NE(trail, nullptr);
  s->RequestKill();
  EXPECT_FALSE(burst->IsGone());
  EXPECT_TRUE(trail->IsGone());
}

}  // namespace
