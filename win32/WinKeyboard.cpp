/*
 * Turns the keyboard state into per-key hold counts and a 16-bit pad word. WinKeySnapshot does all
 * the updating: it counts first, then maps bound and second keys to pad bits, then derives the
 * newly pressed and released bits. The query functions only read that result, so their answers
 * stay the same until the next snapshot. The slot tables are parallel: one index means the same
 * slot in each.
 */
#include "win32/WinKeyboard.h"

#include "host/Keyboard.h"
#include "low/KernelCConfigData.h"

#include <array>

namespace {

constexpr std::array<uint32_t, KEY_BINDING_SLOTS> kDefaultKeys = {
    'A', 'S', 'D', 'W', host::KEY_ESCAPE, 'P', 'O', 'M', 'I', 'K',
    'L', 'J', host::KEY_SPACE, 'N', 'E', 'Q', '2', '3', '4', '1',
};

// The numeric keypad keys that always act beside the bound key; 0 for none.
constexpr uint32_t kNumpad0 = host::KEY_NUMPAD0;
// Slot 10, for example, is 'L' by default and Return here, and either one sets pad bit 0x0020.
constexpr uint32_t kSecondKeys[KEY_BINDING_SLOTS] = {
    kNumpad0 + 4, kNumpad0 + 5, kNumpad0 + 6, kNumpad0 + 8, 0, 0, kNumpad0 + 2, 0, 0, kNumpad0,
    host::KEY_RETURN, 0, kNumpad0 + 1, host::KEY_SUBTRACT, kNumpad0 + 9, kNumpad0 + 7, 0, 0, 0, 0,
};

// The keyboard pad bit of each slot; the move slots and START have none.
constexpr uint16_t kSlotPadBits[KEY_BINDING_SLOTS] = {
    0, 0, 0, 0, 0, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040,
    0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001, 0x8000, 0x4000, 0x2000, 0x1000,
};

// The pad mask of each slot, for the key configuration screen; -4..-1 stand for the move slots.
constexpr int32_t kSlotMasks[KEY_BINDING_SLOTS] = {
    -4, -3, -2, -1, 0x0800, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040,
    0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001, 0x8000, 0x4000, 0x2000, 0x1000,
};

// Snapshots in a row that found the key down; 0 means up and 1 means it went down in the latest
// one.
uint32_t gHoldCounts[host::KEY_CODE_COUNT];
std::array<uint32_t, KEY_BINDING_SLOTS> gBindings = kDefaultKeys;
uint16_t gPadOn = 0;
uint16_t gPadOld = 0;
uint16_t gPadTrg = 0;
uint16_t gPadRel = 0;

// The range check matters because bindings can be written from outside through WinKeyBindings; a
// code out of range reads as up.
bool CountedDown(uint32_t keyCode) { return keyCode < host::KEY_CODE_COUNT && gHoldCounts[keyCode] != 0; }

bool AltHeld() {
  return CountedDown(host::KEY_MENU) || CountedDown(host::KEY_LMENU) || CountedDown(host::KEY_RMENU);
}

// Alt+Enter switches the display mode: its Enter presses no button, whichever slot it is bound to.
bool KeyPressesButton(uint32_t keyCode) { return CountedDown(keyCode) && !(keyCode == host::KEY_RETURN && AltHeld()); }

}  // namespace

void WinKeySnapshot() {
  uint8_t down[host::KEY_CODE_COUNT];
  host::ReadKeyboard(down);
  // Every count must be current before the slots are tested, since the test of Return also looks
  // at the Alt keys.
  for (int code = 0; code < host::KEY_CODE_COUNT; ++code) {
    gHoldCounts[code] = down[code] != 0 ? gHoldCounts[code] + 1 : 0;
  }
  gPadOld = gPadOn;
  uint16_t on = 0;
  for (int slot = 0; slot < KEY_BINDING_SLOTS; ++slot) {
    if (KeyPressesButton(gBindings[slot]) || KeyPressesButton(kSecondKeys[slot])) {
      on |= kSlotPadBits[slot];
    }
  }
  gPadOn = on;
  // With old 0x0020 and on 0x0028, the pressed bits are 0x0008 and the released bits are 0.
  gPadTrg = gPadOn & ~gPadOld;
  gPadRel = gPadOld & ~gPadOn;
}

bool WinKeyIsDownRaw(uint32_t keyCode, bool newly) {
  if (keyCode == 0 || keyCode >= host::KEY_CODE_COUNT) {
    return false;
  }
  return newly ? gHoldCounts[keyCode] == 1 : gHoldCounts[keyCode] != 0;
}

bool WinKeyHeld(uint32_t keyCode) {
  if (keyCode == host::KEY_RETURN && AltHeld()) {
    return false;
  }
  return WinKeyIsDownRaw(keyCode, false);
}

bool WinKeyAltHeld(uint32_t keyCode) { return AltHeld() && WinKeyIsDownRaw(keyCode, false); }

bool WinKeyPressed(uint32_t keyCode) { return WinKeyIsDownRaw(keyCode, true); }

uint32_t WinKeyHoldCount(uint32_t keyCode) { return keyCode < host::KEY_CODE_COUNT ? gHoldCounts[keyCode] : 0; }

// The mask goes through ConfigGetDefaultKey first, and one matching bit is enough.
bool WinKeyIsPressed(uint16_t mask) { return (gPadTrg & ConfigGetDefaultKey(mask)) != 0; }
bool WinKeyIsReleased(uint16_t mask) { return (gPadRel & ConfigGetDefaultKey(mask)) != 0; }
bool WinKeyIsDown(uint16_t mask) { return (gPadOn & ConfigGetDefaultKey(mask)) != 0; }
uint16_t WinKeyGetTrg() { return gPadTrg; }
uint16_t WinKeyGetOn() { return gPadOn; }
uint16_t WinKeyGetOld() { return gPadOld; }

// The argument -1 finds slot 3, a move slot, while a result of -1 means that no slot has the mask.
int WinPadMaskToSlot(int32_t mask) {
  for (int slot = 0; slot < KEY_BINDING_SLOTS; ++slot) {
    if (kSlotMasks[slot] == mask) {
      return slot;
    }
  }
  return -1;
}

int32_t WinPadSlotMask(int slot) { return slot >= 0 && slot < KEY_BINDING_SLOTS ? kSlotMasks[slot] : 0; }

// Writable in place: a changed binding shows in the pad bits from the next snapshot on.
uint32_t* WinKeyBindings() { return gBindings.data(); }
const uint32_t* WinKeyDefaultBindings() { return kDefaultKeys.data(); }
const uint32_t* WinKeySecondKeys() { return kSecondKeys; }

void WinKeySetDefaultBindings() { gBindings = kDefaultKeys; }
