// Blob shadows: blob counts by type and override, heights from the ground, the camera's eye, the
// fade, the owner's end and the drawing-object block of type 6.
#include "game/effect/CEfcShadow.h"

#include <gtest/gtest.h>

#include "tests/game/effect/EfcWorld.h"
#include "game/world/CDraw.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/HeapUse.h"
#include "rigs/TestActor.h"

namespace {

class CEfcShadowTest : public test::EfcWorld {
 protected:
  void SetUp() override {
    EfcWorld::SetUp();
    Register(EFFECT_KIND_EFFECT, {193, 254, 272});
    view = std::make_unique<rigs::EffectView>();
    // The camera's eye at height 0, looking along +z.
    formats::GridSpec spec;
    spec.min[0] = spec.min[2] = -500.0f;
    spec.min[1] = -500.0f;
    spec.polygons = formats::FloorQuad(-400, -400, 400, 400, -50.0f);
    ASSERT_TRUE(room->SetScenery(formats::WriteCollisionGrid(spec)));
  }
  void TearDown() override {
    view.reset();
    EfcWorld::TearDown();
  }
  void Frames(int n) { env->Frames(n, &view->view); }

  std::unique_ptr<rigs::EffectView> view;
};

TEST_F(CEfcShadowTest, BoneShadowsCarryTheirTypesBlobsOrTheOverride) {
  for (int i = 0; i < PL_FORM_BONES; ++i) live.Bone(i).m[3][1] = -40.0f;
  struct Case {
    int type;
    uint8_t override;
    int blobs;
  };
  for (const Case c : {Case{1, 255, 12}, Case{2, 255, 16}, Case{3, 255, 20}, Case{2, 4, 4}}) {
    CEfcShadow* shadow = EfcShadowCreate(c.type, Player(), 1.0f);
    ASSERT_NE(shadow, nullptr);
    shadow->mOverride = c.override;
    Frames(2);
    EXPECT_EQ(shadow->GetBlobCount(), c.blobs) << c.type;
    EXPECT_NE(shadow->GetBlobEffect(c.blobs), nullptr) << c.type;
    // Blob 1 is scaled by its table entry, 0.8.
    EXPECT_NEAR(static_cast<CEffectBase*>(shadow->GetBlobEffect(1))->mpParentMatrix->m[0][0], 0.8f, 1e-6f);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(CEfcShadowTest, AnotherOwnerThanAPlayerNeedsItsOwnTable) {
  rigs::LiveActor alive(ACTOR_KIND_ENEMY);
  CEfcShadow* shadow = EfcShadowCreate(1, &alive, 1.0f);
  Frames(1);
  EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEfcShadowTest, ABlobAtOrAboveTheEyeIsHidden) {
  CEfcShadow* low = EfcShadowCreateEx(0, Player(), 1.0f, 1, -10.0f);
  CEfcShadow* high = EfcShadowCreateEx(0, Player(), 1.0f, 1, -2.0f);
  Frames(2);
  EXPECT_EQ(low->GetBlobEffect(0)->mHide, 0);
  EXPECT_NEAR(low->mMatrix.m[3][1], -8.0f, 1e-6f);
  EXPECT_EQ(high->GetBlobEffect(0)->mHide, 1);  // 0 is the eye's height
}

TEST_F(CEfcShadowTest, TheOwnersGroundIsFoundEverySixthFrame) {
  Player()->mPos = FVECTOR{0.0f, -30.0f, 0.0f, 1.0f};
  CEfcShadow* shadow = EfcShadowCreate(0, Player(), 2.0f);
  Frames(6);
  EXPECT_NEAR(shadow->mMatrix.m[3][1], -28.0f, 1e-5f);  // still the owner's height + 2
  EXPECT_EQ(shadow->mMatrix.m[0][0], 2.0f);
  Frames(1);
  EXPECT_NEAR(shadow->mMatrix.m[3][1], -48.0f, 1e-5f);  // the floor at -50, + 2
  // A matrix shadow probes under its matrix every frame.
  FMATRIX target;
  Vu0UnitMatrix(&target);
  target.m[3][0] = 100.0f;
  CEfcShadow* follower = EfcShadowCreateAt(4, &target, 1.0f, 0, 0.0f);
  Frames(2);
  EXPECT_NEAR(follower->mMatrix.m[3][1], -48.0f, 1e-5f);
  EXPECT_EQ(follower->mMatrix.m[3][0], 100.0f);
}

TEST_F(CEfcShadowTest, AFadingBlobLosesEightAFrameAndHidesAtSeven) {
  CEfcShadow* shadow = EfcShadowCreateEx(0, Player(), 1.0f, 1, -10.0f);
  shadow->mFade = 1;
  shadow->mFadeAlpha = 23;
  Frames(2);
  EXPECT_EQ(shadow->mFadeAlpha, 15);
  EXPECT_EQ(shadow->GetBlobEffect(0)->mOverrideMode, 3);
  EXPECT_EQ(shadow->GetBlobEffect(0)->mOverrideColour[3], 15);
  EXPECT_EQ(shadow->GetBlobEffect(0)->mHide, 0);
  Frames(1);
  EXPECT_EQ(shadow->mFadeAlpha, 7);
  EXPECT_EQ(shadow->GetBlobEffect(0)->mHide, 1);
}

TEST_F(CEfcShadowTest, AnOwnerThatEndsTakesItsShadow) {
  rigs::TestActor gone;  // a work never run: free
  auto* shadow = static_cast<CEfcShadow*>(EfcShadowCreate(0, &gone, 1.0f));
  Frames(2);
  EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CEfcShadowTest, TypeSixReleasesOnlyADrawingObjectThatWasBuilt) {
  const rigs::HeapUse before = rigs::HeapUse::Now();
  CEfcShadow* unbuilt = EfcShadowCreate(6, Player(), 1.0f);
  CEfcShadow* built = EfcShadowCreate(6, Player(), 1.0f);
  Frames(1);
  ASSERT_NE(unbuilt->mpDrawBlock, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(unbuilt->mpDrawBlock)[100], 0);
  CDraw* draw = built->MakeDraw();
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(built->MakeDraw(), draw);
  unbuilt->RequestKill();
  built->RequestKill();
  Frames(2);
  // Both went with their blocks (the works themselves may not be read any more).
  const rigs::HeapUse after = rigs::HeapUse::Now();
  EXPECT_TRUE(after.NoMoreThan(before)) << after.Text() << " against " << before.Text();
}

// Without the blob effects registered, a bone shadow's set-up fails at its first blob: it ends,
// and ending touches only the blobs it had made.
class CEfcShadowWithoutBlobsTest : public test::EfcWorld {};

TEST_F(CEfcShadowWithoutBlobsTest, ABoneShadowWhoseBlobCannotBeMadeEnds) {
  rigs::EffectView view;
  for (int type : {1, 3}) {
    CEfcShadow* shadow = EfcShadowCreate(type, Player(), 1.0f);
    ASSERT_NE(shadow, nullptr);
    env->Frames(1, &view.view);
    EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED) << type;
    EXPECT_EQ(shadow->GetBlobEffect(1), nullptr) << type;
    env->Frames(1, &view.view);
  }
}

TEST_F(CEfcShadowTest, AnUnknownTypeIsReported) {
  AssertRecorder asserts;
  CEfcShadow* shadow = EfcShadowCreate(7, Player(), 1.0f);
  Frames(1);
  EXPECT_TRUE(asserts.From("game/CEfcShadow"));
  EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

}  // namespace
