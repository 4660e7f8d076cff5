/*
 * Holds the draw environment's static buffers in one block and maps between host pointers and the
 * 28-bit addresses used in packets. An address here is the byte offset into the block, while
 * higher values belong to the engine memory. GraphAddress goes from pointer to address and
 * GraphPointer back, each passing on what lies outside the block.
 */
#include "low/GraphArena.h"

#include <cstddef>

#include "low/EngineMemory.h"
#include "low/GraphCVram.h"

namespace {

struct Arena {
  alignas(16) uint8_t reserved[16];
  alignas(16) uint8_t passBuffer[2][GRAPH_PASS_HALF_BYTES];
  alignas(16) uint8_t bucketTags[2][GRAPH_BUCKET_TAG_COUNT * 16];
  alignas(16) uint8_t vramSlots[2][GRAPH_VRAM_SLOT_COUNT * GRAPH_VRAM_SLOT_BYTES];
  alignas(16) SVramTex vramEntries[GRAPH_VRAM_ENTRY_COUNT];
  alignas(16) uint8_t modelPrograms[GRAPH_MODEL_PROGRAM_BYTES];
  alignas(64) uint8_t fontPackets[2][GRAPH_FONT_PACKET_HALF_BYTES];
  alignas(16) uint8_t screenEffectChains[2][GRAPH_SCREFC_AREA_BYTES];
  alignas(16) uint8_t screenEffectSources[GRAPH_SCREFC_GROUPS][2][GRAPH_SCREFC_AREA_BYTES];
  alignas(16) uint8_t modelOt[2][GRAPH_MODEL_OT_BYTES];
  alignas(16) uint8_t particleOt[2][GRAPH_PARTICLE_OT_BYTES];
};

// The area's addresses lie below those of the engine memory.
static_assert(sizeof(Arena) <= ENGINE_MEMORY_BASE);

Arena gArena;

uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&gArena); }

}  // namespace

// Double-buffered regions use only the low bit of half, so a running frame count picks a half as
// well as 0 or 1 does.
uint8_t* GraphArenaPassHalf(int half) { return gArena.passBuffer[half & 1]; }
uint8_t* GraphArenaBucketTags(int half) { return gArena.bucketTags[half & 1]; }
uint8_t* GraphArenaVramSlots(int half) { return gArena.vramSlots[half & 1]; }
SVramTex* GraphArenaVramEntries() { return gArena.vramEntries; }
uint8_t* GraphArenaModelPrograms() { return gArena.modelPrograms; }
uint8_t* GraphArenaFontPackets(int half) { return gArena.fontPackets[half & 1]; }
uint8_t* GraphArenaScreenEffectChain(int half) { return gArena.screenEffectChains[half & 1]; }
uint8_t* GraphArenaScreenEffectSource(int group, int half) {
  return gArena.screenEffectSources[group % GRAPH_SCREFC_GROUPS][half & 1];
}
uint8_t* GraphArenaModelOt(int half) { return gArena.modelOt[half & 1]; }
uint8_t* GraphArenaParticleOt(int half) { return gArena.particleOt[half & 1]; }

uint32_t GraphAddress(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  if (b == nullptr) {
    return 0;
  }
  if (b < Bytes() || b >= Bytes() + sizeof(Arena)) {
    return EngineAddressOf(p);
  }
  return static_cast<uint32_t>(b - Bytes());
}

uint8_t* GraphArenaResolve(uint32_t address, uint32_t bytes) {
  address &= GRAPH_ADDRESS_MASK;
  // The size test must come before the subtraction, which would wrap for an address past the end.
  if (address == 0 || address > sizeof(Arena) || bytes > sizeof(Arena) - address) {
    return nullptr;
  }
  return Bytes() + address;
}

uint8_t* GraphPointer(uint32_t address, uint32_t bytes) {
  // Example: 0x10000010 loses its type bits and becomes 0x10, the first byte of pass buffer half
  // 0.
  address &= GRAPH_ADDRESS_MASK;
  return address < ENGINE_MEMORY_BASE ? GraphArenaResolve(address, bytes) : EngineResolve(address, bytes);
}
