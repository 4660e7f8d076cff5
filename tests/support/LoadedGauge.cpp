/*
 * Fills a slot of the global load control with a packed display file and empties it again on
 * destruction.
 */
#include "tests/support/LoadedGauge.h"

#include <cstring>
#include <vector>

#include "game/core/GameMemory.h"
#include "formats/LayoutFile.h"

namespace test {

using namespace formats;

LoadedGauge::LoadedGauge() : slot_(gLoadCtrl.GetLoadOne(6, 3)) {
  const std::vector<uint8_t> file = PackageOfItems(HudChunks(-1));
  desc_ = SFileDesc{0, 1};
  slot_->desc = &desc_;
  slot_->data = MemAlloc(&slot_->memory, static_cast<unsigned>(file.size()), 0);
  if (slot_->data == nullptr) return;
  std::memcpy(slot_->data, file.data(), file.size());
  PackageFixUp(slot_->data, slot_->GetDataSize());
  slot_->state = LD_STATE_LOADED;
}

LoadedGauge::~LoadedGauge() {
  slot_->memory.Release();
  // The slot outlives this object, and its desc points at a member here, so neither pointer may
  // stay behind.
  slot_->data = nullptr;
  slot_->desc = nullptr;
  slot_->state = LD_STATE_FREE;
}

}  // namespace test
