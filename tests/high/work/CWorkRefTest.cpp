#include "high/work/CWorkRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "high/work/CWorkMove.h"
#include "high/work/HighStatics.h"
#include "tests/support/TestWork.h"

namespace {

// More works than the references' serial table first has room for, linked, unlinked in a
// scattered order and made again in the same memory: every reference answers its own work while
// that work is linked, and nothing once it was unlinked, whatever the table moved to close the
// holes the unlinks left.
TEST(CWorkRefTest, ManyWorksLinkedAndUnlinkedInAnyOrderAreAnsweredOnlyWhileLinked) {
  HighInitStatics();
  ASSERT_TRUE(gWorkMove.Init());
  constexpr int kWorks = 3000;
  constexpr int kList = 3;
  struct alignas(TestWork) Storage {
    unsigned char bytes[sizeof(TestWork)];
  };
  std::vector<Storage> storage(kWorks);
  WorkLog log;
  std::vector<TestWork*> works(kWorks, nullptr);
  std::vector<CWorkRef> refs(kWorks);
  const auto make = [&](int i) {
    works[i] = new (storage[i].bytes) TestWork(&log, "w");
    CWork::LinkCreated(works[i], kList);
    refs[i] = CWorkRef::Of(works[i]);
  };
  const auto end = [&](int i) {
    gWorkMove.Unlink(works[i]);
    works[i]->~TestWork();
    works[i] = nullptr;
  };
  for (int i = 0; i < kWorks; ++i) make(i);
  for (int i = 0; i < kWorks; ++i) ASSERT_EQ(refs[i].Get(), works[i]) << i;

  // Two works in three end, in an order that jumps about the table.
  std::vector<CWorkRef> endedRefs;
  uint32_t seed = 12345;
  std::vector<int> order;
  for (int i = 0; i < kWorks; ++i) {
    if (i % 3 != 0) order.push_back(i);
  }
  for (size_t i = order.size(); i > 1; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i - 1], order[(seed >> 8) % i]);
  }
  for (int i : order) end(i);
  for (int i = 0; i < kWorks; ++i) {
    if (i % 3 == 0) {
      EXPECT_EQ(refs[i].Get(), works[i]) << "work " << i << " is still linked";
    } else {
      EXPECT_EQ(refs[i].GetLinked(), nullptr) << "work " << i << " was unlinked";
      endedRefs.push_back(refs[i]);
    }
  }

  // New works in the ended ones' memory: the old references stay empty, the new ones answer.
  for (int i : order) make(i);
  for (const CWorkRef& ref : endedRefs) EXPECT_EQ(ref.GetLinked(), nullptr);
  for (int i = 0; i < kWorks; ++i) EXPECT_EQ(refs[i].Get(), works[i]) << i;

  for (int i = 0; i < kWorks; ++i) end(i);
  for (const CWorkRef& ref : refs) EXPECT_EQ(ref.GetLinked(), nullptr);
  EXPECT_TRUE(gWorkMove.IsEmpty(kList));
}

}  // namespace
