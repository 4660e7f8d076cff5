/*
 * Drives a tutorial message window frame by frame and checks when it may close, which message it
 * shows and how it ends when its number is out of range. The fixture loads a three-entry message
 * file into the global message manager; the cases then make a screen through Create and advance it
 * with env. TearDown empties the manager and puts the character back to 0, because both are
 * globals that outlive a case.
 */
#include "game/ui/popup/CUIDTutorial.h"

#include <gtest/gtest.h>

#include "game/core/CSystemData.h"
#include "game/ui/UIDCommon.h"
#include "high/text/CMessage.h"
#include "high/text/CMessageMgr.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

class CUIDTutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gMessageMgr.Init());
    text_ = formats::WriteMessageFile({{12520, {"a"}}, {12533, {"b"}}, {12500, {"c"}}});
    ASSERT_TRUE(gMessageMgr.Entry(text_.data(), static_cast<uint32_t>(text_.size())));
  }
  void TearDown() override {
    gMessageMgr.Exit();
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
  }
  CUIDTutorial* Create(int tutorial) {
    CUIDTutorial* screen = CUIDTutorial::Create(file_.get(), tutorial);
    EXPECT_NE(screen, nullptr);
    return screen;
  }

  test::ScreenEnv env;
  test::LayoutRecord file_{{formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 1)}};
  // A member rather than a local of SetUp: the manager is handed a pointer to these bytes, and
  // they stay alive until after its Exit in TearDown.
  std::string text_;
};

TEST_F(CUIDTutorialTest, TheMessageRunsThirtyFramesAfterTheFadeInBeforeTheWindowMayClose) {
  CUIDTutorial* screen = Create(0);
  env.Frame();  // set-up and the first fade step
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{16});
  EXPECT_TRUE(test::ScreenEnv::Drawn(screen));
  // A close request during the fade-in waits for the message's minimum time.
  screen->RequestClose();
  // With the set-up frame these make 8 frames; 64 over 8 frames is 8 a step.
  env.Frames(7);  // alpha 64: the message starts
  EXPECT_EQ(gMessage.GetState() != MSG_STATE_IDLE, true);
  EXPECT_FALSE(screen->IsReadyToClose());
  // 30 frames of game time, then below 0 on the 31st.
  env.Frames(30);
  EXPECT_FALSE(screen->IsReadyToClose());
  env.Frame();
  EXPECT_EQ(screen->mStep[0], 3);
  EXPECT_TRUE(screen->IsReadyToClose());
  // The early request is acted on now: the window closes and the panel fades out over 8 frames.
  env.Frame();
  EXPECT_FALSE(UidIsMessageShown());
  EXPECT_EQ(env.TakeSoundNumbers(), std::vector<int>{17});
  // The closing frame, these 6 and the one below make the 8 of the fade-out, so IsEnd must still
  // be 0 here.
  env.Frames(6);
  EXPECT_EQ(screen->IsEnd(), 0);
  env.Frame();
  EXPECT_EQ(screen->IsEnd(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  env.Frame();
  EXPECT_EQ(screen->IsEnd(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
}

TEST_F(CUIDTutorialTest, MessagesFollowTheTableAndTheRivalsRow) {
  EXPECT_EQ(CUIDTutorial::GetMessageNo(18, 0), 12520);
  EXPECT_EQ(CUIDTutorial::GetMessageNo(18, 3), 12533);
  // Row 3 changes the message of number 18 but not of number 0. Number 18 gives 12520 and not
  // 12500 + 18, so the result can't be computed from the number. 31 is the last valid number.
  EXPECT_EQ(CUIDTutorial::GetMessageNo(0, 3), 12500);
  EXPECT_EQ(CUIDTutorial::GetMessageNo(31, 0), 12531);
  EXPECT_EQ(CUIDTutorial::GetMessageNo(32, 0), -1);

  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  CUIDTutorial* screen = Create(18);
  env.Frames(8);
  ASSERT_TRUE(UidIsMessageShown());
  EXPECT_STREQ(gMessage.GetDisplayText(), "") << "nothing typed before the first update";
  gMessage.Update();
  EXPECT_STREQ(gMessage.GetDisplayText(), "b");
  (void)screen;
}

TEST_F(CUIDTutorialTest, ATutorialNumberBeyondTheTableEndsTheWindowAtOnce) {
  CUIDTutorial* screen = Create(32);
  // Installed after Create and before the first Frame, because the bad number is reported when the
  // screen first runs.
  AssertRecorder asserts;
  env.Frame();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 384);
  EXPECT_EQ(screen->IsEnd(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  EXPECT_FALSE(UidIsMessageShown());
}

}  // namespace
