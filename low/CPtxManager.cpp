/*
 * Shares loaded TIM2 packages by reference count, keyed by the package's address. Entry and
 * EntryEx both go through Enter, which counts up a package already held or loads it into a free
 * slot, and Release gives the video memory back with the last reference. Reset only empties the
 * slots and does not call gVram.
 */
#include "low/CPtxManager.h"

#include "low/GraphCVram.h"
#include "low/GraphTim2.h"
#include "win32/WinDebugLog.h"

CPtxManager gPtxManager;

void CPtxManager::Reset() {
  for (Slot& slot : mSlots) {
    slot.key = nullptr;
    slot.refCount = 0;
  }
}

SPtxTable* CPtxManager::Enter(const void* package, uint32_t size, SVramClutBank* bank, bool reportFull) {
  if (package == nullptr) {
    return nullptr;
  }
  // All slots are searched before a free one is taken, or a package held further on would be
  // loaded twice. A hit ignores size and bank.
  for (Slot& slot : mSlots) {
    if (slot.key == package) {
      ++slot.refCount;
      return &slot.table;
    }
  }
  for (Slot& slot : mSlots) {
    if (slot.key != nullptr) {
      continue;
    }
    // Loaded into a local table, so a failed load leaves the slot free.
    SPtxTable table{};
    const bool loaded = bank != nullptr ? Tim2LoadPackageEx(package, size, &table, bank)
                                        : Tim2LoadPackage(package, size, &table);
    if (!loaded) {
      return nullptr;
    }
    slot.key = package;
    slot.refCount = 1;
    slot.table = table;
    return &slot.table;
  }
  if (reportFull) {
    WinDebugLog("CPtxManager: Entry limit is full");
  }
  return nullptr;
}

SPtxTable* CPtxManager::Entry(const void* package, uint32_t size) { return Enter(package, size, nullptr, true); }

SPtxTable* CPtxManager::EntryEx(const void* package, uint32_t size, SVramClutBank* bank) {
  return Enter(package, size, bank, false);
}

bool CPtxManager::Release(const void* package) {
  if (package == nullptr) {
    return false;
  }
  for (Slot& slot : mSlots) {
    if (slot.key != package) {
      continue;
    }
    // Only the step from 1 to 0 frees the table and returns true; from 3 to 2 returns false.
    const int32_t before = slot.refCount--;
    if (before != 1) {
      return false;
    }
    slot.key = nullptr;
    gVram.FreeTable(&slot.table);
    return true;
  }
  return false;
}

int CPtxManager::ReferenceCount(const void* package) const {
  for (const Slot& slot : mSlots) {
    if (slot.key == package && package != nullptr) {
      return slot.refCount;
    }
  }
  return 0;
}
