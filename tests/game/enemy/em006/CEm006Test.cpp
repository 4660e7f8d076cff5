/*
 * Runs enemy 24 and its shot in a simulated world, together with checks on the neighbouring body
 * enemies 20 and 25. A test builds a package in memory, creates the enemy from a record and that
 * package, lets Setup bind the models, then steps world.Frames and reads the enemy's fields. Death
 * timings are counted in calls: the first frame after SetReaction runs counter 0, so N frames
 * cover counters 0 to N-1. Packages are locals of a test or of one loop pass, so enemies are
 * normally killed and given a frame or two to go before the data they were made from is released.
 */
#include "game/enemy/em006/CEm006.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "game/enemy/CNonPlayerDeathEffect.h"
#include "game/enemy/em005/CEm005.h"
#include "game/enemy/em007/CEm007.h"
#include "high/model/CModel.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/BodyEnemyPackage.h"
#include "formats/CollisionWriter.h"
#include "formats/TexturePackageWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/RecordingEnemy.h"

namespace {

// Enemy 24 writing down its rewards and reactions.
class Recording : public test::RecordingEnemy<CEm006> {
 public:
  // Goes through CreateBody rather than CreateFrom so that the object made is a Recording and not
  // a plain CEm006. The bone count is the sum of three groups, 23 for the body, 6 for the second
  // model and 6 for the next, 35 in total; the joint limit test below steps over these borders.
  static Recording* Make(SEnemyCreateData* record, SLoadOne* load) {
    return CEm006Body::CreateBody<Recording>(record, load->data, load, 23 + 6 + 6);
  }
};

// The members are built in the order world, room, quiet and destroyed in reverse, so the world is
// there before the room and outlasts it. Enemies from MakeRecording hold a pointer to quiet, which
// therefore has to be a fixture member and not a local of that method.
struct Em006BodyTest : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    // Pairs of effect kind and number. The shot tests count two of them through ShotEffects: 447
    // is the trail that exists while a shot flies, 275 the burst it leaves on a hit.
    world.RegisterEffects({{3, 447}, {3, 275}, {3, 105}, {3, 132}});
  }
  SEnemyCreateData Record(int id) {
    SEnemyCreateData r = rigs::EnemyRecord(id, 100.0f, 0.0f, 50.0f);
    // A quarter turn, 0x4000 of 0x10000, which faces +x. The shot tests rely on it: a shot's
    // sideways travel shows up in x alone, starting near x = 100.
    r.RotY = 0x4000;
    return r;
  }
  // Creates through the real factory and runs Setup, which can mark the enemy as gone without the
  // pointer becoming null; callers check both. The record is a local, so the enemy must have taken
  // what it needs from it by the time this returns.
  CEm006* Make(int id, SLoadOne* load) {
    SEnemyCreateData r = Record(id);
    auto* enemy = static_cast<CEm006*>(CEm006::CreateFrom(&r, load));
    if (enemy != nullptr) enemy->Setup();
    return enemy;
  }
  Recording* MakeRecording(SLoadOne* load) {
    SEnemyCreateData r = Record(24);
    Recording* enemy = Recording::Make(&r, load);
    if (enemy != nullptr) {
      enemy->Setup();
      // Replaced after Setup, because a set-up enemy has mpCom pointing at its own mCom, as the
      // first test checks. From here on the test alone starts reactions. Whatever Setup recorded
      // stays in the list, so tests that compare reactions clear it first.
      enemy->mpCom = &quiet;
    }
    return enemy;
  }
  // The body's shot of `kind` (0 level, 1 falling), fired once the body has run a frame.
  CEm006Shl00* Shot(Recording* enemy, int kind) {
    world.Frames(1);
    auto* shell = static_cast<CEm006Shl00*>(CEm006Shl00::Create(enemy, enemy->mpJointWork, kind));
    if (shell != nullptr) shell->Setup();
    return shell;
  }
  int ShotEffects(int no) {
    int n = 0;
    // Counts the effects that exist at this moment, not those ever made, so an effect that has
    // ended drops out of the result.
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.no == no ? 1 : 0;
    return n;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::RigCom quiet;
};

TEST_F(Em006BodyTest, SetUpHangsTheSecondModelOnBone14AndCarriesTheThirdOnBone9) {
  rigs::BodyEnemyPackage package(6);
  CEm006* enemy = Make(24, package.get());
  ASSERT_NE(enemy, nullptr);
  ASSERT_FALSE(enemy->IsGone());
  EXPECT_EQ(enemy->mClass, 6);
  EXPECT_EQ(enemy->mpCom, static_cast<ICom*>(&enemy->mCom));
  EXPECT_EQ(enemy->mSubPresent[0], 1);
  EXPECT_EQ(enemy->mSubJoint[0], 14);
  EXPECT_NE(enemy->mDrawSub[0].IsModelSet(), 0);
  EXPECT_NE(enemy->mDrawExtra.IsModelSet(), 0);
  EXPECT_EQ(enemy->mExtraShown, 1);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(enemy->mBodyScale[k], 1.3f);
  // One row per colour record, as colourA, alphaA, colourB, alphaB. The palette test below expects
  // these same values packed into words.
  const SEmColour expected[2] = {{0x000000, 0, 0x648782, 20}, {0x1E1400, 25, 0x554100, 70}};
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(enemy->Colour(r).colourA, expected[r].colourA);
    EXPECT_EQ(enemy->Colour(r).alphaA, expected[r].alphaA);
    EXPECT_EQ(enemy->Colour(r).colourB, expected[r].colourB);
    EXPECT_EQ(enemy->Colour(r).alphaB, expected[r].alphaB);
  }
  EXPECT_EQ(enemy->mDamageParam.calc.hp, 1500.0f);
  EXPECT_EQ(enemy->mPos.x, 100.0f);
  EXPECT_EQ(enemy->Yaw16(), 0x4000);
  // The attach offset of the third model.
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][0], -15.0f, 1e-4f);
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][1], -61.3994f, 1e-3f);
  EXPECT_NEAR(enemy->mExtraMatrix.m[3][2], -18.9327f, 1e-3f);
  world.Frames(2);
  EXPECT_FALSE(enemy->IsGone());
  enemy->RequestKill();
  world.Frames(1);
}

// The spawner's and enemies 24 and 25 bind their body (and enemy 24 its second model) with the
// texture flag: the colour records of the set-up and of the deaths tint the model's palettes.
TEST_F(Em006BodyTest, TheColourRecordsTintTheBodyAndSecondModelPalettes) {
  using Words = std::pair<uint32_t, uint32_t>;
  // Replaces item 0 of the normal package with a real texture package, so that the model has
  // palettes whose tint can be read back.
  auto textured = [](int kind) {
    std::vector<formats::ItemBytes> items = rigs::BodyEnemyItems(kind);
    items[0] = formats::SolidTexturePackage(4, 0x80808080);
    return items;
  };
  {
    rigs::LoadedEnemyFile package(formats::PackageOfItems(textured(5)), 0);
    SEnemyCreateData r = Record(20);
    CNonPlayer* made = CEm005::CreateFrom(&r, package.get());
    ASSERT_NE(made, nullptr);
    auto* spawner = static_cast<CEm005*>(made);
    spawner->Setup();
    ASSERT_FALSE(spawner->IsGone());
    // A palette word holds the alpha in its top byte and the colour in the lower three. Here 0x3C
    // is alpha 60 over colour 0, and the second word is alpha 0 over 0x002800.
    EXPECT_EQ(rigs::PaletteWords(spawner->mDrawBody, 0), Words(0x3C000000u, 0x00002800u));
    EXPECT_EQ(rigs::PaletteWords(spawner->mDrawBody, 3), Words(0, 0));
    spawner->RequestKill();
    world.Frames(2);
  }
  {
    rigs::LoadedEnemyFile package(formats::PackageOfItems(textured(6)), 0);
    CEm006* enemy = Make(24, package.get());
    ASSERT_NE(enemy, nullptr);
    ASSERT_FALSE(enemy->IsGone());
    for (CDraw* draw : {&enemy->mDrawBody, &enemy->mDrawSub[0]}) {
      // The set-up records packed: {0x000000, 0, 0x648782, 20} gives 0x00000000 and 0x14648782,
      // since 20 is 0x14. Record 1 has alphas 25 and 70, 0x19 and 0x46, in front of 0x1E1400 and
      // 0x554100. The body and the second model must carry the same words.
      EXPECT_EQ(rigs::PaletteWords(*draw, 0), Words(0x00000000u, 0x14648782u));
      EXPECT_EQ(rigs::PaletteWords(*draw, 1), Words(0x191E1400u, 0x46554100u));
    }
    enemy->RequestKill();
    world.Frames(2);
  }
  {
    rigs::LoadedEnemyFile package(formats::PackageOfItems(textured(7)), 0);
    SEnemyCreateData r = Record(25);
    auto* enemy = static_cast<CEm007*>(CEm007::CreateFrom(&r, package.get()));
    ASSERT_NE(enemy, nullptr);
    enemy->Setup();
    ASSERT_FALSE(enemy->IsGone());
    enemy->mpCom = &quiet;
    enemy->SetReaction(999, &enemy->mPos);
    world.Frames(2);  // the burst death's second call: the dead colours in full
    EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 0), Words(0x8022242Bu, 0x6E546777u));
    EXPECT_EQ(rigs::PaletteWords(enemy->mDrawBody, 1), Words(0x80637B8Bu, 0x6E294051u));
    enemy->RequestKill();
    world.Frames(2);
  }
}

TEST_F(Em006BodyTest, TheSkeletonAndTheBodyVolumesGrowWithTheBodysHeight) {
  // The package's body sphere has radius 100; the spawner stands 1.2 high, enemy 24 1.3.
  const struct {
    int kind, id;
    float radius;
  } cases[] = {{5, 20, 120.0f}, {6, 24, 130.0f}};
  for (const auto& c : cases) {
    rigs::BodyEnemyPackage package(c.kind);
    SEnemyCreateData r = Record(c.id);
    CNonPlayer* made = c.kind == 5 ? CEm005::CreateFrom(&r, package.get()) : CEm006::CreateFrom(&r, package.get());
    auto* enemy = static_cast<CEm006Body*>(made);
    ASSERT_NE(enemy, nullptr);
    enemy->Setup();
    CCollision* body = enemy->mCollision.GetVolume(0);
    ASSERT_NE(body, nullptr) << c.id;
    // No frame has run yet, so the world sphere is brought up to date by hand before its radius is
    // read.
    body->Update();
    EXPECT_FLOAT_EQ(body->mWorld.sphere.radius, c.radius) << "enemy " << c.id;
    // A frame later the skeleton carries the same size from its root down.
    world.Frames(1);
    const FMATRIX& root = *enemy->mpJointWork[0]->mpWorld;
    const FVECTOR up{root.m[1][0], root.m[1][1], root.m[1][2], 0.0f};
    // Turning the enemy leaves the length of a matrix row unchanged, so the length of row 1 is the
    // height scale alone: 120 / 100 = 1.2 for enemy 20 and 130 / 100 = 1.3 for enemy 24.
    EXPECT_NEAR(Vu0Length(&up), c.radius / 100.0f, 1e-4f) << "enemy " << c.id;
    enemy->RequestKill();
    world.Frames(2);
  }
}

TEST_F(Em006BodyTest, MissingModelsRemoveTheEnemyAnUnknownIdOnlyReports) {
  // Items 1 and 3 are the body and the second model, the same slots the joint limit test replaces.
  // With one of these three items left out, creation still returns an object, and the failure
  // shows as IsGone after Setup.
  for (const int omit : {1, 3, 26}) {
    SCOPED_TRACE(omit);
    rigs::BodyEnemyPackage package(6, omit);
    CEm006* enemy = Make(24, package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
  }
  rigs::BodyEnemyPackage package(6);
  AssertRecorder asserts;
  // An id without set-up data is reported but the enemy stays: it gets no second model and keeps
  // scale 1.0 instead of 1.3. The recorder has to exist before this call, because the report is
  // made during it.
  CEm006* enemy = Make(30, package.get());
  ASSERT_NE(enemy, nullptr);
  EXPECT_FALSE(enemy->IsGone());
  ASSERT_GE(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "false");
  EXPECT_EQ(asserts.reports[0].file, "game/CEm006");
  EXPECT_EQ(asserts.reports[0].line, 300);
  EXPECT_EQ(enemy->mSubPresent[0], 0);
  EXPECT_EQ(enemy->mBodyScale[1], 1.0f);
  enemy->RequestKill();
  world.Frames(2);
  // The count also covers the three enemies from the loop, which were gone after Setup but had no
  // frame of their own to be cleared away in.
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(Em006BodyTest, AModelWithMoreJointsThanItsBoneGroupRemovesTheEnemyWithAReport) {
  // Each joint count is one more than a limit from the 23 + 6 + 6 layout: 24 > 23 runs into the
  // second model's bones, 36 > 35 leaves the array, and 7 > 6 runs into the third group.
  struct Case {
    const char* what;
    int item, joints;
  } cases[] = {
      {"a body that would take the second model's bones", 1, 24},
      {"a body past every bone", 1, 36},
      {"a second model that would take the next group's", 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<formats::ItemBytes> items = rigs::BodyEnemyItems(6);
    items[c.item] = formats::ChainModel(c.joints, 2);
    rigs::LoadedEnemyFile package(formats::PackageOfItems(items), 0);
    AssertRecorder asserts;
    CEm006* enemy = Make(24, package.get());
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(enemy->IsGone());
    bool reported = false;
    // Searches the whole list, so other reports made during the same Setup do not disturb the
    // check.
    for (const AssertReport& r : asserts.reports) reported |= r.expr == "joints <= bones" && r.file == "game/CEm006";
    EXPECT_TRUE(reported);
  }
  world.Frames(2);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(Em006BodyTest, BurstDeathRemovesOnThe71stCallWhateverTheRate) {
  // Both rates must give the same call numbers: the death counts calls and does not scale by the
  // frame rate. 1 + 69 = 70 calls leave the enemy in place without a reward, and the 71st gives
  // the reward and removes it.
  for (const float rate : {1.0f, 0.25f}) {
    SCOPED_TRACE(rate);
    rigs::EnemyWorld::SetRate(rate);
    rigs::BodyEnemyPackage package(6);
    Recording* enemy = MakeRecording(package.get());
    ASSERT_NE(enemy, nullptr);
    enemy->reactions.clear();
    enemy->SetReaction(999, nullptr);
    world.Frames(1);
    const std::vector<int32_t> first{999, 105, 40, 200, 202, 203, 201, 205, 204, 206};
    ASSERT_GE(enemy->reactions.size(), first.size());
    // Compares the first ten entries and allows more after them. The order matters as well: the
    // death's own number comes first, then the reactions it triggers.
    EXPECT_EQ(std::vector<int32_t>(enemy->reactions.begin(), enemy->reactions.begin() + 10), first);
    for (int g = 0; g < NPD_PART_GROUPS; ++g) EXPECT_EQ(enemy->mPartFadeValue[g], 64) << g;
    world.Frames(69);
    EXPECT_FALSE(enemy->IsGone());
    EXPECT_EQ(enemy->drops, 0);
    world.Frames(1);
    EXPECT_TRUE(enemy->IsGone());
    EXPECT_EQ(enemy->drops, 1);
    world.Frames(2);
  }
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 0);
}

TEST_F(Em006BodyTest, BurnDeathRewardsAt70BurstsAt90AndRemovesAt200) {
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  // The frame blocks below add up to the death's length: 70 + 1 + 19 + 1 + 109 = 200 frames cover
  // counters 0 to 199, and one more runs counter 200, which removes the enemy. The reward given at
  // 70 must not be repeated there, so drops is still 1 at the end.
  enemy->SetReaction(995, nullptr);
  world.Frames(70);  // counters 0..69
  EXPECT_EQ(enemy->drops, 0);
  enemy->reactions.clear();
  world.Frames(1);  // 70
  EXPECT_EQ(enemy->drops, 1);
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{105, 40}));
  world.Frames(19);  // 71..89
  EXPECT_EQ(enemy->mPartFadeOn[0], 0);
  enemy->reactions.clear();
  world.Frames(1);  // 90
  EXPECT_EQ(enemy->reactions, (std::vector<int32_t>{200, 103, 202, 203, 201, 103, 205, 204, 103, 206}));
  EXPECT_EQ(enemy->mPartFadeOn[5], 1);
  world.Frames(109);  // 91..199
  EXPECT_FALSE(enemy->IsGone());
  world.Frames(1);
  EXPECT_TRUE(enemy->IsGone());
  EXPECT_EQ(enemy->drops, 1);
  world.Frames(2);
}

TEST_F(Em006BodyTest, GroupFadeTakesTheWholeBodyAndSecondModel128Then64ThenHides) {
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(999, nullptr);
  CModel* body = enemy->mDrawBody.GetModel();
  CModel* second = enemy->mDrawSub[0].GetModel();
  // The fade is checked one call at a time. After the first call the value is 64 and after the
  // second it is 0, yet the parts still count as visible; the third call hides them and clears the
  // fade flag.
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeValue[0], 64);
  EXPECT_TRUE(body->IsPartVisible(20));
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeValue[0], 0);
  EXPECT_TRUE(second->IsPartVisible(1));
  world.Frames(1);
  EXPECT_EQ(enemy->mPartFadeOn[0], 0);
  for (int part = 0; part < formats::SIMPLE_ENEMY_BODY_PARTS; ++part) EXPECT_FALSE(body->IsPartVisible(part)) << part;
  EXPECT_FALSE(second->IsPartVisible(0));
  EXPECT_FALSE(second->IsPartVisible(1));
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(Em006BodyTest, VanishLeavesTheTwoModelGhostFor64FramesOfSpeed) {
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  enemy->SetReaction(998, nullptr);
  world.Frames(1);
  EXPECT_NE(dynamic_cast<CNonPlayerDeathEffect2*>(enemy->GetKept(NPD_KEPT_DEATH_SECOND)), nullptr);
  EXPECT_EQ(enemy->GetKept(NPD_KEPT_DEATH_EFFECT), nullptr);
  // 1 + 63 = 64 frames leave the ghost's sequence active, and the 65th ends it. The enemy itself
  // is not removed by that, so the test has to kill it.
  world.Frames(63);
  EXPECT_TRUE(enemy->IsSequenceActive(NPD_SEQ_DEATH_EFFECT));
  world.Frames(1);
  EXPECT_FALSE(enemy->IsSequenceActive(NPD_SEQ_DEATH_EFFECT));
  EXPECT_FALSE(enemy->IsGone());
  enemy->RequestKill();
  world.Frames(1);
}

// ---- The shot ----

TEST_F(Em006BodyTest, FallingShotDrops42Point5AndCrosses30AFrameAndEndsAt60WithoutABurst) {
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  // The shot is still there after 1 + 1 + 59 = 61 frames counted from its creation and is gone
  // after the 62nd. No effect 275 may exist then, because running out of flight time is not a hit.
  CEm006Shl00* shell = Shot(enemy, 1);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(ShotEffects(447), 1);
  // The owner may go: the shot keeps nothing of it but its position and yaw.
  enemy->RequestKill();
  world.Frames(1);  // the collision starts
  EXPECT_EQ(shell->mCollision.GetAttackStatus(), &kEm006AttackStatus[9]);
  // Taken after the frame that starts the collision, so the difference measures exactly one frame
  // of movement.
  const FVECTOR start = shell->mPos;
  world.Frames(1);
  EXPECT_NEAR(shell->mPos.y - start.y, -42.5f, 1e-3f);
  EXPECT_NEAR(std::hypot(shell->mPos.x - start.x, shell->mPos.z - start.z), 30.0f, 1e-3f);
  EXPECT_NEAR(shell->mPos.x - start.x, 30.0f, 1e-3f);  // yaw 0x4000 faces +x
  world.Frames(59);  // the 60th frame of flight ends it
  EXPECT_FALSE(shell->IsGone());
  world.Frames(1);
  EXPECT_TRUE(shell->IsGone());
  EXPECT_EQ(ShotEffects(275), 0);
  EXPECT_EQ(ShotEffects(447), 0);  // its trail goes with it
}

TEST_F(Em006BodyTest, LevelShotBurstsOnItsHit) {
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  CEm006Shl00* shell = Shot(enemy, 0);
  ASSERT_NE(shell, nullptr);
  EXPECT_NEAR(shell->mVelocity.x, 42.5f, 1e-3f);
  EXPECT_NEAR(shell->mVelocity.y, 0.0f, 1e-6f);
  world.Frames(3);
  // Reports the hit by hand with null for all three arguments, so the burst must not depend on
  // them. Effect 275 has to exist as soon as the call returns, before another frame runs.
  shell->AttackHit(nullptr, nullptr, nullptr);
  EXPECT_TRUE(shell->IsGone());
  EXPECT_EQ(ShotEffects(275), 1);
  world.Frames(1);
  enemy->RequestKill();
  world.Frames(1);
}

TEST_F(Em006BodyTest, ALevelShotBurstsOnAWall) {
  // A wall across its way 300 ahead (both faces), in the room's scenery.
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  const formats::Corner a{400, -500, -500}, b{400, 500, -500}, c{400, 500, 500}, d{400, -500, 500};
  // Two triangles make up the square at x = 400, and each is listed again with its corners in the
  // opposite order.
  grid.polygons = {{a, b, c}, {a, c, d}, {a, c, b}, {a, d, c}};
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  CEm006Shl00* shell = Shot(enemy, 0);
  ASSERT_NE(shell, nullptr);
  int frames = 0;
  // Steps the frame by hand so that the room's collision pass encloses the move: BeginFrame, move,
  // EndFrame, and then the rest of the frame. At 42.5 a frame the 300 to the wall take about 7
  // frames, well under the 15 allowed below; the limit of 70 ends the loop if the shot does not
  // go.
  for (; frames < 70 && !shell->IsGone(); ++frames) {
    room.collisionGame.BeginFrame();
    world.MovePass();
    room.collisionGame.EndFrame();
    world.PostMoveAndDraw();
  }
  EXPECT_TRUE(shell->IsGone());
  EXPECT_LT(frames, 15) << "it met the wall, not the end of its flight";
  EXPECT_LT(shell->mPos.x, 400.0f) << "it did not pass through";
  EXPECT_EQ(ShotEffects(275), 1) << "the burst";
  enemy->RequestKill();
  world.Frames(2);
}

}  // namespace

// ---- Damaged input ----

namespace {

// Any kind other than 5 or 6 is made as a CEm007; the callers pass 5 to 7.
CNonPlayer* CreateKind(int kind, SEnemyCreateData* record, SLoadOne* load) {
  switch (kind) {
    case 5: return CEm005::CreateFrom(record, load);
    case 6: return CEm006::CreateFrom(record, load);
    default: return CEm007::CreateFrom(record, load);
  }
}

// Enemy 24's damage rates are 95 for attack class 2 and 105 for class 3: a slash of class 3 that
// does damage leaves the material's marks beside its spark (the first placed once on joint 1, the
// second following it), a slash of class 2 only the spark.
TEST_F(Em006BodyTest, AHitOfAMaterialRatedAbove100LeavesTheMaterialsMarks) {
  world.RegisterEffects({{3, 28}, {3, 534}, {3, 707}, {3, 18}, {3, 303}});
  rigs::BodyEnemyPackage package(6);
  Recording* enemy = MakeRecording(package.get());
  ASSERT_NE(enemy, nullptr);
  const FMATRIX* joint1 = enemy->mpJointWork[1]->mpWorld;
  using Made = std::tuple<int, int, const FMATRIX*, const FMATRIX*>;  // kind, number, follows, starts on
  const struct {
    uint8_t attackClass;
    std::vector<Made> marks;
  } cases[] = {
      {2, {{3, 28, nullptr, joint1}}},
      {3, {{3, 28, nullptr, joint1}, {3, 18, nullptr, joint1}, {3, 303, joint1, nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attackClass));
    // Remembers the effects that exist before the hit, by address, so that marks left by the
    // previous case are not counted again in this one.
    std::vector<const CEffectBase*> before;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) before.push_back(e.work);
    SAttackStatus status{};
    status.attackClass = c.attackClass;
    // Far below the 1500 hit points the enemy starts with, so neither hit sets off a death with
    // effects of its own.
    status.damage = 1.0f;
    status.sparkDirection = 0;  // a slash of attack type 0
    const FVECTOR hit{100.0f, 100.0f, 50.0f, 1.0f};
    enemy->Damage(&status, room.player.get(), &hit);
    std::vector<Made> made;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) {
      if (std::find(before.begin(), before.end(), e.work) == before.end()) {
        made.emplace_back(e.kind, e.no, e.follows, e.startsOn);
      }
    }
    // Compares order as well as content: the spark first, then the marks. The matrices are
    // compared by address, so a mark has to refer to joint 1's own world matrix and not to one
    // with equal values.
    EXPECT_EQ(made, c.marks);
  }
}

TEST_F(Em006BodyTest, DamagedPackagesAndAnyRecordAreReadOnlyInsideTheirBytes) {
  AssertRecorder asserts;
  for (int kind = 5; kind <= 7; ++kind) {
    SCOPED_TRACE(kind);
    const int id = kind == 5 ? 20 : kind == 6 ? 24 : 25;
    std::vector<uint8_t> lying = formats::PackageOfItems(rigs::BodyEnemyItems(kind));
    // Three kinds of damage follow: lying has two header bytes in front of the item table
    // overwritten, past has its table entries pointing beyond the data, and cut keeps the first
    // third of the file.
    lying[4] = 0xFF;
    lying[5] = 0xFF;
    std::vector<uint8_t> past = formats::PackageOfItems(rigs::BodyEnemyItems(kind));
    for (int item = 0; item < 42; ++item) {
      const uint32_t at = 8 + 4 * static_cast<uint32_t>(item);
      // Entries are four bytes each from byte 8, so item 3 is at 20. Setting the third byte to
      // 0x7F makes a little-endian offset of at least 0x7F0000, or 8323072, far past the end.
      // Entries whose low two bytes are zero are left as they are.
      if (past[at] != 0 || past[at + 1] != 0) past[at + 2] = 0x7F;
    }
    std::vector<uint8_t> cut = formats::PackageOfItems(rigs::BodyEnemyItems(kind));
    cut.resize(cut.size() / 3);
    for (const std::vector<uint8_t>* file : {&lying, &past, &cut}) {
      rigs::LoadedEnemyFile loaded(*file, 0);
      SEnemyCreateData r = Record(id);
      CNonPlayer* enemy = CreateKind(kind, &r, loaded.get());
      ASSERT_NE(enemy, nullptr);
      enemy->Setup();
      // The overwritten header may still leave usable items, so for that file either outcome is
      // accepted; the other two must remove the enemy.
      if (file != &lying) {
        EXPECT_TRUE(enemy->IsGone());
      }
      world.Frames(2);
      rigs::EffectEnv::EndAllWorks();  // it may have removed itself: its pointer is not touched again
    }
    // Records of every byte pattern, whatever id they name.
    rigs::BodyEnemyPackage package(kind);
    // Steps of 17 from -128 give 16 seeds and end exactly on 127, so both ends of the int8_t id
    // range are tried. The seed 25 is among them, the id that CEm007 does know.
    for (int seed = -128; seed < 128; seed += 17) {
      SEnemyCreateData r{};
      auto* bytes = reinterpret_cast<uint8_t*>(&r);
      // The sum wraps and its low byte is kept, which also works for negative seeds: seed -128
      // gives -1408, so byte 0 is 128 and byte 1 is 165.
      for (size_t k = 0; k < sizeof r; ++k) bytes[k] = static_cast<uint8_t>(k * 37 + static_cast<size_t>(seed) * 11);
      r.EnemyID = static_cast<int8_t>(seed);
      // Written after the fill, since arbitrary bytes read as floats could be NaN or huge. The
      // other fields, apart from the id, keep their raw pattern.
      r.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      CNonPlayer* enemy = CreateKind(kind, &r, package.get());
      ASSERT_NE(enemy, nullptr);
      enemy->Setup();
      world.Frames(2);
      rigs::EffectEnv::EndAllWorks();  // it may have removed itself: its pointer is not touched again
    }
  }
}

}  // namespace
