#pragma once
// The packet machinery of the draw environment: the per-frame packet buffer from which every
// primitive record is taken, the six packet OT lists into which records are sorted by level,
// their conversion into register data, and the 31 draw buckets into which all converted lists
// and register passes are linked.
//
// Addresses inside tags, level words and records are 28-bit addresses of the emulated memory
// (low/GraphArena.h). A record field that names an object outside that memory (a texture
// entry, for instance) holds a reference number from GraphPacketPutRef.
#include <cstdint>

struct SVramTex;

// DMA tag ids (bits 28-30 of a tag's first word).
enum : uint32_t {
  GRAPH_DMA_REFE = 0,
  GRAPH_DMA_CNT = 1,
  GRAPH_DMA_NEXT = 2,
  GRAPH_DMA_REF = 3,
  GRAPH_DMA_CALL = 5,
  GRAPH_DMA_RET = 6,
  GRAPH_DMA_END = 7,
};

// Writes one DMA tag quadword: qwc | id << 28 (| bit 31 for irq), the address, then the two
// VIF words NOP and DIRECTHL over `direct` quadwords (0: both VIF words zero).
void GraphWriteTag(uint8_t* quadword, uint32_t id, uint32_t qwc, uint32_t address, uint32_t direct = 0, bool irq = false);

// Packet kinds (top four bits of a record's tag).
enum : uint32_t {
  GRAPH_PACKET_PRIM = 1,
  GRAPH_PACKET_TRANSFER = 3,
  GRAPH_PACKET_REGS = 4,
};

constexpr int GRAPH_BUCKET_COUNT = 31;
constexpr uint32_t GRAPH_PACKET_BUFFER_BYTES = 0x20000;
constexpr int GRAPH_CALL_PACKET_BYTES = 20;

// The ALPHA register value of each alpha mode of a primitive's control word.
extern const uint8_t gGraphAlphaTable[16];

// Start-up: takes the packet buffer, the twelve OT output areas and the six level tables from
// the program-lifetime memory frame (once; a second call does nothing).
void GraphCreatePackets();
// Forgets the packet areas so that the next GraphCreatePackets takes them afresh (between tests,
// after the memory they came from was given back).
void GraphPacketsResetForTest();

void GraphResetPacketBuffer();
void* GraphAllocPacket(uint32_t size);
// Stores the record (or null when fewer than size bytes are free) into out. Returns the bytes
// left after the allocation, or the bytes free when it was refused.
int GraphAllocPacketRest(void** out, uint32_t size);
uint32_t GraphPacketFreeBytes();

// One-shot state consumed by the next primitive that is built.
struct GraphPacketOneShot {
  bool fogPending;
  uint32_t fogIndex;      // fog table index, low two bits
  uint32_t fogColor;      // 24 bits
  bool alphaRatePending;
};
extern GraphPacketOneShot gGraphPacketOneShot;

// A reference number for an object outside the emulated memory, valid until the next packet
// buffer reset; 0 when the table is full. Every record that names such an object takes at
// least 16 bytes of the packet buffer, so the table (one slot per quadword of the buffer)
// never fills before the buffer does.
uint32_t GraphPacketPutRef(const void* object);
const void* GraphPacketGetRef(uint32_t ref);

void GraphResetOtLists();
void GraphLinkOt(int list, int level, void* record);
void GraphLinkOtFront(int level, void* record);
void GraphFlushOtList(int list);
int GraphAddCallPacket(SVramTex* entry, int list);
// The TIM2 picture is `size` bytes long; it is checked against that before the entry is filled.
int GraphAddTim2TransferPacket(const void* tim2, uint32_t size, SVramTex* entry, int textureBase, int list);
int GraphOtLevelCount(int list);
// The level word of a list: the first record of the level (kind in the top four bits).
uint32_t GraphOtLevelWord(int list, int level);

// Draw buckets of the current half.
void GraphInitBuckets();
void GraphLinkToBucket(uint32_t firstQuadword, uint32_t lastTag, int bucket);
// The address of bucket 0's tag of the current half: the head handed to DMA queue 1.
uint32_t GraphBucketChainAddress();
uint32_t GraphBucketTag(int bucket);
