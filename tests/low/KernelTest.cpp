/*
 * Tests the order in which the kernel starts up, runs a frame and reacts to a vertical blank.
 * Called functions record their names, so a test can compare the whole sequence of steps with the
 * expected one. The state lives in globals: the graphics environment, the DMA queue halves and the
 * display registers, which the fixture resets before each test. The vertical blank callback ties
 * them together by counting blanks, switching the buffer index and, depending on the chosen hook,
 * flipping and starting the queue.
 */
#include "low/Kernel.h"

#include <gtest/gtest.h>

#include "host/WallClock.h"
#include "low/EngineDma.h"
#include "low/EngineMemory.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/StepRecorder.h"
#include "win32/WinClock.h"
#include "win32/WinGsRegs.h"

namespace {

using Steps = std::vector<std::string>;

class KernelTest : public testing::Test {
 protected:
  void SetUp() override {
    KernelInitDisplayState();
    cpDmaInit();
    *WinGetGsRegs() = WinGsRegs{};
  }
  // Booting installs a frame hook that is global, so it must not stay in place for the next test.
  void TearDown() override { WinSetFrameHook(nullptr); }
};

TEST_F(KernelTest, SetDisplayModeCopiesTheEntryAndCentres) {
  struct Case {
    const char* name;
    int entry;
    bool pal;
    uint8_t standard, interlace, bufferMode;
    int16_t height, displayHeight, centring;
  };
  // The centring is half of the lines that are not displayed: (256 - 224) / 2 = 16 and (512 - 448)
  // / 2 = 32.
  const Case cases[] = {
      {"NTSC entry 1 (the game's mode)", 1, false, 2, 1, 2, 256, 224, 16},
      {"NTSC entry 2", 2, false, 2, 0, 1, 512, 448, 32},
      {"PAL entry 2", 2, true, 3, 0, 1, 512, 512, 0},
      {"PAL entry 0", 0, true, 3, 1, 1, 256, 224, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelInitDisplayState();
    // Leftovers from an earlier mode are planted here to show that setting a mode clears them.
    gGraphEnv.frameInterval = 3;
    gGraphEnv.mergeCircuit = 1;
    gGraphEnv.copyOffsetX = 9;
    KernelSetDisplayMode(c.entry, c.pal);
    const GraphEnv& env = gGraphEnv;
    EXPECT_EQ(env.frameInterval, 0);
    EXPECT_EQ(env.initialised, 1);
    EXPECT_EQ(env.videoStandard, c.standard);
    EXPECT_EQ(env.interlace, c.interlace);
    EXPECT_EQ(env.bufferMode, c.bufferMode);
    EXPECT_EQ(env.width, 512);
    EXPECT_EQ(env.height, c.height);
    EXPECT_EQ(env.displayHeight, c.displayHeight);
    EXPECT_EQ(env.frameFormat, 2);
    EXPECT_EQ(env.depthFormat, 1);
    EXPECT_EQ(env.mergeCircuit, 0);
    EXPECT_EQ(env.mergeEnable, 1);
    EXPECT_EQ(env.mergeAlpha, 0x80);
    EXPECT_EQ(env.centring, c.centring);
    EXPECT_EQ(env.offsetX, 0);
    EXPECT_EQ(env.copyOffsetX, 0);
  }
  AssertRecorder asserts;
  KernelSetDisplayMode(3, false);
  EXPECT_EQ(asserts.Count(), 1u);
}

// Every name is recorded by the called function itself as it begins.
TEST_F(KernelTest, BootOrder) {
  StepRecorder recorder;
  KernelBoot();
  EXPECT_EQ(recorder.steps, (Steps{"KernelBoot", "CPad::Init", "cpDmaInit", "KernelInitDisplay",
                                   "GraphAttachRegisters", "GraphSetupFrameBuffers",
                                   "GraphSetClearColor", "MdlInitPrograms",
                                   // the model programs queue their two start-up programs
                                   "cpDmaAddQueue", "cpDmaAddQueue"}));
  EXPECT_EQ(gGraphEnv.height - gGraphEnv.displayHeight, 32);
  EXPECT_EQ(gGraphEnv.bufferMode, 2);
  EXPECT_EQ(gGraphEnv.vblankMode, 0);
  EXPECT_EQ(WinGetGsRegs()->control[0], 0x8Bu);
  EXPECT_EQ(WinGetGsRegs()->control[1], 0u);
  // Setting a hook returns the previous one, so this call both checks the installed hook and
  // removes it.
  EXPECT_EQ(WinSetFrameHook(nullptr), &KernelVsyncCallback);
  EXPECT_EQ(DmaGetChannelRegs(1)->control, 0x80000084u);
}

TEST_F(KernelTest, MiddlewareOrders) {
  StepRecorder recorder;
  KernelInitMiddleware();
  EXPECT_EQ(recorder.steps,
            (Steps{"KernelInitMiddleware", "McsInit", "MseGrm::Init", "AfsInit", "CCriAdx::Init"}));
  // The recorder keeps adding to one list, so it is emptied before the second sequence.
  recorder.steps.clear();
  KernelUpdateMiddleware();
  EXPECT_EQ(recorder.steps, (Steps{"KernelUpdateMiddleware", "McsUpdate", "AfsUpdate", "CCriAdx::Update",
                                   "CCriSofdec::Tick", "MseGrm::Update", "MseDrvUpdate"}));
}

TEST_F(KernelTest, FrameBeginAndEndByBufferMode) {
  struct Case {
    const char* name;
    uint8_t bufferMode;
    uint8_t interlace;
    Steps begin;
    Steps end;
  };
  const Steps resets = {"KernelBeginFrame", "cpSprReset", "GraphResetPasses",
                        "CVram::ResetTransferSlots", "GraphResetOtLists", "UpdatePadState"};
  // The list is taken by value, so adding a step leaves the shared one unchanged for the other
  // rows.
  auto with = [](Steps steps, const char* extra) {
    steps.push_back(extra);
    return steps;
  };
  // Buffer mode 2 adds a present pass at the start and a capture pass at the end. The scan mask
  // pass needs both buffer mode 0 and a progressive picture.
  const Case cases[] = {
      {"draw and present by passes", 2, 1, with(resets, "GraphPassPresent"),
       {"KernelEndFrame", "GraphPassCapture"}},
      {"one buffer, progressive", 0, 0, resets, {"KernelEndFrame", "GraphPassScanMask"}},
      {"one buffer, interlaced", 0, 1, resets, {"KernelEndFrame"}},
      {"two flipped buffers", 1, 0, resets, {"KernelEndFrame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGraphEnv.bufferMode = c.bufferMode;
    gGraphEnv.interlace = c.interlace;
    // A used statistic and a partly used scratchpad pool give the start of the frame something to
    // reset.
    gGraphEnv.statistics[2] = 7;
    cpSprAlloc(5);
    StepRecorder recorder;
    KernelBeginFrame();
    EXPECT_EQ(recorder.steps, c.begin);
    EXPECT_EQ(gGraphEnv.statistics[2], 0);
    EXPECT_EQ(cpSprFreeCount(), SPR_POOL_QWORDS);
    recorder.steps.clear();
    KernelEndFrame();
    EXPECT_EQ(recorder.steps, c.end);
  }
}

TEST_F(KernelTest, VsyncCallbackAdvancesTheCountersAndField) {
  gGraphEnv.vblankMode = 0;
  gGraphEnv.frameSubmitted = 1;
  KernelVsyncCallback(0);
  EXPECT_EQ(gGraphEnv.frameCounter, 1);
  EXPECT_EQ(gGraphEnv.verticalBlanks, 1);
  EXPECT_EQ(gGraphEnv.bufferIndex, 1);
  EXPECT_EQ(gGraphEnv.field, 1) << "field bit clear, inverted";
  EXPECT_EQ(gGraphEnv.frameSubmitted, 0) << "hook 0 clears the flag";
  // Bit 13 of the status is the field bit, and the stored field is its inverse: a clear bit gave 1
  // above, a set bit gives 0 here.
  WinGetGsRegs()->status = 1u << 13;
  KernelVsyncCallback(0);
  EXPECT_EQ(gGraphEnv.bufferIndex, 0);
  EXPECT_EQ(gGraphEnv.field, 0);
  EXPECT_EQ(gGraphEnv.frameCounter, 2);
}

TEST_F(KernelTest, FlipHookWaitsForTheFrameInterval) {
  KernelSetVsyncHook(1);
  gGraphEnv.frameInterval = 1;
  gGraphEnv.frameSubmitted = 1;
  StepRecorder recorder;
  KernelVsyncCallback(0);  // one vertical blank: not more than the interval
  EXPECT_EQ(gGraphEnv.frameSubmitted, 1);
  EXPECT_TRUE(recorder.steps.empty());
  // The second blank makes the count 2, which exceeds the interval of 1. The flip comes before the
  // queue start, and the submitted flag is cleared so that the waiting frame can go on.
  KernelVsyncCallback(0);
  EXPECT_EQ(recorder.steps, (Steps{"GraphFlip", "cpDmaStartQueue"}));
  EXPECT_EQ(gGraphEnv.frameSubmitted, 0);
}

TEST_F(KernelTest, FlipHookStartsTheQueueJustBuilt) {
  KernelSetVsyncHook(1);
  const uint32_t packet = EngineAddressOf(EngineMemoryTop() + 512);
  // The callback switches the buffer index from 0 to 1 before it starts the queue, and the half it
  // sends is the other one, which is the half filled here.
  ASSERT_TRUE(cpDmaAddQueue(packet, 1));  // built into half 0
  gGraphEnv.frameSubmitted = 1;
  KernelVsyncCallback(0);
  EXPECT_EQ(gGraphEnv.bufferIndex, 1);
  EXPECT_EQ(cpDmaPendingCount(0, 1), 1);
  EXPECT_EQ(DmaGetChannelRegs(1)->address, packet);
  EXPECT_EQ(gGraphEnv.frameSubmitted, 0);
}

TEST_F(KernelTest, FlipHookHoldsTheFrameWhileTheDmaIsBusy) {
  KernelSetVsyncHook(1);
  ASSERT_TRUE(cpDmaAddQueue(EngineAddressOf(EngineMemoryTop() + 512), 1));
  gGraphEnv.bufferIndex = 1;
  cpDmaStartQueue(1);  // half 0 is now being sent
  // The callback toggles back to half 1, whose other half (0) is still pending.
  gGraphEnv.bufferIndex = 0;
  gGraphEnv.frameSubmitted = 1;
  KernelVsyncCallback(0);
  // The flag stays set, so the frame is not lost and a later blank can try again.
  EXPECT_EQ(gGraphEnv.frameSubmitted, 1) << "no flip while the queue of the other half runs";
  EXPECT_EQ(WinGetGsRegs()->control[0], 0x8Bu);
}

TEST_F(KernelTest, SwapNowHookFlipsAtOnce) {
  KernelSetVsyncHook(2);
  StepRecorder recorder;
  // This hook flips after a single blank without starting the queue, unlike hook 1.
  KernelVsyncCallback(0);
  EXPECT_EQ(recorder.steps, (Steps{"GraphFlip"}));
  EXPECT_EQ(KernelSwapGuard(), 1);
  AssertRecorder asserts;
  KernelSetVsyncHook(3);
  EXPECT_EQ(asserts.Count(), 1u);
  // An unknown hook number is reported and the previous choice stays in force.
  EXPECT_EQ(gGraphEnv.vblankMode, 2);
}

TEST_F(KernelTest, WaitFrameReturnsOnceAVerticalBlankPassed) {
  // One blank has passed and no frame is waiting, so both conditions for leaving are met. The
  // count is cleared on the way out for the next frame.
  gGraphEnv.verticalBlanks = 1;
  KernelWaitFrame();
  EXPECT_EQ(gGraphEnv.verticalBlanks, 0);
}

TEST_F(KernelTest, WaitFrameKeepsPollingWithoutAVerticalBlankOrWhileSubmitted) {
  struct Case {
    const char* name;
    int32_t verticalBlanks;
    uint8_t submitted;
  };
  const Case cases[] = {{"no vertical blank", 0, 0}, {"frame still submitted", 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGraphEnv.verticalBlanks = c.verticalBlanks;
    gGraphEnv.frameSubmitted = c.submitted;
    StepRecorder recorder;
    // No blank arrives during the test, so the wait would never end by itself. The recorder throws
    // once the clock has been polled often enough.
    recorder.pollLimit = 50;
    EXPECT_THROW(KernelWaitFrame(), StepRecorder::PollLimitReached);
    EXPECT_EQ(recorder.Without("KernelPollClock"), (Steps{"KernelWaitFrame"}));
    // The count is cleared when the wait succeeds; five blanks are still there because the
    // submitted frame held it back.
    EXPECT_EQ(gGraphEnv.verticalBlanks, c.verticalBlanks);
  }
}

int64_t FixedTime(void*) { return 1262303998; }  // 2009-12-31 23:59:58 UTC

TEST_F(KernelTest, FirstClockPollReadsTheClock) {
  host::SetUtcSecondsHook(FixedTime, nullptr);
  KernelResetClockPoll();
  EXPECT_EQ(KernelPollClock(), 1);
  const uint8_t* record = KernelClockRecord();
  // The record holds decimal digits in hexadecimal form: 58 seconds as 0x58 and the year 2009 as
  // 0x09. Two seconds later the year would already read 0x10.
  EXPECT_EQ(record[1], 0x58);
  EXPECT_EQ(record[7], 0x09);
  EXPECT_EQ(KernelPollClock(), 1);
  // The hook is global, so leaving it set would freeze the clock for later tests.
  host::SetUtcSecondsHook(nullptr, nullptr);
}

TEST_F(KernelTest, HostFilesAreEmpty) {
  EXPECT_EQ(HostGetAfsFileSize("anything.bin"), 0);
  EXPECT_EQ(HostGetFileSize("a", "b/"), 0);
  uint8_t buffer[4] = {1, 2, 3, 4};
  // Loading answers true although the buffer is left as it was, so the result does not show that
  // data arrived.
  EXPECT_TRUE(HostLoadAfsFile("x", buffer));
  EXPECT_EQ(buffer[0], 1) << "nothing read";
}

TEST_F(KernelTest, DisplayStateClearsTheScratchpadBlock) {
  uint32_t* block = KernelDisplayBlock();
  EXPECT_EQ(reinterpret_cast<uint8_t*>(block), cpSprArea() + 160);
  // Marking the first and last word checks both ends of the cleared range, and the mark at the
  // pool's start catches clearing that runs too far.
  block[0] = 5;
  block[KERNEL_DISPLAY_BLOCK_WORDS - 1] = 6;
  cpSprArea()[SPR_POOL_OFFSET] = 7;
  gGraphEnv.frameCounter = 9;
  KernelInitDisplayState();
  EXPECT_EQ(block[0], 0u);
  EXPECT_EQ(block[KERNEL_DISPLAY_BLOCK_WORDS - 1], 0u);
  EXPECT_EQ(cpSprArea()[SPR_POOL_OFFSET], 7) << "the pool is not part of the block";
  EXPECT_EQ(gGraphEnv.frameCounter, 0);
}

}  // namespace
