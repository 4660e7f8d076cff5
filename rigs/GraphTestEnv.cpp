/*
 * Brings the draw environment to a known start and turns the DMA chain of the current buffer half
 * into data a test can compare. Reading goes in two stages: WalkBucketChain follows the tags to a
 * list of address and length runs, and ChainWrites hands each run to GifWrites, which decodes it
 * into register writes. ChainRegisterValues takes the same runs but scans them without decoding
 * their GIF tags. The readers only look at the chain, so StartGraphics and whatever draws must
 * have run before them.
 */
#include "rigs/GraphTestEnv.h"

#include <cstring>

#include "game/core/GameMemory.h"
#include "gs/GsDevice.h"
#include "low/CPtxManager.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/Kernel.h"
#include "low/LittleEndian.h"
#include "rigs/GameHeaps.h"
#include "win32/WinDebugLog.h"

namespace rigs {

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
  // Cleared last, so that a test reading the log does not see what start-up itself wrote.
  WinDebugLogClear();
}

void EndHeadlessFrame() {
  if (Gs_GetDevice() == nullptr) Gs_NotifyDevice(GS_EVENT_FRAME_END, nullptr);
}

std::vector<ChainRun> WalkBucketChain() {
  std::vector<ChainRun> runs;
  std::vector<uint32_t> returns;
  uint32_t address = GraphBucketChainAddress();
  // The step limit ends the walk of a chain whose tags loop back on themselves; an address that
  // gives no pointer ends it too.
  for (int steps = 0; steps < 100000; ++steps) {
    const uint8_t* tag = GraphPointer(address, 16);
    if (tag == nullptr) {
      break;
    }
    const uint32_t word = ReadU32LE(tag);
    const uint32_t id = (word >> 28) & 7;
    const uint32_t qwc = word & 0xFFFF;
    // A reference tag's data lies at its address (a texture's pixels, outside the chain), and
    // the next tag follows it at once; REFE ends the chain there.
    if (id == GRAPH_DMA_REF || id == GRAPH_DMA_REFE) {
      if (qwc > 0) {
        runs.push_back({ReadU32LE(tag + 4), qwc});
      }
      if (id == GRAPH_DMA_REFE) {
        break;
      }
      address += 16;
      continue;
    }
    if (qwc > 0) {
      runs.push_back({address + 16, qwc});
    }
    // Where the tag's own data ends, and so where a call resumes: a call tag at 0x1000 with 2
    // quadwords has its data at 0x1010 and returns to 0x1030.
    const uint32_t after = address + 16 * (qwc + 1);
    if (id == GRAPH_DMA_END) {
      break;
    }
    if (id == GRAPH_DMA_NEXT) {
      address = ReadU32LE(tag + 4);
    } else if (id == GRAPH_DMA_CALL) {
      returns.push_back(after);
      address = ReadU32LE(tag + 4);
    } else if (id == GRAPH_DMA_RET) {
      // A return with no call pending ends the chain.
      if (returns.empty()) {
        break;
      }
      address = returns.back();
      returns.pop_back();
    } else {
      address = after;
    }
  }
  return runs;
}

std::vector<uint32_t> VisitTags(uint32_t start) {
  std::vector<uint32_t> seen;
  uint32_t address = start;
  for (int steps = 0; steps < 100000; ++steps) {
    const uint8_t* tag = GraphPointer(address, 16);
    if (tag == nullptr) break;
    seen.push_back(address);
    const uint32_t id = ReadU32LE(tag) >> 28 & 7;
    const uint32_t qwc = ReadU32LE(tag) & 0xFFFF;
    if (id == GRAPH_DMA_END) break;
    address = id == GRAPH_DMA_NEXT  ? ReadU32LE(tag + 4)
              : id == GRAPH_DMA_CNT ? address + 16 * (qwc + 1)
                                    : address + 16;
  }
  return seen;
}

std::vector<RegWrite> GifWrites(const uint8_t* data, uint32_t quadwords) {
  std::vector<RegWrite> writes;
  uint32_t q = 0;
  while (q < quadwords) {
    const uint64_t low = ReadU64LE(data + q * 16);
    const uint64_t regs = ReadU64LE(data + q * 16 + 8);
    ++q;
    const uint32_t loops = low & 0x7FFF;
    const uint32_t format = (low >> 58) & 3;
    // A register count of 0 stands for 16, as many 4-bit descriptors as the 64 bits of regs hold.
    const uint32_t count = (low >> 60) == 0 ? 16 : static_cast<uint32_t>(low >> 60);
    if (format == 0) {
      for (uint32_t i = 0; i < loops * count && q < quadwords; ++i, ++q) {
        const uint8_t* at = data + q * 16;
        // Each packed value fills a quadword, and the descriptors repeat every loop. Only
        // descriptor 0xE is recorded: the low half of its quadword is the value and the low byte
        // of the high half the register number. Other packed registers are passed over.
        if (((regs >> (4 * (i % count))) & 0xF) == 0xE) {
          writes.push_back({static_cast<uint8_t>(ReadU64LE(at + 8)), ReadU64LE(at), at});
        }
      }
    } else if (format == 1) {
      const uint32_t values = loops * count;
      for (uint32_t i = 0; i < values && q + i / 2 < quadwords; ++i) {
        const uint8_t* at = data + (q + i / 2) * 16;
        writes.push_back({static_cast<uint8_t>((regs >> (4 * (i % count))) & 0xF), ReadU64LE(at + (i % 2) * 8), at});
      }
      // An odd number of values leaves half a quadword as padding: 3 values take 2 quadwords.
      q += (values + 1) / 2;
    } else {
      writes.push_back({IMAGE_DATA, loops, data + q * 16});
      q += loops;
    }
  }
  return writes;
}

std::vector<RegWrite> ChainWrites() {
  std::vector<RegWrite> writes;
  for (const ChainRun& run : WalkBucketChain()) {
    if (const uint8_t* q = GraphPointer(run.address, run.quadwords * 16)) {
      const std::vector<RegWrite> more = GifWrites(q, run.quadwords);
      writes.insert(writes.end(), more.begin(), more.end());
    }
  }
  return writes;
}

std::vector<uint64_t> ChainRegisterValues(uint8_t reg) {
  std::vector<uint64_t> values;
  for (const ChainRun& run : WalkBucketChain()) {
    const uint8_t* q = GraphPointer(run.address, run.quadwords * 16);
    // The first quadword of a run is its GIF tag; A+D writes follow.
    for (uint32_t i = 1; q != nullptr && i < run.quadwords; ++i) {
      // The whole upper half is compared, not just its low byte as in GifWrites.
      if (ReadU64LE(q + i * 16 + 8) == reg) {
        values.push_back(ReadU64LE(q + i * 16));
      }
    }
  }
  return values;
}

}  // namespace rigs
