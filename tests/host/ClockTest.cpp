#include "host/Clock.h"

#include <gtest/gtest.h>

namespace {

struct FakeClock {
  uint32_t now = 1000;
  uint32_t slept = 0;
};

TEST(Clock, SystemClockAdvancesAcrossASleep) {
  const uint32_t before = host::ClockMilliseconds();
  host::SleepMilliseconds(20);
  const uint32_t elapsed = host::ClockMilliseconds() - before;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 1000u);
}

TEST(Clock, HooksReplaceTheClockUntilReset) {
  FakeClock fake;
  const host::ClockHooks hooks{
      [](void* c) { return static_cast<FakeClock*>(c)->now; },
      [](void* c, uint32_t ms) {
        auto* f = static_cast<FakeClock*>(c);
        f->now += ms;
        f->slept += ms;
      },
      &fake};
  host::SetClockHooks(&hooks);
  EXPECT_EQ(host::ClockMilliseconds(), 1000u);
  host::SleepMilliseconds(7);
  EXPECT_EQ(host::ClockMilliseconds(), 1007u);
  EXPECT_EQ(fake.slept, 7u);
  host::SetClockHooks(nullptr);
  EXPECT_NE(host::ClockMilliseconds(), 1007u);
}

}  // namespace
