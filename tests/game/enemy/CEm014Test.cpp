/*
 * Builds a flyer's data package in memory, creates the enemy from it, and checks the creation
 * record the flyer hands on when it splits. The package is written first and its model relocated
 * inside the finished bytes before Create receives them. For the split, a capturing function
 * stands in the class table, so the record can be read without building a second enemy.
 */
#include "game/enemy/CEm014.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "high/model/MdlFile.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/DemoPackageWriter.h"
#include "tests/support/DrawRig.h"
#include "tests/support/ModelWriter.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/EnemyRig.h"

namespace {

using namespace test;

// A package of the nine items the flyer reads; `joints` sets the model's skeleton and a missing
// item leaves a hole.
struct FlyerPackage {
  explicit FlyerPackage(int joints = EM014_BONES, int missing = -1) {
    MdlSpec spec;
    spec.joints.assign(static_cast<size_t>(joints), MdlJointSpec{});
    spec.parts.assign(4, MdlPartSpec{});
    // Sized from the joints, so the table keeps one entry per joint when a test asks for another
    // skeleton.
    spec.partTable.assign(spec.joints.size(), 0);
    const MdlBytes model = WriteModel(spec);
    CharTableSpec table;
    table.groups = {{CharProgram().Motion(0, 0).End(CHARTBL_FRAME_OWN, 0)}};
    table.motionSets = {{MotionSet{{{0, 0, 1, 0}}, {}}}};
    std::vector<std::optional<PackageBytes>> items(EM014_ITEMS, PackageBytes{0, 0, 0, 0});
    items[EM014_ITEM_TEXTURES] = PackageBytes(16, 0);  // a texture package of no textures
    items[EM014_ITEM_MODEL] = model.bytes;
    items[EM014_ITEM_TABLE] = WriteCharTable(table);
    items[EM014_ITEM_MOTIONS] = fixtures::Package({test::RootMotion(10.0f, 0.0f)});
    // Runs after every item is filled in, so the hole wins even over the model or the table.
    if (missing >= 0) items[static_cast<size_t>(missing)] = std::nullopt;
    bytes = WriteDataPackage(items);
    uint32_t size = 0;
    // Relocates the copy inside the package, not the writer's own bytes; with the model missing
    // there is nothing to relocate.
    if (uint8_t* m = PackageItem(bytes.data(), Size(), EM014_ITEM_MODEL, &size)) MdlRelocMod(m, size);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

SEnemyCreateData Record(int32_t variant = 0) {
  SEnemyCreateData record = test::EnemyRecord(EM014_ENEMY_ID, 0.0f, 0.0f, 0.0f);
  record.Param[0] = variant;
  return record;
}

// Created and set up (one step-0 frame); null when the set-up refused it.
CEm014* Spawn(SEnemyCreateData record, FlyerPackage& package) {
  auto* enemy = static_cast<CEm014*>(CEm014::Create(&record, package.bytes.data()));
  if (enemy == nullptr) return nullptr;
  enemy->mPackageSize = package.Size();
  AssertRecorder asserts;
  enemy->Move();
  int reported = 0;
  for (const AssertReport& r : asserts.reports) reported += r.file == "game/CEm014" && r.line == 1005;
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(e->Routine(), 0);
}

TEST_F(Flyer, SplitRecordCarriesTheVitalityAndSplitsLeft) {
  SEnemyClassTable table{};
  // Static because a lambda that converts to a plain function pointer cannot capture locals.
  static SEnemyCreateData captured;
  table.create[EM014_CLASS_CODE] = [](SEnemyCreateData* record, void*) -> CNonPlayer* {
    captured = *record;
    return nullptr;
  };
  test::EnemyClassScope scope(table);
  CEm014* e = Make(Record(2));
  // The fraction shows that the vitality is cut, not rounded: 123.9 arrives as 123.
  e->mDamageResult.hp = 123.9f;
  e->SpawnSplit();
  const auto* raw = reinterpret_cast<const uint8_t*>(&captured);
  uint16_t marker = 0;
  uint32_t hp = 0;
  // The marker and vitality are checked by byte offset, which pins the record's layout as well as
  // its values.
  std::memcpy(&marker, raw + 34, 2);
  std::memcpy(&hp, raw + 52, 4);
  EXPECT_EQ(captured.EnemyID, 32);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(captured.Param[0], 1);
  EXPECT_EQ(captured.Param[1], 0);
  EXPECT_EQ(raw[48], 4);
  EXPECT_EQ(hp, 123u);
}

}  // namespace
