/*
 * Checks that a hook can replace the system time and that removing it brings the real time back.
 */
#include "host/WallClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

int64_t Fixed(void* context) { return *static_cast<int64_t*>(context); }

TEST(WallClock, HookReplacesTheSystemTimeUntilReset) {
  const int64_t before = host::UtcSeconds();
  EXPECT_LE(std::abs(before - static_cast<int64_t>(std::time(nullptr))), 2);
  int64_t fixed = 1262303998;
  host::SetUtcSecondsHook(Fixed, &fixed);
  EXPECT_EQ(host::UtcSeconds(), 1262303998);
  // The hook reads through its context on each call, so a change shows at once.
  fixed = 5;
  EXPECT_EQ(host::UtcSeconds(), 5);
  host::SetUtcSecondsHook(nullptr, nullptr);
  EXPECT_GE(host::UtcSeconds(), before);
}

}  // namespace
