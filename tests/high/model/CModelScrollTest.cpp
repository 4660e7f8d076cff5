/*
 * Checks texture scrolling driven by a text script: how the text is parsed into scroll entries,
 * and how those entries move the materials of the parts that follow them. The helpers Entry and
 * Text assemble scripts, and Scrolled takes one through the required order of text, work size and
 * setup. After that, UpdateScroll advances the entries and the tests read the offsets from the
 * materials or from GetScroll. The later tests feed the parser odd, cut and random texts to pin
 * down which entries may become active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gs/GsTexture.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/ModelFixture.h"
#include "rigs/TestView.h"

namespace {

using rigs::BuiltModel;
using formats::MdlMaterialSpec;
using formats::MdlSpec;
using rigs::ModelBuild;

// A model whose part i follows scroll entry i (of `entries`), each part with materials of
// textures 0 and 1.
MdlSpec ScrollSpec(int entries, int parts = 1) {
  MdlSpec spec = formats::ChainSpec(2);
  spec.scrollEntries = static_cast<uint8_t>(entries);
  spec.parts.resize(static_cast<size_t>(parts));
  for (int i = 0; i < parts; ++i) {
    // The top byte of the part's flags holds the number of its scroll entry plus one, so part 0
    // carries 1 for entry 0.
    spec.parts[i].flags = static_cast<uint32_t>(i + 1) << 24;
    spec.parts[i].materials = {MdlMaterialSpec{}, MdlMaterialSpec{}};
    spec.parts[i].materials[1].texture = 1;
  }
  return spec;
}

// A model whose scrolling is set up and ready to update. The entries live in work_, which the
// model goes on using, so the buffer must keep its size and outlive the last update.
class Scrolled {
 public:
  Scrolled(const std::string& text, int entries = 1, int parts = 1) : text_(text), model_(ScrollSpec(entries, parts), Textures()) {
    CModel& m = model_.model;
    m.SetScrollText(text_.c_str());
    // The size is in bytes and an FVECTOR takes 16, so 352 bytes need 22 elements. The extra one
    // keeps data() usable when a model without entries needs 0 bytes.
    work_.resize(static_cast<size_t>(m.CalcScrollWorkSize()) / 16 + 1);
    used = m.SetupScroll(work_.data());
  }
  CModel& model() { return model_.model; }
  int U(int part = 0, int material = 0) { return model_.model.GetPart(part)->materials[material].u; }
  int V(int part = 0, int material = 0) { return model_.model.GetPart(part)->materials[material].v; }

  int32_t used = 0;

 private:
  static ModelBuild Textures() {
    ModelBuild build;
    build.textures = formats::SolidTexturePackage(2, 0x80808080);
    return build;
  }
  // An own copy, because callers pass temporaries and the model is given a pointer to the
  // characters. Declared before model_, it is also destroyed after it.
  std::string text_;
  BuiltModel model_;
  std::vector<FVECTOR> work_;
};

std::string Entry(const std::string& keys, int number = 0, int type = 0) {
  return "<Start ScrlNo " + std::to_string(number) + " ScrlType " + std::to_string(type) + " " + keys + " End>\n";
}

std::string Text(const std::string& entries) { return ".TSC\n# RELATIVE\n" + entries + "<Finish>\n"; }

class CModelScrollTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
  void TearDown() override { Gs_TextureResetForTest(); }
};

TEST_F(CModelScrollTest, TheWorkHoldsOneEntryPerHeaderCount) {
  Scrolled three(Text(Entry("")), 3);
  EXPECT_EQ(three.model().CalcScrollWorkSize(), 352) << "3 x 116 rounded up to 16";
  EXPECT_EQ(three.used, 352);
  EXPECT_EQ(three.model().GetUnusedScrollWorkSize(352), 0);
  Scrolled none(Text(""), 0);
  EXPECT_EQ(none.model().CalcScrollWorkSize(), 0);
}

TEST_F(CModelScrollTest, LinearStepsWrapAndAreMaskedIntoTheMaterials) {
  Scrolled s(Text(Entry("DirUV left down RateUV 0.25 0.5")));
  // A rate of 0.25 is 1024 units per update, and the fourth reaches 1.0 and wraps to 0. In v, the
  // first step down goes to -0.5, which wraps to 0.5, or 2048.
  const int us[] = {1024, 2048, 3072, 0, 1024};
  const int vs[] = {2048, 0, 2048, 0, 2048};  // down: 0.5 - 0.5 = 0, not below 0
  for (int i = 0; i < 5; ++i) {
    s.model().UpdateScroll();
    EXPECT_EQ(s.U(0, 0), us[i]) << "update " << i + 1;
    EXPECT_EQ(s.U(0, 1), us[i]) << "texture key -1: every material";
    EXPECT_EQ(s.V(0, 0), vs[i]) << "update " << i + 1;
  }
  EXPECT_EQ(s.model().GetScroll(0)->u, 1024);
}

TEST_F(CModelScrollTest, StepsWaitTheirIntervalTurnAndFollowTheTimeRate) {
  Scrolled interval(Text(Entry("TexNo 1 DirUV left stay RateUV 0.125 0 InterUV 3 0")));
  std::vector<int> stepped;
  for (int update = 1; update <= 9; ++update) {
    const int before = interval.U(0, 1);
    interval.model().UpdateScroll();
    if (interval.U(0, 1) != before) stepped.push_back(update);
  }
  EXPECT_EQ(stepped, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(interval.U(0, 0), 0) << "TexNo 1 leaves the material of texture 0";

  // Type 4: 1 / time x rate per step, turning after every second step.
  Scrolled turning(Text(Entry("DirUV right stay TimeUV 8 1 TurnTimeUV 2 1", 0, 4)));
  // A step is 1 / 8, or 512 units. Right lowers the offset: 0 wraps to 3584, then 3072. After two
  // steps the direction turns and the offset climbs through 3584 to 4096, which is 0; then it
  // turns again.
  const int us[] = {3584, 3072, 3584, 0, 3584, 3072};
  for (int i = 0; i < 6; ++i) {
    turning.model().UpdateScroll();
    EXPECT_EQ(turning.U(), us[i]) << "step " << i + 1;
  }
  turning.model().mTimeRate = 0.0f;
  turning.model().UpdateScroll();
  EXPECT_EQ(turning.U(), 3072) << "a time rate of 0 stops the entries";
}

TEST_F(CModelScrollTest, EasedStepsFollowTheCosineAndAddTheirDrift) {
  Scrolled s(Text(Entry("DirUV left stay RateUV 0.25 0 MinimumUV 0.125 0", 0, 2)));
  const float positions[] = {0.25f, 0.5f};
  for (int i = 0; i < 2; ++i) {
    s.model().UpdateScroll();
    // Step 1: cos(0.75 pi) is about -0.707, which eases to 0.146, and with the drift of 0.125
    // gives 0.271, or 1111 units. Step 2 lies right at 3072, where a cosine rounded differently
    // could be cut to 3071.
    const float eased = (std::cos((1.0f - positions[i]) * 3.1415925f) + 1.0f) * 0.5f + 0.125f * static_cast<float>(i + 1);
    EXPECT_EQ(s.U(), static_cast<int>(eased * 4096.0f) & 0xFFF) << "step " << i + 1;
  }
  Scrolled stopped(Text(Entry("DirUV stay stay RateUV 0.25 0", 0, 2)));
  stopped.model().UpdateScroll();
  EXPECT_EQ(stopped.model().GetScroll(0)->u, 0) << "no direction: offset 0";
}

TEST_F(CModelScrollTest, ACameraFacingEntryFollowsTheJointsAxisAgainstTheCamera) {
  // The view has to exist before the update, which measures the joint's axis against the direction
  // to this eye. A full h of 1 then moves u by the whole rate of 0.5.
  rigs::TestView view(FVECTOR{0.0f, 0.0f, -10.0f, 1.0f});
  Scrolled s(Text(Entry("JntNo 1 DirUV left stay RateUV 0.5 0", 0, 10)));
  EXPECT_TRUE(s.model().mScrollFlags & MDL_SCROLLING_CAMERA);
  EXPECT_EQ(s.model().GetScroll(0)->joint, 1);
  s.model().UpdateScroll();
  // The joint's z axis (0, 0, 1) against the direction to the eye (0, 0, -1): h = 1 - 0 = 1.
  EXPECT_EQ(s.U(), 2048);
  // The chain has joints 0 and 1, so 2 is the first number out of range.
  Scrolled beyond(Text(Entry("JntNo 2 DirUV left stay RateUV 0.5 0", 0, 10)));
  EXPECT_EQ(beyond.model().GetScroll(0)->joint, 0) << "a joint the model lacks: the reference joint";
}

TEST_F(CModelScrollTest, TheParserStopsAtItsRulesAndKeepsWhatItRead) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<bool> active;  // entries 0 and 1
  };
  // Dropping an entry uses up the word that broke it, and reading goes on at group level. After
  // "Kind" the next word is "<Start", so entry 1 is read; after "Kind 3" the next word is "3",
  // which is unknown there and ends the parse.
  const Case cases[] = {
      {"not a scroll text", "TSC\n# RELATIVE\n" + Entry("") + "<Finish>", {false, false}},
      {"ABSOLUTE first parses nothing", ".TSC # ABSOLUTE " + Entry("") + "# RELATIVE " + Entry("", 1), {false, false}},
      {"words before the mode are skipped", ".TSC junk # more RELATIVE " + Entry("", 1) + "<Finish>", {false, true}},
      {"a second group", Text(Entry("")) + "# RELATIVE " + Entry("", 1), {true, true}},
      {"an entry without ScrlNo is dropped", Text("<Start Foo " + Entry("", 1)), {false, true}},
      {"an entry without ScrlType is dropped", Text("<Start ScrlNo 0 Kind " + Entry("", 1)), {false, true}},
      {"the word after the dropped one is read as a group's", Text("<Start ScrlNo 0 Kind 3 " + Entry("", 1)), {false, false}},
      {"an unknown word ends the parse", Text(Entry("") + "Stray " + Entry("", 1)), {true, false}},
      {"a text ending inside an entry", ".TSC # RELATIVE <Start ScrlNo 1 ScrlType 0 RateUV", {false, true}},
      {"other keys are skipped", Text(Entry("Colour 5 TexNo 1", 1)), {false, true}},
  };
  for (const Case& c : cases) {
    Scrolled s(c.text, 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ((s.model().GetScroll(i)->flags & MDL_SCROLL_ACTIVE) != 0, c.active[i]) << c.name << ", entry " << i;
    }
  }
}

TEST_F(CModelScrollTest, AScrollNumberBeyondTheEntriesIsReadPastAndReported) {
  AssertRecorder asserts;
  // The keys of the rejected entry must still be consumed: left over, its "RateUV" would be an
  // unknown word at group level and end the parse before entry 0. Its rate of 9 must not land in
  // entry 0 either.
  Scrolled s(Text(Entry("RateUV 9 9", 1) + Entry("RateUV 0.25 0 DirUV left stay", 0)), 1);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(s.model().GetScroll(0)->flags & MDL_SCROLL_ACTIVE) << "the entry after it is parsed";
  EXPECT_EQ(s.model().GetScroll(0)->rateU, 0.25f);
  EXPECT_EQ(s.model().GetScroll(1), nullptr);
}

// What a damaged text makes: entries only under a "<Start ScrlNo n ScrlType" with n in range,
// each on one of the model's joints; a number out of range reported and read past; and a text cut
// short keeps what it holds whole.
TEST_F(CModelScrollTest, RandomAndTruncatedTextsMakeOnlyWhatTheyHoldWhole) {
  const std::string first = Entry("TexNo 1 JntNo 9 DirUV left up RateUV 0.5 0.5 TimeUV 2 2 InterUV 1 1 "
                                  "TurnTimeUV 2 2 MinimumUV 0.1 0.1 RndUV 0 1 0 1", 1, 5);
  // The first entry uses many keys and names joint 9, which a model of two joints lacks; the
  // second has a number beyond the three entries.
  const std::string good = ".TSC # RELATIVE " + first + "<Finish> # RELATIVE " + Entry("", 200, 10) + "<Finish>";
  const char* words[] = {".TSC", "#", "RELATIVE", "ABSOLUTE", "<Start", "<Finish>", "End>", "ScrlNo", "ScrlType", "TexNo",
                         "JntNo", "DirUV", "RateUV", "TimeUV", "InterUV", "TurnTimeUV", "MinimumUV", "RndUV", "-1",
                         "300", "0.5", "left", ";", "$", "1e40"};
  const auto onJoints = [](Scrolled& s, int entries) {
    for (int i = 0; i < entries; ++i) {
      const SMdlScroll* e = s.model().GetScroll(i);
      if ((e->flags & MDL_SCROLL_ACTIVE) == 0) continue;
      EXPECT_EQ(e->number, i);
      EXPECT_LT(e->joint, s.model().GetJointNum()) << "entry " << i;
    }
  };
  SMdlScroll whole{};
  {
    Scrolled full(good, 3, 3);
    // Copied out, because the entry lies in the work buffer that goes away with full.
    whole = *full.model().GetScroll(1);
  }
  ASSERT_TRUE(whole.flags & MDL_SCROLL_ACTIVE);
  EXPECT_EQ(whole.textureKey, 1);
  EXPECT_EQ(whole.rateU, 0.5f);
  const size_t firstStart = good.find("<Start");
  const size_t firstEnd = good.find("End>") + 4;
  const size_t outOfRange = good.find("ScrlNo 200");
  for (size_t cut = 0; cut <= good.size(); cut += 3) {
    SCOPED_TRACE(good.substr(0, cut));
    AssertRecorder asserts;
    Scrolled s(good.substr(0, cut), 3, 3);
    for (int i = 0; i < 3; ++i) s.model().UpdateScroll();
    onJoints(s, 3);
    EXPECT_FALSE(s.model().GetScroll(0)->flags & MDL_SCROLL_ACTIVE) << "no text names it";
    // A cut right after "ScrlNo 2" turns 200 into a number that is in range, yet without a
    // ScrlType slot 2 must stay inactive.
    EXPECT_FALSE(s.model().GetScroll(2)->flags & MDL_SCROLL_ACTIVE) << "no text names it";
    if (cut <= firstStart) {
      EXPECT_FALSE(s.model().GetScroll(1)->flags & MDL_SCROLL_ACTIVE);
    }
    if (cut < outOfRange) {
      EXPECT_EQ(asserts.Count(), 0u) << "nothing out of range yet";
    }
    EXPECT_LE(asserts.Count(), 1u) << "the entry out of range, once";
    if (cut >= firstEnd) {
      // s has already been updated three times, which moves its running values, so the comparison
      // needs a model fresh from setup.
      Scrolled fresh(good.substr(0, cut), 3, 3);
      EXPECT_EQ(std::memcmp(fresh.model().GetScroll(1), &whole, sizeof whole), 0) << "the whole entry as the whole text makes it";
    }
  }
  {
    AssertRecorder asserts;
    // Cuts in steps of three can miss the full length, so the whole text gets its own check.
    Scrolled full(good, 3, 3);
    EXPECT_EQ(asserts.Count(), 1u) << "the entry out of range is reported";
  }
  // The fixed seed and a plain remainder give the same texts on each run and with each standard
  // library, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text = ".TSC";
    int starts = 0;
    for (int w = 0; w < 40; ++w) {
      const char* word = words[random() % std::size(words)];
      starts += std::string(word) == "<Start" ? 1 : 0;
      text += std::string(" ") + word;
    }
    SCOPED_TRACE(text);
    AssertRecorder asserts;
    Scrolled s(text, 3, 3);
    // Updating runs whatever was parsed, odd numbers such as -1 or 1e40 included, through the
    // stepping code as well.
    for (int i = 0; i < 3; ++i) s.model().UpdateScroll();
    onJoints(s, 3);
    EXPECT_LE(asserts.Count(), static_cast<size_t>(starts)) << "at most one report an entry";
    if (text.find("ScrlType") == std::string::npos) {
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.model().GetScroll(i)->flags & MDL_SCROLL_ACTIVE) << i;
    }
  }
}

}  // namespace
