/*
 * Drives the save question's background screen with a simulated pad and checks its answer, sounds
 * and drawing. The screen fades in, waits for an answer and fades out, and GetResult stays 0 until
 * that second fade has ended. The fade runs in the global gFadeControl, so the fixture steps it
 * once per frame and resets it around each test. A second test covers a file whose background
 * cannot be set.
 */
#include "game/ui/front/CUIDSaveBg.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

class CUIDSaveBgTest : public ::testing::Test {
 protected:
  void SetUp() override { gFadeControl.Reset(); }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gFadeControl.Reset();
  }
  void Frame() {
    pad.Frame();
    gFadeControl.Update();
  }
  // Made and faded in: the question is asked.
  CUIDSaveBg* Ask() {
    CUIDSaveBg* screen = CUIDSaveBg::Create(file_.get());
    EXPECT_NE(screen, nullptr);
    // The 40-frame limit keeps a screen that never reaches step 2 from hanging the test. Sounds
    // made on the way are dropped afterwards, so a case sees just its own.
    for (int i = 0; i < 40 && screen->mStep[0] != 2; ++i) Frame();
    EXPECT_EQ(screen->mStep[0], 2);
    env.TakeSounds();
    return screen;
  }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{formats::SingleLayoutChunks()};
};

TEST_F(CUIDSaveBgTest, TheAnswerIsReadableOnlyAfterTheFadeOut) {
  struct Case {
    const char* name;
    std::vector<Pad::Button> presses;
    int answer;
    int sound;
  } const cases[] = {
      {"cancel", {Pad::CANCEL}, 2, UID_SE_CANCEL},
      {"no", {Pad::DECIDE}, 2, UID_SE_CANCEL},
      {"yes", {Pad::LEFT, Pad::DECIDE}, 1, UID_SE_DECIDE},
  };
  for (const Case& c : cases) {
    CUIDSaveBg* screen = Ask();
    for (Pad::Button button : c.presses) {
      pad.Hold(button, true);
      Frame();
      pad.Hold(button, false);
      // A released frame separates LEFT from DECIDE. None follows the last button, because step 3
      // must be seen before the fade-out starts.
      if (button != c.presses.back()) Frame();
    }
    EXPECT_EQ(screen->mStep[0], 3) << c.name << ": answered; the fade-out starts next frame";
    const std::vector<int> sounds = env.TakeSoundNumbers();
    ASSERT_FALSE(sounds.empty()) << c.name;
    EXPECT_EQ(sounds.back(), c.sound) << c.name;
    int frames = 0;
    for (; frames < 40 && screen->GetResult() == 0; ++frames) {
      EXPECT_TRUE(test::ScreenEnv::Drawn(screen)) << c.name;
      Frame();
    }
    // The frame that starts the fade, its 16 frames and the update that marks it ended.
    EXPECT_EQ(frames, 1 + 16 + 1) << c.name << ": 0 through the 16-frame fade";
    EXPECT_EQ(screen->GetResult(), c.answer) << c.name;
    EXPECT_TRUE(test::ScreenEnv::Drawn(screen)) << c.name << ": the background stays until removed";
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(CUIDSaveBgTest, ABackgroundThatCannotBeSetAnswersNoAtOnceUndrawn) {
  test::LayoutRecord file({formats::Bytes(), formats::ScreenTexture()});
  CUIDSaveBg* screen = CUIDSaveBg::Create(file.get());
  // Installed after Create, since the assert is expected from the first frame.
  AssertRecorder asserts;
  Frame();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(screen->GetResult(), UID_SAVE_BG_NO);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  EXPECT_EQ(gFadeControl.IsEnd(), 1) << "no fade was started";
  test::ScreenEnv::EndAllWorks();
}

}  // namespace
