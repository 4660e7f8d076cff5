/*
 * Packs the chunks into one container, copies it into game memory and fixes it up in place, so the
 * record can stand in for a loaded file.
 */
#include "tests/support/LayoutRecord.h"

#include <cstring>

#include "game/core/GameMemory.h"
#include "low/LittleEndian.h"

namespace test {

LayoutRecord::LayoutRecord(const std::vector<formats::Bytes>& chunks, int16_t fileNo) {
  const formats::Bytes file = formats::PackageOfItems(chunks);
  desc = SFileDesc{0, fileNo};
  record.kind = LD_KIND_GENERAL;
  record.desc = &desc;
  record.data = MemAlloc(&record.memory, static_cast<unsigned>(file.size()), 0);
  // After a failed allocation data stays null and the state never becomes loaded.
  if (record.data == nullptr) return;
  std::memcpy(record.data, file.data(), file.size());
  PackageFixUp(record.data, record.GetDataSize());
  record.state = LD_STATE_LOADED;
}

LayoutRecord::~LayoutRecord() { record.memory.Release(); }

}  // namespace test
