#pragma once
// The system core: boot, middleware start-up and service, the display state with its
// vertical-blank emulation, the clock poll and the host-file path builders.
#include <cstdint>

// One display-mode entry: what selecting it copies into the draw environment.
struct KernelDisplayMode {
  uint8_t interlace;
  int8_t frameFormat;
  int8_t depthFormat;
  int8_t workFormat;
  int16_t width;
  int16_t height;
  int16_t displayHeight;
  uint8_t bufferMode;
};
constexpr int KERNEL_DISPLAY_MODE_COUNT = 3;
// [0] NTSC, [1] PAL.
extern const KernelDisplayMode kKernelDisplayModes[2][KERNEL_DISPLAY_MODE_COUNT];

void KernelBoot();
void KernelInitMiddleware();
void KernelUpdateMiddleware();

// Clears the draw environment and the system core's block in the scratchpad.
void KernelInitDisplayState();
void KernelInitDisplay(int entry, bool secondTable);
void KernelSetDisplayMode(int entry, bool secondTable);
// 0 clear the frame-submitted flag, 1 flip, 2 swap at once.
void KernelSetVsyncHook(int hook);

void KernelWaitFrame();
void KernelBeginFrame();
void KernelEndFrame();

// Run by the platform frame once per frame (the frame hook).
void KernelVsyncCallback(int unused);
void KernelHookClearFlip();
void KernelHookFlip();
void KernelHookSwapNow();

// 1 once the clock has been read.
int KernelPollClock();
// The clock record the poll read into (8 bytes, BCD).
const uint8_t* KernelClockRecord();
// Back to the start-up state: not read, no retries, the next poll reads.
void KernelResetClockPoll();

bool KernelIsGameRunning();
void KernelSetGameRunning(bool running);
// 0 while KernelHookSwapNow swaps, 1 otherwise.
uint8_t KernelSwapGuard();
// The system core's 23-word block in the scratchpad (byte 160).
uint32_t* KernelDisplayBlock();
constexpr int KERNEL_DISPLAY_BLOCK_OFFSET = 160;
constexpr int KERNEL_DISPLAY_BLOCK_WORDS = 23;

// Host-file access: the console file service behind these is empty here, so sizes are 0
// and loads read nothing (and report success).
bool HostLoadFile(const char* name, const char* dir, void* buffer);
int HostGetFileSize(const char* name, const char* dir);
bool HostLoadAfsFile(const char* name, void* buffer);
int HostGetAfsFileSize(const char* name);
