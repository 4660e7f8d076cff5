/*
 * Plays the button assignment screen with a scripted pad and checks the key table in gConfigData.
 * SetUp resets the table, creates the screen and runs one frame for its set-up; tests then set
 * mCursor directly and press buttons. In a row, cross starts a capture and the next button with a
 * slot is written to the table. mValue stays -1 while the screen is open and becomes 15 when it is
 * done.
 */
#include "game/ui/front/CUIDControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/KernelCConfigData.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::Bytes;

// Buttons of the scripted pad.
enum : int { SQUARE = 0, TRIANGLE = 1, CROSS = 2, CIRCLE = 3, L1 = 4, SELECT = 10, START = 11 };
constexpr uint32_t kRest = host::CONTROLLER_HAT_CENTRED;
constexpr uint32_t kRight = 9000;
constexpr uint32_t kLeft = 27000;

std::vector<Bytes> ControlChunks() {
  std::vector<Bytes> chunks;
  // Six pairs, the texture before its model; the numbers are the part counts of the models.
  for (int parts : {2, 8, 7, 32, 2, 2}) {
    chunks.push_back(formats::SolidTexturePackage(1, 0x80808080));
    chunks.push_back(formats::LayoutModel(1, parts));
  }
  return chunks;
}

class CUIDControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gConfigData = CConfigData();
    screen_ = CUIDControl::Create(file_.get());
    ASSERT_NE(screen_, nullptr);
    Frame();
    env_.TakeSounds();
  }
  void TearDown() override {
    // The screens must end here, while file_, whose chunks they were made from, still exists.
    test::ScreenEnv::EndAllWorks();
    gConfigData = CConfigData();
  }
  void Frame() {
    pad_.Frame();
    env_.Frame();
  }
  // A button of -1 presses none, for moves with the hat alone. The frame after the release lets
  // the next press count as a new one.
  void Press(int button, uint32_t hat = kRest) {
    if (button >= 0) pad_.Button(button, true);
    pad_.Hat(hat);
    Frame();
    pad_.Release();
    Frame();
  }

  test::ScreenEnv env_;
  rigs::ScriptedPad pad_;
  test::LayoutRecord file_{ControlChunks()};
  CUIDControl* screen_ = nullptr;
};

TEST_F(CUIDControlTest, ADuplicateIsRefusedWithTheWarningUntilAnotherRowTakesTheFreeButton) {
  // Row 0 edits L2 (slot 9): cross there leaves cross twice in the table.
  Press(CROSS);
  EXPECT_EQ(screen_->mCapture, 1);
  Press(CROSS);
  EXPECT_EQ(gConfigData.keys[9], 0x40);
  EXPECT_EQ(gConfigData.keys[5], 0x40);
  EXPECT_FALSE(CUIDControl::IsAssignmentComplete());
  screen_->mCursor = CUIDControl::kLeaveRow;
  Press(CROSS);
  EXPECT_EQ(screen_->mWarning, 1);
  EXPECT_EQ(screen_->mValue, -1);
  // Any input only takes the warning down.
  Press(-1, kLeft);
  EXPECT_EQ(screen_->mWarning, 0);
  EXPECT_EQ(screen_->mCursor, CUIDControl::kLeaveRow);
  // Row 13 (cross) takes the free L2.
  screen_->mCursor = 13;
  Press(CROSS);
  pad_.Button(6, true);  // L2
  Frame();
  pad_.Release();
  Frame();
  EXPECT_TRUE(CUIDControl::IsAssignmentComplete());
  screen_->mCursor = CUIDControl::kLeaveRow;
  Press(CROSS);
  EXPECT_EQ(screen_->mValue, 15);
}

TEST_F(CUIDControlTest, SelectIsAssignedWhileCapturingAndRestoresTheDefaultsOtherwiseStartIsIgnored) {
  screen_->mCursor = 1;  // L1 (slot 8)
  Press(CROSS);
  Press(START);
  EXPECT_EQ(screen_->mCapture, 1) << "START has no slot";
  Press(SELECT);
  EXPECT_EQ(screen_->mCapture, 0);
  EXPECT_EQ(gConfigData.keys[8], 0x100);
  // No capture is running now, so the same button has its other meaning.
  Press(SELECT);
  EXPECT_EQ(gConfigData.keys[8], 0x4) << "the defaults again";
}

TEST_F(CUIDControlTest, LeftAndRightMoveBetweenTheColumns) {
  struct Case {
    int from;
    uint32_t hat;
    // The columns lie eight rows apart: 15 to the left is 7, and 7 to the right is 15. Row 16 lies
    // to the right of 15 only, so 14 stays where it is.
    int to;
  } cases[] = {{15, kLeft, 7}, {7, kRight, 15}, {14, kRight, 14}, {15, kRight, 16}, {16, kLeft, 15}, {3, kLeft, 3}};
  for (const Case& c : cases) {
    screen_->mCursor = static_cast<int8_t>(c.from);
    Press(-1, c.hat);
    EXPECT_EQ(screen_->mCursor, c.to) << c.from;
  }
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>(std::size(cases), 2)) << "also when the row stays";
}

TEST_F(CUIDControlTest, ASetUpFailureLeavesTheTableAndTheScreenFinishesUndrawn) {
  gConfigData.keys[0] = 0x40;
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDControl* broken = CUIDControl::Create(empty.get());
  ASSERT_NE(broken, nullptr);
  Frame();
  // A failed set-up ends with the same value as a normal leave, so the caller needs no case of its
  // own for it.
  EXPECT_EQ(broken->mValue, 15);
  EXPECT_FALSE(test::ScreenEnv::Drawn(broken));
  EXPECT_EQ(gConfigData.keys[0], 0x40);
}

}  // namespace
