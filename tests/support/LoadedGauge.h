#pragma once
// The head-up display file in the load control's slot (kind 6, type 3) while in scope, so that
// bosses build their vitality gauges.
#include <cstring>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/core/GameMemory.h"
#include "game/core/SFileDesc.h"

namespace test {

// From the layout writer (its header's Bytes name clashes with the effect record writer's, which
// the enemy rig brings).
std::vector<std::vector<uint8_t>> HudChunks(int omit);
std::vector<uint8_t> LayoutPackage(const std::vector<std::vector<uint8_t>>& chunks);

// The gauge's resources in the load control's slot (kind 6, type 3) while in scope.
class LoadedGauge {
 public:
  LoadedGauge() : slot_(gLoadCtrl.GetLoadOne(6, 3)) {
    const std::vector<uint8_t> file = LayoutPackage(HudChunks(-1));
    desc_ = SFileDesc{0, 1};
    slot_->desc = &desc_;
    slot_->data = MemAlloc(&slot_->memory, static_cast<unsigned>(file.size()), 0);
    if (slot_->data == nullptr) return;
    std::memcpy(slot_->data, file.data(), file.size());
    PackageFixUp(slot_->data, slot_->GetDataSize());
    slot_->state = LD_STATE_LOADED;
  }
  ~LoadedGauge() {
    slot_->memory.Release();
    slot_->data = nullptr;
    slot_->desc = nullptr;
    slot_->state = LD_STATE_FREE;
  }
  LoadedGauge(const LoadedGauge&) = delete;
  LoadedGauge& operator=(const LoadedGauge&) = delete;

 private:
  SLoadOne* slot_;
  SFileDesc desc_{};
};

}  // namespace test
