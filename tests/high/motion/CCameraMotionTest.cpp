/*
 * Checks how camera motion data is bound to channels, stepped in time and turned into eye, target,
 * field of view and roll. Data goes in through SetData, which starts playing at the stored start
 * frame; Step and SetFrame then move the frame and work out the camera again. Without data, or
 * after a refusal, the motion stays in the state NONE. The data comes from a writer, so a test can
 * leave out channels or cut the bytes.
 */
#include "high/motion/CCameraMotion.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"
#include "tests/support/ExactBytes.h"
#include "tests/support/PlayStep.h"

namespace {

using formats::CameraMotionSpec;
using formats::FloatChannel;

void Bind(CCameraMotion& motion, const std::vector<uint8_t>& data) {
  motion.SetData(data.data(), static_cast<uint32_t>(data.size()));
}

TEST(CCameraMotionTest, ResetGivesTheDefaultBases) {
  CCameraMotion motion;
  // The next test shows what these two feed: channel 11 is added to the target's z, and channel 12
  // is the field of view in degrees.
  EXPECT_EQ(motion.mChannel[11].mBase, -100.0f);
  EXPECT_EQ(motion.mChannel[12].mBase, 55.0f);
  EXPECT_EQ(motion.mChannel[0].mBase, 0.0f);
  EXPECT_EQ(motion.mState, CAMERA_MOTION_NONE);
}

TEST(CCameraMotionTest, PresentChannelsTakeTheEntriesInChannelOrder) {
  CameraMotionSpec spec;
  spec.present = 0x1005;  // channels 0, 2 and 12
  spec.start = 3.0f;
  // A different base for each channel, so that a sum shows which channels went into it.
  for (int i = 0; i < CAMERA_MOTION_CHANNELS; ++i) spec.bases[i] = 100.0f + i;
  // The table holds entries for the present channels alone, so the three entries belong to
  // channels 0, 2 and 12, not to 0, 1 and 2.
  spec.channels = {FloatChannel({{0, 11.0f}}), FloatChannel({{0, 22.0f}, {10, 32.0f}}), FloatChannel({{0, 90.0f}})};
  const std::vector<uint8_t> data = formats::WriteCameraMotion(spec);
  CCameraMotion motion;
  Bind(motion, data);
  EXPECT_EQ(motion.mState, CAMERA_MOTION_PLAY);
  EXPECT_EQ(motion.mFrame, 3.0f);
  // Channels 0 to 2 are a common offset: they are added to channels 6 to 8 for the eye and to 9 to
  // 11 for the target.
  EXPECT_EQ(motion.mEye.x, 11.0f + 106.0f);
  EXPECT_EQ(motion.mEye.y, 101.0f + 107.0f) << "channel 1 keeps the data's base";
  // Channel 2 runs from 22 at frame 0 to 32 at frame 10, so at frame 3 it gives 22 + 10 * 3 / 10 =
  // 25.
  EXPECT_EQ(motion.mEye.z, 25.0f + 108.0f);
  EXPECT_EQ(motion.mTarget.x, 11.0f + 109.0f);
  EXPECT_EQ(motion.mTarget.z, 25.0f + 111.0f);
  // The channel is in degrees, the result in radians.
  EXPECT_EQ(motion.mFov, 90.0f * 0.017453292f);
  EXPECT_EQ(motion.mRoll, 113.0f);
  for (int i : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}) EXPECT_FALSE(motion.mChannel[i].IsBound()) << i;
}

TEST(CCameraMotionTest, SteppingHoldsOrWraps) {
  using Case = test::PlayStep;
  // Start 10, end 50, loop start 20, loop end 40.
  const Case cases[] = {
      {"past the end holds the end", false, 49.0f, 2.0f, 50.0f, CAMERA_MOTION_END},
      {"and keeps holding it", false, 50.0f, 2.0f, 50.0f, CAMERA_MOTION_END},
      {"a step of 0 at the start keeps playing", false, 10.0f, 0.0f, 10.0f, CAMERA_MOTION_PLAY},
      {"back past the start holds the start", false, 10.5f, -1.0f, 10.0f, CAMERA_MOTION_START},
      {"past the loop end jumps to the loop start", true, 39.5f, 1.0f, 20.0f, CAMERA_MOTION_END},
      {"back past the loop start jumps to the loop end", true, 20.5f, -1.0f, 40.0f, CAMERA_MOTION_START},
      {"in the loop plays on", true, 30.0f, 1.0f, 31.0f, CAMERA_MOTION_PLAY},
  };
  for (const Case& c : cases) {
    CameraMotionSpec spec;
    // With the loop on, the limits are 20 and 40 instead of 10 and 50. The excess is dropped at a
    // jump: 39.5 + 1 gives 20, not 20.5.
    spec.loop = c.loop;
    spec.start = 10.0f;
    spec.end = 50.0f;
    spec.loopStart = 20.0f;
    spec.loopEnd = 40.0f;
    spec.present = 1;
    // The value equals the frame number, so the eye's x shows at which frame the camera was worked
    // out.
    spec.channels = {FloatChannel({{0, 0.0f}, {100, 100.0f}})};
    const std::vector<uint8_t> data = formats::WriteCameraMotion(spec);
    CCameraMotion motion;
    Bind(motion, data);
    motion.SetFrame(c.from);
    motion.Step(c.step);
    EXPECT_EQ(motion.mFrame, c.frame) << c.name;
    EXPECT_EQ(motion.mState, c.state) << c.name;
    EXPECT_EQ(motion.mEye.x, c.frame) << c.name;
  }
}

TEST(CCameraMotionTest, WithoutDataSteppingIsReportedAndLeavesTheCamera) {
  CCameraMotion motion;
  motion.mEye = FVECTOR{1.0f, 2.0f, 3.0f, 1.0f};
  AssertRecorder recorder;
  motion.Step(1.0f);
  motion.SetFrame(4.0f);
  // One assertion from Step and one from SetFrame.
  EXPECT_EQ(recorder.Count(), 2u);
  EXPECT_TRUE(recorder.From("high/CCameraMotion"));
  EXPECT_EQ(motion.mEye.x, 1.0f);
  EXPECT_EQ(motion.mFrame, 0.0f);
}

TEST(CCameraMotionTest, DamagedDataIsRefused) {
  CameraMotionSpec spec;
  spec.present = 0x3;
  spec.channels = {FloatChannel({{0, 1.0f}}), FloatChannel({{0, 2.0f}, {5, 3.0f}})};
  const std::vector<uint8_t> good = formats::WriteCameraMotion(spec);
  CameraMotionSpec missing = spec;
  missing.present = 0x7;  // three channels present, two in the table
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"cut in a channel", std::vector<uint8_t>(good.begin(), good.end() - 6)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"a present channel missing from the table", formats::WriteCameraMotion(missing)},
  };
  for (const Case& c : cases) {
    CCameraMotion motion;
    // Good data is bound first, so the checks show that a refusal also clears the earlier binding
    // instead of playing on with it.
    Bind(motion, good);
    const test::ExactBytes bytes(c.bytes);
    AssertRecorder recorder;
    motion.SetData(bytes.data(), bytes.size());
    EXPECT_TRUE(recorder.From("high/CCameraMotion")) << c.name;
    EXPECT_EQ(motion.mState, CAMERA_MOTION_NONE) << c.name;
    EXPECT_EQ(motion.mpData, nullptr) << c.name;
    // Channel 0 was bound by the good data and must not keep pointing into it.
    EXPECT_FALSE(motion.mChannel[0].IsBound()) << c.name;
  }
}

}  // namespace
