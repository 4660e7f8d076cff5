/*
 * Checks the link between screen effect clips and the player's effect generator, which keeps one
 * effect for each kind. Clip sets the kind, parses the parameter text into the clip's record and
 * gives a life of 60; Start then hands the record to the generator, Update counts the life down
 * and End removes the effect. The clips share the generator, so what one does to an effect is seen
 * by others of its kind.
 */
#include "high/demo/CScrEfcClip.h"

#include <gtest/gtest.h>

#include "high/demo/CDemoParam.h"
#include "high/screen/CScrEfcParam.h"
#include "high/work/CWorkRate.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"

namespace {

class CScrEfcClipTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    mDemo.mScrEfcGenerator.Init();
    mTrack = &AddTrack(TRACK_TYPE_SCREFC);
  }
  CScrEfcClip* Clip(const char* tag, const char* param = "") {
    auto* clip = AddClip<CScrEfcClip>(*mTrack);
    // The kind comes before the parameters: without one, parsing has no record to fill and mpParam
    // stays null.
    clip->SetKind(tag);
    clip->mLife = 60.0f;
    CDemoText text;
    text.Begin(param, CDemoText::WORDS);
    EXPECT_TRUE(clip->ParseParam(text));
    return clip;
  }
  // Search sets the bit 0x8000 in its answer when there is no effect of the kind.
  bool Exists(int kind) { return (mDemo.mScrEfcGenerator.Search(kind) & 0x8000) == 0; }

  CTrack* mTrack = nullptr;
};

TEST_F(CScrEfcClipTest, TheEffectLivesForTheScaledLife) {
  CScrEfcClip* clip = Clip("DOF", "Power 0 EndZ 2000");
  clip->mScale = 2.0f;
  ASSERT_TRUE(clip->Start());
  ASSERT_TRUE(Exists(SCREFC_DEPTH_FIELD));
  // The generator stores a power of 0 as 1, in the clip's record too.
  EXPECT_EQ(ReadI32LE(clip->mpParam + offsetof(SScrEfcDepthFieldRecord, Power)), 1);
  EXPECT_EQ(mDemo.mScrEfcGenerator.GetEffect(SCREFC_DEPTH_FIELD)->param.depthField.EndZ, 2000.0f);
  // 60 less 2 a frame: 58, 56, ..., 0, -2: the effect ends after 31 frames.
  for (int frame = 1; frame <= 30; ++frame) clip->Update();
  EXPECT_TRUE(Exists(SCREFC_DEPTH_FIELD));
  clip->Update();
  EXPECT_FALSE(Exists(SCREFC_DEPTH_FIELD));
}

TEST_F(CScrEfcClipTest, ClipsOfOneKindShareTheEffect) {
  CScrEfcClip* first = Clip("CCT", "Type 1");
  CScrEfcClip* second = Clip("CCT", "Type 2");
  ASSERT_TRUE(first->Start());
  SScrEfc* effect = mDemo.mScrEfcGenerator.GetEffect(SCREFC_COLOR_CORRECTION);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->param.colorCorrection.Type, 1);
  ASSERT_TRUE(second->Start());
  // Same pointer, new Type: the second start writes its record into the running effect and does
  // not make another.
  EXPECT_EQ(mDemo.mScrEfcGenerator.GetEffect(SCREFC_COLOR_CORRECTION), effect);
  EXPECT_EQ(effect->param.colorCorrection.Type, 2);
  first->End();  // the first to end ends it for both
  EXPECT_FALSE(Exists(SCREFC_COLOR_CORRECTION));
  // A clip whose effect disappeared makes it again with its own record.
  second->Update();
  ASSERT_TRUE(Exists(SCREFC_COLOR_CORRECTION));
  EXPECT_EQ(mDemo.mScrEfcGenerator.GetEffect(SCREFC_COLOR_CORRECTION)->param.colorCorrection.Type, 2);
}

TEST_F(CScrEfcClipTest, StartsThatAreRefused) {
  CScrEfcClip* tiny = Clip("ATF");
  tiny->mScale = 0.0f;
  EXPECT_FALSE(tiny->Start());
  EXPECT_FALSE(Exists(SCREFC_ANTI_FLICKER));

  // Created after the refusal above, so only asserts of the clip without a kind are recorded.
  AssertRecorder recorder;
  auto* noKind = AddClip<CScrEfcClip>(*mTrack);
  CDemoText text;
  text.Begin("Color 5", CDemoText::WORDS);
  // Parsing without a kind still answers true; it is Start that refuses, with an assert.
  EXPECT_TRUE(noKind->ParseParam(text));
  EXPECT_EQ(noKind->mpParam, nullptr);
  EXPECT_FALSE(noKind->Start());
  EXPECT_TRUE(recorder.From("high/CScrEfcClip"));
}

}  // namespace
