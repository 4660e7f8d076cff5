/*
 * Drives the game options screen with a scripted pad and checks the settings in gConfigData, the
 * cursor, the result value and the sounds. Each test builds the screen from a layout file held in
 * memory, runs one frame to set it up, then feeds it presses. The pad and the screen advance in
 * step, pad first, so that the screen reads the input of its own frame. The configuration is
 * global, so it is put back to its defaults after each test and before each table case.
 */
#include "game/ui/front/CUIDGameOptions.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/KernelCConfigData.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::Bytes;

class CUIDGameOptionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gConfigData = CConfigData();
  }
  // One frame with the hat and the left stick's x as given (new presses), then one at rest.
  void Press(uint32_t hat, int stickX = 0, int button = -1) {
    pad_.Hat(hat);
    pad_.LeftStick(stickX, 0);
    if (button >= 0) pad_.Button(button, true);
    pad_.Frame();
    env_.Frame();
    // The rest frame lets the same direction count as a new press when Press is called twice
    // running.
    pad_.Release();
    pad_.Frame();
    env_.Frame();
  }

  test::ScreenEnv env_;
  rigs::ScriptedPad pad_;
  test::LayoutRecord file_{{formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 2),
                            formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 2),
                            formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(1, 12)}};
};

constexpr uint32_t kRest = host::CONTROLLER_HAT_CENTRED;
constexpr uint32_t kUp = 0;
constexpr uint32_t kRight = 9000;
constexpr uint32_t kDown = 18000;

TEST_F(CUIDGameOptionsTest, TurboIsLockedInAMissionAndBothDirectionsInOneFrameCancelOut) {
  struct Case {
    const char* name;
    uint8_t inMission;
    int cursor;
    int stickX;  // the left stick pushed left in the same frame as Right
    uint8_t turbo;
    // Fresh settings have turbo 0 and lock-on 1, so the first row shows turbo switched on, the
    // third lock-on switched off, and the other two no change.
    uint8_t lockOn;
  } cases[] = {
      {"turbo", 0, 0, 0, 1, 1},
      {"turbo in a mission", 1, 0, 0, 0, 1},
      {"lock-on in a mission", 1, 1, 0, 0, 0},
      {"right and left at once", 0, 1, -127, 0, 1},
  };
  for (const Case& c : cases) {
    gConfigData = CConfigData();
    CUIDGameOptions* screen = CUIDGameOptions::Create(file_.get());
    ASSERT_NE(screen, nullptr);
    pad_.Frame();
    env_.Frame();
    EXPECT_EQ(screen->mVisible, 1);
    for (int i = 0; i < c.cursor; ++i) Press(kDown);
    screen->mInMission = c.inMission;
    Press(kRight, c.stickX);
    EXPECT_EQ(gConfigData.speedFlag, c.turbo) << c.name;
    EXPECT_EQ(gConfigData.lockOnCursor, c.lockOn) << c.name;
    screen->RequestKill();
    env_.Frames(2);
  }
}

TEST_F(CUIDGameOptionsTest, CancelGoesToExitWhichDecideLeavesWithTwo) {
  CUIDGameOptions* screen = CUIDGameOptions::Create(file_.get());
  ASSERT_NE(screen, nullptr);
  pad_.Frame();
  env_.Frame();
  Press(kUp);
  // The items are 0 to 2, and 2 is the exit.
  EXPECT_EQ(screen->mCursor, 2) << "up from the first item wraps";
  Press(kDown);
  Press(kRest, 0, 1);  // triangle: cancel
  EXPECT_EQ(screen->mCursor, 2);
  EXPECT_EQ(screen->mValue, -1);
  Press(kRest, 0, 2);  // cross: decide
  EXPECT_EQ(screen->mValue, 2);
  // Up and down give 2 each, cancel gives 3 and decide gives 4.
  EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{2, 2, 3, 4}));
}

}  // namespace
