#pragma once
// Cutscene packages for tests: resource packages (+4 item count, +8 item offsets from the package
// start, 0 = absent; items on 16 bytes) of a script, named parameter texts and named resources.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "low/LittleEndian.h"

namespace test {

using PackageBytes = std::vector<uint8_t>;

// A text item: the characters and a NUL.
inline PackageBytes TextBytes(const std::string& text) {
  PackageBytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Items in order; an absent item keeps offset 0. The count field can lie.
inline PackageBytes WriteDataPackage(const std::vector<std::optional<PackageBytes>>& items, std::optional<uint32_t> countField = {}) {
  PackageBytes out(8 + 4 * items.size(), 0);
  std::memcpy(out.data(), "PAC", 4);
  WriteU32LE(&out[4], countField.value_or(static_cast<uint32_t>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    out.resize((out.size() + 15) & ~size_t{15}, 0);
    WriteU32LE(&out[8 + 4 * i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), items[i]->begin(), items[i]->end());
  }
  return out;
}

using Named = std::vector<std::pair<std::string, PackageBytes>>;

// The names text and the package of a list of named entries.
inline std::pair<PackageBytes, PackageBytes> WriteNamed(const Named& entries) {
  std::string names;
  std::vector<std::optional<PackageBytes>> items;
  for (const auto& [name, bytes] : entries) {
    names += name + "\n";
    items.emplace_back(bytes);
  }
  return {TextBytes(names), WriteDataPackage(items)};
}

struct DemoPackageSpec {
  std::string script;
  std::vector<std::pair<std::string, std::string>> params;  // name, text
  Named models;    // model files and texture packages
  Named motions;   // motions, cloth texts, texture scrolls
  Named hides;
  Named cameras;
  std::string effectList;
  PackageBytes effectData;
  bool movie = false;  // items 0 to 2 only
};

inline PackageBytes WriteDemoPackage(const DemoPackageSpec& spec) {
  Named params;
  for (const auto& [name, text] : spec.params) params.emplace_back(name, TextBytes(text));
  const auto [paramNames, paramTexts] = WriteNamed(params);
  std::vector<std::optional<PackageBytes>> items = {TextBytes(spec.script), paramNames, paramTexts};
  if (!spec.movie) {
    for (const Named* list : {&spec.models, &spec.motions, &spec.hides, &spec.cameras}) {
      const auto [names, entries] = WriteNamed(*list);
      items.emplace_back(names);
      items.emplace_back(entries);
    }
    items.emplace_back(TextBytes(spec.effectList));
    items.emplace_back(spec.effectData.empty() ? WriteDataPackage({}) : spec.effectData);
  }
  return WriteDataPackage(items);
}

// A stage package: item 0 the names, name n item n + 1.
inline PackageBytes WriteStagePackage(const Named& entries) {
  std::string names;
  std::vector<std::optional<PackageBytes>> items(1);
  for (const auto& [name, bytes] : entries) {
    names += name + "\n";
    items.emplace_back(bytes);
  }
  items[0] = TextBytes(names);
  return WriteDataPackage(items);
}

}  // namespace test
