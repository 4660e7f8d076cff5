#include "sample/SampleEnemy.h"

#include "tests/support/SimpleEnemyItems.h"

namespace sample {

namespace {

constexpr int kBodyJoints = 23;
constexpr int kMotionBankItem = 35;
constexpr int kDeathBankItem = 36;

}  // namespace

std::vector<uint8_t> SampleEnemyGroupFile() {
  std::vector<test::ItemBytes> items = test::SimpleEnemyGroupItems();
  items[kMotionBankItem] = test::WriteDataPackage({test::EnemyMotion(kBodyJoints, 10.0f)});
  items[kDeathBankItem] = test::WriteDataPackage({test::EnemyMotion(kBodyJoints, 100.0f)});
  return test::PackageOfItems(items);
}

}  // namespace sample
