/*
 * Feeds short parameter texts through the whole cutscene set-up and checks the fields of the clip
 * that comes out, the defaults of keys left out included. ParseOne wraps a text in a script of one
 * track, builds a package in memory and hands back the track's clip, or null when the set-up
 * refuses the text. Each call releases the cutscene before it, so a test has to finish with one
 * clip before it parses the next. Faulty input is either refused or only reported; for the second
 * kind an AssertRecorder has to be in scope before the parse.
 */
#include "high/demo/CDemoParam.h"

#include <gtest/gtest.h>

#include <string>

#include "high/demo/CCameraClip.h"
#include "high/demo/CEffectClip.h"
#include "high/demo/CFadeClip.h"
#include "high/demo/CHideClip.h"
#include "high/demo/CLightClip.h"
#include "high/demo/CModelClip.h"
#include "high/demo/CMotionClip.h"
#include "high/demo/CPadVibeClip.h"
#include "high/demo/CProgramClip.h"
#include "high/demo/CScrEfcClip.h"
#include "high/screen/CScrEfcParam.h"
#include "high/demo/CWorkRateClip.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"
#include "tests/support/DemoFixture.h"

namespace {

// One track of the keyword (with track number 0 where it takes one) filled from the text.
class CDemoParamTest : public test::DemoFixture {
 protected:
  // The cast at the end is unchecked, so Clip has to be the class that the keyword's track really
  // holds. n picks a clip of the track, 0 being the first.
  template <class Clip>
  Clip* ParseOne(const std::string& keyword, const std::string& text, int n = 0) {
    // Ends the cutscene of an earlier call, so that several texts can be parsed in one test. Clip
    // pointers from that call must not be used after this.
    mDemo.Release();
    formats::DemoPackageSpec spec;
    // These keywords are followed by a track number in the script. "Model" gives "# Load Model 0 p
    // # Set Model 0 p # End", while "Fade" gives "# Load Fade p # Set Fade p # End".
    const bool numbered = keyword == "Model" || keyword == "Motion" || keyword == "Hide";
    const std::string entry = keyword + (numbered ? " 0" : "") + " p";
    spec.script = "# Load " + entry + " # Set " + entry + " # End";
    spec.params = {{"p", text}};
    // Every package carries a model, a texture and a camera, whatever the keyword, so that a text
    // can name mdl, tex or cam. A Model clip whose names are not found would fail the set-up.
    spec.models = {{"mdl", formats::PackageBytes(64, 1)}, {"tex", formats::PackageBytes(64, 2)}};
    spec.cameras = {{"cam", formats::WriteCameraMotion(0.0f, 10.0f)}};
    if (!Init(spec)) return nullptr;
    // The script loads a single track, so it is always track 0.
    return static_cast<Clip*>(mDemo.mTrack[0].GetClip(n));
  }
};

TEST(TextToInt32Test, ReadsLikeTheCLibraryWithWrapAround) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // Values outside the 32-bit range wrap modulo 4294967296: 2155905152 becomes -2139062144, the
  // same bits 0x80808080, and 4294967296 itself becomes 0. Reading stops at the first character
  // that is no digit, so "3.9" gives 3, and text without a number gives 0.
  const Case cases[] = {
      {"12", 12},           {"-7", 0xFFFFFFF9u},   {" +5x", 5},           {"", 0},
      {"abc", 0},           {"2155905152", 0x80808080u}, {"-2139062144", 0x80808080u},
      {"4294967296", 0},    {"3.9", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(TextToInt32(c.text)), c.value) << c.text;
}

TEST_F(CDemoParamTest, CommonKeys) {
  struct Case {
    const char* text;
    float start, skip, cut, scale;
  };
  // The first row pins the defaults. SetFrame ends up as a whole frame that is not negative (12.9
  // gives 12, -3.5 gives 0), while CutFrame keeps its fraction.
  const Case cases[] = {
      {"# Clip # End", 0.0f, -1.0f, -1.0f, 1.0f},
      {"# Clip SetFrame -3.5 # End", 0.0f, -1.0f, -1.0f, 1.0f},
      {"# Clip SetFrame 12.9 SkipFrame 2 CutFrame 3.5 ClipScale 0.5 # End", 12.0f, 2.0f, 3.5f, 0.5f},
  };
  for (const Case& c : cases) {
    CFadeClip* clip = ParseOne<CFadeClip>("Fade", c.text);
    ASSERT_NE(clip, nullptr) << c.text;
    EXPECT_EQ(clip->mStartFrame, c.start) << c.text;
    EXPECT_EQ(clip->mSkipFrame, c.skip) << c.text;
    EXPECT_EQ(clip->mCutFrame, c.cut) << c.text;
    EXPECT_EQ(clip->mScale, c.scale) << c.text;
  }
}

TEST_F(CDemoParamTest, WorkRateKeys) {
  CWorkRateClip* clip = ParseOne<CWorkRateClip>("WorkRate", "# Clip ChangeType Linear Life 30 SrcValue 1 DistValue 0.5 # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->mChangeType, WORKRATE_CHANGE_LINEAR);
  EXPECT_EQ(clip->mLife, 30.0f);
  EXPECT_EQ(clip->mSrcValue, 1.0f);
  EXPECT_EQ(clip->mDistValue, 0.5f);
  // A DistValue of zero or less, or a SrcValue of zero, is not clamped: the whole set-up fails and
  // there is no clip.
  for (const char* text : {"# Clip SrcValue 0 # End", "# Clip DistValue -1 # End"}) {
    AssertRecorder recorder;
    EXPECT_EQ(ParseOne<CWorkRateClip>("WorkRate", text), nullptr) << text;
  }
}

TEST_F(CDemoParamTest, CameraKeysMatchContainedWords) {
  // "xLifex" and "TheCamera" work as Life and Camera because these keys only have to be contained
  // in the word.
  auto* clip = ParseOne<CCameraClip>("Camera", "# Clip xLifex 240 TheCamera cam FogNear 500.7 FogColor 1 2 3 # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->mLength, 240.0f);
  EXPECT_NE(clip->mpData, nullptr);
  // The fog distance drops its fraction, 500.7 to 500. FogFar is not in the text and keeps its
  // default of 3000.
  EXPECT_EQ(clip->mFogNear, 500);
  EXPECT_EQ(clip->mFogFar, 3000);
  EXPECT_EQ(clip->mFogBlue, 3);
  EXPECT_EQ(clip->mFogFlag, 1);
  clip = ParseOne<CCameraClip>("Camera", "# Clip XFogNear 1 # End");  // fog keys must match exactly
  // XFogNear is no fog key, so the near distance keeps its default of 1000 and the flag, which the
  // real fog keys above turned on, stays 0.
  EXPECT_EQ(clip->mFogNear, 1000);
  EXPECT_EQ(clip->mFogFlag, 0);
}

TEST_F(CDemoParamTest, ModelKeys) {
  auto* clip = ParseOne<CModelClip>(
      "Model",
      "# Clip Model mdl Texture tex Pos 1 2 3 Rot 90 0 -90 CnsPos 2 7 OtLevel SYS_OT_LV_MDL_SEMI OtPri 4 "
      "Crush 3 HALF Crush 5 QUARTER Crush 7 other TexPaint ALL 10 20 30 -1 TexPaint 2 1 2 3 4 VtxPaint 9 8 7 "
      "Constant Light 2 LightParent 1 RefMotion 4 ClothSim1DCnsPos1 3 4 # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->mPos[2], 3.0f);
  EXPECT_EQ(clip->mRot[2], -90.0f);
  // Optional settings come with a separate On field, so a given value can be told from one that
  // was never set.
  EXPECT_EQ(clip->mCnsPosOn, 1);
  EXPECT_EQ(clip->mCnsPosBone, 7);
  EXPECT_EQ(clip->mOtLevelOn, 1);
  EXPECT_EQ(clip->mOtLevel, OT_LEVEL_MDL_SEMI);
  EXPECT_EQ(clip->mOtPri, 4);
  // An unknown size word still takes an entry: "Crush 7 other" is the third one, with no flags.
  ASSERT_EQ(clip->mCrushNum, 3);
  EXPECT_EQ(clip->mCrush[0].part, 3);
  EXPECT_EQ(clip->mCrush[0].flags, 0x10000000u);
  EXPECT_EQ(clip->mCrush[1].flags, 0x20000000u);
  EXPECT_EQ(clip->mCrush[2].flags, 0u);
  ASSERT_EQ(clip->mTexPaintNum, 2);
  // ALL is stored as texture number 255.
  EXPECT_EQ(clip->mTexPaint[0].texture, 255);
  // Red is the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E and pack to 0x001E140A. The alpha of
  // -1 means none, so the top byte stays 0 and alphaOn is 0; the second entry's alpha of 4 lands
  // in the top byte.
  EXPECT_EQ(clip->mTexPaint[0].color, 0x001E140Au);
  EXPECT_EQ(clip->mTexPaint[0].alphaOn, 0);
  EXPECT_EQ(clip->mTexPaint[1].color, 0x04030201u);
  EXPECT_EQ(clip->mTexPaint[1].alphaOn, 1);
  EXPECT_EQ(clip->mVtxPaint, 1);
  EXPECT_EQ(clip->mVtxBlue, 7);
  EXPECT_EQ(clip->mConstant, 1);
  EXPECT_EQ(clip->mLight, 2);
  EXPECT_EQ(clip->mLightParent, 1);
  EXPECT_EQ(clip->mRefMotionOn, 1);
  EXPECT_EQ(clip->mRefMotion, 4);
  // The text fills only the second constraint pair, so the first keeps -1.
  EXPECT_EQ(clip->mClothSim1DCnsPos0[0], -1);
  EXPECT_EQ(clip->mClothSim1DCnsPos1[1], 4);
  // CalcMatrix, culling and its range are not in the text; these are their defaults.
  EXPECT_EQ(clip->mCalcMatrix, 1);
  EXPECT_EQ(clip->mUseCulling, 1);
  EXPECT_EQ(clip->mCullingRange, 100.0f);
}

TEST_F(CDemoParamTest, ModelCrushAllAndLimits) {
  auto* clip = ParseOne<CModelClip>("Model", "# Clip Model mdl Texture tex Crush ALL HALF Crush 4 QUARTER # End");
  ASSERT_NE(clip, nullptr);
  // With ALL the count field holds the marker CRUSH_ALL instead of a number of entries, and entry
  // 0 serves for the whole model. The later "Crush 4 QUARTER" changes nothing, so entry 0 keeps
  // the HALF flag.
  EXPECT_EQ(clip->mCrushNum, CRUSH_ALL);
  EXPECT_EQ(clip->mCrush[0].part, 0);
  EXPECT_EQ(clip->mCrush[0].flags, 0x10000000u);
  std::string text = "# Clip Model mdl Texture tex";
  // One entry more than fits in either list: 17 for 16 crush entries, 9 for 8 texture paints. The
  // surplus is dropped without failing the parse, and the keys after it are still read.
  for (int i = 0; i < 17; ++i) text += " Crush " + std::to_string(i) + " HALF";
  for (int i = 0; i < 9; ++i) text += " TexPaint " + std::to_string(i) + " 1 1 1 1";
  clip = ParseOne<CModelClip>("Model", text + " OtLevel DEFAULT # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->mCrushNum, 16);
  EXPECT_EQ(clip->mCrush[15].part, 15);
  EXPECT_EQ(clip->mTexPaintNum, 8);
  // DEFAULT is accepted as a level but leaves the override off.
  EXPECT_EQ(clip->mOtLevelOn, 0);
}

TEST_F(CDemoParamTest, MotionCrushEntries) {
  std::string text = "# Clip Crush 3 7 CrushOption 3 SPIN CrushOption 3 BLINK CrushOption 3 NOTHING CrushPresetNo 3 9";
  // Parts 10 to 25 follow part 3, which makes seventeen entries. The last one kept is therefore
  // part 24, at index 15.
  for (int i = 0; i < 16; ++i) text += " Crush " + std::to_string(10 + i) + " 1";
  AssertRecorder recorder;
  auto* clip = ParseOne<CMotionClip>("Motion", text + " CrushOption 99 SPIN ResetClt2 UseCulling 0 # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(recorder.From("high/CDemo"));  // no entry of part 99
  EXPECT_EQ(clip->mCrushNum, 16);  // the seventeenth reads its values and changes nothing
  EXPECT_EQ(clip->mCrush[0].part, 3);
  EXPECT_EQ(clip->mCrush[0].preset, 7);
  EXPECT_EQ(clip->mCrush[0].preset2, 9);
  // Options given for the same part gather in one entry, each adding its bits to those already
  // there.
  EXPECT_EQ(clip->mCrush[0].flags, 0x1000000u | 0x10000u | 0x80000u);
  EXPECT_EQ(clip->mCrush[15].part, 24);
  EXPECT_EQ(clip->mTrackNo, 0);
  // The digit belongs to the key itself: ResetClt2 takes no value, and the level stays at 20.
  EXPECT_EQ(clip->mResetClt, 2);
  EXPECT_EQ(clip->mResetCltLevel, 20);
  // The On field is 1 although the value is 0: it marks that the key was given, not that culling
  // is on.
  EXPECT_EQ(clip->mUseCullingOn, 1);
  EXPECT_EQ(clip->mUseCulling, 0);

  // The ALL form again uses entry 0 and the CRUSH_ALL marker, and CrushOption ALL finds that
  // entry.
  clip = ParseOne<CMotionClip>("Motion", "# Clip Crush ALL 2 CrushOption ALL DELAY OffsetSet CnsSet CnsBone 4 # End");
  EXPECT_EQ(clip->mCrushNum, CRUSH_ALL);
  EXPECT_EQ(clip->mCrush[0].preset, 2);
  EXPECT_EQ(clip->mCrush[0].flags, 0x1000000u | 0x1000u);
  EXPECT_EQ(clip->mOffsetMode, 3);
  EXPECT_EQ(clip->mCnsMode, 3);
  EXPECT_EQ(clip->mCnsBone, 4);
}

TEST_F(CDemoParamTest, HideKeys) {
  auto* clip = ParseOne<CHideClip>("Hide", "# Clip HideKind Hxyz Shadow 3 ColChangeG 1 2 3 4 AlphaChange 2 # End");
  ASSERT_NE(clip, nullptr);
  // The letters after the H do not matter.
  EXPECT_EQ(clip->mHideKind, HIDE_KIND_HIDE);
  EXPECT_EQ(clip->mShadow, HIDE_SHADOW_DRAWN);
  EXPECT_EQ(clip->mColChangeG[3], 4);
  EXPECT_EQ(clip->mAlphaChange, 2);
  EXPECT_EQ(clip->mAlphaStart, 64);
  EXPECT_EQ(clip->mShadowSoftRange, 2.1f);
  AssertRecorder recorder;
  clip = ParseOne<CHideClip>("Hide", "# Clip HideKind Q Shadow 7 # End");
  // Unknown kinds and shadow values do not refuse the text; the clip falls back to ANIME and
  // LEAVE.
  EXPECT_TRUE(recorder.From("high/CDemo"));
  EXPECT_EQ(clip->mHideKind, HIDE_KIND_ANIME);
  EXPECT_EQ(clip->mShadow, HIDE_SHADOW_LEAVE);
}

TEST_F(CDemoParamTest, SimpleClipKeys) {
  auto* fade = ParseOne<CFadeClip>("Fade", "# Clip FadeType Out DistRGBA 255 0 0 10 Life 30 # End");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->mFadeType, FADE_CLIP_OUT);
  EXPECT_EQ(fade->mRed, 255);
  EXPECT_EQ(fade->mLife, 30.0f);

  auto* pad = ParseOne<CPadVibeClip>("PadVibe", "# Clip LMotorSt 0 LMotorEd 255 # End");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->mLMotorEd, 255.0f);
  // An unset motor value is -1, which keeps it apart from a given 0 such as LMotorSt.
  EXPECT_EQ(pad->mSMotorSt, -1.0f);
  EXPECT_EQ(pad->mLife, 60.0f);

  auto* program = ParseOne<CProgramClip>("Program", "# Clip No 3 Arg 1 -2 3 2155905152 # End");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->mNo, 3);
  EXPECT_EQ(program->mArg[1], -2);
  EXPECT_EQ(static_cast<uint32_t>(program->mArg[3]), 0x80808080u);

  auto* effect = ParseOne<CEffectClip>("Effect", "# Clip Id Gen No 12 Sca 2 2 2 SpFlag 3 IsChain 5 # End");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->mKind, EFFECT_CLIP_GENERATOR);
  EXPECT_EQ(effect->mNo, 12);
  // SpFlag fills the field mAttachMode.
  EXPECT_EQ(effect->mAttachMode, 3);
  // Flags are reduced to 0 or 1, so 5 is stored as 1; IsMinus of the light clip below does the
  // same with 4.
  EXPECT_EQ(effect->mIsChain, 1);

  auto* light = ParseOne<CLightClip>("Light", "# Clip ValidType 9 IsMinus 4 SrcRgb 1 2 3 MoveType 2 Life 30 # End");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->mValidType, 9);
  EXPECT_EQ(light->mIsMinus, 1);
  EXPECT_EQ(light->mSrcRgb[2], 3);
  // With MoveType 2 the light clip's length is 100000, not the Life of 30 in the text.
  EXPECT_EQ(light->GetLength(), 100000.0f);
}

TEST_F(CDemoParamTest, ScreenEffectParameterRecords) {
  auto* clip = ParseOne<CScrEfcClip>("ScrEfc", "# Clip Id RDN Life 60 Param Wait 300 Color -2139062144 2155905152 "
                                               "OtType 2 # End");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->mKind, 12);
  ASSERT_NE(clip->mpParam, nullptr);
  const uint8_t* record = clip->mpParam;
  // Only the low byte of Wait is kept, although the record holds it as 32 bits: 300 - 256 = 44.
  EXPECT_EQ(ReadI32LE(record + offsetof(SScrEfcRandomNoiseRecord, Wait)), 44);
  // The signed and the unsigned spelling of a colour give the same bits, 0x80808080.
  EXPECT_EQ(ReadU32LE(record + offsetof(SScrEfcRandomNoiseRecord, Color)), 0x80808080u);
  EXPECT_EQ(ReadU32LE(record + offsetof(SScrEfcRandomNoiseRecord, Color) + 4), 0x80808080u);
  EXPECT_EQ(ReadI32LE(record + offsetof(SScrEfcRandomNoiseRecord, ScaleX)), 100);  // the default
  EXPECT_EQ(ReadU32LE(record + offsetof(SScrEfcRandomNoiseRecord, Modulate)), 0x10808080u);
  EXPECT_EQ(record[offsetof(SScrEfcRandomNoiseRecord, OtType)], 2);

  {
    // ObjectId reads 128 values: here the end of the text comes first.
    AssertRecorder recorder;
    EXPECT_EQ(ParseOne<CScrEfcClip>("ScrEfc", "# Clip Id CCT Param ObjectId 1 2 3 # End"), nullptr);
  }
  std::string ids;
  // Exactly 128 values fill the array. That Alpha is then read correctly shows that the reader
  // stops after the last of them.
  for (int i = 0; i < 128; ++i) ids += " " + std::to_string(i);
  clip = ParseOne<CScrEfcClip>("ScrEfc", "# Clip Id CCT Param ObjectId" + ids + " Alpha 1 2 # End");
  ASSERT_NE(clip, nullptr);
  record = clip->mpParam;
  EXPECT_EQ(record[offsetof(SScrEfcColorCorrectionRecord, ObjectId) + 127], 127);
  EXPECT_EQ(record[offsetof(SScrEfcColorCorrectionRecord, Alpha) + 1], 2);
  // Color is not in the text, so its second entry still holds the default.
  EXPECT_EQ(ReadU32LE(record + offsetof(SScrEfcColorCorrectionRecord, Color) + 4), 0x80FFFFFFu);

  clip = ParseOne<CScrEfcClip>("ScrEfc", "# Clip Id PDM Param WindPitch 1.5 # End");
  EXPECT_EQ(ReadF32LE(clip->mpParam + offsetof(SScrEfcProceduralMistRecord, WindPitch)), 1.5f);
  EXPECT_EQ(ReadF32LE(clip->mpParam + offsetof(SScrEfcProceduralMistRecord, FreqH)), 0.25f);

  AssertRecorder recorder;
  clip = ParseOne<CScrEfcClip>("ScrEfc", "# Clip Id XYZ Param Power 3 # End");
  ASSERT_NE(clip, nullptr);  // reported, and no record
  EXPECT_TRUE(recorder.From("high/CScrEfcClip"));
  EXPECT_EQ(clip->mKind, -1);
  EXPECT_EQ(clip->mpParam, nullptr);
}

}  // namespace
