/*
 * Checks that a message clip starts without showing anything when subtitles or the text language
 * are off, and fails only when it really has to find its message.
 */
#include "high/demo/CMessageClip.h"

#include <gtest/gtest.h>

#include "high/text/CMessage.h"
#include "low/KernelCConfigData.h"
#include "tests/support/DemoFixture.h"
#include "win32/WinSettings.h"

namespace {

class CMessageClipTest : public test::DemoFixture {
 protected:
  void TearDown() override {
    // Both settings are global and outlive the test, so they are put back for the tests that
    // follow.
    WinSetSubtitles(1);
    gConfigData.languageIndex = 1;
    DemoFixture::TearDown();
  }
};

TEST_F(CMessageClipTest, SubtitlesShowOnlyWhenOnAndInALanguage) {
  auto* clip = AddClip<CMessageClip>(AddTrack(TRACK_TYPE_MESSAGE));
  clip->mNo = 12345;  // not registered
  struct Case {
    const char* name;
    int subtitles;
    int8_t language;
    bool starts;
  };
  const Case cases[] = {
      {"subtitles off", 0, 1, true},
      {"no text language", 1, -1, true},
      {"an unregistered message fails", 1, 1, false},
  };
  for (const Case& c : cases) {
    WinSetSubtitles(c.subtitles);
    gConfigData.languageIndex = c.language;
    // The same unregistered number passes in the first two cases, so Start answers true there
    // without needing the message.
    EXPECT_EQ(clip->Start(), c.starts) << c.name;
    EXPECT_EQ(gMessage.GetState(), MSG_STATE_IDLE) << c.name;
  }
}

}  // namespace
