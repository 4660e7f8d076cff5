#pragma once
// Keyboard reading and the key binding table (20 virtual-key slots kept in the save image).
#include <cstdint>

constexpr int KEY_TABLE_SLOT_COUNT = 20;

// The binding table in use takes its default keys.
void WinKeySetDefaultBindings();
// The binding table in use, read and replaced whole (the save image keeps it).
void WinGetKeyTable(uint32_t* keys);
void WinSetKeyTable(const uint32_t* keys);
