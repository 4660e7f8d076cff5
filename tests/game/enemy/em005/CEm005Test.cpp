/*
 * Steps a spawner enemy, the part it carries and the shells it launches through counted frames of
 * a rig world, and checks their state after each stretch. Motion types and reactions are the
 * inputs: a test makes the enemy, usually swaps its AI for a silent one, then triggers a launch, a
 * release or a death record. Shells that land go through a class table whose entries log each
 * request in file globals, so a hatch can be checked without real young. Frame counts are exact,
 * so an extra frame between trigger and check changes the result.
 */
#include "game/enemy/em005/CEm005.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/enemy/em005/CEm005Shl00.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/BodyEnemyPackage.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/RecordingEnemy.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/SoundCapture.h"
#include "formats/EnemySetWriter.h"

namespace {

class Recording : public test::RecordingEnemy<CEm005> {
 public:
  // Goes straight to CreateBody so that the object made is a Recording, which the spawner's own
  // factory function would not give. It reads load->data, so load must not be null.
  static Recording* Make(SEnemyCreateData* record, SLoadOne* load) {
    return CEm006Body::CreateBody<Recording>(record, load->data, load, 23 + 6 + 6 + 4);
  }
};

// The records the factory was asked for, and a rig enemy made for each while it has a package.
std::vector<SEnemyCreateData> gHatched;
// Borrowed, not owned: a test points it at a package on its own stack. While it is null the class
// table's entries refuse to make an enemy.
rigs::EnemyPackage* gYoung = nullptr;

// Members are destroyed in reverse order, so the room goes before the world it was built in. The
// class table has no effect until a test hands it to an EnemyClassScope.
struct SpawnerTest : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    world.RegisterEffects({{3, 439}, {3, 750}, {3, 751}, {3, 105}, {3, 132}});
    // Both globals outlive a test. Without the reset, a test would count the requests of the one
    // before and could hatch from a package whose stack frame is gone.
    gHatched.clear();
    gYoung = nullptr;
    // Codes 0 to 3 stand for ids 0, 4, 8 and 12, the id divided by four. The lambda captures
    // nothing and therefore works through the file globals.
    for (int code = 0; code < 4; ++code) {
      classes.create[code] = [](SEnemyCreateData* record, void*) -> CNonPlayer* {
        // Logged before the package is looked at, so a refused request still shows up in gHatched.
        gHatched.push_back(*record);
        return gYoung != nullptr ? rigs::RigEnemy::Create(record, gYoung) : nullptr;
      };
    }
  }
  // Runs Setup itself, so the enemy is ready without a frame having passed. The result can be
  // null, or an object that is already gone; callers that expect either must test for both. The
  // spawn mode travels in Param[2].
  Recording* Make(int id, SLoadOne* load, int32_t spawnMode = 0) {
    SEnemyCreateData r = rigs::EnemyRecord(id, 0.0f, 0.0f, 300.0f);
    r.Param[2] = spawnMode;
    Recording* enemy = Recording::Make(&r, load);
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  // The AI is replaced after Setup, because Setup leaves mpCom on the enemy's own one. Clearing
  // the reactions drops those recorded during creation, so a test sees just what it triggers
  // itself. An enemy that is gone is handed back untouched.
  Recording* MakeQuiet(int id, SLoadOne* load, int32_t spawnMode = 0) {
    Recording* enemy = Make(id, load, spawnMode);
    if (enemy != nullptr && !enemy->IsGone()) {
      enemy->mpCom = &quiet;
      enemy->reactions.clear();
    }
    return enemy;
  }
  // Frames until `done` holds (at most `limit`); the frames run, -1 when never.
  template <class F>
  int FramesUntil(F done, int limit) {
    // The condition is tested after a frame, never before the first, so one that already holds
    // still costs a frame and returns 1.
    for (int n = 1; n <= limit; ++n) {
      world.Frames(1);
      if (done()) return n;
    }
    return -1;
  }
  // A floor `above` over the shell's height, under the whole room.
  void FloorAbove(const CEm005Shl01* shell, float above) {
    // One cell of 40000 from -20000 spans the whole room. The floor lies over the shell, so a
    // shell at step 4 is already under it and lands on the next frame; the height is taken from
    // the shell as it is at this call.
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -20000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 40000;
    for (const formats::PolySpec& poly : formats::FloorQuad(-20000, -20000, 20000, 20000, shell->mPos.y + above)) {
      grid.polygons.push_back(poly);
    }
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  }
  // Types 1000 to 1002 fill the slots 0 to 2. The frame count is thrown away, so a shell that did
  // not reach step 4 within 400 frames is returned all the same; check mStep where it matters.
  CEm005Shl01* LaunchedToStep4(Recording* enemy, int type = 1000) {
    enemy->SetMotionA(type);
    CEm005Shl01* shell = enemy->Shell(type - 1000);
    if (shell == nullptr) return nullptr;
    FramesUntil([&] { return shell->mStep == 4; }, 400);
    return shell;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
  SEnemyClassTable classes{};
};

// Modes 0 and 8 give id 0, modes 1 and 4 give 8, modes 2 and 5 give 12. Mode 3 splits the roll in
// halves, 6 in quarters, and 7 at 0.15, 0.30 and 0.65.
TEST_F(SpawnerTest, SpawnIdByModeAndRoll) {
  struct Case {
    int32_t mode;
    double roll;
    int id;
  };
  // A roll on a boundary belongs to the upper range: mode 3 gives 0 at 0.49 and 4 at 0.5, mode 7
  // gives 8 at 0.649 and 12 at 0.65. Mode 6 is tried on both sides of its boundaries, not on them.
  const Case cases[] = {
      {2, 0.0, 12},  {2, 0.99, 12}, {0, 0.7, 0},   {8, 0.7, 0},    {1, 0.1, 8},    {3, 0.49, 0}, {3, 0.5, 4},
      {4, 0.5, 8},   {5, 0.5, 12},  {6, 0.24, 0},  {6, 0.26, 4},   {6, 0.74, 8},   {6, 0.76, 12},
      {7, 0.14, 0},  {7, 0.15, 4},  {7, 0.30, 8},  {7, 0.649, 8},  {7, 0.65, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " roll " << c.roll);
    rigs::ScriptRandom({rigs::FloatWord(c.roll)});
    EXPECT_EQ(CEm005::SelectSpawnId(c.mode), c.id);
  }
}

TEST_F(SpawnerTest, SetUpCarriesThePartOnBone9AndScalesTheBody) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = Make(20, package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  EXPECT_EQ(enemy->mClass, 5);
  ASSERT_NE(enemy->Carried(), nullptr);
  EXPECT_EQ(enemy->Carried()->mpOwnerBone, enemy->mpJointWork[9]);
  EXPECT_EQ(enemy->Carried()->mCollision.mScale, 1.2f) << "its volumes take the spawner's size";
  EXPECT_EQ(enemy->mpCom, static_cast<ICom*>(&enemy->mCom));
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(enemy->mBodyScale[k], 1.2f);
  EXPECT_EQ(enemy->Colour(0).alphaA, 60);
  EXPECT_EQ(enemy->Colour(0).colourB, 0x002800u);
  EXPECT_EQ(enemy->Colour(3).colourA, 0u);
  EXPECT_EQ(enemy->mDamageParam.calc.hp, 1000.0f);
  // The part rides on bone 9 at its offset.
  world.Frames(1);
  // The expected place is rebuilt from the bone's world matrix and the part's attach matrix; the
  // height in the translation row is what gets compared.
  FMATRIX expected;
  Vu0MulMatrix(&expected, enemy->mpJointWork[9]->mpWorld, enemy->Carried()->mAttach.GetMatrix());
  EXPECT_NEAR(enemy->Carried()->mWorld.m[3][1], expected.m[3][1], 1e-3f);
  // Keep the pointer before the kill: the part is asked about afterwards, before a frame has run
  // that could free it.
  CEm005Shl00* part = enemy->Carried();
  enemy->RequestKill();
  EXPECT_TRUE(part->IsGone());  // the part goes with its owner
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// An id outside the spawner's range is reported but survives with its scale left at 1. A package
// lacking a needed model is harsher: the object is still returned, but already gone, so a null
// check alone does not prove an enemy usable.
TEST_F(SpawnerTest, OutsideIdsReportLine285AndKeepTheScaleMissingModelsRemove) {
  rigs::BodyEnemyPackage package(5);
  AssertRecorder asserts;
  Recording* odd = Make(19, package.get());
  ASSERT_NE(odd, nullptr);
  EXPECT_FALSE(odd->IsGone());
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "false");
  EXPECT_EQ(asserts.reports[0].file, "game/CEm005");
  EXPECT_EQ(asserts.reports[0].line, 285);
  EXPECT_EQ(odd->mBodyScale[1], 1.0f);
  odd->RequestKill();
  for (const int omit : {19, 33}) {
    SCOPED_TRACE(omit);
    rigs::BodyEnemyPackage broken(5, omit);
    Recording* enemy = Make(20, broken.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// Types below 1000 select a motion bank and number, and some also move the carried part, as type 3
// does. Types from 1000 launch into a slot, and 1003 releases the shells the slots hold at that
// moment.
TEST_F(SpawnerTest, MotionTypesPlayTableAOrLaunchAndReleaseShells) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetMotionA(10);
  EXPECT_EQ(enemy->mMotionBank, 0);
  EXPECT_EQ(enemy->mMotionNo, 31);
  enemy->SetMotionA(4);
  EXPECT_EQ(enemy->mMotionBank, 1);
  EXPECT_EQ(enemy->mMotionNo, 4);
  enemy->SetMotionA(3);
  EXPECT_EQ(enemy->Carried()->mMotionKind, 8);

  enemy->SetMotionA(1000);
  enemy->SetMotionA(1001);
  CEm005Shl01* first = enemy->Shell(0);
  CEm005Shl01* second = enemy->Shell(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->mVariant, 0);
  EXPECT_EQ(second->mVariant, 1);
  // Launching into a slot in use replaces the pointer and leaves the old shell flying. The spawner
  // no longer tracks that shell, which is why the release by 1003 below passes it by.
  enemy->SetMotionA(1001);
  EXPECT_EQ(enemy->Shell(0), first);
  EXPECT_NE(enemy->Shell(1), second);
  EXPECT_FALSE(second->IsGone());  // the earlier shell flies on
  enemy->SetMotionA(1003);
  EXPECT_EQ(first->mReleased, 1);
  EXPECT_EQ(enemy->Shell(1)->mReleased, 1);
  EXPECT_EQ(second->mReleased, 0);
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(SpawnerTest, BurstRecordTakesOneStepAFrameRewardsAt20AndRemovesAt60) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(999, nullptr);
  world.Frames(1);
  EXPECT_EQ(enemy->Colour(0).colourA, 0x22242Bu);
  EXPECT_EQ(enemy->Colour(3).alphaB, 119);
  // A timer that jumps from 4.5 to 21 passes one step on that frame and the next on the next.
  enemy->mSequence[NPD_SEQ_BURST].timer = 21.0f;
  enemy->reactions.clear();
  world.Frames(1);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{202, 203}));
  world.Frames(1);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{202, 203, 201}));
  // The timer is past 20, yet nothing has dropped: the rewarding step comes later in the record
  // and has not had its frame.
  EXPECT_EQ(enemy->drops, 0);
  enemy->RequestKill();
  world.Frames(1);

  Recording* timed = MakeQuiet(21, package.get());
  ASSERT_NE(timed, nullptr);
  timed->SetReaction(999, nullptr);
  int reward = -1;
  int removal = -1;
  // Counting from 0 makes k equal the record's timer at the normal rate, since the first frame
  // after the reaction is time 0. A reward at 20 therefore falls on the 21st frame.
  for (int k = 0; k < 200 && removal < 0; ++k) {
    world.Frames(1);
    if (reward < 0 && timed->drops > 0) reward = k;
    if (timed->IsGone()) removal = k;
  }
  EXPECT_EQ(reward, 20);
  EXPECT_EQ(removal, 60);
  world.Frames(1);
}

TEST_F(SpawnerTest, BurnRecordBlendsTruncatedAndRemovesAt120) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(22, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(995, nullptr);
  world.Frames(1);  // step 0
  world.Frames(1);  // t = 1
  EXPECT_EQ(enemy->Colour(0).alphaA, 61);  // 128/60 + 59
  world.Frames(29);  // t = 30
  EXPECT_EQ(enemy->Colour(0).colourA >> 16, 16u);  // 34/60 x 30 falls just below 17
  EXPECT_EQ(enemy->drops, 1);
  int removal = -1;
  for (int k = 0; k < 200 && removal < 0; ++k) {
    world.Frames(1);
    if (enemy->IsGone()) removal = k;
  }
  // 31 frames have already run, the last at t = 30, so k = 0 is t = 31 and t = 120 is k = 89.
  EXPECT_EQ(removal, 120 - 31);
  EXPECT_EQ(enemy->drops, 1);
  world.Frames(1);
}

// The hiding counts frames, not scaled time: at rate 0.5 the timer has gone half as far, yet the
// parts vanish on the same third frame.
TEST_F(SpawnerTest, PartGroupsHideOnTheThirdFrameWhateverTheRate) {
  for (const float rate : {1.0f, 0.5f}) {
    SCOPED_TRACE(rate);
    rigs::EnemyWorld::SetRate(rate);
    rigs::BodyEnemyPackage package(5);
    Recording* enemy = MakeQuiet(20, package.get());
    ASSERT_NE(enemy, nullptr);
    CModel* body = enemy->mDrawBody.GetModel();
    enemy->SetReaction(999, nullptr);
    world.Frames(2);
    EXPECT_TRUE(body->IsPartVisible(6));
    world.Frames(1);
    EXPECT_FALSE(body->IsPartVisible(6));
    EXPECT_FALSE(body->IsPartVisible(16));
    EXPECT_TRUE(body->IsPartVisible(19));  // in no group
    enemy->RequestKill();
    world.Frames(1);
  }
}

TEST_F(SpawnerTest, ThePartHidesWithTheBodyOnlyForIds20And21) {
  rigs::BodyEnemyPackage package(5);
  for (const int id : {20, 21, 22}) {
    SCOPED_TRACE(id);
    Recording* enemy = MakeQuiet(id, package.get());
    ASSERT_NE(enemy, nullptr);
    CModel* part = enemy->Carried()->mDraw.GetModel();
    enemy->HideBody();
    // For id 22 the part is expected to stay visible while the body is hidden; for 20 and 21 it
    // must vanish.
    EXPECT_EQ(part->IsPartVisible(0), id == 22);
    enemy->ShowBody();
    EXPECT_TRUE(part->IsPartVisible(0));
    enemy->RequestKill();
  }
  world.Frames(1);
}

TEST_F(SpawnerTest, TheMotionStepAdvancesThePartOnlyForId20) {
  rigs::BodyEnemyPackage package(5);
  for (const int id : {20, 21}) {
    SCOPED_TRACE(id);
    Recording* enemy = MakeQuiet(id, package.get());
    ASSERT_NE(enemy, nullptr);
    CEm005Shl00* part = enemy->Carried();
    // Without a motion set the frame could not move, and the check that id 21 leaves it alone
    // would prove nothing.
    ASSERT_NE(part->mDraw.IsMotionSet(), 0);
    const float before = part->mDraw.GetFrame();
    // Called directly with no world frame between, so any advance of the part's motion comes from
    // these calls.
    for (int k = 0; k < 5; ++k) enemy->FollowGround();
    EXPECT_EQ(part->mDraw.GetFrame() > before, id == 20);
    enemy->RequestKill();
  }
  world.Frames(1);
}

TEST_F(SpawnerTest, ReleasedPartFalls10FramesAndFades20ToAlphaZero) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  // Taken before reaction 2001, which empties the spawner's slot at once; the part itself does not
  // enter step 1 until the next frame.
  CEm005Shl00* part = enemy->Carried();
  enemy->SetReaction(2001, nullptr);
  EXPECT_EQ(enemy->Carried(), nullptr);
  const float y0 = part->mPos.y;
  world.Frames(1);  // let go
  EXPECT_EQ(part->mStep, 1);
  world.Frames(9);
  EXPECT_EQ(part->mStep, 1);
  EXPECT_LT(part->mPos.y, y0);
  world.Frames(1);
  EXPECT_EQ(part->mStep, 2);
  EXPECT_EQ(part->mFadeAlpha, 128.0f);
  // 19 frames must leave the fade in step 2. The 20th has to end on exactly 0, neither a small
  // remainder nor a negative alpha, and moves on to step 3.
  for (int k = 0; k < 19; ++k) {
    world.Frames(1);
    EXPECT_GE(part->mFadeAlpha, 0.0f);
    EXPECT_EQ(part->mStep, 2);
  }
  world.Frames(1);
  EXPECT_EQ(part->mFadeAlpha, 0.0f);
  EXPECT_EQ(part->mStep, 3);
  world.Frames(1);
  EXPECT_TRUE(part->IsGone());
  // The enemy lives on and makes a new part on reaction 2000.
  enemy->SetReaction(2000, nullptr);
  EXPECT_NE(enemy->Carried(), nullptr);
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(SpawnerTest, AGoneCarriedPartIsForgottenAndSkipped) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->Carried()->RequestKill();
  world.Frames(1);
  EXPECT_EQ(enemy->Carried(), nullptr);
  enemy->HideBody();
  enemy->ShowBody();
  enemy->SetMotionA(2);
  enemy->FollowGround();
  // With no part to launch from, the shell must still be made.
  enemy->SetMotionA(1000);  // leaves from bone 9
  ASSERT_NE(enemy->Shell(0), nullptr);
  // A new part whose model cannot be set asks for its own removal and is not kept.
  enemy->mItems = CEmItems{};
  enemy->SetReaction(2000, nullptr);
  EXPECT_EQ(enemy->Carried(), nullptr);
  world.Frames(1);
  enemy->RequestKill();
  world.Frames(1);
}

// A spawner destroyed before it ran (and a new spawner made after it): the carried part and the
// launched spawn shell let it go without reading its memory or its bones; the part drops where it is.
TEST_F(SpawnerTest, ThePartAndShellOfASpawnerDestroyedBeforeItRanLetItGoWithoutReadingIt) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  CEm005Shl00* part = enemy->Carried();
  ASSERT_NE(part, nullptr);
  enemy->SetMotionA(1000);
  CEm005Shl01* shell = enemy->Shell(0);
  ASSERT_NE(shell, nullptr);
  // Step 0 and not released: this pins the starting state, so the release seen later can come from
  // nothing but the loss of the owner.
  ASSERT_EQ(part->mStep, 0);
  ASSERT_EQ(part->mReleased, 0);
  // Kill, unlike RequestKill, takes effect here and not on a later frame. The enemy pointer must
  // not be used from this line on.
  EXPECT_TRUE(enemy->Kill()) << "destroyed before it ran";
  // Made before any frame runs, so the part and shell look for their owner when another live
  // spawner already exists, perhaps in the same memory.
  Recording* stranger = MakeQuiet(20, package.get());
  ASSERT_NE(stranger, nullptr);
  world.Frames(1);
  EXPECT_EQ(part->mReleased, 1) << "an owner that went drops the part";
  EXPECT_EQ(part->mStep, 1);
  EXPECT_TRUE(shell->mOwnerWork.IsEmpty());
  EXPECT_FALSE(shell->IsGone()) << "a launched shell flies on";
  EXPECT_FALSE(stranger->IsGone());
  EXPECT_EQ(stranger->Carried()->mReleased, 0) << "the new spawner keeps its own part";
  stranger->RequestKill();
  shell->RequestKill();
  world.Frames(3);
}

TEST_F(SpawnerTest, PartCameraFadeIs48Within150RisesTo200AndNoneBeyond) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  const CView* view = CView::GetCurrent();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCamera(), nullptr);
  const FVECTOR eye = view->GetCamera()->mEye;
  struct Case {
    float distance;
    bool fades;
    int value;
  };
  // The values fit a straight line from 48 at 150 to 127 at 200, cut to whole numbers: 175 gives
  // 87.5, so 87, and 199 gives 125.42, so 125. At 200 itself there is no fade.
  const Case cases[] = {{0.0f, true, 48}, {150.0f, true, 48}, {175.0f, true, 87}, {199.0f, true, 125},
                        {200.0f, false, 0}, {500.0f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const FVECTOR at{eye.x + c.distance, eye.y, eye.z, 1.0f};
    uint8_t value = 0;
    float ratio = -1.0f;
    EXPECT_EQ(enemy->Carried()->GetCameraFade(&value, &ratio, &at), c.fades);
    if (c.fades) {
      EXPECT_EQ(value, c.value);
    }
  }
  enemy->RequestKill();
  world.Frames(1);
}

// ---- The spawn shell ----

TEST_F(SpawnerTest, ShellTurns364AFrameAFullCircleInAbout180Frames) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  enemy->SetMotionA(1000);
  CEm005Shl01* shell = enemy->Shell(0);
  ASSERT_NE(shell, nullptr);
  // As a signed 16-bit angle this is -14563, about -80 degrees with 65536 to the circle.
  EXPECT_EQ(shell->mAngle[0], static_cast<int16_t>(0xC71D));
  const int16_t yaw0 = shell->mAngle[1];
  world.Frames(1);
  // The cast back to 16 bits keeps the difference right when the yaw wraps past the end of its
  // range.
  EXPECT_EQ(static_cast<int16_t>(shell->mAngle[1] - yaw0), 364);
  FramesUntil([&] { return shell->mStep == 2; }, 200);
  const FVECTOR before = shell->mPos;
  world.Frames(1);
  EXPECT_NEAR(std::hypot(shell->mPos.x - before.x, shell->mPos.z - before.z), 10.0f, 1e-3f);
  FramesUntil([&] { return shell->mStep == 4; }, 200);
  // No scenery: step 4 turns on until it is released.
  int turned = 0;
  int frames = 0;
  while (turned < 65536 && frames < 400) {
    const int16_t before16 = shell->mAngle[1];
    world.Frames(1);
    // The unsigned cast turns a wrapped difference into the forward turn, so the sum grows by 364
    // a frame: 65520 after 180 frames, and past 65536 on the 181st.
    turned += static_cast<uint16_t>(shell->mAngle[1] - before16);
    ++frames;
  }
  EXPECT_EQ(frames, 181);  // 180 x 364 falls 16 short of the circle
  enemy->RequestKill();
  world.Frames(1);
  EXPECT_FALSE(shell->IsGone());  // the shells outlive their owner
  shell->RequestKill();
  world.Frames(1);
}

TEST_F(SpawnerTest, ReleasedShellFades60FramesAndHatchesNothing) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetMotionA(1001);
  CEm005Shl01* shell = enemy->Shell(1);
  ASSERT_NE(shell, nullptr);
  world.Frames(5);
  enemy->SetMotionA(1003);
  world.Frames(1);
  EXPECT_EQ(shell->mStep, 5);
  const int frames = FramesUntil([&] { return shell->IsGone(); }, 200);
  EXPECT_EQ(frames, 1 + 61 + 1);  // step 5, step 6 until past 60, step 10
  EXPECT_TRUE(gHatched.empty());
  enemy->RequestKill();
  world.Frames(1);
}

// A spawn shell destroyed before it ran (and another shell made after it): the spawner lets it go
// without reading its memory and releases no stranger.
TEST_F(SpawnerTest, AShellDestroyedBeforeItRanIsLetGoUnreadByItsSpawner) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  enemy->SetMotionA(1001);
  CEm005Shl01* shell = enemy->Shell(1);
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->Kill()) << "destroyed before it ran";
  // Has the same variant as the destroyed shell but no owner and no slot in the spawner, so
  // releasing it could only be a mistake of identity.
  CEm005Shl01* stranger = CEm005Shl01::Create(&enemy->mEnemyCreateData, enemy->mItems, nullptr, nullptr, nullptr, 1, 0);
  ASSERT_NE(stranger, nullptr);
  stranger->Setup();
  world.Frames(1);
  EXPECT_EQ(enemy->Shell(1), nullptr);
  enemy->SetMotionA(1003);
  EXPECT_EQ(stranger->mReleased, 0) << "another shell is not released";
  stranger->RequestKill();
  enemy->RequestKill();
  world.Frames(3);
}

TEST_F(SpawnerTest, AShellWithNoGroundBelowEndsBelowTheRoom) {
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);
  // The room's grid reaches 500 below the spawner, its only floor far off to one side.
  formats::GridSpec grid;
  // Four cells of 1000 reach from -2000 to 2000 on x and z. The floor fills one corner, so the
  // shell has scenery around it but no ground beneath.
  grid.min[0] = grid.min[2] = -2000.0f;
  grid.min[1] = -500.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  grid.count[0] = grid.count[2] = 4;
  grid.polygons = formats::FloorQuad(1500, 1500, 2000, 2000, -400.0f);
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  CEm005Shl01* shell = LaunchedToStep4(enemy);
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->mStep, 4);
  const int frames = FramesUntil([&] { return shell->IsGone(); }, 3000);
  ASSERT_GT(frames, 0) << "it ends";
  // The grid's bottom at -500 less 1000 gives -1500; the 10 is slack.
  EXPECT_LT(shell->mPos.y, -1500.0f + 10.0f) << "once 1000 below the grid";
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 1) << "nothing hatched";
  world.Frames(2);
  int trails = 0;
  for (const rigs::MadeEffect& made : rigs::EnemyWorld::Effects()) trails += made.no == 439 ? 1 : 0;
  EXPECT_EQ(trails, 0) << "its effect goes with it";
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(SpawnerTest, LandingShellHatchesAt110AboveItselfThroughTheFactory) {
  rigs::EnemyPackage young;
  gYoung = &young;
  rigs::EnemyClassScope scope(classes);
  rigs::BodyEnemyPackage package(5);
  // Mode 2 yields id 12 whatever the roll, so no random numbers need scripting here.
  Recording* enemy = MakeQuiet(20, package.get(), 2);
  ASSERT_NE(enemy, nullptr);
  room.enemySets.mRoomValue = 5.0f;
  CEm005Shl01* shell = LaunchedToStep4(enemy);
  ASSERT_NE(shell, nullptr);
  FloorAbove(shell, 150.0f);
  // Read just before the landing frame, so the rise of one can be put down to the hatch.
  const float population = room.enemySets.GetPopulation();
  world.Frames(1);
  ASSERT_EQ(gHatched.size(), 1u);
  const SEnemyCreateData& r = gHatched[0];
  EXPECT_EQ(r.EnemyID, 12);
  EXPECT_FLOAT_EQ(r.Pos.x, shell->mPos.x);
  EXPECT_FLOAT_EQ(r.Pos.y, shell->mPos.y + 110.0f);
  EXPECT_FLOAT_EQ(r.Pos.z, shell->mPos.z);
  EXPECT_EQ(r.RotY, 0);
  EXPECT_EQ(r.AppearType, 2);
  EXPECT_EQ(r.Param[0], 0);
  EXPECT_EQ(room.enemySets.GetPopulation(), population + 1.0f);
  EXPECT_EQ(shell->mStep, 10);
  world.Frames(1);
  EXPECT_TRUE(shell->IsGone());
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 2);  // the spawner and its young
  enemy->RequestKill();
  world.Frames(1);
}

// Three endings of a landing: no room, which skips the factory; a release, which wins over the
// landing; and a refusal, which reaches the factory but leaves the population as it was.
TEST_F(SpawnerTest, NoHatchAtTheLimitOrWhenReleasedOnTheLandingFrameARefusedOneGivesItsPlaceBack) {
  rigs::EnemyClassScope scope(classes);
  rigs::BodyEnemyPackage package(5);
  Recording* enemy = MakeQuiet(20, package.get());
  ASSERT_NE(enemy, nullptr);

  // At the limit.
  room.enemySets.mRoomValue = room.enemySets.GetPopulation();
  CEm005Shl01* full = LaunchedToStep4(enemy, 1000);
  ASSERT_NE(full, nullptr);
  FloorAbove(full, 150.0f);
  world.Frames(1);
  EXPECT_TRUE(gHatched.empty());
  EXPECT_EQ(full->mStep, 10);

  // Released on the frame it lands.
  room.enemySets.mRoomValue = 100.0f;
  CEm005Shl01* released = LaunchedToStep4(enemy, 1001);
  ASSERT_NE(released, nullptr);
  FloorAbove(released, 150.0f);
  // Step 4, the floor and the release all stand before the same frame. The shell must then go to
  // step 5 and fade, not to step 10.
  released->Release();
  world.Frames(1);
  EXPECT_TRUE(gHatched.empty());
  EXPECT_EQ(released->mStep, 5);

  // The factory refuses (no young package): the count it took is given back.
  CEm005Shl01* refused = LaunchedToStep4(enemy, 1002);
  ASSERT_NE(refused, nullptr);
  FloorAbove(refused, 150.0f);
  const float population = room.enemySets.GetPopulation();
  world.Frames(1);
  EXPECT_EQ(gHatched.size(), 1u);
  EXPECT_EQ(room.enemySets.GetPopulation(), population);
  EXPECT_EQ(refused->mStep, 10);
  enemy->RequestKill();
  // Long enough for the released shell, which needs 63 frames from its release until it is gone.
  world.Frames(70);
}

}  // namespace

namespace {

// The sound engine comes up before the world: its buffers come from the game memory the world
// then works in.
struct SpawnShellSoundTest : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
  }
  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
};

TEST_F(SpawnShellSoundTest, LoudShellsCallOnLaunchAndEvery70FramesSilentOnesNever) {
  rigs::BodyEnemyPackage package(5);
  SEnemyCreateData r = rigs::EnemyRecord(20, 0.0f, 0.0f, 300.0f);
  CNonPlayer* made = CEm005::CreateFrom(&r, package.get());
  ASSERT_NE(made, nullptr);
  auto* enemy = static_cast<CEm005*>(made);
  enemy->Setup();
  // A running AI could launch shells of its own, and their calls would spoil the counts.
  enemy->mpCom = &quiet;
  world.Frames(1);
  sounds.played.clear();
  enemy->SetMotionA(1001);
  enemy->SetMotionA(1002);
  // Covers two periods of 70 frames, so a repeating call would have been heard as well as one on
  // launch.
  world.Frames(150);
  EXPECT_TRUE(sounds.played.empty());  // variant 1 plays neither 78 nor 79

  enemy->SetMotionA(1000);
  EXPECT_EQ(sounds.played.size(), 1u);  // 78 on launch
  world.Frames(69);
  EXPECT_EQ(sounds.played.size(), 1u);
  // The owner goes: the shell calls from where it is, without reading its owner.
  enemy->RequestKill();
  world.Frames(1);
  EXPECT_EQ(sounds.played.size(), 2u);  // 79 at 70
  world.Frames(70);
  EXPECT_EQ(sounds.played.size(), 3u);
  world.Frames(200);
}

}  // namespace
