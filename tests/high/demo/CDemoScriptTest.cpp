// The cutscene script: sections, entries, name look-ups and the block styles of parameter texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "high/demo/CCameraClip.h"
#include "high/demo/CDemo.h"
#include "high/demo/CModelClip.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"
#include "tests/support/DemoFixture.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

class CDemoScriptTest : public test::DemoFixture {
 protected:
  // Replaces the running cutscene with one built from the script and texts. Without a stage list
  // Init gets a null pointer, so the cutscene has no stage package to search.
  bool Parse(const std::string& script, const Params& params) {
    formats::DemoPackageSpec spec;
    spec.script = script;
    spec.params = params;
    spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 100.0f)}};
    spec.models = {{"mdl", formats::PackageBytes(64, 1)}, {"tex", formats::PackageBytes(64, 2)}};
    mDemo.Release();
    return Init(spec, mStageList.empty() ? nullptr : &mStageList);
  }

  // Kept from one Parse call to the next; a test that changes cases has to clear it itself.
  formats::Named mStageList;
};

TEST_F(CDemoScriptTest, ScriptSectionsAndEntries) {
  const Params cam = {{"cam", "# Clip Camera still # End"}, {"fade", "# Clip Life 3 # End"}};
  struct Case {
    const char* name;
    const char* script;
    bool parses;
    int tracks;
  };
  // Names after Load need not exist in the package (f, e and a do not), but a name after Set is
  // looked up and has to be listed. An unknown keyword is passed over as a single word: after
  // Bogus, Camera is read as the next entry and gives the one track. In the refused rows the track
  // count is not checked.
  const Case cases[] = {
      {"load then set", "# Load Camera cam # Set Camera cam # End", true, 1},
      {"sections repeat and alternate", "# Load Camera cam # Set Camera cam # Load Fade f # Set Fade fade # End", true,
       2},
      {"a marker with more characters", "#1 Load Camera cam #2 Set Camera cam #3 End", true, 1},
      {"an unknown keyword is skipped", "# Load Bogus Camera cam # End", true, 1},
      {"Effect and a numbered Effect", "# Load Effect e EffectI 3 e # End", true, 2},
      {"Facial, Shape and Quake take no clips", "# Load Facial 1 a Shape 1 b Quake c # Set Facial 1 fade # End", true,
       3},
      {"set before load", "# Set Camera cam # Load Camera cam # End", false, 0},
      {"a track declared twice", "# Load Camera a Camera b # End", false, 0},
      {"an entry before any section", "Camera cam # End", false, 0},
      {"an entry after the offset", "# Offset 10 Camera cam # End", false, 0},
      {"an unknown section", "# Load Camera cam # Unload # End", false, 0},
      {"no end", "# Load Camera cam # Set Camera cam", false, 0},
      {"a marker at the very end", "# Load Camera cam #", false, 0},
      {"a name that is not listed", "# Load Camera cam # Set Camera nothing # End", false, 0},
  };
  for (const Case& c : cases) {
    AssertRecorder recorder;
    EXPECT_EQ(Parse(c.script, cam), c.parses) << c.name;
    if (c.parses) {
      EXPECT_EQ(mDemo.mTrackNum, c.tracks) << c.name;
    } else {
      // A refused script must also be reported, and by the cutscene player itself rather than by
      // code it calls.
      EXPECT_TRUE(recorder.From("high/CDemo")) << c.name;
    }
  }
}

TEST_F(CDemoScriptTest, BlockStylesOfParameterTexts) {
  struct Case {
    const char* name;
    const char* track;
    const char* text;
    bool parses;
    int clips;
  };
  // The styles differ in how strict they are about the end. Open blocks need their End marker, so
  // "# Clip Life 3" is refused for both Fade and WorkRate. Closed blocks accept a missing one: "#
  // Clip Life 5 # End # Clip Life 6" still gives two clips. For the word reader "3," is one word
  // whose number is 3, and a comment without a line feed swallows the rest of the text, so no End
  // is found. The Sound track is full after one clip.
  const Case cases[] = {
      // Open blocks, token scanner.
      {"open", "Fade", "# Clip Life 3 # Clip # End", true, 2},
      {"open, comments", "Fade", "; a comment\n# Clip Life 3 ; another\n# End", true, 1},
      {"open, ends inside a clip", "Fade", "# Clip Life 3", false, 0},
      {"open, a key before the first clip", "Fade", "Life 3 # Clip # End", false, 0},
      {"open, a marker before another word", "Fade", "# Clip # Stop", false, 0},
      {"open, an unknown key is skipped", "Fade", "# Clip Colour 3 Life 3 # End", true, 1},
      {"open, the track is full", "Sound", "# Clip # Clip # End", false, 0},
      // Open blocks, word reader.
      {"words", "WorkRate", "# Clip Life 3\n; comment\n# End", true, 1},
      {"words, no end", "WorkRate", "# Clip Life 3", false, 0},
      {"words, a value missing", "WorkRate", "# Clip Life", false, 0},
      {"words, a comment without a line feed", "WorkRate", "# Clip ; Life 3", false, 0},
      {"words, a comment's line feed ends the text", "WorkRate", "# Clip ; Life 3\n", false, 0},
      {"words, commas are part of words", "WorkRate", "# Clip Life 3, # End", true, 1},
      // Closed blocks.
      {"closed", "Camera", "# Clip Life 5 # End # Clip # End # End", true, 2},
      {"closed, no final end", "Camera", "# Clip Life 5 # End # Clip Life 6", true, 2},
      {"closed, words outside blocks", "Camera", "junk # Foo # Clip # End", true, 1},
      {"closed, markers of contained words", "Camera", "#x MyClip Life 5 #y TheEnd #z Clip", true, 2},
  };
  for (const Case& c : cases) {
    // Only p is in the package; t is just the name given to Load, which is not looked up.
    const std::string script = std::string("# Load ") + c.track + " t # Set " + c.track + " p # End";
    AssertRecorder recorder;
    ASSERT_EQ(Parse(script, {{"p", c.text}}), c.parses) << c.name;
    // A refused text leaves no track to count clips in.
    if (!c.parses) continue;
    // The type is taken from the track just built, so the table needs no type column; -1 is the
    // number of tracks that take none.
    CTrack* track = mDemo.FindTrack(mDemo.mTrack[0].mType, -1);
    EXPECT_EQ(track->CountUsedSlots(), c.clips) << c.name;
  }
}

TEST_F(CDemoScriptTest, ModelNamesAreLookedUpInTheStagePackageToo) {
  // Neither name is in the cutscene's own list, so "ground" can only come from the stage package,
  // while "tex" still comes from the cutscene.
  mStageList = {{"sky", formats::PackageBytes(48, 7)}, {"ground", formats::PackageBytes(48, 8)}};
  ASSERT_TRUE(Parse("# Load Model 0 m # Set Model 0 m # End", {{"m", "# Clip Model ground Texture tex # End"}}));
  auto* clip = static_cast<CModelClip*>(mDemo.FindTrack(TRACK_TYPE_MODEL, 0)->GetClip(0));
  // "ground" is name 1: item 2 of the stage package.
  SDemoPackage stage{static_cast<uint8_t*>(mStage->record.data), mStage->record.GetDataSize()};
  uint32_t size = 0;
  EXPECT_EQ(clip->mpModel, stage.Item(2, &size));
  // In the cutscene package the names are an item of their own and the data is the nested package
  // after it, so nothing shifts the index: "tex" is name 1 and also item 1.
  EXPECT_EQ(clip->mpTexture, mDemo.GetPackage().Nested(DEMO_ITEM_MODEL_NAMES + 1).Item(1));
}

TEST_F(CDemoScriptTest, AMissingModelOrTextureFailsTheScript) {
  struct Case {
    const char* name;
    const char* text;
    bool stage;
  };
  // Each row has one name that can be found, so the failure comes from the other. The last row
  // checks that a missing stage package is a reported failure too.
  const Case cases[] = {
      {"model in neither list", "# Clip Model none Texture tex # End", true},
      {"texture in neither list", "# Clip Model mdl Texture none # End", true},
      {"no stage package", "# Clip Model none Texture tex # End", false},
  };
  for (const Case& c : cases) {
    // The list would otherwise carry over from the row before, and the last row would not run
    // without a stage package.
    mStageList.clear();
    if (c.stage) mStageList = {{"sky", formats::PackageBytes(48, 7)}};
    AssertRecorder recorder;
    EXPECT_FALSE(Parse("# Load Model 0 m # Set Model 0 m # End", {{"m", c.text}})) << c.name;
    EXPECT_TRUE(recorder.From("high/CDemo")) << c.name;
  }
}

// Unlike a model or texture, a camera name that is not found does not fail the script. The clip
// exists with null data, so code that uses mpData has to allow for that.
TEST_F(CDemoScriptTest, OtherResourcesMissingGiveNone) {
  ASSERT_TRUE(Parse("# Load Camera c # Set Camera c # End", {{"c", "# Clip Camera nothing # End"}}));
  auto* clip = static_cast<CCameraClip*>(mDemo.FindTrack(TRACK_TYPE_CAMERA, -1)->GetClip(0));
  EXPECT_EQ(clip->mpData, nullptr);
}

}  // namespace
