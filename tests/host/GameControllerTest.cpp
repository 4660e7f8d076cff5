/*
 * Checks opening, listing, polling and reading a controller without any hardware, first with a
 * virtual controller attached to the system and then with a scripted one that takes the place of
 * the system's. A test sets input on the controller's side, polls, and reads the state back
 * through the handle. A handle outlasts the loss of its controller: calls on it then fail, but it
 * still has to be closed.
 */
#include "host/GameController.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::InitControllers());
    // A real controller would upset the count of 1 and could be the one OpenFirstController
    // returns.
    if (host::CountControllers() != 0) {
      GTEST_SKIP() << "a controller is attached to this machine";
    }
  }
  void TearDown() override {
    if (id_ >= 0) {
      host::DetachVirtualController(id_);
    }
    host::QuitControllers();
  }

  // Negative while nothing is attached. TearDown also runs after a skip or a failed assertion, so
  // it detaches only an id that is still set.
  int id_ = -1;
};

TEST_F(GameControllerTest, VirtualControllerIsOpenedAndReadByPolling) {
  id_ = host::AttachVirtualController("Test Pad", 4, 12, 1);
  ASSERT_GE(id_, 0);
  EXPECT_EQ(host::CountControllers(), 1);

  host::ControllerHandle pad = host::OpenFirstController();
  ASSERT_NE(pad, nullptr);
  char name[8];
  ASSERT_TRUE(host::GetControllerProductName(pad, name, sizeof name));
  EXPECT_STREQ(name, "Test Pa");  // cut to fit

  host::ControllerObjectType objects[64];
  const int count = host::ListControllerObjects(pad, objects, 64);
  ASSERT_EQ(count, 4 + 12 + 1);
  // Axes last to first, then the buttons, then the hat.
  EXPECT_EQ(objects[0], host::CONTROLLER_AXIS_RX);
  EXPECT_EQ(objects[3], host::CONTROLLER_AXIS_X);
  EXPECT_EQ(objects[4], host::CONTROLLER_BUTTON);
  EXPECT_EQ(objects[16], host::CONTROLLER_HAT);

  ASSERT_TRUE(host::SetVirtualControllerButton(id_, 2, true));
  ASSERT_TRUE(host::SetVirtualControllerHat(id_, 0, 9000));
  ASSERT_TRUE(host::SetVirtualControllerAxis(id_, 1, -32768));
  ASSERT_TRUE(host::SetVirtualControllerAxis(id_, 3, 32767));
  ASSERT_TRUE(host::PollController(pad));
  host::ControllerState state{};
  ASSERT_TRUE(host::ReadControllerState(pad, &state));
  EXPECT_EQ(state.buttons[2], host::CONTROLLER_BUTTON_DOWN);
  EXPECT_EQ(state.buttons[1], 0);
  EXPECT_EQ(state.hats[0], 9000u);
  EXPECT_EQ(state.hats[1], host::CONTROLLER_HAT_CENTRED);
  EXPECT_EQ(state.axes[0], 0);
  // The 16-bit range is scaled to a symmetric one: -32768 gives -127, not -128, and 32767 gives
  // 127.
  EXPECT_EQ(state.axes[1], -127);
  EXPECT_EQ(state.axes[3], 127);

  host::DetachVirtualController(id_);
  // Cleared so that TearDown does not detach the same controller twice.
  id_ = -1;
  EXPECT_FALSE(host::PollController(pad));
  EXPECT_FALSE(host::IsControllerAttached(pad));
  EXPECT_FALSE(host::ReadControllerState(pad, &state));
  host::CloseController(pad);
}

TEST_F(GameControllerTest, ScriptedControllerReplacesTheSystemOnes) {
  const host::ControllerObjectType objects[] = {host::CONTROLLER_AXIS_Y, host::CONTROLLER_HAT};
  // The null name is why GetControllerProductName fails below.
  const host::ScriptedController script{nullptr, objects, 2};
  host::SetScriptedController(&script);
  host::ControllerHandle pad = host::OpenFirstController();
  ASSERT_NE(pad, nullptr);
  char name[16];
  EXPECT_FALSE(host::GetControllerProductName(pad, name, sizeof name));
  host::ControllerObjectType listed[4];
  ASSERT_EQ(host::ListControllerObjects(pad, listed, 4), 2);
  EXPECT_EQ(listed[1], host::CONTROLLER_HAT);

  host::ControllerState state = host::NeutralControllerState();
  // Not a multiple of 4500, so any rounding of the hat to a direction would show.
  state.hats[0] = 4499;
  host::SetScriptedControllerState(state);
  host::ControllerState read{};
  ASSERT_TRUE(host::PollController(pad));
  ASSERT_TRUE(host::ReadControllerState(pad, &read));
  EXPECT_EQ(read.hats[0], 4499u);

  host::SetScriptedControllerLost(true);
  EXPECT_FALSE(host::PollController(pad));
  EXPECT_FALSE(host::AcquireController(pad));
  // The refused attempt counts as well.
  EXPECT_EQ(host::ScriptedControllerAcquireCount(), 1);

  host::SetScriptedController(nullptr);
  EXPECT_FALSE(host::IsControllerAttached(pad));
  host::CloseController(pad);
}

}  // namespace
