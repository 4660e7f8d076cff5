// The common popup background, and with it what every screen shares: the pooled create, a set-up
// that fails, the opening, a close request made early, the final step.
#include "game/ui/popup/CUIDComnBg.h"

#include <gtest/gtest.h>

#include "game/core/GameMemory.h"
#include "game/ui/UIDCommon.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "rigs/ModelFixture.h"
#include "tests/support/ScreenEnv.h"

namespace {

using formats::Bytes;

// Textures, a frame of `joints` joints, a motion package whose motion 0 runs frames 0 to 30.
std::vector<Bytes> BackgroundFile(int joints = 3) {
  return {formats::SolidTexturePackage(1, 0x80808080), formats::LayoutModel(joints, 1),
          formats::PackageOfItems({formats::LayoutMotion(30.0f)})};
}

// Blocks the sanitizer build holds back after their release count as free: the next allocation
// that finds no other room takes them.
int FreeBlocks(const CHeapMgr& heap) {
  int free = heap.GetHeldBlocks();
  for (int i = 0; i < heap.blockCount; ++i) free += heap.map[i] == 0;
  return free;
}

int Blocks(unsigned bytes) { return static_cast<int>((bytes + GameHeap(1).blockSize - 1) / GameHeap(1).blockSize); }

class CUIDComnBgTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (CHeapFrame& frame : filler) frame.Release();
  }
  // Heap 1 full but for a run of `blocks` blocks at its start.
  void LeaveRun(int blocks) {
    CHeapMgr& heap = GameHeap(1);
    filler = std::vector<CHeapFrame>(static_cast<size_t>(heap.blockCount));
    for (CHeapFrame& frame : filler) {
      if (MemAlloc(&frame, static_cast<unsigned>(heap.blockSize), 1) == nullptr) break;
    }
    for (int i = 0; i < blocks; ++i) filler[static_cast<size_t>(i)].Release();
  }
  // Frames until the screen is open; the count of frames it took.
  int FramesUntilOpen(CUIDComnBg* screen) {
    int frames = 0;
    while (!screen->IsOpened() && frames < 100) {
      env.Frame();
      ++frames;
    }
    return frames;
  }

  test::ScreenEnv env;
  std::vector<CHeapFrame> filler;
};

TEST_F(CUIDComnBgTest, OpensOverElevenFramesClosesFromFrameTwentyAndThenDrawsNothing) {
  test::LayoutRecord file(BackgroundFile());
  CUIDComnBg* screen = CUIDComnBg::Create(file.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(gWorkMove.GetTail(UID_WORK_LIST), screen);
  env.Frame();  // set-up at frame 1
  EXPECT_TRUE(test::ScreenEnv::Drawn(screen));
  // Frames 1 to 12, one a frame: open after the eleventh frame of opening.
  env.Frames(10);
  EXPECT_FALSE(screen->IsOpened());
  env.Frame();
  EXPECT_TRUE(screen->IsOpened());

  screen->RequestClose();
  EXPECT_EQ(screen->IsCloseRequested(), 1);
  env.Frame();  // the closing starts at frame 20
  // Frame 20 to the motion's end at 30: closed when the advance passes the end.
  env.Frames(10);
  EXPECT_EQ(screen->IsClosed(), 0);
  EXPECT_TRUE(test::ScreenEnv::Drawn(screen));
  env.Frame();
  EXPECT_EQ(screen->IsClosed(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  for (int i = 0; i < 3; ++i) {
    env.Frame();
    EXPECT_EQ(screen->IsClosed(), 1);
    EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  }
}

TEST_F(CUIDComnBgTest, ACloseRequestedWhileOpeningWaitsUntilTheFrameIsOpen) {
  test::LayoutRecord file(BackgroundFile());
  CUIDComnBg* screen = CUIDComnBg::Create(file.get());
  ASSERT_NE(screen, nullptr);
  env.Frames(3);
  screen->RequestClose();
  screen->RequestClose();  // twice is once
  EXPECT_EQ(FramesUntilOpen(screen), 9);
  EXPECT_EQ(screen->IsClosed(), 0);
  env.Frame();
  EXPECT_EQ(screen->mStep[0], 3) << "closing";
  env.Frames(10);
  EXPECT_EQ(screen->IsClosed(), 0);
  env.Frame();
  EXPECT_EQ(screen->IsClosed(), 1);
}

TEST_F(CUIDComnBgTest, AModelWithAJointMoreThanItsBonesFailsTheSetUpAndEndsWithoutDrawing) {
  test::LayoutRecord file(BackgroundFile(4));
  CUIDComnBg* screen = CUIDComnBg::Create(file.get());
  ASSERT_NE(screen, nullptr);
  AssertRecorder asserts;
  env.Frame();
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].file, "game/CUIDComnBg");
  EXPECT_EQ(asserts.reports[0].line, 184);
  // The owner's wait for the closed byte ends; the screen stays until the owner removes it.
  EXPECT_EQ(screen->IsClosed(), 1);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  env.Frames(5);
  EXPECT_EQ(screen->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  screen->RequestKill();
  env.Frames(2);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
}

TEST_F(CUIDComnBgTest, AMissingChunkFailsTheSetUpLikeATooLargeModel) {
  for (int missing = 0; missing < 3; ++missing) {
    std::vector<Bytes> chunks = BackgroundFile();
    // Without textures the model takes its own: only the model and the motion are required.
    if (missing == 0) continue;
    chunks[static_cast<size_t>(missing)].clear();
    test::LayoutRecord file(chunks);
    CUIDComnBg* screen = CUIDComnBg::Create(file.get());
    ASSERT_NE(screen, nullptr);
    env.Frame();
    EXPECT_EQ(screen->IsClosed(), 1) << "chunk " << missing;
    screen->RequestKill();
    env.Frames(2);
  }
}

TEST_F(CUIDComnBgTest, WithoutMemoryForTheScreenNothingIsLinked) {
  test::LayoutRecord file(BackgroundFile());
  CUIDComnBg* first = CUIDComnBg::Create(file.get());
  ASSERT_NE(first, nullptr);
  LeaveRun(Blocks(sizeof(CUIDComnBg)) - 1);
  EXPECT_EQ(CUIDComnBg::Create(file.get()), nullptr);
  EXPECT_EQ(gWorkMove.GetHead(UID_WORK_LIST), first);
  EXPECT_EQ(gWorkMove.GetTail(UID_WORK_LIST), first);
}

TEST_F(CUIDComnBgTest, WhenTheThirdBoneCannotBeHadTheCreateGivesEverythingBack) {
  test::LayoutRecord file(BackgroundFile());
  const int room = Blocks(sizeof(CUIDComnBg)) + 2 * Blocks(sizeof(CBone));
  LeaveRun(room);
  EXPECT_EQ(CUIDComnBg::Create(file.get()), nullptr);
  EXPECT_EQ(test::ScreenEnv::Count(UID_WORK_LIST), 0);
  EXPECT_EQ(FreeBlocks(GameHeap(1)), room) << "the object and both bones taken are released";
}

}  // namespace
