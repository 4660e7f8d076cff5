/*
 * Plays hide data, on/off channels keyed by frame, and checks which parts of a model end up
 * visible. The model is bound first and the data second; binding already applies the first frame,
 * and SetFrame or Update then move the position and refresh the parts. When no part remains
 * visible, the model's own drawn flag is cleared as well. Missing or damaged data is expected to
 * be reported through asserts.
 */
#include "high/motion/CHide.h"

#include <gtest/gtest.h>

#include <vector>

#include "high/motion/CDrawOperate.h"
#include "high/model/CModel.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/ExactBytes.h"
#include "rigs/ModelFixture.h"
#include "formats/MotionWriter.h"
#include "tests/support/PlayStep.h"

namespace {

using formats::HideSpec;
using formats::SwitchChannel;
using formats::WriteHide;

// The tag picks the model format; the parts themselves are default ones, as only their number
// matters here.
formats::MdlSpec Parts(int count, const char* tag = "MOD ") {
  formats::MdlSpec spec;
  spec.tag = tag;
  spec.parts.assign(count, formats::MdlPartSpec{});
  return spec;
}

bool Visible(const CModel& model, int part) { return (model.GetPart(part)->flags & MDL_PART_VISIBLE) != 0; }

void Bind(CHide& hide, const std::vector<uint8_t>& data) { hide.SetHideData(data.data(), static_cast<uint32_t>(data.size())); }

TEST(CHideTest, FlaggedPartsFollowTheirChannelsAndTheOthersStayShown) {
  rigs::BuiltModel model(Parts(3));
  HideSpec spec;
  spec.partFlags = {1, 0, 1};
  // Channels exist only for flagged parts, in part order: with flags 1, 0, 1 the second channel
  // belongs to part 2, not part 1.
  spec.channels = {SwitchChannel({{0, true}, {5, false}}), SwitchChannel({{0, false}, {5, true}})};
  const std::vector<uint8_t> data = WriteHide(spec);
  CHide hide;
  hide.SetModel(&model.model);
  // Hidden by hand first, so that finding it shown after binding proves the update switched it
  // back on.
  model.model.HidePart(1);
  Bind(hide, data);
  EXPECT_EQ(hide.mChannelNum, 2);
  EXPECT_EQ(hide.mPartOfCurve[0], 0);
  EXPECT_EQ(hide.mPartOfCurve[1], 2);
  EXPECT_EQ(hide.mState, MOTION_STATE_PLAY);
  // No frame has been set yet, so these states come from the binding itself.
  EXPECT_TRUE(Visible(model.model, 0));
  EXPECT_TRUE(Visible(model.model, 1)) << "a part without a channel is shown every frame";
  EXPECT_FALSE(Visible(model.model, 2));
  // Frame 6 is past the last key at 5, whose value keeps holding.
  hide.SetFrame(6.0f);
  EXPECT_FALSE(Visible(model.model, 0));
  EXPECT_TRUE(Visible(model.model, 2));
  EXPECT_TRUE(model.model.mFlags & MDL_FLAG_DRAWN);
}

TEST(CHideTest, HidingEveryPartHidesTheModel) {
  for (const char* tag : {"MOD ", "SCM "}) {
    rigs::BuiltModel model(Parts(2, tag));
    HideSpec spec;
    spec.partFlags = {1, 1};
    spec.channels = {SwitchChannel({{0, false}}), SwitchChannel({{0, false}, {3, true}})};
    const std::vector<uint8_t> data = WriteHide(spec);
    CHide hide;
    // The two model formats are bound through different methods, but the drawn flag has to behave
    // the same for both.
    if (tag[0] == 'S') {
      hide.SetModelScm(&model.model);
    } else {
      hide.SetModel(&model.model);
    }
    Bind(hide, data);
    EXPECT_FALSE(model.model.mFlags & MDL_FLAG_DRAWN) << tag;
    // Only part 1 turns on at frame 3; one visible part is enough for the model to be drawn again.
    hide.SetFrame(3.0f);
    EXPECT_TRUE(model.model.mFlags & MDL_FLAG_DRAWN) << tag;
    EXPECT_TRUE(Visible(model.model, 1)) << tag;
  }
}

TEST(CHideTest, UpdatingPlaysLikeAMotionLayer) {
  using Case = test::PlayStep;
  // Start 5, end 30, loop start 10, loop end 20.
  const Case cases[] = {
      {"a step of 0 before the start moves to the start", false, 2.0f, 0.0f, 5.0f, MOTION_STATE_END},
      {"past the end holds it", false, 29.5f, 1.0f, 30.0f, MOTION_STATE_END},
      {"in range plays", false, 12.0f, -1.0f, 11.0f, MOTION_STATE_PLAY},
      {"past the loop end wraps to the loop start", true, 19.5f, 1.0f, 10.0f, MOTION_STATE_END},
      {"before the loop start wraps to the loop end", true, 10.5f, -1.0f, 20.0f, MOTION_STATE_END},
  };
  rigs::BuiltModel model(Parts(1));
  // Overshoot is dropped, not carried over: 19.5 + 1 = 20.5 lands on 10, not 10.5, and 10.5 - 1 =
  // 9.5 lands on 20. Without looping the loop range is ignored, so 29.5 runs on to the end at 30.
  // A wrap reports the end state just as a stop does.
  for (const Case& c : cases) {
    HideSpec spec;
    spec.loop = c.loop;
    spec.start = 5.0f;
    spec.end = 30.0f;
    spec.loopStart = 10.0f;
    spec.loopEnd = 20.0f;
    spec.partFlags = {1};
    spec.channels = {SwitchChannel({{0, true}})};
    const std::vector<uint8_t> data = WriteHide(spec);
    CHide hide;
    hide.SetModel(&model.model);
    Bind(hide, data);
    hide.SetFrame(c.from);
    hide.Update(c.step);
    EXPECT_EQ(hide.mFrame, c.frame) << c.name;
    EXPECT_EQ(hide.mState, c.state) << c.name;
  }
}

TEST(CHideTest, AFileWithMorePartsThanTheModelDrivesTheModelsParts) {
  rigs::BuiltModel model(Parts(2));
  HideSpec spec;
  // Flags 2 and 3 have no part in this two-part model; they must be dropped without keeping the
  // first two from being driven.
  spec.partFlags = {1, 1, 1, 1};
  spec.channels.assign(4, SwitchChannel({{0, false}}));
  const std::vector<uint8_t> data = WriteHide(spec);
  CHide hide;
  hide.SetModel(&model.model);
  Bind(hide, data);
  EXPECT_FALSE(Visible(model.model, 0));
  EXPECT_FALSE(Visible(model.model, 1));
}

TEST(CHideTest, WithoutDataUpdatesAreReported) {
  CHide hide;
  AssertRecorder recorder;
  hide.Update(1.0f);
  hide.SetFrame(1.0f);
  ASSERT_EQ(recorder.Count(), 2u);
  // The reported lines tell the two calls apart: the first report comes from Update, the second
  // from SetFrame.
  EXPECT_EQ(recorder.reports[0].line, 161);
  EXPECT_EQ(recorder.reports[1].line, 214);
  // Neither call may move the position when there is nothing to play.
  EXPECT_EQ(hide.mFrame, 0.0f);
}

TEST(CHideTest, DamagedHideFilesAreRefusedOrBoundInPart) {
  // 129 animated parts: the first 128 are bound, the last stays shown.
  rigs::BuiltModel model(Parts(130));
  HideSpec many;
  // One more than the 128 channels the player can hold. The model has 130 parts, so the channel
  // table is the limit here and not the model.
  many.partFlags.assign(129, 1);
  many.channels.assign(129, SwitchChannel({{0, false}}));
  const test::ExactBytes manyBytes(WriteHide(many));
  CHide hide;
  hide.SetModel(&model.model);
  {
    // Scoped so that this recorder is gone before the one for the second file starts.
    AssertRecorder recorder;
    hide.SetHideData(manyBytes.data(), manyBytes.size());
    EXPECT_TRUE(recorder.From("high/CHide"));
  }
  EXPECT_EQ(hide.mChannelNum, HIDE_CURVE_COUNT);
  EXPECT_FALSE(Visible(model.model, 127));
  EXPECT_TRUE(Visible(model.model, 128));

  HideSpec cut;
  cut.partFlags = {1, 1, 1};
  const std::vector<uint8_t> bytes = WriteHide(cut);
  // Keeps only the first 30 bytes, so the file ends before its contents do.
  const test::ExactBytes cutFlags(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30));
  CHide refused;
  AssertRecorder recorder;
  refused.SetHideData(cutFlags.data(), cutFlags.size());
  EXPECT_TRUE(recorder.From("high/CHide"));
  EXPECT_EQ(refused.mState, MOTION_STATE_NONE);
  // A refused file leaves no pointer behind, so the object stays in the same state as one that was
  // never given data.
  EXPECT_EQ(refused.mpData, nullptr);
}

}  // namespace
