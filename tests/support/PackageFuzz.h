#pragma once
// Damaged copies of a resource package (the WriteDataPackage layout: +4 item count, +8 item
// offsets) for refusal tests: cut short at many lengths, one item's offset moved past the loaded
// block, into the block's cleared tail, into the header or onto the next item, and the item count
// changed.
//
//   for (const test::DamagedPackage& d : test::DamagedPackages(good, block, refusedUpTo, {1, 2})) {
//     test::RunDamaged(world, d, [](SEnemyCreateData* r, SLoadOne* l) { return CEmXxx::CreateFrom(r, l); }, id);
//   }
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/SimpleEnemyPackage.h"

namespace test {

struct DamagedPackage {
  std::vector<uint8_t> bytes;
  bool mustRefuse;  // a reader that needs the `needed` items cannot take it
  std::string what;
};

// `block`: the loaded block's size for the good package (the loader clears its tail); cuts at or
// below `refusedUpTo` must be refused, and so must offsets of the `needed` items past the block
// and item counts that leave one of them out.
inline std::vector<DamagedPackage> DamagedPackages(const std::vector<uint8_t>& good, uint32_t block,
                                                   size_t refusedUpTo, const std::vector<int>& needed) {
  std::vector<DamagedPackage> out;
  const auto isNeeded = [&](int item) {
    for (int n : needed) {
      if (n == item) return true;
    }
    return false;
  };
  int last = -1;
  for (int n : needed) last = n > last ? n : last;

  std::vector<size_t> cuts = {0, 4, 8, 12, refusedUpTo, refusedUpTo + 1, good.size() - 1};
  for (size_t k = 1; k < 48; ++k) cuts.push_back(good.size() * k / 48);
  for (size_t cut : cuts) {
    if (cut >= good.size()) continue;
    out.push_back({std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                   cut <= refusedUpTo, "cut " + std::to_string(cut)});
  }

  const auto count = static_cast<int>(ReadU32LE(&good[4]));
  const auto offset = [&](int item) { return ReadU32LE(&good[8 + 4 * static_cast<size_t>(item)]); };
  for (int item = 0; item < count; ++item) {
    if (offset(item) == 0) continue;
    const bool need = isNeeded(item);
    const struct {
      uint32_t value;
      bool refused;
    } moves[] = {
        {block, need}, {block + 4096u, need}, {0xFFFFFFF0u, need}, {0xFFFFFFFFu, need},
        {static_cast<uint32_t>(good.size()), false}, {4u, false}, {7u, false},
        {item + 1 < count ? offset(item + 1) : offset(0), false},
    };
    for (const auto& m : moves) {
      std::vector<uint8_t> bytes = good;
      WriteU32LE(&bytes[8 + 4 * static_cast<size_t>(item)], m.value);
      out.push_back({bytes, m.refused, "item " + std::to_string(item) + " at " + std::to_string(m.value)});
    }
  }

  for (uint32_t lie : {0u, 1u, static_cast<uint32_t>(last), 0x40000000u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> bytes = good;
    WriteU32LE(&bytes[4], lie);
    out.push_back({bytes, !needed.empty() && (lie <= static_cast<uint32_t>(last) || lie >= 0x40000000u),
                   "count " + std::to_string(lie)});
  }
  return out;
}

inline int LiveWorks(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) n += w->IsGone() ? 0 : 1;
  return n;
}

// Creates an enemy of `enemyId` from the damaged package. A refusal (null) is reported and links
// nothing; a package that must be refused may also give an enemy that removes itself at its set-up.
// A made enemy runs four frames, then every live enemy work goes before the package does.
template <class Create>
void RunDamaged(rigs::EnemyWorld& world, const DamagedPackage& damaged, Create create, int enemyId) {
  const int before = LiveWorks(ENEMY_WORK_LIST);
  AssertRecorder asserts;
  rigs::LoadedEnemyFile file(damaged.bytes, 0);
  SEnemyCreateData record = rigs::EnemyRecord(enemyId, 2500.0f, 1.0f, 1126.0f);
  CWork* made = create(&record, file.get());
  if (made == nullptr) {
    EXPECT_EQ(LiveWorks(ENEMY_WORK_LIST), before) << damaged.what;
    EXPECT_GE(asserts.Count(), 1u) << damaged.what;
    return;
  }
  made->Move();  // the set-up
  if (damaged.mustRefuse) {
    EXPECT_TRUE(made->IsGone()) << damaged.what;
    EXPECT_GE(asserts.Count(), 1u) << damaged.what;
  }
  world.Frames(4);
  for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (!w->IsGone()) w->RequestKill();
  }
  world.Frames(2);
  EXPECT_EQ(LiveWorks(ENEMY_WORK_LIST), before) << damaged.what;
}

}  // namespace test
