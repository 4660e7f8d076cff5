// After-image trails: the alpha law of Restart and the fade, the one-shot end, sampling and the
// history snap, the ribbon's curve sizes, the tables by scene kind, and the model trails.
#include "game/effect/CAfterImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/CAppli.h"
#include "high/effect/CEffectMgr.h"
#include "high/model/MdlFile.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "rigs/ModelFixture.h"

namespace {

class CAfterImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = std::make_unique<rigs::EffectEnv>();
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    Vu0UnitMatrix(&matrix);
  }
  void TearDown() override {
    env.reset();
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
  }

  // Runs frames, calling Restart before each when asked; the alphas after each frame.
  std::vector<int> Run(CAfterImage* trail, int frames, bool restart) {
    std::vector<int> alphas;
    for (int i = 0; i < frames; ++i) {
      if (restart) trail->Restart();
      env->Frame();
      alphas.push_back(trail->GetAlpha());
    }
    return alphas;
  }

  // The ghost model 34 of record 0 (or another number): a two-joint chain with one part.
  void RegisterModel(int16_t id = 34) {
    model = formats::WriteModel(formats::ChainSpec(2));
    ASSERT_TRUE(MdlRelocMod(model.bytes.data(), static_cast<uint32_t>(model.bytes.size())));
    textures = formats::SolidTexturePackage(1, 0x80808080u);
    ASSERT_TRUE(gEffectModelMgr.Register(id, model.bytes.data(), textures.data(), static_cast<uint32_t>(textures.size())));
  }

  std::unique_ptr<rigs::EffectEnv> env;
  FMATRIX matrix;
  formats::MdlBytes model;
  std::vector<uint8_t> textures;
};

TEST_F(CAfterImageTest, ATrailNeverRestartedIsNeverDrawn) {
  CAfterImage* trail = CAfterImage::Create(5, &matrix);
  ASSERT_NE(trail, nullptr);
  for (int i = 0; i < 20; ++i) {
    env->Frame();
    EXPECT_FALSE(trail->IsDrawRequested()) << i;
    EXPECT_EQ(trail->GetAlpha(), 0);
  }
  EXPECT_NE(trail->mRateMask & AFTERIMAGE_RATE_BIT, 0u);
}

TEST_F(CAfterImageTest, RestartRaisesTheAlphaByItsStepAndTheFadeTakesItBackAfterTheLife) {
  RegisterModel();
  // Record 0: step 16 to 128, life 3, end alpha 0.
  CAfterImage* trail = CAfterImage::Create(0, &matrix);
  ASSERT_NE(trail, nullptr);
  env->Frame();  // the first frame runs the set-up
  EXPECT_EQ(Run(trail, 9, true), (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 128}));
  EXPECT_TRUE(trail->IsDrawRequested());
  // Full while the age since the last Restart stays within the life, then eight frames down to the
  // end alpha, where a lasting trail waits, undrawn.
  EXPECT_EQ(Run(trail, 12, false), (std::vector<int>{128, 128, 112, 96, 80, 64, 48, 32, 16, 0, 0, 0}));
  EXPECT_FALSE(trail->IsDrawRequested());
  EXPECT_EQ(trail->GetLifeState(), WORK_STATE_RUNNING);
}

TEST_F(CAfterImageTest, AOneShotTrailEndsWhenItsAlphaReachesTheEndAlpha) {
  // Record 3: step 4 to 24, life 5, end alpha 8.
  CAfterImage* trail = CAfterImage::CreateEx(3, &matrix, 1);
  env->Frame();
  Run(trail, 6, true);
  ASSERT_EQ(trail->GetAlpha(), 24);
  const std::vector<int> fade = Run(trail, 7, false);
  EXPECT_EQ(fade, (std::vector<int>{24, 24, 24, 24, 20, 16, 12}));
  EXPECT_EQ(trail->GetLifeState(), WORK_STATE_RUNNING);
  Run(trail, 1, false);
  EXPECT_EQ(trail->GetAlpha(), 8);
  EXPECT_EQ(trail->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CAfterImageTest, ARibbonOfTwelveSegmentsAndThreeSubdivisionsHas45PointsAnd88Triangles) {
  CAfterImage* trail = CAfterImage::Create(5, &matrix);
  env->Frame();
  ASSERT_NE(trail->GetRibbon(), nullptr);
  EXPECT_EQ(trail->GetRibbon()->curvePoints, 45);
  EXPECT_EQ(trail->GetRibbon()->triangles, 88);
  // Weights of step 1 of 4: t = 1/4.
  EXPECT_FLOAT_EQ(trail->GetRibbon()->weights[1][0], 0.5625f);
  EXPECT_FLOAT_EQ(trail->GetRibbon()->weights[1][1], 0.375f);
  EXPECT_FLOAT_EQ(trail->GetRibbon()->weights[1][2], 0.0625f);
}

TEST_F(CAfterImageTest, RestartAtStrengthKeepsTheHistoryAfterTheFadeItSnapsToTheMatrix) {
  // Record 5: edges (-15, 0, 0) and (30, 0, 0), a sample every frame.
  CAfterImage* trail = CAfterImage::Create(5, &matrix);
  env->Frame();
  Run(trail, 3, true);
  matrix.m[3][2] = 100.0f;
  Run(trail, 1, true);
  const SAfterImageRibbon& r = *trail->GetRibbon();
  EXPECT_EQ(r.samples[0][0].z, 100.0f);
  EXPECT_EQ(r.samples[1][0].z, 0.0f);  // the old place stays in the history
  // Faded out, a Restart at another place leaves no streak from the old one.
  Run(trail, 12, false);
  matrix.m[3][2] = 500.0f;
  trail->Restart();
  for (int i = 0; i <= r.segments + 1; ++i) {
    EXPECT_EQ(r.samples[i][0].z, 500.0f) << i;
    EXPECT_EQ(r.samples[i][1].x, 30.0f) << i;
  }
}

TEST_F(CAfterImageTest, SamplesShiftOnlyOnceTheIntervalHasPassed) {
  // Record 9: a sample every 6 frames.
  CAfterImage* trail = CAfterImage::Create(9, &matrix);
  env->Frame();
  Run(trail, 1, true);
  const SAfterImageRibbon& r = *trail->GetRibbon();
  for (int frame = 1; frame <= 7; ++frame) {
    matrix.m[3][0] = static_cast<float>(frame);
    Run(trail, 1, true);
    // The current sample follows every frame; the history moves on the frame the timer exceeds 6.
    EXPECT_EQ(r.samples[0][0].x, static_cast<float>(frame));
    EXPECT_EQ(r.samples[1][0].x, frame < 6 ? 0.0f : 5.0f) << frame;
  }
}

TEST_F(CAfterImageTest, TheCutsceneTableServesOtherScenes) {
  AssertRecorder asserts;
  gAppli.mSceneKind = SCENE_KIND_DEMO;
  EXPECT_EQ(CAfterImage::Create(9, &matrix), nullptr);
  CAfterImage* trail = CAfterImage::Create(2, &matrix);
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->mpTable, AfterImageDemoTable);
  EXPECT_EQ(trail->Param().rgb[0], 128);
  EXPECT_EQ(trail->Param().edgeA[2], -81.0f);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(CAfterImageTest, AModelTrailPlacesNoMoreCopiesThanTheModelHasParts) {
  RegisterModel();
  CAfterImage* trail = CAfterImage::Create(0, &matrix);
  env->Frame();
  ASSERT_EQ(trail->GetLifeState(), WORK_STATE_RUNNING);
  CModel* instance = trail->GetDraw().GetModel();
  ASSERT_EQ(instance->GetPartNum(), 1);
  matrix.m[3][0] = 40.0f;
  trail->Restart();
  env->Frame();
  trail->Draw();
  // The one part carries the current matrix; the second joint's matrix is left alone.
  EXPECT_EQ(instance->GetWorldMatrices()[0].m[3][0], 40.0f);
  EXPECT_NE(instance->GetWorldMatrices()[1].m[3][0], 40.0f);
}

// A model trail (record 1, model 30, drawn without the screen texture) is lit by a light of 128
// along x over an ambient of 80: the colour block (128, 128, 128, 1.0), 0, 0 and the direction
// block (1, 0, 1, 0), 0, 0, (0, 0, 0, 1).
TEST_F(CAfterImageTest, AModelTrailIsLitBy128AlongXOverAnAmbientOf80) {
  RegisterModel(30);
  CAfterImage* trail = CAfterImage::Create(1, &matrix);
  env->Frame();
  ASSERT_EQ(trail->GetLifeState(), WORK_STATE_RUNNING);
  trail->Restart();
  env->Frame();
  trail->Draw();
  const FMATRIX* block = trail->GetDraw().GetModel()->mLight[gGraphEnv.bufferIndex & 1];
  const float colours[4][4] = {{128.0f, 128.0f, 128.0f, 1.0f}, {}, {}, {80.0f, 80.0f, 80.0f, 0.0f}};
  const float directions[4][4] = {{1.0f, 0.0f, 1.0f, 0.0f}, {}, {}, {0.0f, 0.0f, 0.0f, 1.0f}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(block[0].m[r][c], colours[r][c]) << "colour " << r << ", " << c;
      EXPECT_EQ(block[1].m[r][c], directions[r][c]) << "direction " << r << ", " << c;
    }
  }
}

TEST_F(CAfterImageTest, AModelTrailWithoutItsModelEnds) {
  AssertRecorder asserts;
  CAfterImage* trail = CAfterImage::Create(1, &matrix);
  env->Frame();
  EXPECT_TRUE(asserts.From("game/CAfterImage"));
  EXPECT_EQ(asserts.reports[0].line, 336);
  EXPECT_EQ(trail->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

}  // namespace
