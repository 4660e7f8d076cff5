/*
 * Runs COLOR blocks against a recording target set and compares the colours the target receives,
 * update by update. The block is read first, then the target with the matching number is made, and
 * the frames that follow drive the colour changer. Colours are packed with red in the lowest byte,
 * then green, then blue, and 0x80 on top. The target must be released before the rig is reset,
 * since that reset ends the works of the list it stands in.
 */
#include "game/stage/scenery/CStageSetColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"

namespace {

using rigs::StageSetRig;
using Colours = std::vector<std::pair<int, uint32_t>>;

// Looks for the changer by type, so the recording target cannot be taken for it. Null once the
// changer has left the list.
CStageSetColor* Changer() {
  for (CStageSet* set : StageSetRig::Sets()) {
    if (auto* c = dynamic_cast<CStageSetColor*>(set)) return c;
  }
  return nullptr;
}

// The id 50 is the number given to the recording set in Target, which is how the changer finds it.
std::string Block(const std::string& keys) { return "# GAME # SET 8 COLOR id 50 " + keys + " #"; }

class CStageSetColorTest : public ::testing::Test {
 protected:
  // The target is made after the reader ran: the rig's reset ends every work of list 3.
  rigs::RecordingSet& Target() {
    // Made on first use and kept until reset, so a test must call this after its Read and before
    // the frames it wants recorded.
    if (target == nullptr) target = std::make_unique<rigs::RecordingSet>(50);
    return *target;
  }
  void TearDown() override { target.reset(); }

  StageSetRig rig;
  std::unique_ptr<rigs::RecordingSet> target;
};

TEST_F(CStageSetColorTest, DirectOnceSetsTheStartColourAndGoes) {
  ASSERT_TRUE(rig.Read(Block("move once valid direct srgb 16 32 48 ergb 1 2 3")));
  rigs::RecordingSet& set = Target();
  rig.Frame();
  // 16, 32, 48 are 0x10, 0x20, 0x30, packed from the low byte up. Without a parts key the part
  // number passed on is -1.
  EXPECT_EQ(set.colours, (Colours{{-1, 0x80302010u}}));
  EXPECT_EQ(Changer()->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CStageSetColorTest, DirectLoop1AlternatesEveryUpdate) {
  ASSERT_TRUE(rig.Read(Block("move loop1 parts 2 srgb 255 0 0 ergb 0 0 255")));
  rigs::RecordingSet& set = Target();
  rig.Frames(4);
  // The end colour comes first, then the start colour, and so on by turns.
  EXPECT_EQ(set.colours, (Colours{{2, 0x800000FFu}, {2, 0x80FF0000u}, {2, 0x800000FFu}, {2, 0x80FF0000u}}));
}

TEST_F(CStageSetColorTest, LinearStepsByTheDifferenceOverTheTimeAndStaysWithinAByte) {
  struct Case {
    const char* keys;
    std::vector<uint32_t> red;  // the red channel of each update
  };
  // The step is a whole number: from 240 to 255 in 2 it is 15 / 2 = 7, giving 247 and 254, and the
  // next value, 261, is held at 255. The end colour is not a stop: from 20 to 4 in 4 the step is
  // -4, and the fifth update goes past 4 down to 0.
  const Case cases[] = {
      // 4 a step, done once the elapsed time exceeds 4: five steps.
      {"time 4 srgb 20 0 0 ergb 4 0 0", {16, 12, 8, 4, 0}},
      {"time 4 srgb 10 0 0 ergb 0 0 0", {8, 6, 4, 2, 0}},  // -10 / 4 = -2
      {"time 2 srgb 4 0 0 ergb 0 0 0", {2, 0, 0}},
      {"time 2 srgb 240 0 0 ergb 255 0 0", {247, 254, 255}},  // no wrap past 255
      {"time 0 srgb 9 0 0 ergb 200 0 0", {9}},                  // no time: as direct
  };
  for (const Case& c : cases) {
    target.reset();  // before the reset ends the works of list 3
    rig.Reset();
    ASSERT_TRUE(rig.Read(Block(std::string("move once valid linear ") + c.keys)));
    rigs::RecordingSet& set = Target();
    // Runs exactly as many updates as colours are expected, so the removal must be asked for on
    // the very last one.
    rig.Frames(static_cast<int>(c.red.size()));
    ASSERT_NE(Changer(), nullptr);
    EXPECT_EQ(Changer()->GetLifeState(), WORK_STATE_KILL_REQUESTED) << c.keys;
    rig.Frames(2);  // gone: no more colours
    std::vector<uint32_t> red;
    for (const auto& p : set.colours) red.push_back(p.second & 0xFFu);
    EXPECT_EQ(red, c.red) << c.keys;
  }
}

TEST_F(CStageSetColorTest, Loop0StartsAgainAndStopFreezes) {
  ASSERT_TRUE(rig.Read(Block("move loop0 valid linear time 1 srgb 0 10 0 ergb 0 30 0")));
  rigs::RecordingSet& set = Target();
  rig.Frames(4);
  std::vector<uint32_t> green;
  for (const auto& p : set.colours) green.push_back((p.second >> 8) & 0xFFu);
  // The step is (30 - 10) / 1 = 20, so the updates give 30 and 50. By then the elapsed time
  // exceeds 1, and the third update starts again from 10.
  EXPECT_EQ(green, (std::vector<uint32_t>{30, 50, 30, 50}));
  Changer()->Stop(0);
  rig.Frames(3);
  EXPECT_EQ(set.colours.size(), 4u);
}

TEST_F(CStageSetColorTest, AMissingTargetIsNotColouredAndTheTimingRunsOn) {
  // No set has number 77 and Target is not called. With time 3 the changer runs for four updates,
  // just as it would with a target.
  ASSERT_TRUE(rig.Read("# GAME # SET 8 COLOR id 77 valid linear time 3 srgb 0 0 0 ergb 9 9 9 #"));
  rig.Frames(3);
  EXPECT_EQ(Changer()->GetLifeState(), WORK_STATE_RUNNING);
  rig.Frame();
  EXPECT_EQ(Changer()->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  AssertRecorder asserts;
  rig.Reset();
  ASSERT_TRUE(rig.Read(Block("move twice valid curved")));
  // One report for each unknown word, twice and curved. The recorder is created after the first
  // half of the test, so it counts this block alone.
  EXPECT_EQ(asserts.reports.size(), 2u);
}

}  // namespace
