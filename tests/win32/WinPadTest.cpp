/*
 * Checks how keyboard and controller input end up in the pad record the game reads. Most tests
 * script the keys, take a snapshot and look at the record's button bits and stick bytes; the
 * others cover the filter used during movies and the opening and reading of ports. The key
 * bindings and the open ports outlive a single test, so tests that depend on them set them up or
 * put them back.
 */
#include "win32/WinPad.h"

#include "host/Keyboard.h"
#include "rigs/ScriptedPad.h"
#include "win32/WinKeyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

// Buttons are active low, with byte 2 as the high half: 0xFF and 0xBF join to 0xFFBF, whose
// complement is 0x0040. The cast drops the upper bits that the promotion to int sets.
uint16_t Held(const uint8_t* record) { return static_cast<uint16_t>(~((record[2] << 8) | record[3])); }

// The keyboard alone into a neutral record.
void KeyboardRecord(std::initializer_list<uint8_t> keys, bool inPlay, uint8_t* record) {
  uint8_t down[host::KEY_CODE_COUNT] = {};
  for (uint8_t key : keys) {
    down[key] = 1;
  }
  host::SetScriptedKeyboard(down);
  // The pad code sees the keys through this snapshot, so it has to come after the script is set
  // and before the keyboard is added.
  WinKeySnapshot();
  WinPadNeutralRecord(record);
  WinPadAddKeyboard(record, inPlay);
  host::SetScriptedKeyboard(nullptr);
}

TEST(WinPad, KeyboardMovesTheSticks) {
  // Bytes 4 and 5 are the right stick's x and y, 6 and 7 the left stick's. 128 is the centre; left
  // and up lie towards 1, right and down towards 255.
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> keys;
    uint8_t b4, b5, b6, b7;
  };
  // Ctrl shortens the left stick to 84: 128 + 84 = 212. On the diagonal each axis gets 84 / √2,
  // about 59.4, so 187.4 and 68.6 are cut to 187 and 68.
  const Case cases[] = {
      {"A", {'A'}, 128, 128, 1, 128},
      {"A and D: right wins", {'A', 'D'}, 128, 128, 255, 128},
      {"W and S: down wins", {'W', 'S'}, 128, 128, 128, 255},
      {"keypad 4", {0x64}, 128, 128, 1, 128},
      {"Ctrl and D walks straight", {host::KEY_CONTROL, 'D'}, 128, 128, 212, 128},
      {"Ctrl, W and D: the diagonal at length 84", {host::KEY_CONTROL, 'W', 'D'}, 128, 128, 187, 68},
      {"arrows drive the right stick", {host::KEY_LEFT, host::KEY_DOWN}, 1, 255, 128, 128},
      {"left and right arrow: right wins", {host::KEY_LEFT, host::KEY_RIGHT}, 255, 128, 128, 128},
  };
  for (const Case& c : cases) {
    uint8_t record[PAD_RECORD_BYTES];
    KeyboardRecord(c.keys, false, record);
    EXPECT_EQ(record[4], c.b4) << c.name;
    EXPECT_EQ(record[5], c.b5) << c.name;
    EXPECT_EQ(record[6], c.b6) << c.name;
    EXPECT_EQ(record[7], c.b7) << c.name;
    EXPECT_EQ(Held(record), 0) << c.name;
  }
}

TEST(WinPad, KeyboardButtons) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> keys;
    bool inPlay;
    uint16_t held;
  };
  const Case cases[] = {
      {"Esc is START", {host::KEY_ESCAPE}, false, PAD_START},
      {"K is CROSS", {'K'}, false, PAD_CROSS},
      {"Enter is CIRCLE", {host::KEY_RETURN}, false, PAD_CIRCLE},
      {"Alt+Enter presses nothing", {host::KEY_RETURN, host::KEY_MENU}, false, 0},
      {"digits are the pad directions", {'1', '3'}, false, PAD_UP | PAD_DOWN},
      {"Q and E", {'Q', 'E'}, false, PAD_L2 | PAD_R2},
      {"in play only START passes", {host::KEY_ESCAPE, 'K', 'L'}, true, PAD_START},
  };
  for (const Case& c : cases) {
    uint8_t record[PAD_RECORD_BYTES];
    KeyboardRecord(c.keys, c.inPlay, record);
    EXPECT_EQ(Held(record), c.held) << c.name;
  }
}

TEST(WinPad, BindingTableInPlayOnly) {
  // START moved to F1: in play the default key does nothing, outside play the defaults hold.
  WinKeyBindings()[KEY_SLOT_START] = host::KEY_F1;
  WinKeyBindings()[KEY_SLOT_MOVE_LEFT] = 'Z';
  uint8_t record[PAD_RECORD_BYTES];
  // In play the table replaces the defaults, so the keys that were bound before the change must
  // neither press START nor move the stick.
  KeyboardRecord({host::KEY_ESCAPE, 'A'}, true, record);
  EXPECT_EQ(Held(record), 0);
  EXPECT_EQ(record[6], 128);
  KeyboardRecord({host::KEY_F1, 'Z'}, true, record);
  EXPECT_EQ(Held(record), PAD_START);
  EXPECT_EQ(record[6], 1);
  KeyboardRecord({host::KEY_ESCAPE}, false, record);
  EXPECT_EQ(Held(record), PAD_START);
  // The table is shared by the whole process, and later tests expect the defaults.
  WinKeySetDefaultBindings();
}

TEST(WinPad, MovieLetsOnlyStartThrough) {
  uint8_t record[PAD_RECORD_BYTES];
  WinPadNeutralRecord(record);
  record[0] = 0;
  WinPadPressBits(record, PAD_START | PAD_CROSS | PAD_UP);
  record[6] = 1;
  WinPadKeepStartOnly(record);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(Held(record), PAD_START);
  EXPECT_EQ(record[6], 128);
  WinPadPressBits(record, PAD_CROSS);
  // START's bit lies in byte 2, and the record still holds it from the first half. With it
  // released, only CROSS is left for the filter to remove.
  record[2] = 0xFF;  // START released
  WinPadKeepStartOnly(record);
  EXPECT_EQ(Held(record), 0);
}

TEST(WinPad, PortsAndModes) {
  // The game's start-up, run by earlier tests, leaves its ports open.
  WinPadPortClose(0, 0);
  WinPadPortClose(1, 0);
  uint8_t buffer[256];
  uint8_t record[PAD_RECORD_BYTES];
  EXPECT_EQ(WinPadRead(0, 0, record), 0);  // closed
  EXPECT_EQ(WinPadPortOpen(2, 0, buffer), 0);
  EXPECT_EQ(WinPadPortOpen(-1, 0, buffer), 0);
  EXPECT_EQ(WinPadPortOpen(7, 0, buffer), 0);
  EXPECT_EQ(WinPadRead(7, 0, record), 0);
  EXPECT_EQ(WinPadPortOpen(1, 0, buffer), 1);
  EXPECT_EQ(WinPadGetState(1, 0), PAD_STATE_STABLE);
  EXPECT_EQ(WinPadRead(1, 0, record), PAD_READ_BYTES);
  uint8_t neutral[PAD_RECORD_BYTES];
  WinPadNeutralRecord(neutral);
  // A record that was read carries 0 in byte 0, so the expected one gets it too before the whole
  // records are compared.
  neutral[0] = 0;
  EXPECT_EQ(std::memcmp(record, neutral, PAD_RECORD_BYTES), 0);
  EXPECT_EQ(WinPadPortClose(1, 0), 1);
  EXPECT_EQ(WinPadRead(1, 0, record), 0);

  struct Case {
    int term;
    int offset;
    int result;
  };
  const Case cases[] = {{1, 0, 4}, {1, 1, 7}, {2, 0, 4}, {2, -1, 7}, {3, 0, 0}, {4, 0, 2}, {5, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(WinPadInfoMode(0, 0, c.term, c.offset), c.result) << c.term << "/" << c.offset;
  }
}

TEST(WinPad, PortZeroJoinsControllerAndKeyboard) {
  rigs::ScriptedPad pad;
  pad.Button(2, true);       // CROSS
  pad.LeftStick(7, -100);    // 135 lies within 8 of the centre
  pad.RightStick(8, 0);      // 136 does not
  pad.Keys({'L', host::KEY_UP});  // CIRCLE, right stick up
  WinKeySnapshot();
  uint8_t record[PAD_RECORD_BYTES];
  EXPECT_EQ(WinPadGetState(0, 0), PAD_STATE_STABLE);
  ASSERT_EQ(WinPadRead(0, 0, record), PAD_READ_BYTES);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[1], PAD_RECORD_MODE);
  EXPECT_EQ(Held(record), PAD_CROSS | PAD_CIRCLE);
  // The sources join axis by axis: the right stick's x comes from the controller, 128 + 8 = 136,
  // and its y from the up arrow.
  EXPECT_EQ(record[4], 136);
  EXPECT_EQ(record[5], 1);
  EXPECT_EQ(record[6], 128);
  // 128 - 100 = 28: each axis has its own centre zone, so x snaps to 128 while y passes unchanged.
  EXPECT_EQ(record[7], 28);
  // Port 1 stays neutral.
  ASSERT_EQ(WinPadRead(1, 0, record), PAD_READ_BYTES);
  EXPECT_EQ(Held(record), 0);
  EXPECT_EQ(record[6], 128);
}

}  // namespace
