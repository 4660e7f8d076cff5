#pragma once
// The keyboard: a snapshot per frame step with hold counters for every key code, the keyboard
// pad bits, and the key binding table (20 virtual-key slots kept in the save image).
#include <cstdint>

constexpr int KEY_BINDING_SLOTS = 20;

// Binding slots.
enum KeyBindingSlot {
  KEY_SLOT_MOVE_LEFT,
  KEY_SLOT_MOVE_DOWN,
  KEY_SLOT_MOVE_RIGHT,
  KEY_SLOT_MOVE_UP,
  KEY_SLOT_START,
  KEY_SLOT_R3,
  KEY_SLOT_L3,
  KEY_SLOT_SELECT,
  KEY_SLOT_SQUARE,
  KEY_SLOT_CROSS,
  KEY_SLOT_CIRCLE,
  KEY_SLOT_TRIANGLE,
  KEY_SLOT_R1,
  KEY_SLOT_L1,
  KEY_SLOT_R2,
  KEY_SLOT_L2,
  KEY_SLOT_PAD_LEFT,
  KEY_SLOT_PAD_DOWN,
  KEY_SLOT_PAD_RIGHT,
  KEY_SLOT_PAD_UP,
};

// The per-frame snapshot: hold counters, then the keyboard pad bits.
void WinKeySnapshot();

// Key code 0 is never held. newly: pressed in this snapshot (counter 1) instead of held.
bool WinKeyIsDownRaw(uint32_t keyCode, bool newly);
// Held; Enter counts as released while an Alt key is held.
bool WinKeyHeld(uint32_t keyCode);
// True only while an Alt key is held and the key is held.
bool WinKeyAltHeld(uint32_t keyCode);
// Newly pressed in this snapshot.
bool WinKeyPressed(uint32_t keyCode);
// The hold counter of a key code (0 while up); 0 for codes outside the table.
uint32_t WinKeyHoldCount(uint32_t keyCode);

// A configured pad button, turned back into its default button, tested against the keyboard
// pad bits newly pressed, released or held.
bool WinKeyIsPressed(uint16_t mask);
bool WinKeyIsReleased(uint16_t mask);
bool WinKeyIsDown(uint16_t mask);
uint16_t WinKeyGetTrg();
uint16_t WinKeyGetOn();
uint16_t WinKeyGetOld();

// The slot of a pad mask (-4..-1 name the four move slots), or -1 when no slot has it.
int WinPadMaskToSlot(int32_t mask);
// The pad mask of a slot (see above), 0 outside the table.
int32_t WinPadSlotMask(int slot);

// The binding table in use (the key configuration screen edits it, the save image stores it).
uint32_t* WinKeyBindings();
// The fixed default table and the fixed second keys (0: none).
const uint32_t* WinKeyDefaultBindings();
const uint32_t* WinKeySecondKeys();
// The binding table in use takes its default keys.
void WinKeySetDefaultBindings();
