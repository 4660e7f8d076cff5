#include "low/Kernel.h"

#include <cstring>

#include "game/core/GamePad.h"
#include "high/model/CModel.h"
#include "low/CPad.h"
#include "low/GraphCVram.h"
#include "low/CriAdx.h"
#include "low/CriSofdec.h"
#include "low/EngineDma.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/Mcs.h"
#include "mw/MSE/MseDrv.h"
#include "mw/MSE/MseGrm.h"
#include "win32/WinAfs.h"
#include "win32/WinClock.h"
#include "win32/WinGsRegs.h"

const KernelDisplayMode kKernelDisplayModes[2][KERNEL_DISPLAY_MODE_COUNT] = {
    {
        {1, 2, 1, 2, 512, 256, 224, 1},
        {1, 2, 1, 2, 512, 256, 224, 2},
        {0, 2, 1, 0, 512, 512, 448, 1},
    },
    {
        {1, 2, 1, 2, 512, 256, 224, 1},
        {1, 2, 1, 2, 512, 256, 224, 2},
        {0, 2, 1, 0, 512, 512, 512, 1},
    },
};

namespace {

constexpr const char* kSource = "low/Kernel";
constexpr int kClockRetryFrames = 60;
constexpr uint32_t kDisplayControlReset = 0x8B;
constexpr uint32_t kFieldBit = 1u << 13;
constexpr int kPresentBucket = 0;
constexpr int kCaptureBucket = 28;
constexpr const char* kAfsHostDir = "..\\DATA\\DATA\\AFS\\";

uint8_t gClockRecord[MC_CLOCK_RECORD_BYTES];
int gClockRetries = 0;
int gClockRead = 0;
int gClockCountdown = 0;

uint8_t gSwapGuard = 1;
bool gGameRunning = false;

void ResetDisplayControl() {
  WinGsRegs* regs = WinGetGsRegs();
  regs->control[0] = kDisplayControlReset;
  regs->control[1] = 0;
}

// The draw environment and the scratchpad block are cleared before the program entry.
struct DisplayStateInit {
  DisplayStateInit() { KernelInitDisplayState(); }
} gDisplayStateInit;

}  // namespace

// ---- boot and middleware ----

void KernelBoot() {
  KernelStep("KernelBoot");
  // The I/O-side ready waits, the module loads and the start checks all succeed at once
  // on this platform and have no other effect; they are left out.
  gPad.Init(3);
  cpDmaInit();
  KernelInitDisplay(1, false);
  MdlInitPrograms();
}

void KernelInitMiddleware() {
  KernelStep("KernelInitMiddleware");
  McsInit();
  gMseGrm.Init();
  AfsInit();
  gCriAdx.Init();
}

void KernelUpdateMiddleware() {
  KernelStep("KernelUpdateMiddleware");
  McsUpdate();
  AfsUpdate();
  gCriAdx.Update();
  gCriSofdec.Tick();
  gMseGrm.Update();
  MseDrvUpdate();
}

// ---- display ----

void KernelInitDisplayState() {
  gGraphEnv = GraphEnv{};
  std::memset(KernelDisplayBlock(), 0, KERNEL_DISPLAY_BLOCK_WORDS * sizeof(uint32_t));
}

uint32_t* KernelDisplayBlock() {
  return reinterpret_cast<uint32_t*>(cpSprArea() + KERNEL_DISPLAY_BLOCK_OFFSET);
}

void KernelInitDisplay(int entry, bool secondTable) {
  KernelStep("KernelInitDisplay");
  KernelSetDisplayMode(entry, secondTable);
  GraphAttachRegisters(0);
  GraphSetupFrameBuffers(1);
  GraphSetClearColor(0, 0, 0, 0);
  WinSetFrameHook(KernelVsyncCallback);
  gGraphEnv.vblankMode = 0;
  ResetDisplayControl();
}

void KernelSetDisplayMode(int entry, bool secondTable) {
  if (!KernelAssert(entry >= 0 && entry < KERNEL_DISPLAY_MODE_COUNT, "false", kSource, __LINE__)) {
    return;
  }
  const KernelDisplayMode& mode = kKernelDisplayModes[secondTable ? 1 : 0][entry];
  GraphEnv& env = gGraphEnv;
  env.frameInterval = 0;
  env.initialised = 1;
  env.videoStandard = secondTable ? 3 : 2;
  env.interlace = mode.interlace;
  env.frameFormat = mode.frameFormat;
  env.depthFormat = mode.depthFormat;
  env.workFormat = mode.workFormat;
  env.width = mode.width;
  env.height = mode.height;
  env.displayHeight = mode.displayHeight;
  env.bufferMode = mode.bufferMode;
  env.mergeCircuit = 0;
  env.mergeEnable = 1;
  env.mergeAlpha = 0x80;
  GraphSetOffsetCentered(0, 0, (mode.height - mode.displayHeight) / 2);
  GraphSetOffsetDirect(0, 0);
}

void KernelSetVsyncHook(int hook) {
  KernelStep("KernelSetVsyncHook");
  if (!KernelAssert(hook >= 0 && hook <= 2, "false", kSource, __LINE__)) return;
  gGraphEnv.vblankMode = static_cast<uint8_t>(hook);
}

// ---- frame ----

void KernelWaitFrame() {
  KernelStep("KernelWaitFrame");
  // Single-threaded: the platform frame clears the flag and runs the vertical-blank
  // callback between two game frames, so in normal running this does not wait.
  while (gGraphEnv.frameSubmitted ||
         gGraphEnv.verticalBlanks < static_cast<int32_t>(gGraphEnv.frameInterval) + 1) {
    KernelPollClock();
  }
  gGraphEnv.verticalBlanks = 0;
}

void KernelBeginFrame() {
  KernelStep("KernelBeginFrame");
  for (int32_t& counter : gGraphEnv.statistics) counter = 0;
  cpSprReset();
  GraphResetPasses();
  gVram.ResetTransferSlots();
  GraphResetOtLists();
  UpdatePadState();
  if (gGraphEnv.bufferMode == 2) {
    GraphPassPresent(kPresentBucket);
  }
}

void KernelEndFrame() {
  KernelStep("KernelEndFrame");
  if (gGraphEnv.bufferMode == 2) {
    GraphPassCapture(kCaptureBucket);
  }
  if (gGraphEnv.interlace == 0 && gGraphEnv.bufferMode == 0) {
    GraphPassScanMask(kCaptureBucket);
  }
}

// ---- vertical blank ----

void KernelVsyncCallback(int) {
  GraphEnv& env = gGraphEnv;
  ++env.frameCounter;
  ++env.verticalBlanks;
  env.bufferIndex ^= 1;
  env.field = (WinGetGsRegs()->status & kFieldBit) ? 0 : 1;
  // The archive file system's vertical-blank service, run while the DMA is idle, is empty.
  switch (env.vblankMode) {
    case 0: KernelHookClearFlip(); break;
    case 1: KernelHookFlip(); break;
    case 2: KernelHookSwapNow(); break;
    default: break;
  }
}

void KernelHookClearFlip() { gGraphEnv.frameSubmitted = 0; }

void KernelHookFlip() {
  GraphEnv& env = gGraphEnv;
  if (env.verticalBlanks <= static_cast<int32_t>(env.frameInterval) || !env.frameSubmitted) return;
  ResetDisplayControl();
  if (cpDmaIsIdle(true)) {
    GraphFlip();
    cpDmaStartQueue(1);
    env.frameSubmitted = 0;
  }
}

void KernelHookSwapNow() {
  ResetDisplayControl();
  gSwapGuard = 0;
  GraphFlip();
  gSwapGuard = 1;
}

// ---- clock ----

int KernelPollClock() {
  KernelStep("KernelPollClock");
  // The archive file system's poll is empty.
  if (gClockRead) return gClockRead;
  if (--gClockCountdown > 0) return 0;
  if (McClockRead(gClockRecord)) {
    gClockRead = 1;
    return 1;
  }
  ++gClockRetries;
  gClockCountdown = kClockRetryFrames;
  return 0;
}

const uint8_t* KernelClockRecord() { return gClockRecord; }

void KernelResetClockPoll() {
  gClockRead = 0;
  gClockRetries = 0;
  gClockCountdown = 0;
}

bool KernelIsGameRunning() { return gGameRunning; }
void KernelSetGameRunning(bool running) { gGameRunning = running; }
uint8_t KernelSwapGuard() { return gSwapGuard; }

// ---- host files ----
// The console file service behind these is empty on this platform: nothing is found and
// nothing is read, so the path they would build is not made at all.

int HostGetFileSize(const char*, const char*) { return 0; }

bool HostLoadFile(const char*, const char*, void*) { return true; }

int HostGetAfsFileSize(const char* name) { return HostGetFileSize(name, kAfsHostDir); }

bool HostLoadAfsFile(const char* name, void* buffer) { return HostLoadFile(name, kAfsHostDir, buffer); }
