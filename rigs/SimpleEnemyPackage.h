#pragma once
// The package of a simple enemy class as the game loader holds it, in game memory with its models
// bound: body, cloth attachments with their cloth texts, equipment models, the death model, one
// motion bank, a character table, a collision list (one body sphere on joint 3) and its shapes.
//
//   rigs::SimpleEnemyPackage package(2);       // the items of class kind 2
//   CEm000::CreateFrom(2, &record, package.get());
//
// `omit` leaves one item out. LoadedEnemyFile with a non-zero flag holds a single file, which
// answers every item.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/core/GameMemory.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "rigs/DrawRig.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/SFileDesc.h"
#include "formats/SimpleEnemyItems.h"

namespace rigs {

// A file held in game memory as the load control leaves it (models bound): a package (flag 0)
// or a single file used whole.
class LoadedEnemyFile {
 public:
  LoadedEnemyFile(const formats::ItemBytes& file, int16_t flag) {
    desc_ = SFileDesc{flag, 1};
    record_.kind = LD_KIND_GENERAL;
    record_.desc = &desc_;
    record_.data = MemAlloc(&record_.memory, static_cast<unsigned>(file.size()), 0);
    if (record_.data == nullptr) return;
    // The loader clears the whole block before it reads the file into it.
    std::memset(record_.data, 0, record_.GetDataSize());
    std::memcpy(record_.data, file.data(), file.size());
    PackageFixUp(record_.data, record_.GetDataSize());
    record_.state = LD_STATE_LOADED;
  }
  ~LoadedEnemyFile() { record_.memory.Release(); }
  LoadedEnemyFile(const LoadedEnemyFile&) = delete;
  LoadedEnemyFile& operator=(const LoadedEnemyFile&) = delete;
  SLoadOne* get() { return &record_; }

 private:
  SFileDesc desc_{};
  SLoadOne record_;
};

class SimpleEnemyPackage : public LoadedEnemyFile {
 public:
  explicit SimpleEnemyPackage(int classKind, int omit = -1)
      : LoadedEnemyFile(formats::PackageOfItems(formats::SimpleEnemyItems(classKind, omit)), 0) {}
};

}  // namespace rigs
