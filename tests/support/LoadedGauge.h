#pragma once
// The boss gauge's head-up display file in the load control's slot (kind 6, type 3) while in
// scope, held in game memory as the load control leaves it (models bound). Make it after anything
// that resets the load control (a LoadedEnemyGroups) and let it go first.
#include "game/core/CLoadCtrl.h"
#include "game/core/SFileDesc.h"

namespace test {

class LoadedGauge {
 public:
  LoadedGauge();
  ~LoadedGauge();
  LoadedGauge(const LoadedGauge&) = delete;
  LoadedGauge& operator=(const LoadedGauge&) = delete;

  SLoadOne* Slot() const { return slot_; }

 private:
  SLoadOne* slot_;
  SFileDesc desc_{};
};

}  // namespace test
