/*
 * Checks the order of the boot and frame steps by recording their names, along with the gGraphEnv
 * counters those steps change. Initialization goes through InitSteps, so the GameUpdate tests call
 * it first and then set the vblank and submitted values they depend on, whichever test ran before.
 */
#include "game/GameMain.h"

#include <gtest/gtest.h>

#include "game/GameMemory.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/Kernel.h"
#include "support/StepRecorder.h"
#include "win32/WinClock.h"

namespace {

using Steps = std::vector<std::string>;

// The game initialisation runs once per process.
const Steps& InitSteps() {
  static const Steps steps = [] {
    // The recorder lives only inside the lambda, so its steps are copied out and later callers get
    // that stored list.
    StepRecorder recorder;
    GameCountVblank();
    GameInit();
    return recorder.steps;
  }();
  return steps;
}

TEST(GameInit, RunsTheBootSequenceInOrder) {
  EXPECT_EQ(InitSteps(),
            (Steps{"KernelBoot", "CPad::Init", "cpDmaInit", "KernelInitDisplay",
                   "GraphAttachRegisters", "GraphSetupFrameBuffers", "GraphSetClearColor",
                   "MdlInitPrograms", "GameMemInit", "KernelInitMiddleware", "McsInit",
                   "MseGrm::Init", "AfsInit", "CCriAdx::Init", "CAppli::Init", "KernelPollClock",
                   "KernelSetVsyncHook"}));
  EXPECT_TRUE(GameMemReady());
  EXPECT_TRUE(KernelIsGameRunning());
  EXPECT_EQ(gGraphEnv.vblankMode, 1);
  EXPECT_EQ(gGraphEnv.verticalBlanks, 1) << "counted once so that the first wait passes";
}

TEST(GameUpdate, RunsTheFrameInOrder) {
  InitSteps();
  // One pending blank lets the frame wait pass; the frame uses it up, so the count ends at 0.
  gGraphEnv.verticalBlanks = 1;
  gGraphEnv.frameSubmitted = 0;
  StepRecorder recorder;
  GameUpdate();
  EXPECT_EQ(recorder.steps,
            (Steps{"KernelWaitFrame", "KernelBeginFrame", "cpSprReset", "GraphResetPasses",
                   "CVram::ResetTransferSlots", "GraphResetOtLists", "UpdatePadState",
                   "GraphPassPresent", "CAppli::Update", "McsUpdate", "AfsUpdate",
                   "CCriAdx::Update", "CCriSofdec::Tick", "MseGrm::Update", "MseDrvUpdate",
                   "CFont::Flush", "KernelEndFrame", "GraphPassCapture", "cpDmaAddQueue"}));
  EXPECT_EQ(gGraphEnv.frameSubmitted, 1);
  EXPECT_EQ(gGraphEnv.verticalBlanks, 0);
}

TEST(GameUpdate, PlatformFrameNeverBlocks) {
  InitSteps();
  // The platform frame: frame begin, game update, DMA service, then the frame hook.
  gGraphEnv.verticalBlanks = 1;
  gGraphEnv.frameSubmitted = 0;
  const int32_t startCounter = gGraphEnv.frameCounter;
  const uint8_t startIndex = gGraphEnv.bufferIndex;
  StepRecorder recorder;
  for (int frame = 0; frame < 5; ++frame) {
    GameFrameBegin();
    GameUpdate();
    DmaUpdate();
    WinRunFrameHook();
  }
  EXPECT_EQ(gGraphEnv.frameCounter, startCounter + 5);
  // Five frames are an odd number of swaps, so the index ends flipped: from 0 it goes 1, 0, 1, 0,
  // 1.
  EXPECT_EQ(gGraphEnv.bufferIndex, startIndex ^ 1);
  // GameUpdate takes the one blank and the rest of the loop gives one back, ready for the next
  // pass.
  EXPECT_EQ(gGraphEnv.verticalBlanks, 1);
  int polls = 0;
  for (const std::string& step : recorder.steps) polls += step == "KernelPollClock";
  EXPECT_EQ(polls, 0) << "the frame wait never had to wait";
}

TEST(GameFrameBegin, ClearsTheSubmittedFlag) {
  // Set beforehand, so a GameFrameBegin that left the flag alone would fail the test.
  gGraphEnv.frameSubmitted = 1;
  GameFrameBegin();
  EXPECT_EQ(gGraphEnv.frameSubmitted, 0);
}

}  // namespace
