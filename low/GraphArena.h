#pragma once
// The emulated main memory in which the console packet stream lives: the pass buffer, the
// draw buckets, the packet buffer, the OT output areas and level tables, the texture transfer
// slots and the texture entry table.
//
// DMA tags, OT level words and packet records keep 28-bit next-record addresses in 32-bit
// words. On this host the addresses below ENGINE_MEMORY_BASE are byte offsets into this area,
// and those from ENGINE_MEMORY_BASE on name the engine's emulated main memory
// (low/EngineMemory.h), so one 28-bit space covers both and every address fits its field.
// Address 0 is never a valid record: the first quadword of the area is kept free.
#include <cstdint>

struct SVramTex;

constexpr uint32_t GRAPH_ADDRESS_MASK = 0x0FFFFFFF;

// Every region's size, in bytes.
constexpr uint32_t GRAPH_PASS_HALF_BYTES = 1024 * 16;
constexpr uint32_t GRAPH_BUCKET_TAG_COUNT = 32;  // 31 buckets and the closing end tag
constexpr uint32_t GRAPH_PACKET_BUFFER_BYTES = 0x20000;
constexpr uint32_t GRAPH_OT_LIST_COUNT = 6;
constexpr uint32_t GRAPH_OT_LEVEL_WORDS_ALL = 5 * (16 + 1) + (8192 + 1);
constexpr uint32_t GRAPH_VRAM_SLOT_COUNT = 128;
constexpr uint32_t GRAPH_VRAM_SLOT_BYTES = 160;
constexpr uint32_t GRAPH_VRAM_ENTRY_COUNT = 1024;

// The output area of each OT list, per frame half.
constexpr uint32_t GRAPH_OT_OUTPUT_BYTES[GRAPH_OT_LIST_COUNT] = {
    16 * 1024, 4 * 1024, 160 * 1024, 4 * 1024, 48 * 1024, 16 * 1024};

uint8_t* GraphArenaPassHalf(int half);
uint8_t* GraphArenaBucketTags(int half);
uint8_t* GraphArenaPacketBuffer();
uint8_t* GraphArenaOtOutput(int list, int half);
uint32_t* GraphArenaOtLevels();  // all six level tables, one after another
uint8_t* GraphArenaVramSlots(int half);
SVramTex* GraphArenaVramEntries();

// The address of a byte of this area or of the engine memory; 0 for a pointer outside both.
uint32_t GraphAddress(const void* p);
// The bytes at an address (type bits ignored), or null unless all `bytes` of them lie inside
// this area or inside the engine memory.
uint8_t* GraphPointer(uint32_t address, uint32_t bytes);
// The same, for this area alone.
uint8_t* GraphArenaResolve(uint32_t address, uint32_t bytes);
