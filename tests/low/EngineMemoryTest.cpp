/*
 * Checks that pointers into the emulated memory area and 32-bit engine addresses translate into
 * each other, and that anything outside gives 0 or null.
 */
#include "low/EngineMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineMemory, AddressesMapBothWaysInsideTheAreaOnly) {
  uint8_t* top = EngineMemoryTop();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(top) % 64, 0u);
  EXPECT_EQ(EngineAddressOf(top), ENGINE_MEMORY_BASE);
  EXPECT_EQ(EngineAddressOf(top + ENGINE_MEMORY_SIZE - 1), ENGINE_MEMORY_END - 1);
  EXPECT_EQ(EngineAddressOf(top + ENGINE_MEMORY_SIZE), 0u);
  int local = 0;
  EXPECT_EQ(EngineAddressOf(&local), 0u);
  EXPECT_EQ(EngineAddressOf(nullptr), 0u);

  struct Case {
    const char* name;
    uint32_t address;
    uint32_t bytes;
    uint8_t* expected;
  };
  // In the wrapping case 16 + 0xFFFFFFF8 comes to 8 in 32-bit arithmetic, so an end found by plain
  // addition would seem to lie inside the area. A size of 0 does not make an outside address
  // valid.
  const Case cases[] = {
      {"first byte", ENGINE_MEMORY_BASE, 1, top},
      {"type bits are ignored", 0x10000000u | (ENGINE_MEMORY_BASE + 48), 52, top + 48},
      {"last bytes", ENGINE_MEMORY_END - 4, 4, top + ENGINE_MEMORY_SIZE - 4},
      {"one byte past the end", ENGINE_MEMORY_END - 4, 5, nullptr},
      {"below the base", ENGINE_MEMORY_BASE - 1, 1, nullptr},
      {"zero", 0, 0, nullptr},
      {"at the end", ENGINE_MEMORY_END, 0, nullptr},
      {"size wraps", ENGINE_MEMORY_BASE + 16, 0xFFFFFFF8u, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(EngineResolve(c.address, c.bytes), c.expected) << c.name;
}

}  // namespace
