#pragma once
// The item works of list 4 as the tests read them.
#include <vector>

#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"

namespace test {

inline std::vector<CItem*> ItemWorks() {
  std::vector<CItem*> items;
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) {
    if (auto* item = dynamic_cast<CItem*>(work)) items.push_back(item);
  }
  return items;
}

inline std::vector<CItemOrb*> OrbWorks() {
  std::vector<CItemOrb*> orbs;
  for (CItem* item : ItemWorks()) {
    if (auto* orb = dynamic_cast<CItemOrb*>(item)) orbs.push_back(orb);
  }
  return orbs;
}

// The red orbs the works of list 4 are worth.
inline int RedOrbsInRoom() {
  static constexpr int kWorth[5] = {1, 5, 20, 100, 1000};
  int total = 0;
  for (CItem* item : ItemWorks()) total += item->mEntry.kind <= 4 ? kWorth[item->mEntry.kind] : 0;
  return total;
}

}  // namespace test
