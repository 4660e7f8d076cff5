#pragma once
// The draw environment as the start-up sequence leaves it, for the graphics tests, and a
// reader of the DMA chain that the draw buckets form.
#include <cstdint>
#include <vector>

namespace rigs {

// Zeroes the record, selects the start-up display mode (NTSC entry 1: interlaced, 32-bit colour,
// 24-bit depth, 512 x 256 drawn, 224 shown, buffer mode 2), lays out video memory, creates the
// packet areas (on fresh game memory: the program-lifetime frame is reopened first, no heaps), starts a frame and initialises the texture manager and the package manager.
void StartGraphics();

// Ends the rendering layer's frame where no device does. The game's frame ends with the device's
// (Gs_RenderFrame), whose frame-end event takes back the frame's vertex stores, draw commands and
// scratch blocks; without a device only that event is sent. A test with a device renders its
// frame itself.
void EndHeadlessFrame();

// The data runs of the current half's bucket chain, in execution order: for every DMA tag that
// carries quadwords, the address of its first quadword and the count. Follows call and return
// tags; stops at the end tag.
struct ChainRun {
  uint32_t address;
  uint32_t quadwords;
};
std::vector<ChainRun> WalkBucketChain();

// The addresses of the DMA tags met from `start` in the order the DMA runs them, up to an end tag:
// a next tag jumps, a cnt tag steps over its data, any other tag steps one quadword.
std::vector<uint32_t> VisitTags(uint32_t start);

// The 64-bit register values written by A+D runs of the chain, in order (GIF tags skipped).
std::vector<uint64_t> ChainRegisterValues(uint8_t reg);

// A register write decoded from GIF data: A+D writes of PACKED tags and the values of REGLIST
// tags. The data of an IMAGE tag is listed as one entry with reg IMAGE_DATA, its quadword count
// as the value.
struct RegWrite {
  uint8_t reg;
  uint64_t value;
  const uint8_t* at;  // the quadword that holds it
};
constexpr uint8_t IMAGE_DATA = 0xFF;
std::vector<RegWrite> GifWrites(const uint8_t* data, uint32_t quadwords);
// The writes of every run of the current half's bucket chain, in execution order.
std::vector<RegWrite> ChainWrites();

}  // namespace rigs
