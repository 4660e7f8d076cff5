#include "low/KernelPoison.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/core/GameMemory.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkPull.h"
#include "high/work/HighStatics.h"
#include "low/KernelCMemFrame.h"
#include "low/KernelCMemMgr.h"
#include "rigs/GameHeaps.h"

namespace {

constexpr int kList = 30;

// A work of the kind the game pools: the object and its bones from heap 1.
class PooledWork : public CWork {
 public:
  void Move() override {}
  void OnExit() override { mBoneFrames.Release(); }
  void Draw() override {}
  void OnKillRequest() override {}

  int mValue = 7;
  CWorkPullBones<2> mBoneFrames;
  CBone* mBones[2] = {};
};

PooledWork* CreatePooled() {
  CWorkPull pull;
  PooledWork* work = pull.Start<PooledWork>(kList);
  if (work == nullptr) return nullptr;
  pull.UseBoneFrames(&work->mBoneFrames);
  pull.AllocBones(work->mBones, 2);
  return pull.End() ? work : nullptr;
}

// A work that asks for its end lives two passes more, then goes with its bones.
void EndWork(CWork* work) {
  work->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
}

// A read the compiler keeps.
int Read(const void* at) { return *static_cast<const volatile int*>(at); }

class KernelPoisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!KERNEL_POISONS) GTEST_SKIP() << "this build does not poison";
    HighInitStatics();
    ASSERT_TRUE(rigs::StartGameHeaps());
    gWorkMove.Init();
    ASSERT_TRUE(CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false));
  }
  void TearDown() override {
    gWorkMove.KillAll();
    gWorkMove.Move();
    gWorkMove.Move();
    CEffectBase::TermHeap();
    rigs::ResetGameMemory();
  }
};

// Whatever one of the game's allocators has taken back is unaddressable: a read through a pointer
// kept past the release is the sanitizer's report, as after `delete` (each report is a child
// process of its own, so the rows that show it are the three kinds a game keeps pointers to).
TEST_F(KernelPoisonTest, AReadThroughAKeptPointerIsReported) {
  struct Case {
    const char* name;
    std::function<const void*()> release;  // makes something, lets it go, returns the kept pointer
    bool read;                             // the read itself is tried
  };
  std::unique_ptr<uint8_t[]> area;
  CMemMgr manager;
  const Case cases[] = {
      {"a work that ended",
       [] {
         PooledWork* work = CreatePooled();
         EndWork(work);
         return static_cast<const void*>(&work->mValue);
       },
       true},
      {"a bone of a work that ended",
       [] {
         PooledWork* work = CreatePooled();
         const CBone* bone = work->mBones[1];
         EndWork(work);
         return static_cast<const void*>(bone);
       },
       true},
      {"a block the effect heap took back",
       [] {
         CHeapFrame frame;
         void* block = frame.Alloc(&CEffectBase::GetHeap(), 100);
         frame.Release();
         return static_cast<const void*>(block);
       },
       true},
      {"a block of game heap 0 given back",
       [] {
         CHeapFrame frame;
         void* block = MemAlloc(&frame, 4096, 0);
         MemFree(&frame);
         return static_cast<const void*>(block);
       },
       false},
      {"a memory frame's allocation after the frame closed",
       [&] {
         area = std::make_unique<uint8_t[]>(1024);
         manager.Init(area.get(), 1024, 4);
         CMemFrame frame;
         frame.Open(&manager);
         void* memory = frame.Alloc(64);
         frame.Close();
         return static_cast<const void*>(memory);
       },
       false},
      {"the area past a memory frame's allocations",
       [&] {
         area = std::make_unique<uint8_t[]>(1024);
         manager.Init(area.get(), 1024, 4);
         CMemFrame frame;
         frame.Open(&manager);
         const auto* memory = static_cast<const uint8_t*>(frame.Alloc(64));
         frame.Close();
         frame.Open(&manager);
         frame.Alloc(32);
         // The allocation is addressable, what lies past it is not.
         EXPECT_FALSE(KernelIsPoisoned(memory, 32));
         return static_cast<const void*>(memory + 32);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const void* kept = c.release();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(KernelIsPoisoned(kept, 1));
    if (c.read) {
      EXPECT_DEATH(Read(kept), "use-after-poison");
    }
  }
}

// What is handed out again is addressable again; a released block is held back from the next
// allocation while the heap has room elsewhere.
TEST_F(KernelPoisonTest, HandedOutAgainIsAddressable) {
  PooledWork* first = CreatePooled();
  ASSERT_NE(first, nullptr);
  const void* kept = first;
  EndWork(first);
  PooledWork* second = CreatePooled();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(static_cast<const void*>(second), kept) << "the freed blocks are held back a while";
  EXPECT_FALSE(KernelIsPoisoned(second, sizeof *second));
  EXPECT_FALSE(KernelIsPoisoned(second->mBones[0], sizeof(CBone)));
  EXPECT_TRUE(KernelIsPoisoned(kept, sizeof(PooledWork)));
}

}  // namespace
