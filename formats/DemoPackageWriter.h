#pragma once
// Cutscene packages: resource packages (formats/PackageWriter.h) of a script, named parameter
// texts and named resources.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/PackageWriter.h"

namespace formats {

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

}  // namespace formats
