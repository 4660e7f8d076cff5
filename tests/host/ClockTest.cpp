#include "host/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct FakeClock {
  uint32_t now = 1000;
  uint32_t slept = 0;
};

TEST(Clock, SystemClockAdvancesAcrossASleep) {
  // Milliseconds, measured against the standard clock read around it (a busy machine can stretch
  // the sleep as much as it likes).
  const auto outerStart = std::chrono::steady_clock::now();
  const uint32_t before = host::ClockMilliseconds();
  const auto innerStart = std::chrono::steady_clock::now();
  host::SleepMilliseconds(20);
  const auto innerEnd = std::chrono::steady_clock::now();
  const uint32_t elapsed = host::ClockMilliseconds() - before;
  const auto outerEnd = std::chrono::steady_clock::now();
  const auto ms = [](std::chrono::steady_clock::duration d) {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  EXPECT_GE(elapsed, 20u);
  // Whole milliseconds on each side, give or take the rounding of the readings.
  EXPECT_GE(elapsed + 1, ms(innerEnd - innerStart));
  EXPECT_LE(elapsed, ms(outerEnd - outerStart) + 2);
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
