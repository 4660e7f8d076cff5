#pragma once
// Resource packages, as the load control reads them: "PAC\0", the item count at +4, the item
// offsets from the package's start at +8 (0: the item is absent), the items on 16-byte
// boundaries. An item runs to the next item, or to the package's end.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "low/LittleEndian.h"

namespace formats {

using PackageBytes = std::vector<uint8_t>;

// A text item: the characters and a NUL.
inline PackageBytes TextBytes(const std::string& text) {
  PackageBytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Items in order; an absent item keeps offset 0. The count field can lie.
inline PackageBytes WriteDataPackage(const std::vector<std::optional<PackageBytes>>& items,
                                     std::optional<uint32_t> countField = {}) {
  PackageBytes out(PACKAGE_HEADER_BYTES + 4 * items.size(), 0);
  std::memcpy(out.data(), "PAC", 4);
  WriteU32LE(&out[4], countField.value_or(static_cast<uint32_t>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    WriteU32LE(&out[PACKAGE_HEADER_BYTES + 4 * i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i]->begin(), items[i]->end());
  }
  return out;
}

// Every item present, an empty one too (its offset set, its size 0).
inline PackageBytes WritePackage(const std::vector<PackageBytes>& items) {
  return WriteDataPackage(std::vector<std::optional<PackageBytes>>(items.begin(), items.end()));
}

// An empty item absent (offset 0).
inline PackageBytes PackageOfItems(const std::vector<PackageBytes>& items) {
  std::vector<std::optional<PackageBytes>> present(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].empty()) present[i] = items[i];
  }
  return WriteDataPackage(present);
}

}  // namespace formats
