/*
 * Checks a ring of fixed-size input records that keeps the latest frames and is read by an offset
 * back from the write position. Start takes the memory from the game heaps, Push overwrites the
 * oldest record, and Stop gives the ring up, after which Get returns null.
 */
#include "high/work/CKeyBuffer.h"

#include "game/core/GameMemory.h"
#include "low/KernelAssert.h"
#include "rigs/GameHeaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Record {
  uint16_t buttons;
  uint8_t stick[4];
};

// Empty heaps at the start of each test.
void EnsureHeaps() { ASSERT_TRUE(rigs::StartGameHeaps()); }

// Copies the bytes out instead of casting the pointer, so the record needs no particular
// alignment.
uint16_t Buttons(const void* record) {
  Record r;
  std::memcpy(&r, record, sizeof r);
  return r.buttons;
}

// The context must be the vector of strings passed when the observer was set, as the cast cannot
// check it.
void CollectAssertion(const char* expr, const char*, const char*, int, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(expr);
}

TEST(CKeyBuffer, KeepsTheLastFramesAndLooksBack) {
  EnsureHeaps();
  CKeyBuffer buffer(sizeof(Record));
  ASSERT_TRUE(buffer.Start(3));
  EXPECT_EQ(buffer.GetKeepFrame(), 4);
  EXPECT_EQ(Buttons(buffer.Get(-1)), 0);  // zero-filled
  // Start(3) keeps four records, so the fifth push overwrites 0xA and leaves 0xB to 0xE.
  for (uint16_t value : {0xA, 0xB, 0xC, 0xD, 0xE}) {
    const Record record{value, {}};
    buffer.Push(&record);
  }
  EXPECT_EQ(Buttons(buffer.Get(-1)), 0xE);
  EXPECT_EQ(Buttons(buffer.Get(-3)), 0xC);
  EXPECT_EQ(Buttons(buffer.Get(0)), 0xB);  // the oldest kept

  // Offsets outside the kept frames are reported and still land inside the ring.
  std::vector<std::string> reports;
  KernelSetAssertObserver(CollectAssertion, &reports);
  // Four back in a ring of four is the same slot as offset 0. Offset 5 wraps to 1, the record
  // after the oldest.
  EXPECT_EQ(Buttons(buffer.Get(-4)), 0xB);
  EXPECT_EQ(Buttons(buffer.Get(5)), 0xC);
  // INT32_MIN has no positive 32-bit counterpart, so it tests both the range check and the
  // wrapping.
  EXPECT_NE(buffer.Get(INT32_MIN), nullptr);
  EXPECT_NE(buffer.Get(INT32_MAX), nullptr);
  // Detached because the observer holds a pointer to the local vector.
  KernelSetAssertObserver(nullptr, nullptr);
  const std::string tooFar = "ABS(DelayOfs) < mKeyKeepFrame";
  const std::string ahead = "DelayOfs <= 0";
  EXPECT_EQ(reports, (std::vector<std::string>{tooFar, ahead, tooFar, tooFar, ahead, tooFar}));

  buffer.Stop();
  EXPECT_FALSE(buffer.IsStarted());
  EXPECT_EQ(buffer.Get(-1), nullptr);
  // A new start takes fresh, zero-filled records.
  ASSERT_TRUE(buffer.Start(1));
  EXPECT_EQ(Buttons(buffer.Get(-1)), 0);
}

// Without room the buffer stays stopped and ignores pushes.
TEST(CKeyBuffer, FailedStartLeavesItStopped) {
  struct Case {
    const char* name;
    int frames;
  };
  const Case cases[] = {
      {"more than the heaps hold", 100000000},
      {"negative frames", -5},
      {"a size beyond 32 bits", INT32_MAX},
  };
  for (const Case& c : cases) {
    CKeyBuffer buffer(sizeof(Record));
    EXPECT_FALSE(buffer.Start(c.frames)) << c.name;
    EXPECT_FALSE(buffer.IsStarted()) << c.name;
    const Record record{0x40, {1, 2, 3, 4}};
    buffer.Push(&record);
    EXPECT_EQ(buffer.Get(-1), nullptr) << c.name;
    // Stop is also called on a buffer that never started.
    buffer.Stop();
  }
}

}  // namespace
