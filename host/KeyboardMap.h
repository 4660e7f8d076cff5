#pragma once
// Inside host/ only: the position-to-key-code map behind ReadKeyboard.
#include "host/Keyboard.h"

namespace host {

// state[i] is non-zero while the key at USB scancode i is down; count is the state's length.
void KeysFromScancodeState(const uint8_t* state, int count, uint8_t down[KEY_CODE_COUNT]);

}  // namespace host
