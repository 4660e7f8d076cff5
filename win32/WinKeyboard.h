#pragma once
// The keyboard key binding table in use: 20 slots of virtual-key codes.
#include <cstdint>

constexpr int KEY_TABLE_SLOT_COUNT = 20;

void WinGetKeyTable(uint32_t* keys);
void WinSetKeyTable(const uint32_t* keys);
