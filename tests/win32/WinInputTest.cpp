#include "win32/WinInput.h"

#include "host/GameController.h"
#include "host/ProgramPath.h"
#include "rigs/ScriptedPad.h"
#include "rigs/TempDir.h"
#include "tests/support/ControllerSettingsWriter.h"
#include "win32/JoystickDevice.h"
#include "win32/WinPad.h"
#include "win32/WinSettings.h"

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
  rigs::ScriptedPad pad;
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
  rigs::ScriptedPad pad;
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
  rigs::ScriptedPad pad("Test Pad", false);
  pad.Hat(9000);  // a hat value in the record that no object reads
  pad.Button(0, true);
  EXPECT_EQ(Held(ReadPad()), PAD_SQUARE);
  ASSERT_NE(WinGetJoystick(), nullptr);
  for (int i = JOYSTICK_HAT_UP; i < JOYSTICK_HAT_UP + 4; ++i) {
    EXPECT_EQ(WinGetJoystick()->GetLevel(i), 0);
  }
}

TEST(WinInput, LostInputIsAcquiredOncePerPoll) {
  rigs::ScriptedPad pad;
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

// The controller profile in the INI file next to the program.
class WinInputProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SetProgramPathForTest(dir_.File("GRM3SE").c_str());
    WinSettingsResetForTest();
  }
  void TearDown() override {
    host::SetProgramPathForTest(nullptr);
    WinSettingsResetForTest();
  }
  void WriteIni(const std::string& text) { dir_.Write("GRM3SE.ini", text); }
  // The pad bits that each controller button gives alone.
  static uint16_t BitsOfButton(rigs::ScriptedPad& pad, int button) {
    pad.Release();
    pad.Button(button, true);
    return Held(ReadPad());
  }

  rigs::TempDir dir_;
};

TEST_F(WinInputProfileTest, SectionOfTheProductNameAsTheToolWritesIt) {
  WriteIni(
      "[WINDOW_STATE]\r\nScreenWidth= 640\r\n"
      "[test pad]\r\nSTART = 0\r\nSELECT = 1\r\nCIRCLE = 11\r\nTRIANGLE = 3\r\nSQUARE = 4\r\n"
      "CROSS = 5\r\nL1 = 6\r\nR1 = 7\r\nL2 = 8\r\nR2 = 9\r\nL3 = 10\r\nR3 = 2\r\nL<->R = 1\r\n");
  rigs::ScriptedPad pad("Test Pad");
  EXPECT_EQ(BitsOfButton(pad, 0), PAD_START);
  EXPECT_EQ(BitsOfButton(pad, 11), PAD_CIRCLE);
  EXPECT_EQ(BitsOfButton(pad, 2), PAD_R3);
  // "L<->R": the right physical stick drives the left stick bytes.
  EXPECT_TRUE(WinIsStickSwap());
  pad.Release();
  pad.RightStick(127, -127);
  pad.LeftStick(-60, 0);
  const PadBytes read = ReadPad();
  EXPECT_EQ(read.b[6], 255);
  EXPECT_EQ(read.b[7], 1);
  EXPECT_EQ(read.b[4], 68);
  EXPECT_EQ(read.b[5], 128);
}

TEST_F(WinInputProfileTest, SectionFallbacks) {
  const std::string ini =
      "[JC-U1012F]\r\nCROSS = 13\r\n"
      "[Other Pad]\r\nCROSS = 9\r\nL<->R = 1\r\n";
  struct Case {
    const char* name;
    const char* productName;
    int crossButton;
  };
  const Case cases[] = {
      {"unreadable name reads the JC-U1012F section", nullptr, 13},
      {"a name without a section takes the defaults", "Unknown Pad", 2},
  };
  for (const Case& c : cases) {
    WriteIni(ini);
    rigs::ScriptedPad pad(c.productName);
    EXPECT_EQ(BitsOfButton(pad, c.crossButton), PAD_CROSS) << c.name;
    EXPECT_EQ(BitsOfButton(pad, 11), PAD_START) << c.name;  // the other keys keep their defaults
    EXPECT_FALSE(WinIsStickSwap()) << c.name;
  }
}

TEST_F(WinInputProfileTest, MissingFileGivesTheDefaults) {
  rigs::ScriptedPad pad("Test Pad");
  const uint16_t expected[12] = {PAD_SQUARE, PAD_TRIANGLE, PAD_CROSS, PAD_CIRCLE, PAD_L1, PAD_R1,
                                 PAD_L2,     PAD_R2,       PAD_L3,    PAD_R3,     PAD_SELECT, PAD_START};
  for (int button = 0; button < 12; ++button) {
    EXPECT_EQ(BitsOfButton(pad, button), expected[button]) << button;
  }
}

TEST_F(WinInputProfileTest, NumbersOutsideTheInputsReadReleased) {
  WriteIni(
      "[Test Pad]\nCROSS = 99\nCIRCLE = -1\nSQUARE = 2147483647\nTRIANGLE = -2147483648\n"
      "L1 = 32\nR1 = 0x7fffffff\n");
  rigs::ScriptedPad pad("Test Pad");
  for (int button = 0; button < 32; ++button) {
    const uint16_t bits = BitsOfButton(pad, button);
    EXPECT_EQ(bits & (PAD_CROSS | PAD_CIRCLE | PAD_SQUARE | PAD_TRIANGLE | PAD_L1 | PAD_R1), 0) << button;
  }
  EXPECT_EQ(BitsOfButton(pad, 11), PAD_START);
}

TEST_F(WinInputProfileTest, InputNumbers16To19AreTheHatDirections) {
  // The pad configuration tool stores a hat direction given to a button as 16 up .. 19 left.
  WriteIni("[Test Pad]\nL1 = 16\nR1 = 19\nL2 = 17\n");
  rigs::ScriptedPad pad("Test Pad");
  struct Case {
    const char* name;
    uint32_t hat;
    uint16_t held;
  };
  const Case cases[] = {
      {"up", 0, PAD_UP | PAD_L1},
      {"left", 27000, PAD_LEFT | PAD_R1},
      {"up and right", 4500, PAD_UP | PAD_RIGHT | PAD_L1 | PAD_L2},
      {"centred", host::CONTROLLER_HAT_CENTRED, 0},
  };
  for (const Case& c : cases) {
    pad.Release();
    pad.Hat(c.hat);
    EXPECT_EQ(Held(ReadPad()), c.held) << c.name;
  }
  // Buttons 16 and up are no longer reached through the profile numbers.
  EXPECT_EQ(BitsOfButton(pad, 16), 0);
}

// The installed default file names no "L<->R" in most sections: a controller plugged in after
// another one was pulled out takes its own profile, never the stick swap of the one before.
TEST_F(WinInputProfileTest, APadPluggedInLaterDoesNotInheritTheStickSwap) {
  WriteIni(
      "[Swapped Pad]\r\nSTART = 11\r\nSELECT = 10\r\nCIRCLE = 3\r\nTRIANGLE = 1\r\nSQUARE = 0\r\n"
      "CROSS = 2\r\nL1 = 4\r\nR1 = 5\r\nL2 = 6\r\nR2 = 7\r\nL3 = 8\r\nR3 = 9\r\nL<->R = 1\r\n" +
      test::DefaultControllerSettings());
  rigs::ScriptedPad pad("Swapped Pad");
  EXPECT_TRUE(WinPollJoystick());
  EXPECT_TRUE(WinIsStickSwap());

  const host::ControllerObjectType objects[] = {host::CONTROLLER_AXIS_RZ, host::CONTROLLER_AXIS_Z,
                                                host::CONTROLLER_AXIS_Y,  host::CONTROLLER_AXIS_X,
                                                host::CONTROLLER_BUTTON,  host::CONTROLLER_HAT};
  const struct Case {
    const char* productName;
    bool swap;
  } cases[] = {{"JC-U1012F", false}, {"ELECOM JC-U1512F/V series", false}, {"Swapped Pad", true},
               {"Unknown Pad", false}};
  for (const Case& c : cases) {
    host::SetScriptedController(nullptr);  // pulled out
    if (host::CountControllers() != 0) GTEST_SKIP() << "a controller is attached to this machine";
    EXPECT_FALSE(WinPollJoystick());
    const host::ScriptedController next{c.productName, objects, 6};
    host::SetScriptedController(&next);
    ASSERT_TRUE(WinPollJoystick()) << c.productName;
    EXPECT_EQ(WinIsStickSwap(), c.swap) << c.productName;
    pad.Release();
    pad.LeftStick(127, 0);
    const PadBytes read = ReadPad();
    EXPECT_EQ(read.b[c.swap ? 4 : 6], 255) << c.productName;  // the left stick's bytes
    EXPECT_EQ(read.b[c.swap ? 6 : 4], 128) << c.productName;
  }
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
