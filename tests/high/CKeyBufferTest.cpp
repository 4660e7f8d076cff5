/*
 * Checks that a CKeyBuffer whose Start fails still answers calls: queries behave as on a stopped
 * buffer, and Stop may follow.
 */
#include "high/CKeyBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Record {
  uint16_t buttons;
  uint8_t stick[4];
};

// Without room in the game's heaps the buffer stays stopped and ignores pushes.
TEST(CKeyBuffer, FailedStartLeavesItStopped) {
  struct Case {
    const char* name;
    int frames;
  };
  const Case cases[] = {
      {"no heap room", 3},
      {"negative frames", -5},
      {"a count that cannot be allocated", INT32_MAX},
  };
  for (const Case& c : cases) {
    CKeyBuffer buffer(sizeof(Record));
    EXPECT_FALSE(buffer.Start(c.frames)) << c.name;
    EXPECT_FALSE(buffer.IsStarted()) << c.name;
    const Record record{0x40, {1, 2, 3, 4}};
    buffer.Push(&record);
    EXPECT_EQ(buffer.Get(-1), nullptr) << c.name;
    // INT32_MIN has no positive counterpart in 32 bits, so negating it as an index would overflow.
    EXPECT_EQ(buffer.Get(INT32_MIN), nullptr) << c.name;
    buffer.Stop();
  }
}

}  // namespace
