/*
 * Checks the life of a cutscene's model works. A small package is built from script and parameter
 * texts, the first frame starts the clips, and a model clip makes a work that is then updated and
 * drawn through the work list. Clip and work refer to each other and either can go first, so the
 * tests cover both orders. Release lets go of the clips but leaves the works, which KillWorks
 * ends.
 */
#include "high/demo/CDemoModelWork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "high/effect/CEffectBase.h"
#include "high/demo/CEffectClip.h"
#include "high/effect/CEffectMgr.h"
#include "high/demo/CModelClip.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Adds a view to the cutscene fixture, since culling and drawing depend on a camera. A test loads
// with Play or PlayModel, which make no works yet, and then runs Frame to get them.
class CDemoModelWorkTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    // A camera at z -300 looking at the origin.
    mView = std::make_unique<rigs::EffectView>(-300.0f);
  }

  // Model tracks 0 (and more in the script) with their texts, on model files built from the given description.
  bool Play(const std::string& script, const Params& params, const formats::MdlSpec& spec = formats::ChainSpec(3)) {
    formats::DemoPackageSpec package;
    package.script = script;
    package.params = params;
    package.models = ModelResources(spec);
    return Init(package);
  }
  bool PlayModel(const std::string& keys, const formats::MdlSpec& spec = formats::ChainSpec(3)) {
    return Play("# Load Model 0 m # Set Model 0 m # End", {{"m", "# Clip Model mdl Texture tex " + keys + " # End"}},
                spec);
  }
  CModelClip* Clip(int n, int i = 0) { return static_cast<CModelClip*>(mDemo.FindTrack(TRACK_TYPE_MODEL, n)->GetClip(i)); }

  std::unique_ptr<rigs::EffectView> mView;
};

TEST_F(CDemoModelWorkTest, TheFirstStartMakesTheWorkAndLaterStartsReuseIt) {
  ASSERT_TRUE(PlayModel("Pos 1 2 3 Rot 0 180 0 CnsPos 4 5"));
  EXPECT_EQ(ModelWork(0), nullptr);
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->GetListIndex(), DEMO_MODEL_LIST);
  EXPECT_EQ(work->mBoneNum, 3);
  EXPECT_EQ(Clip(0)->mWork.Get(), work);
  EXPECT_EQ(work->mCnsFollow.track, 4);
  EXPECT_EQ(work->mCnsFollow.bone, 5);
  EXPECT_EQ(work->mCnsFollow.offset, 1);
  // The placement: half a turn about Y is -32768 units, then (1, 2, 3).
  FMATRIX expected;
  Vu0UnitMatrix(&expected);
  // A turn is 65536 units, so the factor is 2 pi / 65536 and the angle comes to -pi. The matrix is
  // made from the unit count because the checks below compare floats exactly.
  const FVECTOR angles{0.0f, -32768 * 0.00009587381f, 0.0f, 0.0f};
  Vu0RotMatrixXYZ(&expected, &expected, &angles);
  EXPECT_EQ(work->mWorldMatrix.m[0][0], expected.m[0][0]);
  EXPECT_EQ(work->mWorldMatrix.m[2][0], expected.m[2][0]);
  EXPECT_EQ(work->mWorldMatrix.m[3][1], 2.0f);

  // The work is changed first so that the second start can be seen to write the clip's values
  // again; the unchanged use count shows that it took nothing more from the heap.
  work->mPos.x = 50.0f;
  work->mCnsFollow.offset = 0;
  const int heapFrames = GameHeap(1).useCount;
  ASSERT_TRUE(Clip(0)->Start());
  EXPECT_EQ(ModelWork(0), work);
  EXPECT_EQ(GameHeap(1).useCount, heapFrames);
  EXPECT_EQ(work->mPos.x, 1.0f);
  EXPECT_EQ(work->mCnsFollow.offset, 1);
}

TEST_F(CDemoModelWorkTest, AClipWithoutModelOrTexturesFails) {
  for (const char* text : {"# Clip Model mdl # End", "# Clip Texture tex # End"}) {
    ASSERT_TRUE(Play("# Load Model 0 m # Set Model 0 m # End", {{"m", text}})) << text;
    AssertRecorder recorder;
    Frame();
    EXPECT_EQ(Clip(0)->mState, CLIP_STATE_FAILED) << text;
    EXPECT_TRUE(gWorkMove.IsEmpty(DEMO_MODEL_LIST)) << text;
    mDemo.Release();
  }
}

TEST_F(CDemoModelWorkTest, AModelOfAnotherKindIsNotMade) {
  formats::MdlSpec shadowLike = formats::ChainSpec(3);
  shadowLike.tag = "MRP ";
  ASSERT_TRUE(PlayModel("", shadowLike));
  AssertRecorder recorder;
  Frame();
  EXPECT_EQ(Clip(0)->mState, CLIP_STATE_FAILED);
  // The refusal is reported by the work, not the clip, so the list is only expected to be empty
  // after KillWorks.
  EXPECT_TRUE(recorder.From("high/CDemoModelWork"));
  KillWorks();
  EXPECT_TRUE(gWorkMove.IsEmpty(DEMO_MODEL_LIST));
}

// A work that could not take its model or its shadow is ended, and may end after the cutscene
// let go of its clips: it must not keep its clip.
TEST_F(CDemoModelWorkTest, AWorkThatCannotTakeItsModelForgetsItsClip) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"a texture package as the model", "Model tex Texture tex"},
      {"a texture package as the shadow", "Model mdl Texture tex Shadow tex"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Play("# Load Model 0 m # Set Model 0 m # End", {{"m", std::string("# Clip ") + c.keys + " # End"}}))
        << c.name;
    AssertRecorder recorder;
    Frame();
    EXPECT_EQ(Clip(0)->mState, CLIP_STATE_FAILED) << c.name;
    EXPECT_FALSE(gWorkMove.IsEmpty(DEMO_MODEL_LIST)) << c.name << ": the ended work is still listed";
    // This order is the point of the test: the clips go first and the ended work is removed
    // afterwards, so a clip pointer kept by the work would lead into released memory.
    mDemo.Release();
    KillWorks();
    EXPECT_TRUE(gWorkMove.IsEmpty(DEMO_MODEL_LIST)) << c.name;
  }
}

TEST_F(CDemoModelWorkTest, AModelFollowsABoneOfAnotherModel) {
  ASSERT_TRUE(Play("# Load Model 0 a Model 1 b # Set Model 0 a Model 1 b # End",
                   {{"a", "# Clip Model mdl Texture tex Pos 10 0 0 # End"},
                    {"b", "# Clip Model mdl Texture tex Pos 0 0 5 CnsPos 0 2 LightParent -1 # End"}}));
  Frame();
  // The works are only made in the course of the first frame; the second one runs with both in
  // place, so b can be set on a bone that a has placed.
  Frame();
  CDemoModelWork* a = ModelWork(0);
  CDemoModelWork* b = ModelWork(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Bone 2 of the chain stands 2 above its root: (10, 2, 0); b's own placement on top of it.
  EXPECT_EQ(a->GetBone(2)->mpWorld->m[3][1], 2.0f);
  // Three placements add up: (10, 0, 0) from a, (0, 2, 0) from its bone 2 and (0, 0, 5) from b
  // give (10, 2, 5).
  EXPECT_EQ(b->mWorldMatrix.m[3][0], 10.0f);
  EXPECT_EQ(b->mWorldMatrix.m[3][1], 2.0f);
  EXPECT_EQ(b->mWorldMatrix.m[3][2], 5.0f);
  EXPECT_EQ(b->GetModel()->GetLightAnchor(), a->GetModel());
}

TEST_F(CDemoModelWorkTest, CulledModelsAndTheirShadows) {
  struct Case {
    const char* name;
    float z;
    const char* shadowKey;  // a hide clip's request: 1 always, 3 only when drawn
    bool modelDrawn;
    bool shadowDrawn;
  };
  // The camera at z -300 looks toward the origin, so a model at 0 is 300 in front of it and one at
  // -1000 is 700 behind.
  const Case cases[] = {
      {"in view, shadow when drawn", 0.0f, "3", true, true},
      {"behind the camera, shadow when drawn", -1000.0f, "3", false, false},
      {"behind the camera, shadow always", -1000.0f, "1", false, true},
      {"no shadow", 0.0f, "0", true, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Play("# Load Model 0 m Hide 0 h # Set Model 0 m Hide 0 h # End",
                     {{"m", "# Clip Model mdl Texture tex Shadow shw UseCulling 1 Pos 0 0 " + std::to_string(c.z) + " # End"},
                      {"h", std::string("# Clip HideKind D Shadow ") + c.shadowKey + " # End"}}))
        << c.name;
    Frame();
    CDemoModelWork* work = ModelWork(0);
    ASSERT_NE(work, nullptr) << c.name;
    // Marker values that drawing overwrites: a packet count of -1 left after DrawFrame means the
    // model was not drawn, and a shadow point still at 999 means the same for the shadow.
    work->mModel.mPacketCount = -1;
    work->mShadow.mShadowPoint = FVECTOR{999.0f, 999.0f, 999.0f, 1.0f};
    DrawFrame(&mView->view);
    EXPECT_EQ(work->mCulled != 0, !c.modelDrawn) << c.name;
    EXPECT_EQ(work->mModel.mPacketCount != -1, c.modelDrawn) << c.name;
    EXPECT_EQ(work->mShadow.mShadowPoint.x != 999.0f, c.shadowDrawn) << c.name;
    // The update runs all the same.
    EXPECT_EQ(work->mWorldMatrix.m[3][2], c.z) << c.name;
    mDemo.Release();
    KillWorks();
  }
}

// The cutscene's two ambient colours: (128, 128, 128) for the scene lights' search, (32, 32, 32)
// for the objects'. A scene model searches as a scene model unless its clip's "Light" says
// otherwise; the other models search as objects.
TEST_F(CDemoModelWorkTest, SceneModelsSearchTheSceneLightsUnlessTheClipSaysOtherwise) {
  struct Case {
    const char* tag;
    const char* keys;
    float ambient;
  };
  const Case cases[] = {
      {"MOD ", "", 32.0f}, {"SCM ", "", 128.0f}, {"SCM ", "Light 1", 32.0f}, {"MOD ", "Light 2", 128.0f}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.tag) + c.keys;
    ASSERT_TRUE(PlayModel(std::string("UseCulling 0 ") + c.keys, formats::ChainSpec(3, c.tag))) << name;
    Frame();
    CDemoModelWork* work = ModelWork(0);
    ASSERT_NE(work, nullptr) << name;
    DrawFrame(&mView->view);
    CModel* model = work->GetModel();
    // The lights are stored twice, once per frame buffer, and the low bit of the index says which
    // copy this draw wrote.
    const int b = gGraphEnv.bufferIndex & 1;
    // A scene model keeps its ambient colour in its parts, the others in row 3 of the model's
    // light matrix. One component is enough to tell the two colours apart, as both are grey.
    const float ambient = work->IsScm() ? static_cast<SMdlPartScm*>(model->GetPart(0))->ambient[b].x
                                        : model->mLight[b][0].m[3][0];
    EXPECT_EQ(ambient, c.ambient) << name;
    mDemo.Release();
    KillWorks();
  }
}

TEST_F(CDemoModelWorkTest, CrushOfAllPartsPreparesTheFirstSixteen) {
  formats::MdlSpec spec = formats::ChainSpec(3);
  // Two parts more than the limit, so parts 16 and 17 show that ALL stops there instead of running
  // on.
  spec.parts.assign(18, formats::MdlPartSpec{});
  ASSERT_TRUE(PlayModel("Crush ALL HALF", spec));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  for (int part = 0; part < 18; ++part) {
    EXPECT_EQ(work->mModel.GetPart(part)->crushUsed != 0, part < 16) << part;
    if (part < 16) {
      EXPECT_EQ(work->mModel.GetPart(part)->crushFlags & MDL_CRUSH_SELECT_MASK, CRUSH_HALF) << part;
    }
  }
}

TEST_F(CDemoModelWorkTest, TheFirstSixteenClothChainsAreTaken) {
  formats::DemoPackageSpec package;
  package.script = "# Load Model 0 m # Set Model 0 m # End";
  package.params = {{"m", "# Clip Model mdl Texture tex Cloth cloth # End"}};
  package.models = ModelResources();
  package.models.emplace_back("cloth", formats::TextBytes("ClothNum 20"));
  ASSERT_TRUE(Init(package));
  AssertRecorder recorder;
  Frame();
  ASSERT_NE(ModelWork(0), nullptr);
  // Asking for 20 chains is no failure: the number is cut to the maximum and reported, and the
  // work is made all the same.
  EXPECT_EQ(ModelWork(0)->mChainNum, DEMO_MODEL_CHAIN_MAX);
  EXPECT_TRUE(recorder.From("high/CDemoModelWork"));
}

TEST_F(CDemoModelWorkTest, ModelBonesBySlot) {
  // The Fade track is there to push the model to slot 1: slots count the tracks in script order,
  // so they differ from the number in "Model 0".
  ASSERT_TRUE(Play("# Load Fade f Model 0 m # Set Fade f Model 0 m # End",
                   {{"f", "# Clip # End"}, {"m", "# Clip Model mdl Texture tex # End"}}));
  EXPECT_EQ(mDemo.GetModelBone(1, 0), nullptr);  // no work yet
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(mDemo.GetModelBone(1, 2), work->GetBone(2));
  AssertRecorder recorder;
  struct Case {
    const char* name;
    int slot;
    int bone;
  };
  // With three bones the valid numbers are 0 to 2, so 3 is the first one past the end. Slot 0
  // holds the Fade track, which has no model to ask.
  const Case cases[] = {
      {"bone past the bones", 1, 3}, {"negative bone", 1, -1}, {"not a Model track", 0, 0},
      {"empty slot", 2, 0},          {"slot outside", 200, 0}, {"negative slot", -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(mDemo.GetModelBone(c.slot, c.bone), nullptr) << c.name;
}

TEST_F(CDemoModelWorkTest, AnEffectCanFollowAModelBone) {
  ASSERT_TRUE(CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false));
  gEffectMgr.Reset();
  formats::EffectRecord record;
  ASSERT_TRUE(gEffectMgr.Register(record.bytes.data(), static_cast<uint32_t>(record.bytes.size()), 5));
  ASSERT_TRUE(Play("# Load Model 0 m Effect e # Set Model 0 m Effect e # End",
                   {{"m", "# Clip Model mdl Texture tex Pos 0 7 0 # End"},
                    {"e", "# Clip Id E No 5 SetFrame 3 SpFlag 2 SpTrackNo 0 SpBoneNo 1 # Clip Id E No 5 SetFrame 3 "
                          "SpFlag 1 SpBoneNo 2 # End"}}));
  for (int frame = 0; frame < 3; ++frame) Frame();
  CTrack* effects = mDemo.FindTrack(TRACK_TYPE_EFFECT, -1);
  // SpFlag 2 keeps the first effect tied to bone 1 through a pointer to the bone's world matrix;
  // SpFlag 1 only uses bone 2 to place the second effect and leaves it without a parent.
  auto* follow = static_cast<CEffectBase*>(effects->GetClip(0)->mWork.Get());
  auto* placed = static_cast<CEffectBase*>(effects->GetClip(1)->mWork.Get());
  ASSERT_NE(follow, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(follow->mpParentMatrix, ModelWork(0)->GetBone(1)->mpWorld);
  EXPECT_EQ(follow->mLinkMode, EFFECT_LINK_WHOLE);
  EXPECT_EQ(placed->mpParentMatrix, nullptr);
  EXPECT_EQ(placed->mMatrix.m[3][1], 9.0f);  // bone 2 of the model at (0, 7, 0)
  // The effects are ended before their heap goes, since they would otherwise outlive their memory.
  KillWorks();
  gEffectMgr.Reset();
  CEffectBase::TermHeap();
}

TEST_F(CDemoModelWorkTest, ReleaseLeavesTheWorksStill) {
  ASSERT_TRUE(PlayModel(""));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  mDemo.Release();
  EXPECT_TRUE(work->IsDetached());
  // The list still holds the work, so Move reaches it; being detached makes it do nothing instead
  // of looking for its clip.
  gWorkMove.Move();  // the clip heap is gone: the work neither updates nor draws
  EXPECT_FALSE(work->IsDrawRequested());
  KillWorks();
  EXPECT_TRUE(gWorkMove.IsEmpty(DEMO_MODEL_LIST));
}

TEST_F(CDemoModelWorkTest, WorksEndedBeforeTheReleaseAreForgottenByTheirClips) {
  ASSERT_TRUE(PlayModel(""));
  Frame();
  ASSERT_NE(ModelWork(0), nullptr);
  KillWorks();
  EXPECT_EQ(ModelWork(0), nullptr);
  EXPECT_TRUE(Clip(0)->mWork.IsEmpty());
  EXPECT_EQ(mDemo.GetModelBone(0, 0), nullptr);
  // Runs and then releases the clips with no work left: the handle was emptied when the work
  // ended, so neither step reaches a dead work.
  Frame();
  mDemo.Release();
}

}  // namespace
