/*
 * Plays packages with one model track and one motion track to check what a motion clip passes on
 * to the model work: the motion and its frame, UV scroll, culling, cloth reset, following and
 * crushes. PlayMotion takes the text of the motion clips and extra keys for the model clip, since
 * several results depend on both. A first Frame has to run before the model work is looked at;
 * RunTo then jumps to the frame a test is about.
 */
#include "high/demo/CMotionClip.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoFixture.h"
#include "formats/MotionWriter.h"

namespace {

class CMotionClipTest : public test::DemoFixture {
 protected:
  // Model track 0 with one model clip and Motion track 0 with the text; a motion "run" starting at
  // frame 10.
  bool PlayMotion(const std::string& motionText, const std::string& modelKeys = "",
                  const formats::MdlSpec& spec = formats::ChainSpec(3)) {
    formats::DemoPackageSpec package;
    package.script = "# Load Model 0 m Motion 0 mo # Set Model 0 m Motion 0 mo # End";
    package.params = {{"m", "# Clip Model mdl Texture tex " + modelKeys + " # End"}, {"mo", motionText}};
    package.models = ModelResources(spec);
    formats::MotionSpec motion;
    // A start other than 0 shows whether the motion's own first frame is added when the clip frame
    // is turned into a motion frame.
    motion.start = 10.0f;
    motion.end = 100.0f;
    motion.boneFlags.assign(3, 0);
    package.motions = {{"run", formats::WriteMotion(motion)}};
    return Init(package);
  }
  CMotionClip* Clip(int i = 0) { return static_cast<CMotionClip*>(mDemo.FindTrack(TRACK_TYPE_MOTION, 0)->GetClip(i)); }
  // Runs the frames up to cutscene frame t.
  void RunTo(float t) {
    // One short, because Frame itself steps the clock by 1.
    mDemo.mTime = t - 1.0f;
    Frame();
  }
};

// Start 100, two skipped clip frames at scale 2: the clip begins at 104, on motion frame
// (104 - 100) / 2 + 10.
TEST_F(CMotionClipTest, TheMotionStartsAtTheClipFrame) {
  ASSERT_TRUE(PlayMotion("# Clip Motion run SetFrame 100 SkipFrame 2 ClipScale 2 # End"));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  RunTo(103.0f);
  EXPECT_EQ(Clip()->mState, CLIP_STATE_WAIT);
  RunTo(104.0f);
  EXPECT_EQ(Clip()->mState, CLIP_STATE_ACTIVE);
  EXPECT_EQ(work->GetMotion()->GetFrame(), 12.0f);
  Frame();  // steps by the rate over the scale
  EXPECT_EQ(work->GetMotion()->GetFrame(), 12.5f);
}

TEST_F(CMotionClipTest, WithoutAModelTheClipStartsAndDoesNothing) {
  // The model clip's life of 100 is long over at frame 5000, so the motion clip begins with no
  // model to act on.
  ASSERT_TRUE(PlayMotion("# Clip Motion run SetFrame 5000 UVScroll 1 # End", "Life 100"));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  RunTo(5000.0f);
  EXPECT_EQ(Clip()->mState, CLIP_STATE_ACTIVE);
  EXPECT_EQ(work->mUvScrollMode, DEMO_UV_NONE);
}

TEST_F(CMotionClipTest, TheClipHandsItsSettingsToTheModelWork) {
  ASSERT_TRUE(PlayMotion("# Clip UVScroll 1 UVScrollPartsNo 0 UVScrollTexNo 0 UVScrollUV 0.5 0 UseCulling 0 "
                         "ResetClt ResetCltLevel 7 ClothMode 1 OffsetOff CnsSet CnsTrack 3 CnsBone 1 # End",
                         "UseCulling 1"));
  Frame();
  CDemoModelWork* work = ModelWork(0);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->mUvScrollMode, DEMO_UV_SCROLL);
  EXPECT_EQ(work->mUvScrollU, 0.5f);
  // The model clip asked for culling with UseCulling 1; the 0 of the motion clip replaces it.
  EXPECT_EQ(work->mUseCulling, 0);
  EXPECT_EQ(work->mRebaseOn, 1);
  EXPECT_EQ(work->mClothResetCount, 7);
  // Read after the first frame, so the difference taken below is the step of one frame. A texture
  // width is 4096 units: 0.5 x 4096 = 2048, and the mask drops whole widths.
  const int u = work->GetModel()->GetPart(0)->materials[0].u;
  Frame();
  // The following is looked at only after a second frame, unlike the settings above.
  EXPECT_EQ(work->mCnsFollow.offset, 0);
  EXPECT_EQ(work->mCnsFollow.flag, 1);
  EXPECT_EQ(work->mCnsFollow.track, 3);
  EXPECT_EQ(work->mCnsFollow.bone, 1);
  // Half a texture width a frame.
  EXPECT_EQ((work->GetModel()->GetPart(0)->materials[0].u - u) & 0xFFF, 2048);
}

TEST_F(CMotionClipTest, CrushesStartWithTheEntrysPresetAndOptions) {
  formats::MdlSpec spec = formats::ChainSpec(3);
  spec.parts.assign(3, formats::MdlPartSpec{});
  // The model clip's keys prepare parts 1 and 2; the motion clip's entry then starts part 1 with
  // joint 2. A part has to be named on both sides to be crushed here.
  ASSERT_TRUE(PlayMotion("# Clip Crush 1 2 CrushOption 1 SPIN # End", "Crush 1 Crush 2", spec));
  Frame();
  CModel* model = ModelWork(0)->GetModel();
  const SMdlPart* part = model->GetPart(1);
  EXPECT_EQ(part->crushFlags & MDL_CRUSH_OPTION_MASK, 0x1000000u | 0x10000u);
  EXPECT_EQ(part->crushParams.joint, 2);  // the preset takes the joint word
  EXPECT_EQ(part->crushParams.lifeMin, 100.0f);
  EXPECT_EQ(part->crushParams.lifeMax, 200.0f);
  EXPECT_EQ(part->crushParams.groupSize, 5);
  EXPECT_EQ(model->GetPart(2)->crushFlags & MDL_CRUSH_OPTION_MASK, 0u);  // prepared, not started
}

TEST_F(CMotionClipTest, AMarkerOnEitherClipCrushesEveryPreparedPart) {
  formats::MdlSpec spec = formats::ChainSpec(3);
  spec.parts.assign(3, formats::MdlPartSpec{});
  // Both texts give joint 1. The second names part 0 alone, yet the ALL of the model clip spreads
  // it to parts 1 and 2 as well.
  for (const char* motionCrush : {"Crush ALL 1", "Crush 0 1"}) {
    ASSERT_TRUE(PlayMotion(std::string("# Clip ") + motionCrush + " # End", "Crush ALL", spec)) << motionCrush;
    Frame();
    CModel* model = ModelWork(0)->GetModel();
    for (int p = 0; p < 3; ++p) EXPECT_EQ(model->GetPart(p)->crushParams.joint, 1) << motionCrush << " part " << p;
    mDemo.Release();
    KillWorks();
  }
}

TEST_F(CMotionClipTest, ATinyScaleRefusesTheStart) {
  // The motion's step is divided by the scale, so a scale this close to 0 is refused and the clip
  // fails instead of becoming active.
  ASSERT_TRUE(PlayMotion("# Clip Motion run ClipScale 0.00005 # End"));
  Frame();
  EXPECT_EQ(Clip()->mState, CLIP_STATE_FAILED);
}

}  // namespace
