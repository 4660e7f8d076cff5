/*
 * Checks three sources of key state: a device's scancode array, a scripted array that stands in
 * for the device, and text lines that name keys. They meet in one format, KEY_CODE_COUNT bytes
 * indexed by key code with 1 for a held key, so the tests compare such arrays. The scripted state
 * outlives the call that sets it and has to be reset with null, or it would reach later readers.
 */
#include "host/Keyboard.h"
#include "host/KeyScript.h"
#include "host/KeyboardMap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// USB scancodes of a few keys.
constexpr int kScanA = 4;
constexpr int kScanW = 26;
constexpr int kScan1 = 30;
constexpr int kScanReturn = 40;
constexpr int kScanEscape = 41;
constexpr int kScanKeypadEnter = 88;
constexpr int kScanKeypad4 = 92;
constexpr int kScanKeypadMinus = 86;
constexpr int kScanLeftAlt = 226;
constexpr int kScanRightShift = 229;

TEST(Keyboard, MapsKeyPositionsToKeyCodes) {
  struct Case {
    const char* name;
    int scancode;
    std::initializer_list<int> held;
  };
  // One position can set two codes: a left or right modifier also sets its generic code, so
  // callers can ask for either.
  const Case cases[] = {
      {"letter", kScanA, {'A'}},
      {"letter W", kScanW, {'W'}},
      {"digit", kScan1, {'1'}},
      {"enter", kScanReturn, {host::KEY_RETURN}},
      {"keypad enter is enter", kScanKeypadEnter, {host::KEY_RETURN}},
      {"escape", kScanEscape, {host::KEY_ESCAPE}},
      {"keypad 4", kScanKeypad4, {0x64}},
      {"keypad minus", kScanKeypadMinus, {host::KEY_SUBTRACT}},
      {"left alt sets the generic alt", kScanLeftAlt, {host::KEY_LMENU, host::KEY_MENU}},
      {"right shift sets the generic shift", kScanRightShift, {host::KEY_RSHIFT, host::KEY_SHIFT}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 512> state{};
    state[c.scancode] = 1;
    std::array<uint8_t, host::KEY_CODE_COUNT> down{};
    host::KeysFromScancodeState(state.data(), static_cast<int>(state.size()), down.data());
    int heldCount = 0;
    // The bytes are 0 or 1, so their sum is the number of held codes. Left alt must give exactly
    // 2; an extra code would pass the loop below but not this count.
    for (uint8_t d : down) heldCount += d;
    EXPECT_EQ(heldCount, static_cast<int>(c.held.size())) << c.name;
    for (int key : c.held) {
      EXPECT_EQ(down[key], 1) << c.name;
    }
  }
}

TEST(Keyboard, ShortStateArraysAreNotReadPastTheirEnd) {
  std::array<uint8_t, 8> state{};
  state[kScanA] = 1;
  std::array<uint8_t, host::KEY_CODE_COUNT> down{};
  host::KeysFromScancodeState(state.data(), static_cast<int>(state.size()), down.data());
  EXPECT_EQ(down['A'], 1);
  // Left alt is scancode 226 and the array has 8 entries, so its lookup must be skipped by the
  // length passed in and the key reported as up.
  EXPECT_EQ(down[host::KEY_LMENU], 0);
}

TEST(Keyboard, ScriptedStateReplacesTheDeviceUntilReset) {
  std::array<uint8_t, host::KEY_CODE_COUNT> script{};
  script[host::KEY_MENU] = 1;
  script[host::KEY_RETURN] = 1;
  host::SetScriptedKeyboard(script.data());
  std::array<uint8_t, host::KEY_CODE_COUNT> down{};
  host::ReadKeyboard(down.data());
  EXPECT_EQ(down, script);
  host::SetScriptedKeyboard(nullptr);
  // down still holds the scripted 1 for Return, so this call must overwrite the array, not only
  // add held keys.
  host::ReadKeyboard(down.data());
  EXPECT_EQ(down[host::KEY_RETURN], 0);
}

TEST(Keyboard, AKeyScriptLineHoldsTheKeysItNames) {
  // Letters match in either case, but longer names must be spelt exactly, so "close" is unknown.
  // Repeated blanks and a trailing carriage return are skipped. An empty line is valid and holds
  // nothing.
  const struct Case {
    const char* line;
    std::vector<int> keys;
    bool close;
    bool known;
  } cases[] = {
      {"", {}, false, true},
      {"K", {'K'}, false, true},
      {"d  k\r", {'D', 'K'}, false, true},
      {"7 Return Escape", {'7', host::KEY_RETURN, host::KEY_ESCAPE}, false, true},
      {"Space Up Down Left Right Tab Back",
       {host::KEY_SPACE, host::KEY_UP, host::KEY_DOWN, host::KEY_LEFT, host::KEY_RIGHT, host::KEY_TAB, host::KEY_BACK},
       false, true},
      {"Close", {}, true, true},
      {"close", {}, false, false},
      {"K Enter", {'K'}, false, false},  // the known ones still count
      {"%", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::array<uint8_t, host::KEY_CODE_COUNT> down{};
    bool close = false;
    EXPECT_EQ(host::AddKeyScriptLine(c.line, down.data(), &close), c.known);
    EXPECT_EQ(close, c.close);
    // Comparing the whole array also catches keys that were set without being named.
    std::array<uint8_t, host::KEY_CODE_COUNT> expected{};
    for (int key : c.keys) expected[static_cast<size_t>(key)] = 1;
    EXPECT_EQ(down, expected);
  }
}

}  // namespace
