#pragma once
// The keyboard state, in the Windows virtual-key numbering that the game's key tables and the
// save image store. Keys are taken by position (scancode), so the layout of the user's keyboard
// does not move the bindings.
#include <cstdint>

namespace host {

constexpr int KEY_CODE_COUNT = 256;

// Fills down[0..255]: 1 when the key with that code is held, else 0. The generic Shift, Control
// and Alt codes are held when either side is. The state is as of the last message pump.
void ReadKeyboard(uint8_t down[KEY_CODE_COUNT]);

// Test seam: a scripted state that ReadKeyboard returns instead of the device's until reset.
// Passing null restores the device.
void SetScriptedKeyboard(const uint8_t down[KEY_CODE_COUNT]);

// Key codes the platform layer names.
enum KeyCode : uint8_t {
  KEY_BACK = 0x08,
  KEY_TAB = 0x09,
  KEY_RETURN = 0x0D,
  KEY_SHIFT = 0x10,
  KEY_CONTROL = 0x11,
  KEY_MENU = 0x12,  // Alt
  KEY_PAUSE = 0x13,
  KEY_ESCAPE = 0x1B,
  KEY_SPACE = 0x20,
  KEY_LEFT = 0x25,
  KEY_UP = 0x26,
  KEY_RIGHT = 0x27,
  KEY_DOWN = 0x28,
  KEY_NUMPAD0 = 0x60,
  KEY_SUBTRACT = 0x6D,
  KEY_F1 = 0x70,
  KEY_LSHIFT = 0xA0,
  KEY_RSHIFT = 0xA1,
  KEY_LCONTROL = 0xA2,
  KEY_RCONTROL = 0xA3,
  KEY_LMENU = 0xA4,
  KEY_RMENU = 0xA5,
};

}  // namespace host
