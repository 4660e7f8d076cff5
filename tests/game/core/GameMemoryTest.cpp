/*
 * Checks the game's memory from start-up to single requests: static buffers first, three heaps
 * above them, then the choice of a heap by mode and size, and the scratch buffer. The order
 * matters, because static buffers can no longer be taken once the heaps exist. Each test rebuilds
 * the memory, so no blocks carry over from the one before.
 */
#include "game/core/GameMemory.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/EngineMemory.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"

namespace {

// The start-up order on fresh memory: the program-lifetime frame, a few start-up buffers
// from it, then the heaps above them.
struct StartUp {
  std::vector<void*> staticBuffers;
  bool heapsReady = false;
};

StartUp StartGameMemory() {
  rigs::ResetGameMemory();
  StartUp s;
  GameMemInit();
  // The sizes cover rounding up (100, 1 and 5000) and an exact multiple of 64, which must not
  // grow.
  for (unsigned size : {100u, 64u, 1u, 5000u}) s.staticBuffers.push_back(StaticMemAlloc(size));
  s.heapsReady = GameHeapInit();
  return s;
}

// Finds the heap by address. A frame without a block matches none and gives -1, the value the
// tables below use for a refused request.
int HeapOf(const CHeapFrame& frame) {
  for (int i = 0; i < GAME_HEAP_COUNT; ++i) {
    if (frame.GetHeap() == &GameHeap(i)) return i;
  }
  return -1;
}

struct Switches {
  Switches(bool allInHeap2, bool retry) {
    SetAllInHeap2(allInHeap2);
    SetMemAllocRetry(retry);
  }
  // Both switches are global, so they are turned off even when a failed assertion leaves the test
  // early.
  ~Switches() {
    SetAllInHeap2(false);
    SetMemAllocRetry(false);
  }
};

TEST(GameMemory, StaticBuffersComeFirstAndAligned) {
  const StartUp& s = StartGameMemory();
  ASSERT_TRUE(GameMemReady());
  ASSERT_EQ(s.staticBuffers.size(), 4u);
  const uint8_t* top = EngineMemoryTop();
  // Each buffer takes a multiple of 64 bytes: 100 becomes 128, 64 stays and puts the third at 192,
  // and 1 becomes 64 and puts the fourth at 256.
  EXPECT_EQ(s.staticBuffers[0], top);
  EXPECT_EQ(s.staticBuffers[1], top + 128);
  EXPECT_EQ(s.staticBuffers[2], top + 192);
  EXPECT_EQ(s.staticBuffers[3], top + 256);
  // The heap frame now sits on top: the program-lifetime frame may no longer allocate.
  AssertRecorder asserts;
  EXPECT_EQ(StaticMemAlloc(16), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(GameMemory, HeapsAreLaidOutAboveTheStaticBuffers) {
  ASSERT_TRUE(StartGameMemory().heapsReady);
  const uint8_t* top = EngineMemoryTop();
  // The last buffer starts at 256 and its 5000 bytes round up to 79 * 64 = 5056.
  const uint8_t* previousEnd = top + 256 + 5056;
  // Heap 0: large data, 2,048-byte blocks; heap 1: small works, 512; heap 2: menus, 512. Heap 1
  // holds twice the console's 0x2b0000 bytes: its works carry 8-byte pointers here.
  const struct Layout {
    int size;
    int blockSize;
    int alignShift;
  } layouts[GAME_HEAP_COUNT] = {{0x10520e0, 2048, 6}, {2 * 0x2b0000, 512, 4}, {0x1309c0, 512, 6}};
  for (int i = 0; i < GAME_HEAP_COUNT; ++i) {
    SCOPED_TRACE(i);
    const CHeapMgr& heap = GameHeap(i);
    EXPECT_EQ(heap.size, layouts[i].size);
    EXPECT_EQ(heap.blockSize, layouts[i].blockSize);
    EXPECT_EQ(heap.alignShift, layouts[i].alignShift);
    // A heap may start later than the end before it, since alignment can leave a gap, but must not
    // overlap it.
    EXPECT_GE(heap.map, previousEnd);
    previousEnd = heap.map + heap.size;
  }
  EXPECT_LE(previousEnd, top + ENGINE_MEMORY_SIZE);
  // Each block costs its 2048 bytes plus one more, after 64 set aside: 17113248 / 2049 = 8352
  // blocks.
  EXPECT_EQ(GameHeap(0).blockCount, (0x10520E0 - 64) / 2049);
}

TEST(MemAlloc, ChoosesTheHeapByModeAndSize) {
  ASSERT_TRUE(StartGameMemory().heapsReady);
  struct Case {
    const char* name;
    unsigned size;
    int mode;
    bool allInHeap2;
    int heap;
  };
  // Mode -1 splits at 512 bytes, mode -2 picks heap 1 even for 4096, and the menu switch overrides
  // both an explicit heap 0 and the automatic choice.
  const Case cases[] = {
      {"512 bytes, automatic", 512, -1, false, 1},
      {"513 bytes, automatic", 513, -1, false, 0},
      {"small objects", 4096, -2, false, 1},
      {"explicit heap 0", 16, 0, false, 0},
      {"explicit heap 1", 16, 1, false, 1},
      {"explicit heap 2", 16, 2, false, 2},
      {"menus: heap 0 request", 16, 0, true, 2},
      {"menus: automatic request", 4096, -1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches switches(c.allInHeap2, false);
    CHeapFrame frame;
    ASSERT_NE(MemAlloc(&frame, c.size, c.mode), nullptr);
    EXPECT_EQ(HeapOf(frame), c.heap);
    EXPECT_TRUE(MemFree(&frame));
    // The first release empties the frame, so a second one finds nothing to give back and reports
    // false.
    EXPECT_FALSE(MemFree(&frame));
  }
}

TEST(MemAlloc, RetryUsesTheOtherHeapExceptForHeapZeroRequests) {
  ASSERT_TRUE(StartGameMemory().heapsReady);
  // Take the whole of heap 0.
  CHeapFrame all;
  // Whole blocks times block size is the largest request heap 0 can meet, and it leaves no block
  // free.
  const unsigned heap0Bytes = static_cast<unsigned>(GameHeap(0).blockCount * GameHeap(0).blockSize);
  ASSERT_NE(MemAlloc(&all, heap0Bytes, 0), nullptr);
  struct Case {
    const char* name;
    unsigned size;
    int mode;
    bool retry;
    int heap;  // -1: refused
  };
  // 600 bytes is above the 512 limit, so the automatic request tries the full heap 0 first and
  // needs the retry to succeed.
  const Case cases[] = {
      {"no retry", 600, -1, false, -1},
      {"automatic request retried in heap 1", 600, -1, true, 1},
      {"explicit heap 0 is never retried", 600, 0, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Switches switches(false, c.retry);
    CHeapFrame frame;
    void* p = MemAlloc(&frame, c.size, c.mode);
    EXPECT_EQ(p != nullptr, c.heap >= 0);
    EXPECT_EQ(HeapOf(frame), c.heap);
    MemFree(&frame);
  }
  MemFree(&all);
}

TEST(MemAlloc, BadRequestsReportAndGiveNull) {
  ASSERT_TRUE(StartGameMemory().heapsReady);
  AssertRecorder asserts;
  CHeapFrame frame;
  EXPECT_EQ(MemAlloc(&frame, 0, -1), nullptr);
  EXPECT_TRUE(asserts.From("low/KernelCHeapFrame"));
  EXPECT_EQ(MemAlloc(nullptr, 16, -1), nullptr);
  EXPECT_EQ(MemAlloc(&frame, 16, 3), nullptr) << "no heap 3";
  // One report for each of the three bad requests: size zero, no frame, and a heap that does not
  // exist.
  EXPECT_EQ(asserts.Count(), 3u);
  EXPECT_EQ(frame.GetHeap(), nullptr);
  EXPECT_FALSE(MemFree(nullptr));
}

// Before the heaps exist the buffer must not be the static area's start (where the start-up
// buffers live) nor null; once they exist it is a heap-0 block until it is given back.
TEST(GetScratchBuffer, NeverOverlapsTheStaticAreaAndComesFromHeapZeroOnceItExists) {
  rigs::ResetGameMemory();
  AssertRecorder asserts;
  void* early = GetScratchBuffer();
  ASSERT_NE(early, nullptr);
  GameMemInit();
  void* startUp = StaticMemAlloc(SCRATCH_BUFFER_SIZE);
  ASSERT_NE(startUp, nullptr);
  void* beforeHeaps = GetScratchBuffer();
  const auto* a = static_cast<const uint8_t*>(beforeHeaps);
  const auto* b = static_cast<const uint8_t*>(startUp);
  // Two ranges are apart when either one ends at or before the start of the other.
  EXPECT_TRUE(a + SCRATCH_BUFFER_SIZE <= b || b + SCRATCH_BUFFER_SIZE <= a) << "overlaps a start-up buffer";
  EXPECT_EQ(beforeHeaps, early) << "the same dedicated buffer";
  ReleaseScratchBuffer();

  ASSERT_TRUE(GameHeapInit());
  // The use count is compared with its value before the request, so the check does not depend on
  // what else heap 0 holds.
  const int used = GameHeap(0).useCount;
  void* scratch = GetScratchBuffer();
  EXPECT_NE(scratch, early);
  EXPECT_EQ(GameHeap(0).useCount, used + 1);
  EXPECT_EQ(GetScratchBuffer(), scratch) << "asked again before release: the same block";
  ReleaseScratchBuffer();
  // Two requests took one block, so a single release brings the count back.
  EXPECT_EQ(GameHeap(0).useCount, used);
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
