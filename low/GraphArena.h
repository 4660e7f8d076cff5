#pragma once
// The draw environment's own part of the emulated memory: the structures that are globals of
// the draw environment (the pass buffer, the draw buckets, the texture transfer slots, the
// texture entry table, the model renderer's draw-program packets, the model ordering tables and
// the system font's glyph packets), the fixed chain areas of the screen effects and the particle
// OT. The packet buffer and the OT areas come from the program-lifetime memory frame, inside the
// engine memory.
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
constexpr uint32_t GRAPH_OT_LIST_COUNT = 6;
constexpr uint32_t GRAPH_VRAM_SLOT_COUNT = 128;
constexpr uint32_t GRAPH_VRAM_SLOT_BYTES = 160;
constexpr uint32_t GRAPH_VRAM_ENTRY_COUNT = 1024;
constexpr uint32_t GRAPH_MODEL_PROGRAM_BYTES = 17 * 16;
// One frame half of the system font's glyph packets: room for 450 glyphs.
constexpr uint32_t GRAPH_FONT_PACKET_HALF_BYTES = 129984;
constexpr uint32_t GRAPH_SCREFC_AREA_BYTES = 16 * 1024;
constexpr int GRAPH_SCREFC_GROUPS = 6;
constexpr uint32_t GRAPH_MODEL_OT_BYTES = 646 * 16;  // per half: the slots of the ten model buckets
// One frame half of the particle OT: 64 quadword tags.
constexpr uint32_t GRAPH_PARTICLE_OT_BYTES = 64 * 16;

uint8_t* GraphArenaPassHalf(int half);
uint8_t* GraphArenaBucketTags(int half);
uint8_t* GraphArenaVramSlots(int half);
SVramTex* GraphArenaVramEntries();
uint8_t* GraphArenaModelPrograms();
uint8_t* GraphArenaFontPackets(int half);
// The screen effects' frame chain of a half, and the depth-source packet area of a group and half.
uint8_t* GraphArenaScreenEffectChain(int half);
uint8_t* GraphArenaScreenEffectSource(int group, int half);
uint8_t* GraphArenaModelOt(int half);
uint8_t* GraphArenaParticleOt(int half);

// The address of a byte of this area or of the engine memory; 0 for a pointer outside both.
uint32_t GraphAddress(const void* p);
// The bytes at an address (type bits ignored), or null unless all `bytes` of them lie inside
// this area or inside the engine memory.
uint8_t* GraphPointer(uint32_t address, uint32_t bytes);
// The same, for this area alone.
uint8_t* GraphArenaResolve(uint32_t address, uint32_t bytes);
