#include "sample/SampleEnemy.h"

#include "game/enemy/CEm000.h"
#include "game/world/CCharTblMgr.h"
#include "tests/support/SimpleEnemyItems.h"

namespace sample {

namespace {

constexpr int kBodyJoints = 23;
constexpr int kMotionBankItem = 35;
constexpr int kDeathBankItem = 36;
constexpr int kTableItem = 38;

}  // namespace

std::vector<uint8_t> SampleEnemyGroupFile() {
  std::vector<test::ItemBytes> items = test::SimpleEnemyGroupItems();
  items[kMotionBankItem] = test::WriteDataPackage({test::EnemyMotion(kBodyJoints, 10.0f)});
  items[kDeathBankItem] = test::WriteDataPackage({test::EnemyMotion(kBodyJoints, 100.0f)});
  test::CharTableSpec table;
  table.shareSamePrograms = true;
  table.groups.resize(1);
  table.motionSets.resize(1);
  for (int entry = 0; entry < EM_SIMPLE_MOTION_A; ++entry) {
    const auto index = static_cast<uint8_t>(entry);
    table.groups[0].push_back(test::CharProgram().Motion(0, index).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    constexpr uint8_t kOwnLoop = 2;
    constexpr uint8_t kKeepRoot = 1;
    table.motionSets[0].push_back(test::MotionSet{{{0, kOwnLoop, kKeepRoot, 0}, {1, kOwnLoop, kKeepRoot, 0}}, {}});
  }
  items[kTableItem] = test::WriteCharTable(table);
  return test::PackageOfItems(items);
}

}  // namespace sample
