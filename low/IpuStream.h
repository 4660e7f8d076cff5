#pragma once
// The IPU picture-stream player ("ipum" streams). The decoder's steps are written to
// emulated registers and the DMA chain is built, but nothing is decoded: the output
// buffer keeps whatever it held.
//
// Multi-stream file: u32 stream count, then one u32 size per stream in 16-byte units,
// padded to 2,048 bytes; stream i follows the streams before it.
// Stream header (16 bytes): 0 "ipum", 4 u32 size (data size = size - 8), 8 i16 width,
// 10 i16 height, 12 i32 frame count; the picture data follows.
#include <cstdint>

#include "low/KernelCHeapFrame.h"

constexpr uint32_t IPU_TABLE_BYTES = 2048;
constexpr uint32_t IPU_HEADER_BYTES = 16;
constexpr uint32_t IPU_COMMAND_BYTES = 64;
constexpr uint32_t IPU_CHAIN_STEP_BYTES = 0xFFFF0;  // the most one ref tag carries

// The emulated decoder registers.
struct IpuRegs {
  uint32_t control;        // bit 30: reset
  uint32_t command;        // the last command word
  uint32_t commandCount;   // commands written since the player started
};

struct IpuStreamPlayer {
  const uint8_t* header = nullptr;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  int width = 0;
  int height = 0;
  int frameCount = 0;
  int macroblockColumns = 0;
  int macroblockRows = 0;
  int frame = 0;
  int interval = 0;
  int countdown = 0;
  CHeapFrame outputFrame;
  CHeapFrame commandFrame;
  uint8_t* output = nullptr;     // width x height x 4 bytes
  uint32_t* commands = nullptr;  // 64 bytes: the DMA chain over the stream
  int chainTags = 0;
  IpuRegs regs{};
};

// Selects stream `index` of a multi-stream file of `fileSize` bytes and starts it.
bool IpuStreamSelect(IpuStreamPlayer* player, const uint8_t* file, uint32_t fileSize, int index);
// Starts one stream of `streamSize` bytes: header checks, buffers.
bool IpuStreamInit(IpuStreamPlayer* player, const uint8_t* stream, uint32_t streamSize);
// Once per frame: issues the next frame's decode when the interval has run out.
bool IpuStreamUpdate(IpuStreamPlayer* player);
void IpuStreamRelease(IpuStreamPlayer* player);
void IpuStreamSetInterval(IpuStreamPlayer* player, int frames);
