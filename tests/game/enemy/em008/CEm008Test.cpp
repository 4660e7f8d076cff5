/*
 * Drives the em008 boss through its set-up, motion, reaction, fade, death and removal paths, using
 * packages built in memory and a fake room. The usual path is a create record and a loaded package
 * passed to the fixture, which creates the boss and runs Setup, after which the test advances
 * whole frames and reads the boss's fields. Many tests swap the boss's AI for a passive one so
 * that its own decisions cannot disturb the counted frames. Ending a boss takes two stages:
 * RequestKill marks it gone at once, and later frames take it out of the work lists, which is why
 * tests run frames after the request.
 */
#include "game/enemy/em008/CEm008.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkMove.h"
#include "high/model/CModel.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/BodyEnemyPackage.h"
#include "formats/CollisionWriter.h"
#include "formats/TexturePackageWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/RecordingEnemy.h"
#include "tests/support/LoadedGauge.h"
#include "tests/support/TestWork.h"

namespace {

// The boss under test with the recording base mixed in, so tests can read which reactions were
// sent and how many rewards were dropped. CreateBoss is given this type, so the code being run is
// still CEm008's own.
class Recording : public test::RecordingEnemy<CEm008> {
 public:
  // The load record is dereferenced for its data before the call, so it must not be null.
  static Recording* Make(SEnemyCreateData* record, SLoadOne* load) {
    return CEm008::CreateBoss<Recording>(record, load->data, load);
  }
};

// Shared set-up for the boss tests. Members are destroyed in reverse order, so quiet goes before
// world; a boss still in the work lists at that point would hold a dangling mpCom, and tests using
// quiet therefore end their boss themselves.
struct BossTest : ::testing::Test {
  void SetUp() override {
    // Shadows are off by default; the test that needs the boss's own shadow sets this back to 0
    // before making it.
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    world.RegisterEffects({{3, 838}, {3, 132}});
  }
  // Creates the boss from a record at (x, 0, 400) and runs Setup. A failed set-up is not reported
  // by null: the pointer comes back with IsGone true, so callers check both. The gauge argument
  // lands in Param[1], where 1 asks for a gauge.
  Recording* Make(SLoadOne* load, int32_t gauge = 0, float x = 0.0f) {
    SEnemyCreateData r = rigs::EnemyRecord(26, x, 0.0f, 400.0f);
    r.Param[1] = gauge;
    Recording* enemy = Recording::Make(&r, load);
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  // Replaces the AI only after Setup, because Setup installs the boss's own one. Reactions
  // recorded during set-up are dropped, so a test's list starts empty.
  Recording* MakeQuiet(SLoadOne* load) {
    Recording* enemy = Make(load);
    if (enemy != nullptr && !enemy->IsGone()) {
      enemy->mpCom = &quiet;
      enemy->reactions.clear();
    }
    return enemy;
  }
  // Frame index (from 0) at which `done` first holds, -1 when never.
  template <class F>
  int FrameOf(F done, int limit) {
    for (int k = 0; k < limit; ++k) {
      world.Frames(1);
      if (done()) return k;
    }
    return -1;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
};

TEST_F(BossTest, SetUpBindsSixChainsTheBone9ModelAndVitality3000) {
  rigs::BossPackage package;
  Recording* enemy = Make(package.get(), 1);
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  EXPECT_EQ(enemy->mClass, 8);
  EXPECT_EQ(enemy->mBoneCount, EM008_BONES);
  for (int k = 0; k < EM008_CHAINS; ++k) EXPECT_NE(enemy->ChainModel(k), nullptr) << k;
  EXPECT_NE(enemy->mDrawExtra.IsModelSet(), 0);
  EXPECT_EQ(enemy->mDamageParam.calc.hp, 3000.0f);
  EXPECT_EQ(enemy->mBodyScale[1], 1.5f);
  CCollision* body = enemy->mCollision.GetVolume(0);
  ASSERT_NE(body, nullptr);
  // The world sphere is read directly, so it has to be brought up to date first: radius 100 times
  // body scale 1.5 gives 150.
  body->Update();
  EXPECT_FLOAT_EQ(body->mWorld.sphere.radius, 150.0f) << "the body sphere (100) grows with the body";
  EXPECT_EQ(enemy->mpCom, static_cast<ICom*>(&enemy->mCom));
  // The gauge resources are not loaded here: no gauge, nothing asked of it.
  EXPECT_TRUE(enemy->mGauge.IsEmpty());
  world.Frames(3);
  EXPECT_FALSE(enemy->IsGone());
  enemy->RequestKill();
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// Flags other than 1, including a negative one, must leave the gauge handle empty even though the
// gauge resources are loaded.
TEST_F(BossTest, AGaugeOnlyForFlag1WithMaximum3000AndItGoesLastWithTheBoss) {
  test::LoadedGauge resources;
  rigs::BossPackage package;
  for (const int32_t flag : {0, 2, -1}) {
    Recording* enemy = Make(package.get(), flag);
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->mGauge.IsEmpty()) << flag;
    enemy->RequestKill();
  }
  Recording* enemy = Make(package.get(), 1);
  ASSERT_NE(enemy, nullptr);
  CUIDCockpit01* gauge = enemy->mGauge.Get();
  ASSERT_NE(gauge, nullptr);
  // The gauge shows the boss's vitality against 3000.
  enemy->mpCom = &quiet;
  // The gauge is expected to follow the live hp field after its creation: 1500 of 3000 gives a
  // fill of 0.5.
  enemy->mDamageResult.hp = 1500.0f;
  // Waits for the gauge to reach sub-step 2 before its fill is judged. The limit of 200 frames
  // turns a gauge that never gets there into a failed assertion instead of an endless loop.
  for (int k = 0; k < 200 && gauge->mSubStep < 2; ++k) world.Frames(1);
  ASSERT_EQ(gauge->mSubStep, 2);
  world.Frames(1);
  EXPECT_FLOAT_EQ(gauge->mFill, 0.5f);
  // The gauge must be gone and the handle empty straight after the request, with no frame run in
  // between.
  enemy->RequestKill();
  EXPECT_TRUE(gauge->IsGone());
  EXPECT_TRUE(enemy->mGauge.IsEmpty());
  world.Frames(2);
}

// A gauge can end before its boss (a purge of the head-up display), and while the boss's list is
// paused its memory goes to the next work made: the boss must neither read that memory nor end
// the stranger when it dies.
TEST_F(BossTest, AGaugeThatEndsFirstIsForgottenAndItsMemorysNextWorkIsLeftAlone) {
  test::LoadedGauge resources;
  rigs::BossPackage package;
  Recording* enemy = Make(package.get(), 1);
  ASSERT_NE(enemy, nullptr);
  enemy->mpCom = &quiet;
  CUIDCockpit01* gauge = enemy->mGauge.Get();
  ASSERT_NE(gauge, nullptr);
  const int list = enemy->GetListIndex();
  // Scoped pause of one work list. The destructor lifts it even when an ASSERT inside the block
  // returns early, so the pause cannot leak into later tests.
  struct Paused {
    explicit Paused(int l) : list(l) { gWorkMove.SetPause(list, false); }
    ~Paused() { gWorkMove.ClearPause(list); }
    int list;
  };
  // Declared outside the paused block because the stranger gets its address and lives on after
  // that block ends.
  const float vitality = 1000.0f;
  CUIDCockpit01* stranger = nullptr;
  {
    // With its list paused the boss gets no update between the old gauge's end and the new one's
    // creation, so it has no chance to notice the loss in time.
    Paused paused(list);
    gauge->RequestKill();
    world.Frames(2);
    ASSERT_TRUE(gWorkMove.IsEmpty(UID_WORK_LIST)) << "the gauge's work is freed";
    stranger = CUIDCockpit01::Create(resources.Slot(), &vitality, 1000.0f, 0);
    ASSERT_NE(stranger, nullptr);
    world.Frames(1);
  }
  // The boss's first updates after the pause, with its old gauge freed and another work alive in
  // the same list.
  world.Frames(2);
  EXPECT_FALSE(enemy->IsGone());
  enemy->RequestKill();
  EXPECT_FALSE(stranger->IsGone()) << "another's gauge outlives the boss";
  stranger->RequestKill();
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
  EXPECT_TRUE(gWorkMove.IsEmpty(UID_WORK_LIST));
}

// Leaves out one model at a time. Creation still returns a pointer, and the removal shows through
// IsGone; the four dead bosses are freed together by the frames after the loop.
TEST_F(BossTest, AMissingModelRemovesTheBoss) {
  for (const int omit : {1, 3, 13, 18}) {
    SCOPED_TRACE(omit);
    rigs::BossPackage package(omit);
    Recording* enemy = Make(package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// Bones of the body, the carried part and the chains lie in groups in one array, so a model with
// too many joints would run into the next group. Each case swaps in one oversized model and
// expects both the removal and the joint-count assert.
TEST_F(BossTest, AModelWithMoreJointsThanItsBoneGroupRemovesTheBossWithAReport) {
  struct Case {
    const char* what;
    int item, joints;
  } cases[] = {
      {"a body that would take the carried part's bones", 1, 24},
      {"a body past the carried part and the chains", 1, 140},
      {"chain 3 that would take chain 4's bones", 7, 10},
      {"the carried part that would take chain 1's bones", 18, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<formats::ItemBytes> items = rigs::BossItems();
    items[c.item] = formats::ChainModel(c.joints, 2);
    rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
    AssertRecorder asserts;
    Recording* enemy = Make(package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
    // Other asserts may be recorded as well, so it is enough that one report matches both the
    // expression and the file.
    bool reported = false;
    for (const AssertReport& r : asserts.reports) reported |= r.expr == "joints <= bones" && r.file == "game/CEm008";
    EXPECT_TRUE(reported);
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// Covers the ranges of motion type: 99 stays in bank 0 as number 99, while 100 becomes bank 2,
// number 0. Types 1001 and 5 are checked by the translation row of the bone-9 model's matrix.
TEST_F(BossTest, MotionTypesPickTablePairsOrPoseTheBone9Model) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetMotionA(100);
  EXPECT_EQ(enemy->mMotionBank, 2);
  EXPECT_EQ(enemy->mMotionNo, 0);
  enemy->SetMotionA(99);
  EXPECT_EQ(enemy->mMotionBank, 0);
  EXPECT_EQ(enemy->mMotionNo, 99);
  enemy->SetMotionA(1001);
  EXPECT_FLOAT_EQ(enemy->mExtraMatrix.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(enemy->mExtraMatrix.m[3][1], 0.0f);
  EXPECT_FLOAT_EQ(enemy->mExtraMatrix.m[3][2], 0.0f);
  enemy->SetMotionA(5);
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][0], -15.0f, 1e-4f);
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][1], -61.3994f, 1e-3f);
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][2], -18.9327f, 1e-3f);
  // 1002 and 1003 touch only body parts 0, 1, 7 and 10, never the tables.
  CModel* body = enemy->mDrawBody.GetModel();
  enemy->SetMotionA(1002);
  for (int part = 0; part < 17; ++part) {
    const bool hidden = part == 0 || part == 1 || part == 7 || part == 10;
    EXPECT_EQ(body->IsPartVisible(part), !hidden) << part;
  }
  // Still the 5 set above, which shows that 1002 left the motion number alone.
  EXPECT_EQ(enemy->mMotionNo, 5);
  enemy->SetMotionA(1003);
  for (int part = 0; part < 17; ++part) EXPECT_TRUE(body->IsPartVisible(part)) << part;
  enemy->RequestKill();
  world.Frames(1);
}

// The floor ends at x = 1000 and the boss stands at x = 5000. One frame must remove it, and the
// zero Think count proves that the removal comes before the AI's turn in that frame.
TEST_F(BossTest, FarOutsideTheGridItLeavesBeforeItsAiThinks) {
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 2000;
  for (const formats::PolySpec& poly : formats::FloorQuad(-1000, -1000, 1000, 1000, 0.0f)) grid.polygons.push_back(poly);
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  rigs::BossPackage package;
  SEnemyCreateData r = rigs::EnemyRecord(26, 5000.0f, 0.0f, 0.0f);
  Recording* enemy = Recording::Make(&r, package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->Setup();
  enemy->mpCom = &quiet;
  world.Frames(1);
  EXPECT_TRUE(enemy->IsGone());
  EXPECT_EQ(quiet.Count("Think"), 0);
  world.Frames(1);
}

// A full turn is 65536, so 1820 is about 10 degrees a frame and frame 1 gives a weight of about
// 0.174. Frame 18 reaches 32760, just under the half turn of 32768; frame 19 would pass it and
// make the sine negative, so the glance ends there with both weight and pulse back at 0.
TEST_F(BossTest, ClassReaction2000GlancesSine1820PerFrameFor18FramesAndAgainAfterItEnds) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  EXPECT_EQ(enemy->mLook[1].mAimWeight, 0.0f);
  // Twice: the second glance starts where the first one left the phase and still runs in full.
  for (int glance = 0; glance < 2; ++glance) {
    enemy->SetReaction(2000, nullptr);
    for (int n = 1; n <= 18; ++n) {
      world.Frames(1);
      const float expected = std::sin(1820.0f * static_cast<float>(n) * 6.2831855f / 65536.0f);
      EXPECT_NEAR(enemy->mLook[1].mAimWeight, expected, 2e-3f) << glance << " " << n;
      EXPECT_NEAR(enemy->mLook[1].mUpWeight, expected, 2e-3f) << glance << " " << n;
      // A reaction during the glance does not start it over.
      if (n == 9) enemy->SetReaction(2000, nullptr);
    }
    world.Frames(1);
    EXPECT_EQ(enemy->mLook[1].mAimWeight, 0.0f) << glance;
    EXPECT_EQ(enemy->mLookPulse, 0) << glance;
  }
  enemy->RequestKill();
  world.Frames(1);
}

// A hit reaches the look through the AI's hit notice: the glance starts at its peak (phase 0x4000)
// and falls by 1820 a frame, positive for nine frames and over on the tenth.
TEST_F(BossTest, AHitGlancesFromItsPeakAndEndsOnTheTenthFrame) {
  rigs::BossPackage package;
  Recording* enemy = Make(package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  EXPECT_EQ(enemy->mLook[1].mAimWeight, 0.0f);
  SAttackStatus hit{};
  enemy->OnDamageMode2(&hit, room.player.get());
  for (int n = 1; n <= 9; ++n) {
    world.Frames(1);
    const float expected = std::sin((16384.0f + 1820.0f * static_cast<float>(n)) * 6.2831855f / 65536.0f);
    EXPECT_NEAR(enemy->mLook[1].mAimWeight, expected, 2e-3f) << n;
    EXPECT_NEAR(enemy->mLook[1].mUpWeight, expected, 2e-3f) << n;
    EXPECT_GT(enemy->mLook[1].mAimWeight, 0.0f) << n;
  }
  world.Frames(1);
  EXPECT_EQ(enemy->mLook[1].mAimWeight, 0.0f);
  EXPECT_EQ(enemy->mLookPulse, 0);
  enemy->RequestKill();
  world.Frames(1);
}

// The index is zero-based, so k == 2 is chain model 3, expected at the body's level minus 2, with
// the others at minus 1.
TEST_F(BossTest, ChainModel3DrawsTwoLevelsBelowTheBodyTheOthersOne) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  enemy->Draw();
  const int body = enemy->mDrawBody.GetModel()->GetOtLevel();
  for (int k = 0; k < EM008_CHAINS; ++k) {
    EXPECT_EQ(enemy->ChainModel(k)->GetOtLevel(), body - (k == 2 ? 2 : 1)) << k;
  }
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(BossTest, BurstDeathRewardsAt30AndRemovesAt60) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(999, nullptr);
  int reward = -1;
  const int removal = FrameOf(
      [&] {
        // Takes the burst timer in the first frame that shows a drop. It is read inside the
        // predicate because the boss keeps running towards its removal after the reward.
        if (reward < 0 && enemy->drops > 0) reward = static_cast<int>(enemy->mSequence[NPD_SEQ_BURST].timer);
        return enemy->IsGone();
      },
      200);
  EXPECT_EQ(reward, 30);
  EXPECT_EQ(removal, 60);
  EXPECT_EQ(enemy->mColour0.colourA, 0x22242Bu);
  EXPECT_EQ(enemy->mColour0.alphaB, 110);
  EXPECT_EQ(enemy->mChains[0].mWind[1][2], -0.1f);
  world.Frames(1);
}

// The body is bound with the texture flag: the burst death's dead colours tint its first palette.
TEST_F(BossTest, TheBurstDeathTintsTheBodysFirstPalette) {
  std::vector<formats::ItemBytes> items = rigs::BossItems();
  // A uniform palette makes the tint readable in the result. In the first word below, 0x80 sits
  // above colour A 0x22242B; in the second, the top byte 0x6E is the alpha B of 110.
  items[0] = formats::SolidTexturePackage(2, 0x80808080);
  rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  enemy->SetReaction(999, nullptr);
  world.Frames(1);
  EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 0), std::make_pair(0x8022242Bu, 0x6E546777u));
  enemy->RequestKill();
  world.Frames(2);
}

// Each wait starts counting where the previous one stopped, so the sums rebuild the sequence time.
// Frames 0 to 30 are spent first; hiding at 70 means an index of 39, the reward at 150 then an
// index of 79, and the removal at 200 an index of 49. The added ones account for the frame in
// which each wait ended.
TEST_F(BossTest, BurnDeathHidesTheBone9ModelAt70RewardsAt150RemovesAt200) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(995, nullptr);
  CModel* carried = enemy->mDrawExtra.GetModel();
  world.Frames(31);  // t = 30 was painted last
  EXPECT_EQ(enemy->mColour0.colourA >> 16, 16u);
  const int hidden = FrameOf([&] { return !carried->IsPartVisible(0); }, 300);
  EXPECT_EQ(31 + hidden, 70);
  const int reward = FrameOf([&] { return enemy->drops > 0; }, 300);
  EXPECT_EQ(31 + hidden + 1 + reward, 150);
  const int removal = FrameOf([&] { return enemy->IsGone(); }, 300);
  EXPECT_EQ(31 + hidden + 1 + reward + 1 + removal, 200);
  EXPECT_EQ(enemy->drops, 1);
  world.Frames(1);
}

TEST_F(BossTest, HideRecordHides40FramesWithReactions42Then41) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(997, nullptr);
  // Drops the 997 just sent, so the list holds only what the sequence itself sends.
  enemy->reactions.clear();
  world.Frames(1);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{26, 42}));
  EXPECT_FALSE(enemy->ChainModel(0)->IsPartVisible(0));
  const int shown = FrameOf([&] { return enemy->mDrawBody.GetModel()->IsPartVisible(0); }, 100);
  // Index 39 is the fortieth frame after the one that hid the boss.
  EXPECT_EQ(shown, 39);  // 40 frames of rate after the hide
  ASSERT_GE(enemy->reactions.size(), 3u);
  EXPECT_EQ(enemy->reactions[2], 41);
  EXPECT_TRUE(enemy->ChainModel(5)->IsPartVisible(1));
  enemy->RequestKill();
  world.Frames(1);
}

// Showing itself again (reaction 903 of the teleports' return) sends reaction 41, whose glow
// (3/672, kept in slot 6) follows joint 36: bone 1 of the bone-9 model's four-bone group. Hiding
// (reaction 902, then 42) ends it.
TEST_F(BossTest, TheGlowOfItsReturnFollowsBone1OfTheBone9Model) {
  world.RegisterEffects({{3, 672}});
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  // Hides first so that 903 is a real return from the hidden state.
  enemy->SetReaction(902, &enemy->mPos);
  enemy->SetReaction(903, &enemy->mPos);
  // The bone-9 model's bones follow the body's in mpBones, so its bone 1 is at EM008_BODY_BONES +
  // 1.
  const CBone* carried1 = enemy->mpBones[EM008_BODY_BONES + 1];
  ASSERT_NE(carried1, nullptr);
  EXPECT_EQ(enemy->GetJoint(36), carried1);
  int glows = 0;
  for (const rigs::MadeEffect& made : rigs::EnemyWorld::Effects()) {
    // Other effects may have been made by now; only 3/672 is counted, and exactly one is expected.
    if (made.kind != 3 || made.no != 672) continue;
    ++glows;
    EXPECT_EQ(made.follows, carried1->mpWorld);
    EXPECT_EQ(made.followMode, EFFECT_LINK_WHOLE);
    EXPECT_EQ(static_cast<CWork*>(made.work), enemy->GetKept(6));
  }
  EXPECT_EQ(glows, 1);
  enemy->SetReaction(902, &enemy->mPos);
  EXPECT_EQ(enemy->GetKept(6), nullptr);
  enemy->RequestKill();
  world.Frames(1);
}

// The first frame leaves 126, so the fade starts from 128 at 2 a frame. After 63 more frames it is
// 0 with the part still visible, and the following frame hides it. Fade index 6 belongs to part 0
// of ChainModel(3); part 1 has to stay visible.
TEST_F(BossTest, ChainPartsFadeTwoAFrame) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->mFadeOn[6] = 1;
  world.Frames(1);
  EXPECT_EQ(enemy->mFadeValue[6], 126);
  world.Frames(63);
  EXPECT_EQ(enemy->mFadeValue[6], 0);
  EXPECT_TRUE(enemy->ChainModel(3)->IsPartVisible(0));
  world.Frames(1);
  EXPECT_FALSE(enemy->ChainModel(3)->IsPartVisible(0));
  EXPECT_TRUE(enemy->ChainModel(3)->IsPartVisible(1));
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(BossTest, KillRequestEndsItsShadowAndEveryWorkItKeeps) {
  room.mediator.mNoShadow = 0;
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  world.Frames(1);
  CWork* shadow = enemy->mShadow.Get();
  // Gathered before the kill because the request empties the slots. The pointers can still be read
  // right after it, since the works are only marked gone until frames run.
  std::vector<CWork*> kept;
  for (int slot = 0; slot < NPD_KEPT_MAX; ++slot) {
    if (CWork* w = enemy->GetKept(slot)) kept.push_back(w);
  }
  enemy->RequestKill();
  EXPECT_TRUE(enemy->mShadow.IsEmpty());
  if (shadow != nullptr) {
    EXPECT_TRUE(shadow->IsGone());
  }
  for (CWork* w : kept) EXPECT_TRUE(w->IsGone());
  for (int slot = 0; slot < NPD_KEPT_MAX; ++slot) EXPECT_EQ(enemy->GetKept(slot), nullptr);
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// A shadow and a gauge that write down their kill requests beside the kept works', with the
// enemies live in the room at that moment; built in the test's storage and linked as their
// creates link them.
template <class Base>
class Logged : public Base {
 public:
  // The first four arguments serve the logging and the rest go to Base. The alive flag lets the
  // owner of the storage learn whether the object has already been destroyed elsewhere.
  template <class... Args>
  Logged(bool* alive, WorkLog* log, const CEnemySetCtrl* sets, std::string name, Args... args)
      : Base(args...), mLog(log), mSets(sets), mName(std::move(name)), mAlive(alive) {
    *mAlive = true;
  }
  ~Logged() override { *mAlive = false; }
  // Logs before calling Base, so anything Base ends in turn is written after this entry. The
  // suffix is added only when the room has no live enemies at that moment.
  void OnKillRequest() override {
    mLog->Add(mName, mSets->GetLiveCount() == 0 ? "OnKillRequest off the list" : "OnKillRequest");
    Base::OnKillRequest();
  }
  WorkLog* mLog;
  const CEnemySetCtrl* mSets;
  std::string mName;
  bool* mAlive;
};

// Owns the raw storage for one T. Make constructs the work there and links it into a list as a
// created work.
template <class T>
class Placed {
 public:
  template <class... Args>
  T* Make(int list, Args... args) {
    T* work = new (bytes_) T(&alive_, args...);
    CWork::LinkCreated(work, list);
    return work;
  }
  // Does nothing when the work was already destroyed through the lists. Otherwise the work is
  // unlinked first, if its list index is not -1, so that no list keeps a pointer into this
  // storage.
  ~Placed() {
    if (!alive_) return;
    T* work = std::launder(reinterpret_cast<T*>(bytes_));
    if (work->GetListIndex() != -1) gWorkMove.Unlink(work);
    work->~T();
  }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
  bool alive_ = false;
};

TEST_F(BossTest, KillRequestLeavesTheListThenEndsShadowDeathWorksEffectsAfterImagesAndLastTheGauge) {
  rigs::BossPackage package;
  Recording* enemy = MakeQuiet(package.get());
  ASSERT_NE(enemy, nullptr);
  // The boss is not in the room's live list until added here; without this the count would be 0
  // from the start and the suffix in the log would prove nothing.
  room.enemySets.AddEnemy(enemy);
  ASSERT_EQ(room.enemySets.GetLiveCount(), 1);

  // Every work the boss keeps replaced by one that logs its kill request.
  WorkLog log;
  TestWorkPool pool;
  // Ends the works the boss made during set-up, leaving the slots free for the logging ones.
  for (TWorkRef<CWork>& kept : enemy->mKept) kept.Kill();
  // Listed in the expected order of the end. The second death work has slot number 12 yet must go
  // second, so a plain loop from 0 to 12 would end it too late.
  const int slots[13] = {NPD_KEPT_DEATH_EFFECT, NPD_KEPT_DEATH_SECOND, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                         NPD_KEPT_AFTER_IMAGE_A, NPD_KEPT_AFTER_IMAGE_B};
  // Filled in reverse, so that an order taken from the slots' numbers fails.
  for (int i = 12; i >= 0; --i) {
    enemy->Keep(slots[i], pool.Create(&log, "kept " + std::to_string(slots[i]), 9));
  }
  Placed<Logged<CEfcShadow>> shadow;
  Placed<Logged<CUIDCockpit01>> gauge;
  if (CWork* old = enemy->mShadow.Get()) old->RequestKill();
  enemy->mShadow = CWorkRef::Of(shadow.Make(EFC_WORK_LIST, &log, &room.enemySets, std::string("shadow"), 0,
                                            static_cast<IActor*>(enemy), static_cast<const FMATRIX*>(nullptr), 1.0f));
  const float vitality = 3000.0f;
  enemy->mGauge = gauge.Make(UID_WORK_LIST, &log, &room.enemySets, std::string("gauge"), static_cast<SLoadOne*>(nullptr),
                             &vitality, 3000.0f, 0);

  enemy->RequestKill();
  // The order of the end: the live list first (every callee sees the boss gone from it), then the
  // shadow, the two death works, the nine effect works, the two after-images, last the gauge.
  const std::vector<std::string> expected = {
      "shadow:OnKillRequest off the list", "kept 0:OnKillRequest",  "kept 12:OnKillRequest", "kept 1:OnKillRequest",
      "kept 2:OnKillRequest",              "kept 3:OnKillRequest",  "kept 4:OnKillRequest",  "kept 5:OnKillRequest",
      "kept 6:OnKillRequest",              "kept 7:OnKillRequest",  "kept 8:OnKillRequest",  "kept 9:OnKillRequest",
      "kept 10:OnKillRequest",             "kept 11:OnKillRequest", "gauge:OnKillRequest off the list",
  };
  // Comparing the whole list also catches a work that is asked twice or not at all. The kept works
  // come from the pool and log without the suffix, so only the shadow and the gauge witness the
  // emptied live list.
  EXPECT_EQ(log.events, expected);
  EXPECT_TRUE(enemy->mGauge.IsEmpty());
  EXPECT_TRUE(enemy->mShadow.IsEmpty());
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

// Feeds the boss three damaged packages and then records full of arbitrary bytes. Apart from the
// explicit checks, the test passes by running through without a bad access and leaving no enemy
// work behind.
TEST_F(BossTest, DamagedPackagesAndAnyRecordAreReadOnlyInsideTheirBytes) {
  AssertRecorder asserts;
  std::vector<uint8_t> lying = formats::PackageOfItems(rigs::BossItems());
  lying[4] = 0xFF;
  lying[5] = 0xFF;
  std::vector<uint8_t> past = formats::PackageOfItems(rigs::BossItems());
  for (int item = 0; item < 25; ++item) {
    const uint32_t at = 8 + 4 * static_cast<uint32_t>(item);
    // Sets the third byte of each table entry in use. On a little-endian machine that makes the
    // offset at least 0x7F0000, over eight million bytes and far beyond the end of the file.
    // Entries whose low two bytes are zero are left as they are.
    if (past[at] != 0 || past[at + 1] != 0) past[at + 2] = 0x7F;
  }
  std::vector<uint8_t> cut = formats::PackageOfItems(rigs::BossItems());
  // Keeps the first third, so the table survives while data it points to is cut off.
  cut.resize(cut.size() / 3);
  for (const std::vector<uint8_t>* file : {&lying, &past, &cut}) {
    rigs::LoadedEnemyFile loaded(*file, 0);
    Recording* enemy = Make(loaded.get());
    ASSERT_NE(enemy, nullptr);
    // The package with the altered header may still yield a working boss; the other two must be
    // refused.
    if (file != &lying) {
      EXPECT_TRUE(enemy->IsGone());
    }
    world.Frames(2);
    rigs::EffectEnv::EndAllWorks();  // it may have removed itself: its pointer is not touched again
  }
  rigs::BossPackage package;
  // Sixteen seeds from -128 to 127 in steps of 17, covering both ends of the signed byte used as
  // the enemy's id.
  for (int seed = -128; seed < 128; seed += 17) {
    SEnemyCreateData r{};
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (size_t k = 0; k < sizeof r; ++k) bytes[k] = static_cast<uint8_t>(k * 37 + static_cast<size_t>(seed) * 11);
    r.EnemyID = static_cast<int8_t>(seed);
    // Arbitrary bytes could form a NaN or a huge coordinate, so the position is put back at the
    // origin and the other fields are what is tried.
    r.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    Recording* enemy = Recording::Make(&r, package.get());
    ASSERT_NE(enemy, nullptr);
    enemy->Setup();
    world.Frames(2);
    rigs::EffectEnv::EndAllWorks();  // it may have removed itself: its pointer is not touched again
  }
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

}  // namespace
