#include "high/work/CWorkPull.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/GameMemory.h"
#include "high/work/CWorkMove.h"
#include "high/work/HighStatics.h"
#include "low/KernelPoison.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"

namespace {

constexpr int kList = 30;

// A pooled work with three bone groups of 23, 6 and 6 + 4 bones over a capacity of 39.
class PulledWork : public CWork {
 public:
  explicit PulledWork(int tag) : mTag(tag) {}
  void Move() override {}
  void OnExit() override { mBoneFrames.Release(); }
  void Draw() override {}
  void OnKillRequest() override {}

  int mTag;
  CWorkPullBones<39> mBoneFrames;
  CBone* mBody[23] = {};
  CBone* mArms[12] = {};
  CBone* mTail[4] = {};
};

PulledWork* Create(const std::vector<int>& groups) {
  CWorkPull pull;
  PulledWork* work = pull.Start<PulledWork>(kList, 7);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  CBone** arrays[] = {work->mBody, work->mArms, work->mArms + 6, work->mTail};
  for (size_t g = 0; g < groups.size(); ++g) pull.AllocBones(arrays[g], groups[g]);
  return pull.End() ? work : nullptr;
}

// Blocks the sanitizer build holds back after their release count as free: the next allocation
// that finds no other room takes them.
int FreeBlocks(const CHeapMgr& heap) {
  int free = heap.GetHeldBlocks();
  for (int i = 0; i < heap.blockCount; ++i) free += heap.map[i] == 0;
  return free;
}

int Blocks(unsigned bytes) {
  const int size = GameHeap(1).blockSize;
  return static_cast<int>((bytes + size - 1) / size);
}

class CWorkPullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    ASSERT_TRUE(rigs::StartGameHeaps());
    gWorkMove.Init();
  }
  void TearDown() override {
    for (CHeapFrame& frame : filler) frame.Release();
    gWorkMove.KillAll();
    gWorkMove.Move();
    gWorkMove.Move();
    rigs::ResetGameMemory();
  }

  // Fills heap 1 but for one free run of `blocks` blocks at its start.
  void LeaveRun(int blocks) {
    CHeapMgr& heap = GameHeap(1);
    filler = std::vector<CHeapFrame>(static_cast<size_t>(heap.blockCount));
    int used = 0;
    for (CHeapFrame& frame : filler) {
      if (MemAlloc(&frame, static_cast<unsigned>(heap.blockSize), 1) == nullptr) break;
      ++used;
    }
    ASSERT_EQ(FreeBlocks(heap), 0);
    for (int i = 0; i < blocks; ++i) filler[static_cast<size_t>(i)].Release();
  }

  std::vector<CHeapFrame> filler;
};

TEST_F(CWorkPullTest, GroupsThatExactlyFillTheCapacityCommit) {
  CHeapMgr& heap = GameHeap(1);
  const int before = FreeBlocks(heap);
  PulledWork* work = Create({23, 6, 6, 4});
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->mTag, 7);
  EXPECT_EQ(work->mBoneFrames.mNum, 39);
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_CREATED);
  EXPECT_EQ(gWorkMove.GetTail(kList), work);
  for (CBone* bone : work->mBody) ASSERT_NE(bone, nullptr);
  EXPECT_NE(work->mTail[3], nullptr);
  // A bone is a constructed CBone in a block of its own.
  EXPECT_EQ(work->mTail[3]->mpParent, nullptr);
  EXPECT_EQ(before - FreeBlocks(heap), Blocks(sizeof(PulledWork)) + 39 * Blocks(sizeof(CBone)));

  // The work's exit gives every bone back; the lists free the object.
  work->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
  EXPECT_EQ(FreeBlocks(heap), before);
}

// A work's bones go back together, held as one release however many there are (more than the
// heap's 32 held releases here): the next work's bones never take their blocks while they are held,
// so a late read through any of them fails.
TEST_F(CWorkPullTest, AWorksBonesAreHeldBackTogetherPastTheNextWorksCreation) {
  if (!KERNEL_POISONS) GTEST_SKIP() << "only sanitizer builds hold released blocks back";
  PulledWork* first = Create({23, 6, 6, 4});
  ASSERT_NE(first, nullptr);
  std::vector<CBone*> bones(std::begin(first->mBody), std::end(first->mBody));
  bones.insert(bones.end(), std::begin(first->mArms), std::end(first->mArms));
  bones.insert(bones.end(), std::begin(first->mTail), std::end(first->mTail));
  first->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
  ASSERT_NE(Create({23, 6, 6, 4}), nullptr);
  for (size_t i = 0; i < bones.size(); ++i) EXPECT_TRUE(KernelIsPoisoned(bones[i], sizeof(CBone))) << "bone " << i;
}

TEST_F(CWorkPullTest, AGroupBeyondTheCapacityRollsEverythingBack) {
  CHeapMgr& heap = GameHeap(1);
  const int before = FreeBlocks(heap);
  AssertRecorder asserts;
  // 23 + 6 + 6 leaves 4 of 39: a group of 5 does not fit and takes none.
  EXPECT_EQ(Create({23, 6, 6, 5}), nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].expr, "FALSE");
  EXPECT_EQ(asserts.reports[0].file, "high/CWorkPull");
  EXPECT_EQ(asserts.reports[0].line, 253);
  EXPECT_TRUE(gWorkMove.IsEmpty(kList));
  EXPECT_EQ(FreeBlocks(heap), before);
}

TEST_F(CWorkPullTest, ABoneAllocationThatFailsReleasesTheBonesTakenAndTheObject) {
  // Room for the object and two bones only.
  LeaveRun(Blocks(sizeof(PulledWork)) + 2 * Blocks(sizeof(CBone)));
  CWorkPull pull;
  PulledWork* work = pull.Start<PulledWork>(kList, 1);
  ASSERT_NE(work, nullptr);
  pull.UseBoneFrames(&work->mBoneFrames);
  EXPECT_FALSE(pull.AllocBones(work->mBody, 3));
  EXPECT_EQ(pull.GetUsed(), 2);
  // Later groups are skipped.
  EXPECT_FALSE(pull.AllocBones(work->mTail, 1));
  EXPECT_FALSE(pull.End());
  if (KERNEL_POISONS) {
    // Its memory went back, so a read through the kept pointer is the sanitizer's report.
    EXPECT_TRUE(KernelIsPoisoned(work, sizeof *work));
  } else {
    EXPECT_EQ(work->GetLifeState(), WORK_STATE_IDLE);
    EXPECT_EQ(work->GetListIndex(), -1);
  }
  EXPECT_TRUE(gWorkMove.IsEmpty(kList));
  EXPECT_EQ(FreeBlocks(GameHeap(1)), Blocks(sizeof(PulledWork)) + 2 * Blocks(sizeof(CBone)));
}

TEST_F(CWorkPullTest, NoMemoryForTheObjectGivesNullAndLinksNothing) {
  CWorkPull first;
  PulledWork* other = first.Start<PulledWork>(kList, 2);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(first.End());
  LeaveRun(Blocks(sizeof(PulledWork)) - 1);
  EXPECT_EQ(Create({1}), nullptr);
  EXPECT_EQ(gWorkMove.GetHead(kList), other);
  EXPECT_EQ(gWorkMove.GetTail(kList), other);
}

}  // namespace
