#include "win32/WinKeyboard.h"

#include "host/Keyboard.h"
#include "low/KernelCConfigData.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

class WinKeyboardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::SetScriptedKeyboard(nullptr);
    WinKeySetDefaultBindings();
  }
  // One snapshot with these keys held.
  static void Step(std::initializer_list<uint8_t> keys) {
    uint8_t down[host::KEY_CODE_COUNT] = {};
    for (uint8_t key : keys) {
      down[key] = 1;
    }
    host::SetScriptedKeyboard(down);
    WinKeySnapshot();
  }
};

TEST_F(WinKeyboardTest, HoldCountersAndNewPresses) {
  Step({});
  for (uint32_t expected = 1; expected <= 3; ++expected) {
    Step({'K'});
    EXPECT_EQ(WinKeyHoldCount('K'), expected);
    EXPECT_TRUE(WinKeyHeld('K'));
    EXPECT_EQ(WinKeyPressed('K'), expected == 1);
  }
  Step({});
  EXPECT_EQ(WinKeyHoldCount('K'), 0u);
  EXPECT_FALSE(WinKeyHeld('K'));
  // Code 0 and codes outside the table never read as held.
  EXPECT_FALSE(WinKeyIsDownRaw(0, false));
  EXPECT_FALSE(WinKeyIsDownRaw(256, false));
  EXPECT_EQ(WinKeyHoldCount(1000), 0u);
}

TEST_F(WinKeyboardTest, EnterIsNotHeldWithAlt) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> keys;
    bool enterHeld;
    bool altEnter;
  };
  const Case cases[] = {
      {"enter alone", {host::KEY_RETURN}, true, false},
      {"generic alt", {host::KEY_RETURN, host::KEY_MENU}, false, true},
      {"left alt", {host::KEY_RETURN, host::KEY_LMENU}, false, true},
      {"right alt", {host::KEY_RETURN, host::KEY_RMENU}, false, true},
      {"alt alone", {host::KEY_MENU}, false, false},
  };
  for (const Case& c : cases) {
    Step(c.keys);
    EXPECT_EQ(WinKeyHeld(host::KEY_RETURN), c.enterHeld) << c.name;
    EXPECT_EQ(WinKeyAltHeld(host::KEY_RETURN), c.altEnter) << c.name;
    // Enter is CIRCLE's second key: with Alt it never reaches the pad bits either.
    EXPECT_EQ((WinKeyGetOn() & 0x0020) != 0, c.enterHeld) << c.name;
  }
  // Nor as a user's own binding of a slot.
  WinKeyBindings()[KEY_SLOT_CROSS] = host::KEY_RETURN;
  Step({host::KEY_RETURN, host::KEY_LMENU});
  EXPECT_EQ(WinKeyGetOn(), 0);
  Step({host::KEY_RETURN});
  EXPECT_EQ(WinKeyGetOn(), 0x0040 | 0x0020);
}

TEST_F(WinKeyboardTest, KeyboardPadBits) {
  Step({});
  Step({'K', 0x61});  // CROSS, and R1 through its keypad key
  EXPECT_EQ(WinKeyGetOn(), 0x0040 | 0x0008);
  EXPECT_EQ(WinKeyGetTrg(), 0x0040 | 0x0008);
  Step({'K', 'A', host::KEY_ESCAPE});  // the move slots and START have no pad bit
  EXPECT_EQ(WinKeyGetOn(), 0x0040);
  EXPECT_EQ(WinKeyGetOld(), 0x0040 | 0x0008);
  EXPECT_EQ(WinKeyGetTrg(), 0);
  // A user binding replaces the default key; the keypad key stays.
  WinKeyBindings()[KEY_SLOT_CROSS] = 'Z';
  Step({'K'});
  EXPECT_EQ(WinKeyGetOn(), 0);
  Step({'Z'});
  EXPECT_EQ(WinKeyGetOn(), 0x0040);
  Step({host::KEY_NUMPAD0});
  EXPECT_EQ(WinKeyGetOn(), 0x0040);
  // A binding of key code 0 never reads as held.
  WinKeyBindings()[KEY_SLOT_TRIANGLE] = 0;
  Step({});
  EXPECT_EQ(WinKeyGetOn(), 0);
  WinKeySetDefaultBindings();
  EXPECT_EQ(WinKeyBindings()[KEY_SLOT_CROSS], static_cast<uint32_t>('K'));
}

TEST_F(WinKeyboardTest, ConfiguredButtonsAreReadThroughTheirDefaultButton) {
  Step({});
  Step({'K'});  // the CROSS key
  EXPECT_TRUE(WinKeyIsPressed(0x0040));
  EXPECT_TRUE(WinKeyIsDown(0x0040));
  EXPECT_FALSE(WinKeyIsPressed(0x0080));
  Step({'K'});
  EXPECT_FALSE(WinKeyIsPressed(0x0040));
  EXPECT_TRUE(WinKeyIsDown(0x0040));

  // The function of CROSS moved to SQUARE (and back): the game asks for SQUARE, the keyboard
  // answers with the key of the function's default button.
  const CConfigData saved = gConfigData;
  const int crossSlot = gConfigData.GetKeyIndex(0x0040);
  const int squareSlot = gConfigData.GetKeyIndex(0x0080);
  gConfigData.keys[crossSlot] = 0x0080;
  gConfigData.keys[squareSlot] = 0x0040;
  EXPECT_TRUE(WinKeyIsDown(0x0080));
  EXPECT_FALSE(WinKeyIsDown(0x0040));
  Step({});
  EXPECT_TRUE(WinKeyIsReleased(0x0080));
  EXPECT_FALSE(WinKeyIsDown(0x0080));
  // A button no slot holds stands for nothing.
  EXPECT_FALSE(WinKeyIsReleased(0x0800));
  gConfigData = saved;
}

TEST_F(WinKeyboardTest, PadMaskToSlot) {
  EXPECT_EQ(WinPadMaskToSlot(-4), 0);
  EXPECT_EQ(WinPadMaskToSlot(-1), 3);
  EXPECT_EQ(WinPadMaskToSlot(0x0800), 4);
  EXPECT_EQ(WinPadMaskToSlot(0x0001), 15);
  EXPECT_EQ(WinPadMaskToSlot(0x1000), 19);
  EXPECT_EQ(WinPadMaskToSlot(0x0003), -1);
  EXPECT_EQ(WinPadSlotMask(20), 0);
  EXPECT_EQ(WinPadSlotMask(-1), 0);
}

}  // namespace
