/*
 * Fills a table of 256 key codes from one of three sources: a scripted state if one is set, all
 * zeros while SDL's event system is not running, or else SDL's own keyboard state. In the last
 * case KeysFromScancodeState clears and fills the table, and AddKeyScript then adds the keys of a
 * script line. That order is needed, since the clearing would wipe out the script's keys. SDL's
 * state changes only when events are pumped, so repeated reads between pumps see the same device
 * keys.
 */
#include "host/Keyboard.h"

#include "host/KeyScript.h"
#include "host/KeyboardMap.h"

#include <SDL.h>

#include <array>
#include <cstring>

namespace host {
namespace {

// Several positions may share one code, as Return and the keypad's Enter do.
struct ScancodeKey {
  SDL_Scancode scancode;
  uint8_t key;
};

// By position: the key at each place of a standard keyboard and the code it has always had.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, KEY_RETURN}, {SDL_SCANCODE_KP_ENTER, KEY_RETURN},
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE}, {SDL_SCANCODE_BACKSPACE, KEY_BACK}, {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_SPACE, KEY_SPACE}, {SDL_SCANCODE_PAUSE, KEY_PAUSE}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_HOME, 0x24}, {SDL_SCANCODE_LEFT, KEY_LEFT}, {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT}, {SDL_SCANCODE_DOWN, KEY_DOWN}, {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64}, {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_LSHIFT, KEY_LSHIFT}, {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL}, {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
    {SDL_SCANCODE_LALT, KEY_LMENU}, {SDL_SCANCODE_RALT, KEY_RMENU},
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// A separate flag is needed because a table of all zeros is a valid scripted state: no key held.
bool gScripted = false;
std::array<uint8_t, KEY_CODE_COUNT> gScript{};

}  // namespace

// The table is cleared first, so whatever the caller left in down does not matter.
void KeysFromScancodeState(const uint8_t* state, int count, uint8_t down[KEY_CODE_COUNT]) {
  std::memset(down, 0, KEY_CODE_COUNT);
  for (const ScancodeKey& entry : kScancodeKeys) {
    // A position beyond the end of state counts as not held. Entries are only set and never
    // cleared here, so a code shared by two positions is held while either is down.
    if (entry.scancode < count && state[entry.scancode] != 0) {
      down[entry.key] = 1;
    }
  }
  // The generic codes are derived from the two sides, so this must follow the loop. The key script
  // cannot name these keys, so adding its line later does not leave them out of step.
  down[KEY_SHIFT] = down[KEY_LSHIFT] | down[KEY_RSHIFT];
  down[KEY_CONTROL] = down[KEY_LCONTROL] | down[KEY_RCONTROL];
  down[KEY_MENU] = down[KEY_LMENU] | down[KEY_RMENU];
}

void ReadKeyboard(uint8_t down[KEY_CODE_COUNT]) {
  // Tested first, so a scripted state works without SDL. Lines of the key script are not used up
  // meanwhile.
  if (gScripted) {
    std::memcpy(down, gScript.data(), KEY_CODE_COUNT);
    return;
  }
  // Returning here also leaves the key script alone, so its first line waits until events are
  // running.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
    std::memset(down, 0, KEY_CODE_COUNT);
    return;
  }
  int count = 0;
  // The array belongs to SDL and must not be freed. count gives its length, which bounds the
  // lookups.
  const Uint8* state = SDL_GetKeyboardState(&count);
  KeysFromScancodeState(state, count, down);
  AddKeyScript(down);
}

// The table is copied, so the caller's array need not outlive the call. Null only clears the flag;
// the old copy stays behind unused.
void SetScriptedKeyboard(const uint8_t down[KEY_CODE_COUNT]) {
  gScripted = down != nullptr;
  if (down != nullptr) {
    std::memcpy(gScript.data(), down, KEY_CODE_COUNT);
  }
}

}  // namespace host
