/*
 * Checks a popup that takes message lines from its owner, scrolls them up and closes on request.
 * The owner talks to it through public fields: it writes a message number into a free slot and
 * raises mNewMessage, and the popup clears that field once the scroll is done. Fades go through
 * the global fade control, so it is reset around each test and updated after the screens in each
 * frame.
 */
#include "game/ui/popup/CUIDExtraInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "high/screen/CFadeControl.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"

namespace {

class CUIDExtraInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { gFadeControl.Reset(); }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gFadeControl.Reset();
  }
  void Frame() {
    env.Frame();
    gFadeControl.Update();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Made and faded in: the popup is open (step 2).
  CUIDExtraInfo* Open() {
    CUIDExtraInfo* screen = CUIDExtraInfo::Create(file_.get());
    EXPECT_NE(screen, nullptr);
    for (int i = 0; i < 40 && screen->mPhase != 2; ++i) Frame();
    EXPECT_EQ(screen->mPhase, 2);
    return screen;
  }
  // The owner's line: into the first empty slot, with the scroll request.
  static void AddLine(CUIDExtraInfo* screen, int message) {
    // Free slots hold -1 and the search stops only at one, so the caller must leave at least one
    // free.
    int slot = 0;
    while (screen->mMessage[slot] != -1) ++slot;
    screen->mMessage[slot] = message;
    screen->mNewMessage = 1;
  }

  test::ScreenEnv env;
  test::LayoutRecord file_{formats::ExtraInfoChunks("")};
};

TEST_F(CUIDExtraInfoTest, LinesFadeInOverSixteenFramesAndThreeScrollsLiftThemThirtySixPixels) {
  CUIDExtraInfo* screen = Open();
  EXPECT_EQ(screen->GetBase(), 192);
  for (int line = 0; line < 3; ++line) {
    AddLine(screen, 20007 + line);
    int frames = 0;
    // The alpha climbs to 128 in 16 frames, 8 a frame on average. The popup stays busy throughout
    // and clears mBusy in the frame after.
    while (screen->GetLineAlpha(line) < 128 && frames < 40) {
      Frame();
      ++frames;
      EXPECT_EQ(screen->mBusy, 1) << line;
    }
    EXPECT_EQ(frames, 16) << line;
    Frame();
    EXPECT_EQ(screen->mBusy, 0) << line;
    EXPECT_EQ(screen->mNewMessage, 0) << line << ": scrolled";
  }
  EXPECT_EQ(screen->GetBase(), 192 - 36);
  const int32_t* y = screen->GetLineY();
  // With the base at 156 the lines stand at 168, 180 and 192, so the newest sits where the base
  // began.
  for (int line = 0; line < 3; ++line) EXPECT_EQ(y[line], 156 + 12 * (line + 1)) << line;
}

TEST_F(CUIDExtraInfoTest, AScrollMovesTheBaseOnePixelAFrameForTwelveFrames) {
  CUIDExtraInfo* screen = Open();
  AddLine(screen, 20007);
  Frame();  // taken: step 7
  Frame();  // the scroll sound and counter
  EXPECT_EQ(screen->GetBase(), 192);
  std::vector<int> bases;
  while (screen->mNewMessage != 0 && bases.size() < 20) {
    Frame();
    bases.push_back(screen->GetBase());
  }
  ASSERT_EQ(bases.size(), 12u);
  // The two frames before the loop leave the base at 192; the twelve after it run from 191 down to
  // 180.
  for (size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(bases[i], 191 - static_cast<int>(i));
}

TEST_F(CUIDExtraInfoTest, ACloseRequestDuringThePictureFadeIsServedAfterIt) {
  CUIDExtraInfo* screen = Open();
  screen->mKeepOpen = 1;
  Frame();  // step 5: the fade begins
  Frames(3);
  // Set in the middle of the picture fade. The phase must not become 3 until mMessageReady reports
  // the fade's end, and then does so one frame later.
  screen->mCloseRequest = 1;
  int frames = 0;
  while (screen->mMessageReady == 0 && frames < 40) {
    EXPECT_NE(screen->mPhase, 3) << "not closing yet";
    Frame();
    ++frames;
  }
  EXPECT_EQ(screen->mPhase, 2);
  EXPECT_FALSE(screen->GetLayout(1).GetModel()->IsPartVisible(1)) << "the picture is hidden";
  EXPECT_EQ(screen->mKeepOpen, 0);
  Frame();
  EXPECT_EQ(screen->mPhase, 3) << "now the close";
  for (int i = 0; i < 60 && screen->mPhase != UID_EXTRA_INFO_CLOSED; ++i) Frame();
  EXPECT_EQ(screen->mPhase, UID_EXTRA_INFO_CLOSED);
}

TEST_F(CUIDExtraInfoTest, ALayoutThatCannotBeSetEndsTheScreenAtOnceUndrawn) {
  // The third chunk is empty, which makes the set-up fail in the first frame.
  test::LayoutRecord file({formats::LayoutModel(1, 2), formats::ScreenTexture(), formats::Bytes(), formats::ScreenTexture()});
  CUIDExtraInfo* screen = CUIDExtraInfo::Create(file.get());
  AssertRecorder asserts;
  Frame();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(screen->mPhase, UID_EXTRA_INFO_CLOSED);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  Frame();
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  // The file is local to this test and is gone before TearDown runs, so the screen that was made
  // from it is ended here.
  test::ScreenEnv::EndAllWorks();
}

}  // namespace
