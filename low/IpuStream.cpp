/*
 * Steps through an "ipum" stream by recording commands in the player's own registers.
 * IpuStreamSelect locates one stream in a multi-stream file and passes it to IpuStreamInit, which
 * fills the player and allocates the output and command buffers. IpuStreamUpdate then counts down
 * the interval and issues one decode command per frame, rebuilding the DMA chain whenever the
 * frame number is 0. The player keeps pointers into the caller's stream, so that memory must stay
 * in place until playback ends.
 */
#include "low/IpuStream.h"

#include <algorithm>
#include <cstring>

#include "game/core/GameMemory.h"
#include "low/EngineDma.h"
#include "low/EngineMemory.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr const char* kSource = "low/IpuStream";
constexpr uint32_t kResetBit = 1u << 30;
constexpr uint32_t kCommandHeader = 0x00000000;  // bit-stream clear and header read
constexpr uint32_t kCommandDecode = 0x10000000;  // picture decode into the output
// One tag takes 16 bytes, so the 64-byte buffer holds 4 tags, which cover at most 4,194,240 bytes
// of data.
constexpr int kChainTagLimit = IPU_COMMAND_BYTES / 16;
constexpr int kIpuToChannel = 4;


bool IsIpum(const uint8_t* header) { return std::memcmp(header, "ipum", 4) == 0; }

void WriteCommand(IpuStreamPlayer& player, uint32_t word) {
  player.regs.command = word;
  ++player.regs.commandCount;
}

// Ref tags of at most IPU_CHAIN_STEP_BYTES over the data; the last one a refe tag.
void BuildChain(IpuStreamPlayer& player) {
  const uint32_t base = EngineAddressOf(player.data);
  uint32_t* tag = player.commands;
  std::memset(tag, 0, IPU_COMMAND_BYTES);
  uint32_t done = 0;
  for (int i = 0; i < player.chainTags; ++i) {
    const uint32_t bytes = std::min(player.dataSize - done, IPU_CHAIN_STEP_BYTES);
    const unsigned quadwords = (bytes + 15) / 16;
    // A zero base stays zero in every tag; adding the offset would turn it into a false address.
    const uint32_t address = base == 0 ? 0 : base + done;
    tag = i + 1 == player.chainTags ? cpDmaTagRefe(tag, quadwords, address, 0, 0)
                                    : cpDmaTagRef(tag, quadwords, address, 0, 0);
    done += bytes;
  }
  if (DmaChannelRegs* regs = DmaGetChannelRegs(kIpuToChannel)) {
    regs->tagAddress = EngineAddressOf(player.commands);
  }
}

}  // namespace

bool IpuStreamSelect(IpuStreamPlayer* player, const uint8_t* file, uint32_t fileSize, int index) {
  if (player == nullptr || file == nullptr || fileSize < IPU_TABLE_BYTES + IPU_HEADER_BYTES) {
    return false;
  }
  const uint32_t count = ReadU32LE(file);
  // The size table must fit the 2,048-byte table area.
  if (index < 0 || static_cast<uint32_t>(index) >= count || count > (IPU_TABLE_BYTES - 4) / 4) {
    return false;
  }
  // The sum is 64-bit because sizes count 16-byte units and could wrap 32 bits. Sizes of 10 and 20
  // units put stream 2 at 2048 + 480 = 2528.
  uint64_t offset = IPU_TABLE_BYTES;
  for (int i = 0; i < index; ++i) offset += uint64_t{16} * ReadU32LE(file + 4 + 4 * i);
  const uint64_t size = uint64_t{16} * ReadU32LE(file + 4 + 4 * index);
  if (offset + IPU_HEADER_BYTES > fileSize) return false;
  const uint8_t* stream = file + offset;
  if (!IsIpum(stream)) return false;
  const uint64_t room = fileSize - offset;
  // A table size that runs past the end of the file is cut to the bytes left.
  return IpuStreamInit(player, stream, static_cast<uint32_t>(size < room ? size : room));
}

bool IpuStreamInit(IpuStreamPlayer* player, const uint8_t* stream, uint32_t streamSize) {
  if (player == nullptr || stream == nullptr || streamSize < IPU_HEADER_BYTES) return false;
  if (!IsIpum(stream)) return false;
  // The checker vouches for the header: data inside the stream, a shape of whole macroblocks.
  if (!GraphCheckPicture(stream, streamSize)) return false;
  const uint32_t dataSize = ReadU32LE(stream + 4) - 8;
  const int width = ReadI16LE(stream + 8);
  const int height = ReadI16LE(stream + 10);
  const int32_t frames = static_cast<int32_t>(ReadU32LE(stream + 12));
  const int tags = static_cast<int>((dataSize + IPU_CHAIN_STEP_BYTES - 1) / IPU_CHAIN_STEP_BYTES);
  if (!KernelAssert(tags <= kChainTagLimit, "false", kSource, __LINE__)) return false;

  player->header = stream;
  player->data = stream + IPU_HEADER_BYTES;
  player->dataSize = dataSize;
  player->width = width;
  player->height = height;
  player->frameCount = frames;
  player->macroblockColumns = width / 16;
  player->macroblockRows = height / 16;
  player->frame = 0;
  // Empty data still gets one tag, so the chain has its closing refe tag.
  player->chainTags = tags < 1 ? 1 : tags;
  player->regs = IpuRegs{};
  const unsigned outputBytes = static_cast<unsigned>(width) * static_cast<unsigned>(height) * 4u;
  player->output = static_cast<uint8_t*>(MemAlloc(&player->outputFrame, outputBytes, -1));
  player->commands = static_cast<uint32_t*>(MemAlloc(&player->commandFrame, IPU_COMMAND_BYTES, -1));
  return player->output != nullptr && player->commands != nullptr;
}

bool IpuStreamUpdate(IpuStreamPlayer* player) {
  if (player == nullptr || player->output == nullptr || player->commands == nullptr) return false;
  // An interval of 3 lets every third call through; 0 or 1 lets every call through. IpuStreamInit
  // leaves interval and countdown as they were.
  if (--player->countdown > 0) return false;
  player->countdown = player->interval;
  if (player->frame == 0) {
    BuildChain(*player);
    player->regs.control |= kResetBit;
    WriteCommand(*player, kCommandHeader);
  }
  // Each macroblock is 16 x 16 pixels of 4 bytes, 64 quadwords: 320 x 224 gives 280 macroblocks
  // and 17,920 quadwords.
  const uint32_t quadwords =
      static_cast<uint32_t>(player->macroblockColumns * player->macroblockRows) * 1024u / 16u;
  WriteCommand(*player, kCommandDecode | (quadwords & 0x0FFFFFFF));
  // Wrapping to 0 makes the next issued frame restart the stream from its first byte.
  player->frame = (player->frame + 1) % player->frameCount;
  return true;
}

void IpuStreamRelease(IpuStreamPlayer* player) {
  if (player == nullptr) return;
  MemFree(&player->outputFrame);
  MemFree(&player->commandFrame);
  // The null pointers make later IpuStreamUpdate calls return false.
  player->output = nullptr;
  player->commands = nullptr;
}

void IpuStreamSetInterval(IpuStreamPlayer* player, int frames) {
  if (player == nullptr) return;
  player->interval = frames;
  player->countdown = frames;
}
