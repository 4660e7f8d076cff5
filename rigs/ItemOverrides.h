#pragma once
// Items a test puts in place of a package writer's own: item number -> bytes, applied once the
// writer has filled its list (an item beyond the list is left out).
//
//   RoutineEnemyPackage package(24, -1, 9, 10.0f, 32, false, {{6, WriteCharTable(table)}});
#include <cstdint>
#include <map>
#include <vector>

namespace rigs {

using ItemOverrides = std::map<int, std::vector<uint8_t>>;

// `list` holds std::vector<uint8_t> or std::optional of it.
template <class List>
void ApplyItemOverrides(List& list, const ItemOverrides& overrides) {
  for (const auto& [item, bytes] : overrides) {
    if (item >= 0 && item < static_cast<int>(list.size())) list[static_cast<size_t>(item)] = bytes;
  }
}

}  // namespace rigs
