/*
 * Checks how a program clip picks an entry of DemoProgTbl by its number and calls it. One test
 * puts RecordingProgram into the table, which copies the argument block and the player it is given
 * and returns the answer the test chose; Start has to pass that answer on.
 */
#include "high/demo/CProgramClip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/scene/CDemoProg.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"

namespace {

uint8_t gSeenBlock[DEMO_PROG_ARG_BYTES];
CDemo* gSeenDemo = nullptr;
bool gAnswer = false;

bool RecordingProgram(const uint8_t* arg, CDemo* demo) {
  std::memcpy(gSeenBlock, arg, sizeof gSeenBlock);
  gSeenDemo = demo;
  return gAnswer;
}

class CProgramClipTest : public test::DemoFixture {
 protected:
  void TearDown() override {
    // The table is global, so the replaced entry is put back even when a test stops early.
    DemoProgTbl[4] = DemoProgShadow;
    DemoFixture::TearDown();
  }
};

TEST_F(CProgramClipTest, TheProgramGetsTheArgumentsAsTheDataBlock) {
  DemoProgTbl[4] = RecordingProgram;
  auto* clip = AddClip<CProgramClip>(AddTrack(TRACK_TYPE_PROGRAM));
  clip->mNo = 4;
  clip->mArg[0] = 0x0102;
  clip->mArg[1] = -2;
  clip->mArg[2] = 7;
  clip->mArg[3] = 0x42C80000;  // 100.0f
  for (bool answer : {true, false}) {
    gAnswer = answer;
    EXPECT_EQ(clip->Start(), answer);
    // Each argument is a 32-bit word with its lowest byte first: 0x0102 becomes 2, 1, 0, 0 and -2
    // becomes FE FF FF FF.
    const uint8_t expected[16] = {2, 1, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0, 0xC8, 0x42};
    EXPECT_EQ(std::memcmp(gSeenBlock, expected, sizeof expected), 0);
    EXPECT_EQ(gSeenDemo, &mDemo);
  }
}

TEST_F(CProgramClipTest, ProgramsZeroAndOneDoNothingAndOthersAreRefused) {
  CTrack& track = AddTrack(TRACK_TYPE_PROGRAM);
  struct Case {
    int no;
    bool starts;
  };
  const Case cases[] = {{0, true}, {1, true}, {-1, false}, {7, false}};
  for (const Case& c : cases) {
    auto* clip = AddClip<CProgramClip>(track);
    clip->mNo = c.no;
    // A new recorder for each case, so an assert of one number is not counted for the next.
    AssertRecorder recorder;
    EXPECT_EQ(clip->Start(), c.starts) << c.no;
    EXPECT_EQ(recorder.From("high/CProgramClip"), !c.starts) << c.no;
  }
}

}  // namespace
