/*
 * Tests stack-like allocation: a frame opened on a manager moves one shared pointer forward, and
 * closing it puts the pointer back where it was. The manager's depth tells which frame is
 * innermost, so frames must close in the reverse order of opening. Misuse is refused with a report
 * and must leave the shared pointer and depth unchanged.
 */
#include "low/KernelCMemFrame.h"

#include <gtest/gtest.h>

#include "low/KernelCMemMgr.h"
#include "low/KernelPoison.h"
#include "tests/support/AssertRecorder.h"

namespace {

// On the stack: a manager over it poisons what it has not handed out (sanitizer builds), which the
// area takes back when it goes, for the later frames of the stack.
struct alignas(64) Area {
  ~Area() { KernelUnpoison(bytes, sizeof bytes); }
  uint8_t bytes[1024];
};

TEST(CMemFrame, AllocAdvancesByTheAlignedSizeAndCloseRestores) {
  Area area;
  CMemMgr mgr;
  mgr.Init(area.bytes, 1024, 4);
  CMemFrame frame;
  EXPECT_TRUE(frame.Open(&mgr));
  EXPECT_EQ(mgr.depth, 1);
  EXPECT_EQ(mgr.mRefCnt, 1);
  EXPECT_EQ(frame.Alloc(10), area.bytes);
  // The first 10 bytes were rounded up to 16, so the next allocation starts there.
  EXPECT_EQ(frame.Alloc(16), area.bytes + 16);
  // A request for nothing returns the current position and does not move it.
  EXPECT_EQ(frame.Alloc(0), area.bytes + 32);
  EXPECT_FALSE(mgr.CheckReleased());
  EXPECT_TRUE(frame.Close());
  EXPECT_EQ(mgr.current, reinterpret_cast<uintptr_t>(area.bytes));
  EXPECT_EQ(mgr.depth, 0);
  EXPECT_TRUE(mgr.CheckReleased());
  EXPECT_FALSE(frame.Close()) << "closing a closed frame is a quiet no";
}

TEST(CMemFrame, RoomTestUsesTheUnroundedSize) {
  Area area;
  CMemMgr mgr;
  mgr.Init(area.bytes, 100, 4);
  CMemFrame frame;
  frame.Open(&mgr);
  AssertRecorder asserts;
  EXPECT_EQ(frame.Alloc(101), nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
  // The test compares 100 with the 100 bytes left, then the pointer advances by the rounded 112
  // and ends up 12 bytes past the end.
  EXPECT_EQ(frame.Alloc(100), area.bytes) << "current + size equal to end fits";
  EXPECT_EQ(frame.Alloc(1), nullptr);
  EXPECT_EQ(frame.Alloc(-16), nullptr) << "a negative size never moves the pointer back";
  // Both refusals left the pointer at 112. Going back by 16 would have handed out memory that is
  // already in use.
  EXPECT_EQ(mgr.current, reinterpret_cast<uintptr_t>(area.bytes) + 112);
  frame.Close();
}

TEST(CMemFrame, OnlyTheInnermostFrameMayAllocOrClose) {
  Area area;
  CMemMgr mgr;
  mgr.Init(area.bytes, 1024, 4);
  AssertRecorder asserts;
  CMemFrame outer, inner;
  outer.Open(&mgr);
  outer.Alloc(32);
  const uintptr_t openedAt = mgr.current;
  EXPECT_TRUE(inner.Open(&mgr));
  EXPECT_EQ(inner.GetLevel(), 2);
  inner.Alloc(64);
  // The outer frame has level 1 while the depth is 2. An allocation here would be lost when the
  // inner frame closes and restores the pointer.
  EXPECT_EQ(outer.Alloc(16), nullptr);
  EXPECT_FALSE(outer.Close());
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(inner.Close());
  EXPECT_EQ(mgr.current, openedAt);
  // With the inner frame gone, the outer one continues right after its own 32 bytes.
  EXPECT_EQ(outer.Alloc(16), area.bytes + 32);
  EXPECT_TRUE(outer.Close());
}

TEST(CMemFrame, OpenRefusals) {
  Area area;
  CMemMgr mgr;
  mgr.Init(area.bytes, 1024, 4);
  AssertRecorder asserts;
  CMemFrame frame;
  EXPECT_FALSE(frame.Open(nullptr));
  EXPECT_TRUE(frame.Open(&mgr));
  // Opening twice would replace the saved position, so the second call is refused and the
  // reference count stays at 1.
  EXPECT_FALSE(frame.Open(&mgr));
  EXPECT_EQ(mgr.mRefCnt, 1);
  EXPECT_EQ(asserts.Count(), 2u);
  AssertRecorder none;
  EXPECT_EQ(CMemFrame().Alloc(4), nullptr);
  EXPECT_EQ(none.Count(), 1u) << "a closed frame reports";
  frame.Close();
}

TEST(CMemFrame, DestroyingTheInnermostOpenFrameReportsOnly) {
  Area area;
  CMemMgr mgr;
  mgr.Init(area.bytes, 1024, 4);
  AssertRecorder asserts;
  auto outer = std::make_unique<CMemFrame>();
  auto inner = std::make_unique<CMemFrame>();
  outer->Open(&mgr);
  inner->Open(&mgr);
  // The outer frame's level 1 does not match the depth of 2, so its destructor stays silent. The
  // inner frame's level does match, and that one reports.
  outer.reset();
  EXPECT_EQ(asserts.Count(), 0u) << "not the innermost: nothing";
  inner.reset();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "low/KernelCMemFrame");
  EXPECT_EQ(asserts.reports[0].line, 47);
  EXPECT_EQ(mgr.depth, 2) << "the frame is not closed";
}

}  // namespace
