#include "game/core/GameMain.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/GameMemory.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/Kernel.h"
#include "tests/support/StepRecorder.h"
#include "rigs/GameHeaps.h"
#include "win32/WinClock.h"

namespace {

using Steps = std::vector<std::string>;

// The game initialisation runs once per process, on memory that earlier tests gave back. What
// it left is taken at once: the frame tests that follow change the blank count.
struct Boot {
  std::vector<std::string> steps;
  bool memoryReady = false;
  bool gameRunning = false;
  int vblankMode = 0;
  int verticalBlanks = 0;
};

const Boot& InitSteps() {
  static const Boot boot = [] {
    rigs::ResetGameMemory();
    // The graphics record as a new process has it: earlier tests leave a blank counted.
    std::memset(static_cast<void*>(&gGraphEnv), 0, sizeof(gGraphEnv));
    Boot b;
    StepRecorder recorder;
    GameFrameTick();
    GameInit();
    b.steps = recorder.steps;
    b.memoryReady = GameMemReady();
    b.gameRunning = KernelIsGameRunning();
    b.vblankMode = gGraphEnv.vblankMode;
    b.verticalBlanks = gGraphEnv.verticalBlanks;
    return b;
  }();
  return boot;
}

// Every name is recorded by the called function itself as it begins, so a call left out or
// moved in the sequence shows in the list.
TEST(GameInit, RunsTheBootSequenceInOrder) {
  const Boot& boot = InitSteps();
  EXPECT_EQ(boot.steps,
            (Steps{"KernelBoot", "CPad::Init", "cpDmaInit", "KernelInitDisplay",
                   "GraphAttachRegisters", "GraphSetupFrameBuffers", "GraphSetClearColor",
                   "MdlInitPrograms", "cpDmaAddQueue", "cpDmaAddQueue", "GameMemInit",
                   "KernelInitMiddleware", "McsInit", "MseGrm::Init", "AfsInit", "CCriAdx::Init", "CAppli::Init",
                   "GraphSetScreenOffset", "CAppli::ApplyVolume", "GraphCreatePackets", "CVram::Init",
                   "CVram::SetReserveBlocks(8)", "CAppli::ApplySoundType", "CView::Init(0)", "CWorkMove::Init",
                   "CView::Init(0)", "KernelPollClock", "KernelSetVsyncHook"}));
  EXPECT_TRUE(boot.memoryReady);
  EXPECT_TRUE(boot.gameRunning);
  EXPECT_EQ(boot.vblankMode, 1);
  EXPECT_EQ(boot.verticalBlanks, 1) << "counted once so that the first wait passes";
}

TEST(GameUpdate, RunsTheFrameInOrder) {
  InitSteps();
  gGraphEnv.verticalBlanks = 1;
  gGraphEnv.frameSubmitted = 0;
  StepRecorder recorder;
  GameUpdate();
  EXPECT_EQ(recorder.steps,
            (Steps{"KernelWaitFrame", "KernelBeginFrame", "cpSprReset", "GraphResetPasses",
                   "CVram::ResetTransferSlots", "GraphResetOtLists", "UpdatePadState",
                   "GraphPassPresent", "CAppli::Update", "KernelUpdateMiddleware", "McsUpdate", "AfsUpdate",
                   "CCriAdx::Update", "CCriSofdec::Tick", "MseGrm::Update", "MseDrvUpdate",
                   "CVram::Init", "CVram::SetReserveBlocks(8)", "CFont::Flush", "KernelEndFrame", "GraphPassCapture", "cpDmaAddQueue"}));
  EXPECT_EQ(gGraphEnv.frameSubmitted, 1);
  EXPECT_EQ(gGraphEnv.verticalBlanks, 0);
}

TEST(GameUpdate, PlatformFrameNeverBlocks) {
  InitSteps();
  // The boot's vertical-blank service, whatever the tests since the boot left in the frame hook
  // (without one the frame wait never ends).
  const WinFrameHook hook = WinSetFrameHook(KernelVsyncCallback);
  const uint8_t vblankMode = gGraphEnv.vblankMode;
  KernelSetVsyncHook(1);
  // The platform frame: frame begin, game update, DMA service, then the frame hook.
  gGraphEnv.verticalBlanks = 1;
  gGraphEnv.frameSubmitted = 0;
  const int32_t startCounter = gGraphEnv.frameCounter;
  const uint8_t startIndex = gGraphEnv.bufferIndex;
  StepRecorder recorder;
  for (int frame = 0; frame < 5; ++frame) {
    GameFrameDone();
    GameUpdate();
    DmaUpdate();
    WinRunFrameHook();
  }
  EXPECT_EQ(gGraphEnv.frameCounter, startCounter + 5);
  EXPECT_EQ(gGraphEnv.bufferIndex, startIndex ^ 1);
  EXPECT_EQ(gGraphEnv.verticalBlanks, 1);
  int polls = 0;
  for (const std::string& step : recorder.steps) polls += step == "KernelPollClock";
  EXPECT_EQ(polls, 0) << "the frame wait never had to wait";
  WinSetFrameHook(hook);
  gGraphEnv.vblankMode = vblankMode;
}

TEST(GameFrameDone, ClearsTheSubmittedFlag) {
  gGraphEnv.frameSubmitted = 1;
  GameFrameDone();
  EXPECT_EQ(gGraphEnv.frameSubmitted, 0);
}

}  // namespace
