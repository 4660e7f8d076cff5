/*
 * Builds the pad records that the game reads, from the joystick and the keyboard. Port state lives
 * in gPorts, and a port must be opened before WinPadRead gives a record for it. Each read starts
 * from a neutral record, lets the joystick fill it, centres small stick offsets, lays the keyboard
 * over the result, and cuts it down to START while a movie has a state other than 0. The finished
 * record is then copied to the caller.
 */
#include "win32/WinPad.h"

#include "game/core/GameServices.h"
#include "host/Keyboard.h"
#include "win32/WinFrame.h"
#include "win32/WinInput.h"
#include "win32/WinKeyboard.h"
#include "win32/WinMovie.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct PadPort {
  bool opened = false;
  int slot = 0;
  void* buffer = nullptr;
  int mode = 4;
  uint8_t record[PAD_RECORD_BYTES] = {};
};

PadPort gPorts[PAD_PORTS];

bool ValidPort(int port) { return port >= 0 && port < PAD_PORTS; }

// Stick values of the keyboard movement.
constexpr uint8_t kStickMin = 1;
constexpr uint8_t kStickMax = 255;
constexpr uint8_t kWalkMin = 44;   // with Ctrl held
constexpr uint8_t kWalkMax = 212;
constexpr float kWalkLength = 84.0f;

enum RecordByte { BYTE_RIGHT_X = 4, BYTE_RIGHT_Y = 5, BYTE_LEFT_X = 6, BYTE_LEFT_Y = 7 };

// A slot has two keys: one from the table passed in and one from the second-key table, which is
// used whichever table the caller chose.
bool SlotHeld(const uint32_t* table, int slot) {
  return WinKeyHeld(table[slot]) || WinKeyHeld(WinKeySecondKeys()[slot]);
}

}  // namespace

void WinPadNeutralRecord(uint8_t record[PAD_RECORD_BYTES]) {
  std::memset(record, 0, PAD_RECORD_BYTES);
  record[0] = 255;
  record[1] = PAD_RECORD_MODE;
  record[2] = 0xFF;
  record[3] = 0xFF;
  std::memset(record + 4, PAD_STICK_CENTRE, 4);
}

// Buttons are active low, so a press clears bits and presses from several sources add up.
// PAD_START is 0x0800: the high byte 0x08 turns record byte 2 from 0xFF into 0xF7, and byte 3
// stays as it was.
void WinPadPressBits(uint8_t record[PAD_RECORD_BYTES], uint16_t mask) {
  record[2] &= static_cast<uint8_t>(~(mask >> 8));
  record[3] &= static_cast<uint8_t>(~(mask & 0xFF));
}

int WinPadPortOpen(int port, int slot, void* buffer) {
  // Only the two ports exist; the original refused port 2 alone.
  if (!ValidPort(port)) {
    return 0;
  }
  PadPort& p = gPorts[port];
  p.opened = true;
  p.slot = slot;
  p.buffer = buffer;
  p.mode = 4;
  return 1;
}

int WinPadPortClose(int port, int slot) {
  if (ValidPort(port)) {
    gPorts[port].opened = false;
  }
  return 1;
}

int WinPadInfoMode(int port, int slot, int term, int offset) {
  switch (term) {
    case 1:
    case 2:
      return offset != 0 ? 7 : 4;
    case 3:
      return ValidPort(port) && gPorts[port].mode != 4 ? 1 : 0;
    case 4:
      return 2;
    default:
      return 0;
  }
}

// The joystick is polled for an open port alone, but the answer is the same for a closed or
// invalid one.
int WinPadGetState(int port, int slot) {
  if (ValidPort(port) && gPorts[port].opened) {
    WinPollJoystick();
  }
  return PAD_STATE_STABLE;
}

void WinPadAddKeyboard(uint8_t record[PAD_RECORD_BYTES], bool inPlay) {
  const uint32_t* table = inPlay ? WinKeyBindings() : WinKeyDefaultBindings();
  const bool walk = WinKeyHeld(host::KEY_CONTROL);
  const uint8_t low = walk ? kWalkMin : kStickMin;
  const uint8_t high = walk ? kWalkMax : kStickMax;
  // Right and down come last, so they win over left and up.
  if (SlotHeld(table, KEY_SLOT_MOVE_LEFT)) record[BYTE_LEFT_X] = low;
  if (SlotHeld(table, KEY_SLOT_MOVE_RIGHT)) record[BYTE_LEFT_X] = high;
  if (SlotHeld(table, KEY_SLOT_MOVE_UP)) record[BYTE_LEFT_Y] = low;
  if (SlotHeld(table, KEY_SLOT_MOVE_DOWN)) record[BYTE_LEFT_Y] = high;
  if (walk) {
    // Diagonals walk as fast as straight lines: the stick vector goes to length 84.
    const float x = static_cast<float>(record[BYTE_LEFT_X]) - 128.0f;
    const float y = static_cast<float>(record[BYTE_LEFT_Y]) - 128.0f;
    // A centred stick has length 0, so it is skipped to avoid dividing by zero. Ctrl with left and
    // up gives -84 on both axes, length about 118.8 and scale about 0.707, so both bytes become
    // 68. A joystick deflection already in the record is scaled to length 84 as well.
    if (x != 0.0f || y != 0.0f) {
      const float scale = kWalkLength / std::sqrt(x * x + y * y);
      record[BYTE_LEFT_X] = static_cast<uint8_t>(static_cast<int>(128.0f + x * scale));
      record[BYTE_LEFT_Y] = static_cast<uint8_t>(static_cast<int>(128.0f + y * scale));
    }
  }
  // The arrow keys drive the right stick at full deflection, with or without Ctrl. Right and down
  // again win over left and up.
  if (WinKeyHeld(host::KEY_LEFT)) record[BYTE_RIGHT_X] = kStickMin;
  if (WinKeyHeld(host::KEY_RIGHT)) record[BYTE_RIGHT_X] = kStickMax;
  if (WinKeyHeld(host::KEY_UP)) record[BYTE_RIGHT_Y] = kStickMin;
  if (WinKeyHeld(host::KEY_DOWN)) record[BYTE_RIGHT_Y] = kStickMax;

  if (inPlay) {
    // In play the other buttons reach the game through WinKeyIsPressed and its siblings.
    if (WinKeyHeld(table[KEY_SLOT_START])) {
      WinPadPressBits(record, PAD_START);
    }
    return;
  }
  for (int slot = KEY_SLOT_START; slot < KEY_BINDING_SLOTS; ++slot) {
    if (SlotHeld(table, slot)) {
      WinPadPressBits(record, static_cast<uint16_t>(WinPadSlotMask(slot)));
    }
  }
}

void WinPadKeepStartOnly(uint8_t record[PAD_RECORD_BYTES]) {
  const uint8_t status = record[0];
  // START must be read before the neutral record overwrites byte 2; a 0 bit means held.
  const bool start = (record[2] & (PAD_START >> 8)) == 0;
  WinPadNeutralRecord(record);
  record[0] = status;
  if (start) {
    WinPadPressBits(record, PAD_START);
  }
}

int WinPadRead(int port, int slot, uint8_t out[PAD_RECORD_BYTES]) {
  if (!ValidPort(port) || !gPorts[port].opened) {
    return 0;
  }
  uint8_t* record = gPorts[port].record;
  WinPadNeutralRecord(record);
  // Status 0 marks the record valid, so an open port 1, or port 0 while the program is inactive,
  // reads as a connected pad at rest.
  record[0] = 0;
  if (port == 0 && WinIsAppActive()) {
    WinReadJoystickPad(record);
    for (int i = BYTE_RIGHT_X; i <= BYTE_LEFT_Y; ++i) {
      // Values 121 to 135 snap to 128, which hides the drift of a resting stick. This runs before
      // the keyboard step, so key values are not filtered.
      if (std::abs(record[i] - 128) < 8) {
        record[i] = PAD_STICK_CENTRE;
      }
    }
    WinPadAddKeyboard(record, IsGameMainRunning() && !WinIsQuitRequested());
  }
  if (MovieGetState() != 0) {
    WinPadKeepStartOnly(record);
  }
  std::memcpy(out, record, PAD_RECORD_BYTES);
  return PAD_READ_BYTES;
}

int WinPadGetReqState(int port, int slot) { return 0; }
int WinPadSetMainMode(int port, int slot, int mode, int lock) { return 1; }
int WinPadEnterPressMode(int port, int slot) { return 1; }
int WinPadSetActDirect(int port, int slot, const uint8_t* data) { return 1; }
