/*
 * Checks how a heap divides one memory area into a byte map, a gap up to the alignment and a row
 * of equal blocks. Init works out the sizes from the area, clears the map bytes and fills the rest
 * with 0xFF, so the tests can read the layout straight from the raw bytes. Arguments that cannot
 * give a heap leave its size at 0.
 */
#include "low/KernelCHeapMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AssertRecorder.h"

namespace {

// The area is larger than the sizes passed to Init in the layout test and starts zeroed, so the
// byte after the given size can be read to detect an overrun.
struct alignas(64) Area {
  uint8_t bytes[20000];
};

TEST(CHeapMgr, InitLaysOutMapAndBlocks) {
  struct Case {
    const char* name;
    int blockSize;
    int size;
    int shift;
    bool ok;
    int blockCount;
    int blockSizeStored;
    int dataOffset;
  };
  // Example: a block size of 100 with shift 4 becomes 112. Then (10000 - 16) / (112 + 1) gives 88
  // blocks, and the 88 map bytes round up to a data offset of 96.
  const Case cases[] = {
      {"one block short of the alignment pad", 512, 512 + 16 - 1, 4, false, 0, 0, 0},
      {"exactly block plus pad gives no whole block", 512, 512 + 16, 4, true, 0, 512, 0},
      {"block size rounded up to the alignment", 100, 10000, 4, true, 88, 112, 96},
      {"game heap 1 shape", 512, 8192, 4, true, 15, 512, 16},
      {"large alignment", 2048, 16384, 6, true, 7, 2048, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto area = std::make_unique<Area>();
    CHeapMgr heap;
    EXPECT_EQ(heap.Init(area->bytes, c.blockSize, c.size, c.shift), c.ok);
    if (!c.ok) {
      EXPECT_EQ(heap.size, 0);
      continue;
    }
    EXPECT_EQ(heap.size, c.size);
    EXPECT_EQ(heap.blockCount, c.blockCount);
    EXPECT_EQ(heap.blockSize, c.blockSizeStored);
    EXPECT_EQ(heap.data - area->bytes, c.dataOffset);
    EXPECT_EQ(heap.useCount, 0);
    for (int i = 0; i < c.blockCount; ++i) ASSERT_EQ(area->bytes[i], 0) << i;
    // The first byte after the map shows where the clearing stopped. With no blocks at all, this
    // is byte 0.
    EXPECT_EQ(area->bytes[c.blockCount], 0xFF);
    EXPECT_EQ(area->bytes[c.size - 1], 0xFF);
    EXPECT_EQ(area->bytes[c.size], 0) << "nothing written past the area";
    // The last block ends inside the area.
    EXPECT_LE(heap.data + static_cast<size_t>(heap.blockCount) * heap.blockSize,
              area->bytes + c.size);
  }
}

TEST(CHeapMgr, BadArgumentsLeaveTheHeapUninitialised) {
  struct Case {
    const char* name;
    bool nullArea;
    int blockSize;
    int size;
    int shift;
    size_t reports;
  };
  // A null area is the one case that is reported; the bad numbers are refused quietly.
  const Case cases[] = {
      {"null area", true, 512, 4096, 4, 1},
      {"zero block size", false, 0, 4096, 4, 0},
      {"negative size", false, 512, -4096, 4, 0},
      {"shift too large", false, 512, 4096, 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto area = std::make_unique<Area>();
    AssertRecorder asserts;
    CHeapMgr heap;
    EXPECT_FALSE(heap.Init(c.nullArea ? nullptr : area->bytes, c.blockSize, c.size, c.shift));
    EXPECT_EQ(heap.size, 0);
    EXPECT_EQ(asserts.Count(), c.reports);
    if (c.reports) {
      EXPECT_EQ(asserts.reports[0].expr, "pTop");
    }
  }
}

}  // namespace
