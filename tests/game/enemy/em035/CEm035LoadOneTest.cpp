/*
 * Looks up items of a load record by index, first as a package of offsets and then as one plain
 * file, and pins which lookups give null.
 */
#include <gtest/gtest.h>

#include "game/core/CLoadCtrl.h"
#include "game/enemy/em035/CEm035.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/ScreenEnv.h"

namespace {

using namespace test;
using namespace formats;

TEST(Em035LoadOne, ItemsComeFromThePackageOrThePlainFile) {
  ScreenEnv env;
  // The empty middle item gets offset 0, so index 1 is within the count of 3 yet has no data.
  LayoutRecord file({Bytes(40, 7), Bytes{}, Bytes(12, 3)});
  uint8_t* first = static_cast<uint8_t*>(CEm035::GetLoadOneItem(&file.record, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], 7);
  EXPECT_EQ(static_cast<uint8_t*>(CEm035::GetLoadOneItem(&file.record, 2))[0], 3);
  EXPECT_EQ(CEm035::GetLoadOneItem(&file.record, 1), nullptr) << "offset 0";
  EXPECT_EQ(CEm035::GetLoadOneItem(&file.record, 3), nullptr) << "the index equal to the count";
  EXPECT_EQ(CEm035::GetLoadOneItem(&file.record, -1), nullptr);
  EXPECT_EQ(CEm035::GetLoadOneItem(nullptr, 0), nullptr);
  // One plain file stands for every item.
  file.desc.flag = 1;
  // Index 5, past the three items, would be refused in a package; here it still gives the start of
  // the data.
  EXPECT_EQ(CEm035::GetLoadOneItem(&file.record, 5), file.record.data);
}

}  // namespace
