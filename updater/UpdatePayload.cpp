/*
 * Looks up payload entries by linear scan in a table it only borrows, so the array passed to
 * SetUpdatePayload must outlive the lookups.
 */
#include "updater/UpdatePayload.h"

namespace {

const SPayloadEntry* gEntries = nullptr;
size_t gCount = 0;

const SPayloadEntry* Find(int32_t id) {
  for (size_t i = 0; i < gCount; ++i) {
    if (gEntries[i].id == id) return &gEntries[i];
  }
  return nullptr;
}

}  // namespace

void SetUpdatePayload(const SPayloadEntry* entries, size_t count) {
  gEntries = entries;
  // A null table forces the count to 0, so Find never dereferences it.
  gCount = entries ? count : 0;
}

size_t ResourceGetSize(int32_t id) {
  const SPayloadEntry* entry = Find(id);
  return entry && entry->data ? entry->size : 0;
}

const uint8_t* ResourceLock(int32_t id) {
  const SPayloadEntry* entry = Find(id);
  return entry ? entry->data : nullptr;
}
