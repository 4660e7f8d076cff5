#pragma once
// The emulated DMA controller, the per-frame DMA queues, the DMA tag writers and the
// scratchpad pool. Only their bookkeeping is kept: transfers themselves are empty.
#include <cstdint>

constexpr int DMA_CHANNEL_COUNT = 10;  // 0 VIF0, 1 VIF1, 2 GIF, 3/4 IPU, 5-7 SIF, 8/9 scratchpad
constexpr int DMA_HANDLER_SLOTS = 32;
constexpr int DMA_QUEUE_CAPACITY = 96;  // queue 1, per buffer half
constexpr int SPR_AREA_BYTES = 16384;
constexpr int SPR_POOL_OFFSET = 252;    // the fixed data of other parts lie below
constexpr int SPR_POOL_QWORDS = 1008;

// Queue entries: the top four bits give the type of the 28-bit address below them.
constexpr uint32_t DMA_ADDRESS_TYPE_RECORD = 1;  // a packet record
constexpr int DMA_RECORD_CHAIN_OFFSET = 40;       // its chain address word
constexpr int DMA_RECORD_STATUS_OFFSET = 48;      // its status word

// One channel's emulated registers, control word first.
struct DmaChannelRegs {
  uint32_t control;
  uint32_t address;
  uint32_t quadwords;
  uint32_t tagAddress;
  uint32_t savedTag[2];
  uint32_t scratchAddress;
};

using DmaHandler = int (*)(int channel);

// The controller.
void DmaReset();
// Slot 0 stays 0, -1 is 31, n is n - 1 (at most 31); returns the slot or -1.
int DmaAddHandler(int channel, DmaHandler handler, int slot);
// Enables the channel's handlers; true when they were disabled.
bool DmaEnableHandler(int channel);
// Once per frame: runs the armed handlers of every enabled channel.
void DmaUpdate();
// Null outside 0..9.
DmaChannelRegs* DmaGetChannelRegs(int channel);
void DmaInitChannels(int mode);
// The emulated DMA status word (bit n: channel n).
uint32_t DmaGetStatus();

// The queues: two sets of ten (one per buffer half of the draw environment).
void cpDmaInit();
void cpDmaSetHandler(int channel, int capacity, DmaHandler handler);
// Into the set of the current buffer half; false when refused.
bool cpDmaAddQueue(uint32_t address, int queue);
// Starts the set of the other half (the one built last frame).
void cpDmaStartQueue(int queue);
bool cpDmaIsIdle(bool allowTimeout);
// Channel 1's completion handler: the started half is sent whole.
int cpDmaQueueHandler(int channel);
// Forgets an address queued on channel 1 in either half, sent or not (the record behind it is
// being freed).
void cpDmaDropAddress(uint32_t address);
// The counts of a queue record, for the frame's bookkeeping.
int cpDmaQueuedCount(int set, int queue);
int cpDmaPendingCount(int set, int queue);

// Tag writers: each fills one quadword (four 32-bit words: tag, address, and two words
// left to the VIF writers) and returns the next. Tag word: quadwords + ((pce + id x 4)
// << 26), bit 31 with irq 1; address word: the address with bit 31 cleared.
uint32_t* cpDmaTagCnt(uint32_t* tag, unsigned quadwords, int irq, int pce);
uint32_t* cpDmaTagNext(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce);
uint32_t* cpDmaTagRef(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce);
uint32_t* cpDmaTagRefe(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce);
uint32_t* cpDmaTagEnd(uint32_t* tag, unsigned quadwords, int irq, int pce);
// The tag's VIF words: NOP and DIRECTHL, or FLUSH and DIRECTHL.
void cpDmaSetVifDirectHl(uint32_t* tag, unsigned quadwords);
void cpDmaSetVifFlushDirectHl(uint32_t* tag, unsigned quadwords);

// The 160-byte host-to-video-memory image transfer packet into dst. `next` and `pixels`
// are emulated addresses (next 0: none). Mode 0 ends with an end tag, mode 2 with nothing.
// False (dst untouched) when the scratchpad has no room to build it.
bool cpDmaMakeImageTrans(void* dst, uint32_t next, uint32_t pixels, int dbp, int dbw, int psm,
                         int dx, int dy, int width, int height, int mode);

// The scratchpad: a stack of 16-byte quadwords above its fixed data.
void cpSprReset();
void* cpSprAlloc(unsigned quadwords);
void cpSprFree(unsigned quadwords);
int cpSprFreeCount();
uint8_t* cpSprArea();
