/*
 * Exercises the frames that take runs of whole blocks from a heap and give them back. A frame asks
 * the heap's byte map for the first run of free blocks that is long enough, marks it used and
 * remembers it until it is released or moved to another frame. The tests build a small heap, mark
 * or allocate blocks to shape its holes, then compare block numbers, map bytes and the use count
 * with values worked out by hand. Some of them apply to sanitizer builds, where released runs stay
 * poisoned for a while before they can be reused.
 */
#include "low/KernelCHeapFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/AssertRecorder.h"
#include "low/KernelCHeapMgr.h"
#include "low/KernelPoison.h"

namespace {

constexpr int kBlockSize = 64;
constexpr int kShift = 4;

// The alignment covers the largest one used here, so the map starts on the first byte and block
// addresses can be predicted.
struct alignas(64) Area {
  uint8_t bytes[1 << 16];
};

// A heap of `blocks` 64-byte blocks over an aligned area.
struct TestHeap {
  explicit TestHeap(int blocks) : area(std::make_unique<Area>()) {
    // blocks x (64 + 1) map and data bytes plus the alignment pad.
    const int size = blocks * (kBlockSize + 1) + (1 << kShift);
    EXPECT_TRUE(heap.Init(area->bytes, kBlockSize, size, kShift));
    EXPECT_EQ(heap.blockCount, blocks);
  }
  // Marks blocks used by hand, as other frames would.
  void Mark(int first, int count) { std::memset(heap.map + first, 1, count); }

  std::unique_ptr<Area> area;
  CHeapMgr heap;
};

void* BlockAddress(const CHeapMgr& heap, int block) { return heap.data + block * heap.blockSize; }

TEST(CHeapFrame, UninitialisedHeapRefusesSilently) {
  AssertRecorder asserts;
  CHeapMgr fresh;
  CHeapFrame frame;
  EXPECT_EQ(frame.Alloc(&fresh, 16), nullptr);

  auto area = std::make_unique<Area>();
  CHeapMgr tooSmall;
  // 500 bytes cannot hold a 512-byte block and the 16-byte pad, so Init refuses and the heap
  // counts as uninitialised, just like the fresh one above.
  EXPECT_FALSE(tooSmall.Init(area->bytes, 512, 500, 4));
  EXPECT_EQ(frame.Alloc(&tooSmall, 16), nullptr);
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(frame.GetFirstBlock(), -1);
}

TEST(CHeapFrame, AllocTakesWholeBlocksAndReleaseGivesThemBack) {
  TestHeap t(32);
  CHeapFrame frame;
  EXPECT_EQ(frame.GetSize(), 0);
  void* p = frame.Alloc(&t.heap, 1);
  EXPECT_EQ(p, t.heap.data);
  EXPECT_EQ(frame.GetSize(), kBlockSize);
  EXPECT_EQ(frame.GetBlockCount(), 1);
  EXPECT_EQ(t.heap.useCount, 1);

  CHeapFrame second;
  // 65 bytes are one more than a block holds, so the request is rounded up to two blocks, 1 and 2.
  EXPECT_EQ(second.Alloc(&t.heap, kBlockSize + 1), BlockAddress(t.heap, 1));
  EXPECT_EQ(second.GetSize(), 2 * kBlockSize);
  EXPECT_EQ(t.heap.map[1], 1);
  EXPECT_EQ(t.heap.map[2], 1);
  EXPECT_EQ(t.heap.map[3], 0);
  // The use count follows allocations, not blocks: three blocks are taken but two frames hold
  // them.
  EXPECT_EQ(t.heap.useCount, 2);

  EXPECT_TRUE(frame.Release());
  // A second release finds nothing to give back and answers false without lowering the count
  // again.
  EXPECT_FALSE(frame.Release());
  EXPECT_EQ(t.heap.map[0], 0);
  EXPECT_EQ(t.heap.useCount, 1);
  EXPECT_EQ(frame.GetFirstBlock(), -1);
  EXPECT_EQ(frame.GetHeap(), nullptr);
  EXPECT_TRUE(second.Release());
}

TEST(CHeapFrame, ArgumentFaultsReportAndReturnNull) {
  TestHeap t(16);
  AssertRecorder asserts;
  CHeapFrame frame;
  EXPECT_EQ(frame.Alloc(&t.heap, 0), nullptr);
  EXPECT_EQ(frame.Alloc(nullptr, 16), nullptr);
  EXPECT_EQ(asserts.Count(), 2u);
  ASSERT_NE(frame.Alloc(&t.heap, 16), nullptr);
  // Accepting this would overwrite the frame's record of its first run, and those blocks could no
  // longer be released.
  EXPECT_EQ(frame.Alloc(&t.heap, 16), nullptr) << "a holding frame refuses";
  EXPECT_EQ(asserts.Count(), 3u);
  EXPECT_TRUE(asserts.From("low/KernelCHeapFrame"));
  EXPECT_EQ(t.heap.useCount, 1);
  frame.Release();
}

TEST(CHeapFrame, FirstFitSearch) {
  // Each row shapes the map by hand and names the first block the search must find. Example: with
  // blocks 0 to 3 and 12 to 28 used out of 40, the run 4 to 11 has eight blocks, one short of the
  // nine wanted, so the answer is 29.
  struct Case {
    const char* name;
    int blocks;          // heap size in blocks
    int usedFirst[4];    // runs marked used: first block, -1 ends
    int usedCount[4];
    int want;            // blocks asked for
    int expected;        // first block, -1 for none
  };
  const Case cases[] = {
      {"empty heap", 24, {-1}, {0}, 3, 0},
      {"two full groups are skipped", 24, {0, -1}, {16}, 1, 16},
      {"hole in a group reused when it fits", 24, {0, 5, -1}, {3, 11}, 2, 3},
      {"hole too small is passed over", 24, {0, 4, -1}, {3, 4}, 2, 8},
      {"run across a group boundary", 24, {0, 10, -1}, {6, 14}, 4, 6},
      {"run may end on the last block", 20, {0, -1}, {16}, 4, 16},
      {"run past the last block fails", 20, {0, -1}, {17}, 4, -1},
      {"too few free blocks before the end", 20, {0, 18, -1}, {12, 2}, 7, -1},
      {"eight free then used then a fit in a later group", 40, {0, 12, 13, -1}, {4, 1, 16}, 9, 29},
      {"tail blocks after the last whole group", 13, {0, -1}, {9}, 3, 9},
      {"request of the whole heap", 16, {-1}, {0}, 16, 0},
      // Short runs add up to eight free blocks just before a full group; the only fit
      // starts right after that group, on the first block of the tail.
      {"fit on the first tail block after a long search", 27, {2, 5, 8, 16}, {1, 1, 6, 8}, 3, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHeap t(c.blocks);
    // The bound of 4 matters as well as the -1: the last row fills its four entries and has no end
    // mark.
    for (int i = 0; i < 4 && c.usedFirst[i] >= 0; ++i) t.Mark(c.usedFirst[i], c.usedCount[i]);
    CHeapFrame frame;
    void* p = frame.Alloc(&t.heap, static_cast<unsigned>(c.want * kBlockSize));
    if (c.expected < 0) {
      EXPECT_EQ(p, nullptr);
      // A failed search must leave the frame empty, so that it can be used for another request.
      EXPECT_EQ(frame.GetHeap(), nullptr);
      EXPECT_EQ(t.heap.useCount, 0);
    } else {
      EXPECT_EQ(p, BlockAddress(t.heap, c.expected));
      EXPECT_EQ(frame.GetFirstBlock(), c.expected);
      frame.Release();
    }
  }
}

TEST(CHeapFrame, ReleasedMiddleRunIsReusedFirst) {
  TestHeap t(32);
  CHeapFrame a, b, c;
  a.Alloc(&t.heap, 3 * kBlockSize);
  b.Alloc(&t.heap, 5 * kBlockSize);
  c.Alloc(&t.heap, 2 * kBlockSize);
  ASSERT_EQ(b.GetFirstBlock(), 3);
  // The runs are 0 to 2, 3 to 7 and 8 to 9. Releasing the middle one opens a hole of five blocks;
  // the next request takes 3 to 6 and leaves block 7 alone.
  b.Release();
  CHeapFrame d;
  EXPECT_EQ(d.Alloc(&t.heap, 4 * kBlockSize), BlockAddress(t.heap, 3));
  CHeapFrame e;
  EXPECT_EQ(e.Alloc(&t.heap, 2 * kBlockSize), BlockAddress(t.heap, 10)) << "the one-block gap is too small";
  for (CHeapFrame* f : {&a, &c, &d, &e}) f->Release();
  EXPECT_EQ(t.heap.useCount, 0);
}

TEST(CHeapFrame, FullHeapRefusesWithoutTouchingNeighbours) {
  TestHeap t(100);
  std::vector<std::unique_ptr<CHeapFrame>> frames;
  // In blocks these are 1, 1, 2, 4, 5, 2 and 11, or 26 a round. Three rounds and six more frames
  // use 93 of the 100 blocks, and the next request for 11 is refused.
  const unsigned sizes[] = {1, 64, 65, 200, 300, 128, 700};
  // Fill the heap, stamping every allocation with its own byte.
  for (int i = 0;; ++i) {
    auto frame = std::make_unique<CHeapFrame>();
    const unsigned size = sizes[i % 7];
    void* p = frame->Alloc(&t.heap, size);
    if (p == nullptr) {
      EXPECT_EQ(frame->GetHeap(), nullptr);
      break;
    }
    // GetSize is the rounded size, so the stamp also fills the unused end of the last block. An
    // overlap of even one block would show up in the check below.
    std::memset(p, 0x10 + static_cast<int>(frames.size()), static_cast<size_t>(frame->GetSize()));
    frames.push_back(std::move(frame));
  }
  ASSERT_GT(frames.size(), 10u);
  // Free every other frame, then ask for more than any hole holds.
  for (size_t i = 0; i < frames.size(); i += 2) frames[i]->Release();
  CHeapFrame big;
  // The largest hole is the 11 blocks of a released 700-byte frame. Its neighbours are still held,
  // so holes do not join up to 12.
  EXPECT_EQ(big.Alloc(&t.heap, 12 * kBlockSize), nullptr);
  for (size_t i = 1; i < frames.size(); i += 2) {
    const uint8_t* p = static_cast<const uint8_t*>(frames[i]->GetAddress());
    for (int k = 0; k < frames[i]->GetSize(); ++k) {
      ASSERT_EQ(p[k], 0x10 + static_cast<int>(i)) << "frame " << i << " byte " << k;
    }
    for (int b = 0; b < frames[i]->GetBlockCount(); ++b) {
      ASSERT_EQ(t.heap.map[frames[i]->GetFirstBlock() + b], 1);
    }
  }
  // The map bytes after the map are untouched by the search.
  EXPECT_EQ(t.heap.map[t.heap.blockCount], 0xFF);
  // The even frames were released above; for them this call just answers false.
  for (auto& f : frames) f->Release();
  EXPECT_EQ(t.heap.useCount, 0);
}

TEST(CHeapFrame, MoveFromEmptiesTheSource) {
  TestHeap t(16);
  AssertRecorder asserts;
  {
    auto source = std::make_unique<CHeapFrame>();
    void* p = source->Alloc(&t.heap, 100);
    CHeapFrame target;
    // The returned reference is the source, not the target that was assigned to.
    EXPECT_EQ(&target.MoveFrom(*source), source.get());
    EXPECT_EQ(target.GetAddress(), p);
    EXPECT_EQ(target.GetBlockCount(), 2);
    EXPECT_EQ(source->GetFirstBlock(), -1);
    EXPECT_EQ(source->GetSize(), 0);
    source.reset();
    EXPECT_EQ(asserts.Count(), 0u) << "an emptied source goes quietly";
    // The run changed hands, so it is still counted once.
    EXPECT_EQ(t.heap.useCount, 1);
    target.Release();
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(CHeapFrame, MoveIntoAHoldingFrameGivesItsBlocksBack) {
  TestHeap t(16);
  AssertRecorder asserts;
  CHeapFrame a, b;
  a.Alloc(&t.heap, 64);
  b.Alloc(&t.heap, 64);
  // Frame a holds block 0 and b holds block 1. The move reports the misuse, frees block 0 and then
  // takes over block 1, so the count drops from 2 to 1.
  a.MoveFrom(b);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(a.GetFirstBlock(), 1);
  EXPECT_EQ(t.heap.map[0], 0) << "the overwritten blocks are not lost";
  EXPECT_EQ(t.heap.useCount, 1);
  a.Release();
}

// Sanitizer builds hold released runs back a while (poisoned): later allocations pass over them,
// the oldest goes free first, a run above the limit goes free at once, and an allocation that
// finds no room frees them all.
TEST(CHeapFrame, HeldRunsWaitTheirTurnAndGiveWayWhenNothingElseIsFree) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds hold runs back";
  TestHeap t(8);
  // The first number limits how many releases are held and the second how many blocks they may
  // cover together.
  t.heap.HoldReleased(2, 4);
  CHeapFrame a, b, c, d;
  ASSERT_EQ(a.Alloc(&t.heap, kBlockSize), BlockAddress(t.heap, 0));
  ASSERT_EQ(b.Alloc(&t.heap, kBlockSize), BlockAddress(t.heap, 1));
  EXPECT_FALSE(KernelIsPoisoned(BlockAddress(t.heap, 0), kBlockSize));
  a.Release();
  b.Release();
  EXPECT_TRUE(KernelIsPoisoned(BlockAddress(t.heap, 0), 1));
  // A held run no longer counts as in use, but its map bytes stay 1. That is what makes the search
  // pass over it.
  EXPECT_EQ(t.heap.GetHeldBlocks(), 2);
  EXPECT_EQ(t.heap.useCount, 0);
  EXPECT_EQ(c.Alloc(&t.heap, kBlockSize), BlockAddress(t.heap, 2)) << "held blocks are passed over";
  c.Release();
  EXPECT_EQ(t.heap.map[0], 0) << "a third held run frees the oldest";
  EXPECT_EQ(t.heap.map[1], 1);
  EXPECT_EQ(t.heap.map[2], 1);
  EXPECT_EQ(d.Alloc(&t.heap, kBlockSize), BlockAddress(t.heap, 0));
  d.Release();

  CHeapFrame whole;
  // Blocks 0 and 2 are still held here, so the first search fails. Freeing the held runs lets the
  // request succeed from block 0.
  EXPECT_EQ(whole.Alloc(&t.heap, 8 * kBlockSize), t.heap.data) << "no room but what is held";
  EXPECT_EQ(t.heap.GetHeldBlocks(), 0);
  // Eight blocks exceed the limit of four, so this run skips the wait.
  whole.Release();
  EXPECT_EQ(t.heap.GetHeldBlocks(), 0) << "above the limit: free at once";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.heap.map[i], 0) << i;
}

// The runs given back inside a release group are held as one release: they wait and go free
// together, and a run that would need the group's own room goes free at once.
TEST(CHeapFrame, RunsReleasedTogetherAreHeldAsOneRelease) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds hold runs back";
  TestHeap t(8);
  t.heap.HoldReleased(2, 4);
  CHeapFrame frames[6];
  for (int i = 0; i < 6; ++i) ASSERT_EQ(frames[i].Alloc(&t.heap, kBlockSize), BlockAddress(t.heap, i));
  {
    // The group lasts as long as this object, so the braces decide which releases count as one.
    const CHeapReleaseGroup together;
    for (int i = 0; i < 3; ++i) frames[i].Release();
  }
  frames[3].Release();
  EXPECT_EQ(t.heap.GetHeldBlocks(), 4) << "two releases held: the group and the lone run";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(KernelIsPoisoned(BlockAddress(t.heap, i), 1)) << i;
  // The group of three and the lone run already fill both places. The oldest goes, which frees
  // blocks 0 to 2 together and leaves blocks 3 and 4 held.
  frames[4].Release();
  EXPECT_EQ(t.heap.GetHeldBlocks(), 2) << "a third release frees the group whole";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.heap.map[i], 0) << i;
  EXPECT_EQ(t.heap.map[3], 1);
  {
    const CHeapReleaseGroup together;
    // This is again a third release, so block 3 goes free. Blocks 0 to 3 then form the run that
    // the next request takes.
    frames[5].Release();
    CHeapFrame big;
    ASSERT_EQ(big.Alloc(&t.heap, 4 * kBlockSize), t.heap.data);
    big.Release();  // no room beside the group's own blocks: free at once
    // With block 5 held by the open group, four more blocks would make five against a limit of
    // four. Block 4 has been let go too, so one block remains.
    EXPECT_EQ(t.heap.GetHeldBlocks(), 1);
  }
  t.heap.FreeHeld();
}

TEST(CHeapFrame, DestroyingAHoldingFrameReportsAndKeepsTheBlocks) {
  TestHeap t(16);
  AssertRecorder asserts;
  // The message is printed by the frame's destructor, so the capture has to start before the inner
  // scope ends.
  testing::internal::CaptureStdout();
  {
    CHeapFrame frame;
    frame.Alloc(&t.heap, 10);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CHeapFrame destructed before released\n");
  EXPECT_EQ(asserts.Count(), 1u);
  // The destructor reports but does not release: the block stays marked and counted, and no frame
  // is left to give it back.
  EXPECT_EQ(t.heap.map[0], 1);
  EXPECT_EQ(t.heap.useCount, 1);
}

}  // namespace
