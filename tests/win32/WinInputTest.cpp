#include "win32/WinInput.h"

#include "host/GameController.h"
#include "support/ScriptedPad.h"
#include "win32/JoystickDevice.h"
#include "win32/WinPad.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes 2-7 of a pad record read from the controller.
struct PadBytes {
  uint8_t b[8];
};

PadBytes ReadPad() {
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  WinPollJoystick();
  WinReadJoystickPad(record);
  PadBytes out;
  std::memcpy(out.b, record, 8);
  return out;
}

// Pad bits held in a record: the complement of bytes 2 and 3.
uint16_t Held(const PadBytes& pad) { return static_cast<uint16_t>(~((pad.b[2] << 8) | pad.b[3])); }

TEST(WinInput, DefaultProfileMapsControllerButtonsToPadBits) {
  test::ScriptedPad pad;
  struct Case {
    const char* name;
    int button;
    uint16_t bit;
  };
  // START 11, SELECT 10, CIRCLE 3, TRIANGLE 1, SQUARE 0, CROSS 2, L1 4, R1 5, L2 6, R2 7, L3 8, R3 9.
  const Case cases[] = {
      {"square", 0, PAD_SQUARE}, {"triangle", 1, PAD_TRIANGLE}, {"cross", 2, PAD_CROSS},
      {"circle", 3, PAD_CIRCLE}, {"L1", 4, PAD_L1},             {"R1", 5, PAD_R1},
      {"L2", 6, PAD_L2},         {"R2", 7, PAD_R2},             {"L3", 8, PAD_L3},
      {"R3", 9, PAD_R3},         {"select", 10, PAD_SELECT},    {"start", 11, PAD_START},
      {"button 12 is unassigned", 12, 0},
  };
  for (const Case& c : cases) {
    pad.Release();
    pad.Button(c.button, true);
    EXPECT_EQ(Held(ReadPad()), c.bit) << c.name;
  }
}

TEST(WinInput, HatAndSticks) {
  test::ScriptedPad pad;
  pad.Hat(4500);
  pad.LeftStick(127, -4);   // -4 is inside the dead zone
  pad.RightStick(-127, 60);
  const PadBytes read = ReadPad();
  EXPECT_EQ(Held(read), PAD_UP | PAD_RIGHT);
  EXPECT_EQ(read.b[4], 1);    // right stick horizontal
  EXPECT_EQ(read.b[5], 188);  // right stick vertical
  EXPECT_EQ(read.b[6], 255);  // left stick horizontal
  EXPECT_EQ(read.b[7], 128);
  EXPECT_FALSE(WinIsStickSwap());
}

TEST(WinInput, ControllerWithoutHatReadsNoDirections) {
  test::ScriptedPad pad("Test Pad", false);
  pad.Hat(9000);  // a hat value in the record that no object reads
  pad.Button(0, true);
  EXPECT_EQ(Held(ReadPad()), PAD_SQUARE);
  ASSERT_NE(WinGetJoystick(), nullptr);
  for (int i = JOYSTICK_HAT_UP; i < JOYSTICK_HAT_UP + 4; ++i) {
    EXPECT_EQ(WinGetJoystick()->GetLevel(i), 0);
  }
}

TEST(WinInput, LostInputIsAcquiredOncePerPoll) {
  test::ScriptedPad pad;
  pad.Button(2, true);
  ReadPad();
  host::SetScriptedControllerLost(true);
  const int before = host::ScriptedControllerAcquireCount();
  EXPECT_FALSE(WinPollJoystick());
  EXPECT_FALSE(WinPollJoystick());
  EXPECT_EQ(host::ScriptedControllerAcquireCount() - before, 2);
  // Nothing is read while the device is not ready: the previous state stays.
  pad.Release();
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  WinReadJoystickPad(record);
  EXPECT_EQ(record[3], static_cast<uint8_t>(~0x40));
  host::SetScriptedControllerLost(false);
  EXPECT_TRUE(WinPollJoystick());
}

TEST(WinInput, NoControllerLeavesTheRecordAlone) {
  WinInitInput(nullptr);
  if (WinGetJoystick() != nullptr) {
    WinReleaseInput();
    GTEST_SKIP() << "a controller is attached to this machine";
  }
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  EXPECT_FALSE(WinPollJoystick());
  WinReadJoystickPad(record);
  uint8_t neutral[PAD_RECORD_BYTES];
  WinPadNeutralRecord(neutral);
  EXPECT_EQ(std::memcmp(record, neutral, PAD_RECORD_BYTES), 0);
  WinReleaseInput();
}

// A real device of the controller service, plugged in after start-up and pulled out again.
TEST(WinInput, VirtualControllerIsPickedUpAndFollowed) {
  ASSERT_TRUE(host::InitControllers());
  if (host::CountControllers() != 0) {
    host::QuitControllers();
    GTEST_SKIP() << "a controller is attached to this machine";
  }
  WinInitInput(nullptr);
  EXPECT_EQ(WinGetJoystick(), nullptr);

  const int id = host::AttachVirtualController("Virtual Pad", 4, 12, 1);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(WinPollJoystick());
  ASSERT_NE(WinGetJoystick(), nullptr);

  ASSERT_TRUE(host::SetVirtualControllerButton(id, 2, true));   // CROSS
  ASSERT_TRUE(host::SetVirtualControllerButton(id, 11, true));  // START
  ASSERT_TRUE(host::SetVirtualControllerHat(id, 0, 27000));     // left
  PadBytes read = ReadPad();
  EXPECT_EQ(Held(read), PAD_CROSS | PAD_START | PAD_LEFT);

  ASSERT_TRUE(host::SetVirtualControllerButton(id, 2, false));
  ASSERT_TRUE(host::SetVirtualControllerHat(id, 0, host::CONTROLLER_HAT_CENTRED));
  read = ReadPad();
  EXPECT_EQ(Held(read), PAD_START);

  host::DetachVirtualController(id);
  EXPECT_FALSE(WinPollJoystick());
  EXPECT_EQ(WinGetJoystick(), nullptr);
  WinReleaseInput();
  host::QuitControllers();
}

}  // namespace
