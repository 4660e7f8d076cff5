/*
 * Brings the graphics layer to a fresh start for a test, then lets the test read back what was
 * queued. WalkBucketChain follows the DMA tags from the bucket chain's head and lists the data
 * runs; ChainRegisterValues searches those runs for writes to one register.
 */
#include "tests/support/GraphTestEnv.h"

#include <cstring>

#include "game/GameMemory.h"
#include "low/CPtxManager.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"
#include "low/LittleEndian.h"
#include "tests/support/GameHeaps.h"
#include "win32/WinDebugLog.h"

namespace test {

void StartGraphics() {
  std::memset(static_cast<void*>(&gGraphEnv), 0, sizeof(gGraphEnv));
  cpDmaInit();
  cpSprReset();
  KernelSetDisplayMode(1, false);
  GraphAttachRegisters(0);
  GraphSetupFrameBuffers(1);
  GraphSetClearColor(0, 0, 0, 0);
  GraphResetTransAlpha();
  // Fresh memory each time: the packet areas come first in the program-lifetime frame.
  ResetGameMemory();
  GameMemInit();
  GraphCreatePackets();
  gVram.Init();
  gPtxManager.Reset();
  GraphResetPasses();
  gVram.ResetTransferSlots();
  GraphResetOtLists();
  WinDebugLogClear();
}

std::vector<ChainRun> WalkBucketChain() {
  std::vector<ChainRun> runs;
  uint32_t address = GraphBucketChainAddress();
  // The step limit ends the walk even if the tags form a loop.
  for (int steps = 0; steps < 100000; ++steps) {
    const uint8_t* tag = GraphPointer(address, 16);
    if (tag == nullptr) {
      break;
    }
    const uint32_t word = ReadU32LE(tag);
    // Bits 28 to 30 hold the tag's id and the low 16 bits its count of quadwords: 0x20000003 gives
    // id 2 and 3 quadwords.
    const uint32_t id = (word >> 28) & 7;
    const uint32_t qwc = word & 0xFFFF;
    if (qwc > 0) {
      runs.push_back({address + 16, qwc});
    }
    if (id == GRAPH_DMA_END) {
      break;
    }
    // Without a next address the following tag lies right behind the data: a tag at 0x1000 with 3
    // quadwords leads to 0x1040.
    address = id == GRAPH_DMA_NEXT ? ReadU32LE(tag + 4) : address + 16 * (qwc + 1);
  }
  return runs;
}

std::vector<uint64_t> ChainRegisterValues(uint8_t reg) {
  std::vector<uint64_t> values;
  for (const ChainRun& run : WalkBucketChain()) {
    const uint8_t* q = GraphPointer(run.address, run.quadwords * 16);
    // The first quadword of a run is its GIF tag; A+D writes follow.
    for (uint32_t i = 1; q != nullptr && i < run.quadwords; ++i) {
      // An A+D quadword holds the value in its low eight bytes and the register number in the high
      // eight.
      if (ReadU64LE(q + i * 16 + 8) == reg) {
        values.push_back(ReadU64LE(q + i * 16));
      }
    }
  }
  return values;
}

}  // namespace test
