#pragma once
// What the item-get sequencer holds queued, as (item, kind) pairs in request order.
#include <algorithm>
#include <utility>
#include <vector>

#include "game/item/CItemGet.h"

namespace test {

using ItemGetEntry = std::pair<int, int>;

inline std::vector<ItemGetEntry> Queued(const CItemGet& itemGet) {
  std::vector<ItemGetEntry> entries;
  for (int i = 0; i < itemGet.GetQueueNum(); ++i) {
    entries.emplace_back(itemGet.GetQueued(i).item, itemGet.GetQueued(i).kind);
  }
  return entries;
}

inline int CountQueued(const CItemGet& itemGet, int item, int kind) {
  const auto entries = Queued(itemGet);
  return static_cast<int>(std::count(entries.begin(), entries.end(), ItemGetEntry{item, kind}));
}

}  // namespace test
