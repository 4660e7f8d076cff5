#include "win32/WinKeyboard.h"

#include <algorithm>

namespace {
uint32_t gKeyTablePending[KEY_TABLE_SLOT_COUNT] = {};  // not built yet
}

void WinKeySetDefaultBindings() {}  // not built yet

// not built yet
void WinGetKeyTable(uint32_t* keys) {
  std::copy(gKeyTablePending, gKeyTablePending + KEY_TABLE_SLOT_COUNT, keys);
}

// not built yet
void WinSetKeyTable(const uint32_t* keys) {
  std::copy(keys, keys + KEY_TABLE_SLOT_COUNT, gKeyTablePending);
}
