/*
 * Checks how the device turns a scripted controller into axis and button counts and a row of
 * flags: sixteen buttons, then up, right, down and left from the hat angle. A controller is
 * attached before Open, and its state can change between calls of Read.
 */
#include "padtool/CPadDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<host::ControllerObjectType> PadObjects(int axes, int buttons, bool hat) {
  static constexpr host::ControllerObjectType kAxes[] = {host::CONTROLLER_AXIS_RZ, host::CONTROLLER_AXIS_Z,
                                                         host::CONTROLLER_AXIS_Y, host::CONTROLLER_AXIS_X,
                                                         host::CONTROLLER_SLIDER};
  // Takes the last entries of the table, so with fewer axes the slider stays and RZ goes first.
  // The count must be 0 to 5, or the start leaves the table.
  std::vector<host::ControllerObjectType> objects(kAxes + 5 - axes, kAxes + 5);
  objects.insert(objects.end(), static_cast<size_t>(buttons), host::CONTROLLER_BUTTON);
  if (hat) objects.push_back(host::CONTROLLER_HAT);
  return objects;
}

class CPadDeviceTest : public ::testing::Test {
 protected:
  // The script points into objects_, which is a member so that the list outlives this call.
  void Attach(const char* name, int axes, int buttons) {
    objects_ = PadObjects(axes, buttons, true);
    const host::ScriptedController script{name, objects_.data(), static_cast<int>(objects_.size())};
    host::SetScriptedController(&script);
  }
  void TearDown() override { host::SetScriptedController(nullptr); }
  std::vector<host::ControllerObjectType> objects_;
};

TEST_F(CPadDeviceTest, WithoutAControllerNothingIsChosen) {
  CPadDevice device;
  EXPECT_FALSE(device.Open());
  EXPECT_STREQ(device.GetProductName(), "Device Not Found");
  EXPECT_EQ(device.GetAxisCount(), 0);
  EXPECT_EQ(device.GetButtonCount(), 0);
  int32_t flags[CPadDevice::INPUT_COUNT];
  // A stale value, to prove that Read clears the flags even when no device is open.
  flags[3] = 7;
  EXPECT_EQ(device.Read(flags), -1);
  EXPECT_EQ(flags[3], 0);
}

TEST_F(CPadDeviceTest, ReadsButtonsOneToSixteenAndTheHatDirections) {
  Attach("JC-U1012F", 5, 20);
  CPadDevice device;
  ASSERT_TRUE(device.Open());
  EXPECT_STREQ(device.GetProductName(), "JC-U1012F");
  EXPECT_EQ(device.GetAxisCount(), 5);  // a slider counts as an axis
  EXPECT_EQ(device.GetButtonCount(), 20);

  host::ControllerState state = host::NeutralControllerState();
  state.buttons[0] = host::CONTROLLER_BUTTON_DOWN;
  state.buttons[15] = 1;   // any non-zero byte is pressed
  state.buttons[16] = host::CONTROLLER_BUTTON_DOWN;  // button 17 is beyond the tool's inputs
  // The angles are in hundredths of a degree. These cases fit a quarter turn around each direction
  // with both borders included: 4499 is up alone, 4500 lies on the border and sets up and right,
  // 35999 is up alone again.
  const struct Case {
    uint32_t hat;
    int up, right, down, left;
  } cases[] = {
      {0, 1, 0, 0, 0},     {4499, 1, 0, 0, 0},  {4500, 1, 1, 0, 0},  {9000, 0, 1, 0, 0},
      {13500, 0, 1, 1, 0}, {18000, 0, 0, 1, 0}, {22500, 0, 0, 1, 1}, {27000, 0, 0, 0, 1},
      {31500, 1, 0, 0, 1}, {35999, 1, 0, 0, 0}, {host::CONTROLLER_HAT_CENTRED, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    state.hats[0] = c.hat;
    host::SetScriptedControllerState(state);
    int32_t flags[CPadDevice::INPUT_COUNT];
    EXPECT_EQ(device.Read(flags), static_cast<int32_t>(c.hat));
    EXPECT_EQ(flags[16], c.up) << c.hat;
    EXPECT_EQ(flags[17], c.right) << c.hat;
    EXPECT_EQ(flags[18], c.down) << c.hat;
    EXPECT_EQ(flags[19], c.left) << c.hat;
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[15], 1);
    for (int i = 1; i < 15; ++i) EXPECT_EQ(flags[i], 0) << i;
  }

  // A controller that stops delivering its state reads all released.
  host::SetScriptedControllerLost(true);
  // Left uninitialised on purpose: a failed Read still has to write all flags, although the
  // scripted state last held buttons 0 and 15 down.
  int32_t flags[CPadDevice::INPUT_COUNT];
  EXPECT_EQ(device.Read(flags), -1);
  for (int32_t flag : flags) EXPECT_EQ(flag, 0);
}

}  // namespace
