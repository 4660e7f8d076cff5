#pragma once
// The console pad library's port functions: two ports, each delivering a 20-byte pad record
// per frame, port 0 built from the game controller and the keyboard.
//
// Pad record:
//   0     status: 0 valid, 255 in a neutral record
//   1     mode: 0x7A (high nibble 7: analog with pressure)
//   2-3   buttons, active low (a 0 bit is held):
//         byte 2 SELECT 0x01, L3 0x02, R3 0x04, START 0x08, UP 0x10, RIGHT 0x20, DOWN 0x40, LEFT 0x80
//         byte 3 L2 0x01, R2 0x02, L1 0x04, R1 0x08, TRIANGLE 0x10, CIRCLE 0x20, CROSS 0x40, SQUARE 0x80
//   4-7   right stick horizontal, right stick vertical, left stick horizontal, left stick
//         vertical (128 centred, 1 or 0 full left/up, 255 full right/down)
//   8-19  pressures, always 0
#include <cstdint>

constexpr int PAD_RECORD_BYTES = 20;
constexpr int PAD_PORTS = 2;
constexpr uint8_t PAD_RECORD_MODE = 0x7A;
constexpr int PAD_STATE_STABLE = 6;
constexpr int PAD_READ_BYTES = 32;
constexpr uint8_t PAD_STICK_CENTRE = 128;

// Pad bits, the complement of (byte 2 << 8 | byte 3).
enum PadBit : uint16_t {
  PAD_L2 = 0x0001,
  PAD_R2 = 0x0002,
  PAD_L1 = 0x0004,
  PAD_R1 = 0x0008,
  PAD_TRIANGLE = 0x0010,
  PAD_CIRCLE = 0x0020,
  PAD_CROSS = 0x0040,
  PAD_SQUARE = 0x0080,
  PAD_SELECT = 0x0100,
  PAD_L3 = 0x0200,
  PAD_R3 = 0x0400,
  PAD_START = 0x0800,
  PAD_UP = 0x1000,
  PAD_RIGHT = 0x2000,
  PAD_DOWN = 0x4000,
  PAD_LEFT = 0x8000,
};

// A neutral record: status 255, mode 0x7A, no button, sticks centred, pressures 0.
void WinPadNeutralRecord(uint8_t record[PAD_RECORD_BYTES]);
// Holds (clears) the record bits of the pad bits in mask.
void WinPadPressBits(uint8_t record[PAD_RECORD_BYTES], uint16_t mask);

// Ports 0 and 1 open (1); any other port is refused (0).
int WinPadPortOpen(int port, int slot, void* buffer);
int WinPadPortClose(int port, int slot);
// term 1 or 2 (current identity): 7 with a non-zero offset, else 4; term 3: 0; term 4: 2.
int WinPadInfoMode(int port, int slot, int term, int offset);
// Polls the controller for an open port; always stable (6).
int WinPadGetState(int port, int slot);
// Builds the port's record into out. 32, or 0 when the port is closed.
int WinPadRead(int port, int slot, uint8_t out[PAD_RECORD_BYTES]);

// The requests of the console set-up protocol. The controllers here have one fixed mode and no
// motors that the game drives, so every request is taken at once and does nothing.
int WinPadGetReqState(int port, int slot);  // 0: the last request is complete
int WinPadSetMainMode(int port, int slot, int mode, int lock);  // 1: taken
int WinPadEnterPressMode(int port, int slot);  // 1: taken
int WinPadSetActDirect(int port, int slot, const uint8_t* data);  // 1: taken

// The steps of a port 0 record, in the order WinPadRead runs them:
// the keyboard into the record; inPlay chooses the binding table in use (the game-main scene
// runs and no quit prompt is requested) over the fixed defaults, and then only START is added.
void WinPadAddKeyboard(uint8_t record[PAD_RECORD_BYTES], bool inPlay);
// While a movie is loaded: the record becomes neutral except the status byte and START.
void WinPadKeepStartOnly(uint8_t record[PAD_RECORD_BYTES]);
