#include "low/EngineDma.h"

#include <cstring>

#include "low/EngineMemory.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

namespace {

constexpr const char* kSource = "low/EngineDma";
constexpr int kQueueSets = 2;
constexpr uint32_t kControlStart = 0xC0;          // bits 6 and 7
constexpr uint32_t kControlRunning = 0x100;       // bit 8
constexpr int kIdleTimeoutVblanks = 179;

struct HandlerSlot {
  uint8_t state;  // 1 or 2: armed
  DmaHandler handler;
};

struct ChannelController {
  uint8_t enabled;
  int handlerCount;
  HandlerSlot slots[DMA_HANDLER_SLOTS];
};

struct QueueRecord {
  DmaChannelRegs* regs;
  int channel;
  uint32_t* list;
  int capacity;
  uint8_t lock;
  int count;    // queued this frame
  int pending;  // still to send after a start
  int next;     // index of the next address to send
};

DmaChannelRegs gChannelRegs[DMA_CHANNEL_COUNT];
uint32_t gDmaStatus = 0;
ChannelController gControllers[DMA_CHANNEL_COUNT];
QueueRecord gQueues[kQueueSets][DMA_CHANNEL_COUNT];
// Only channel 1 carries a list.
uint32_t gQueueLists[kQueueSets][DMA_QUEUE_CAPACITY];

alignas(16) uint8_t gScratchpad[SPR_AREA_BYTES];
int gSprFree = SPR_POOL_QWORDS;
uint8_t* gSprNext = gScratchpad + SPR_POOL_OFFSET;

bool ValidChannel(int channel) { return channel >= 0 && channel < DMA_CHANNEL_COUNT; }

int BuildingSet() { return gGraphEnv.bufferIndex & 1; }
int SendingSet() { return (gGraphEnv.bufferIndex & 1) ^ 1; }

uint32_t AddressType(uint32_t address) { return address >> 28; }

// The status word of a packet record, or null when the record is not in emulated memory.
uint8_t* RecordBytes(uint32_t address) {
  return EngineResolve(address, DMA_RECORD_STATUS_OFFSET + 4);
}

uint32_t ReadWord(const uint8_t* bytes, int offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}

void OrWord(uint8_t* bytes, int offset, uint32_t bits) {
  const uint32_t value = ReadWord(bytes, offset) | bits;
  std::memcpy(bytes + offset, &value, 4);
}

void StartChannel(QueueRecord& q, uint32_t address) {
  q.regs->address = address & ENGINE_ADDRESS_MASK;
  q.regs->control |= kControlStart;
}

// Starts one queued address. Records get `startBits`; a record without a chain, a zero
// address or an unknown type starts nothing and gives false.
bool StartAddress(QueueRecord& q, uint32_t address, uint32_t startBits) {
  if ((address & ENGINE_ADDRESS_MASK) == 0) return false;
  const uint32_t type = AddressType(address);
  if (type == DMA_ADDRESS_TYPE_RECORD) {
    uint8_t* record = RecordBytes(address);
    if (record == nullptr || ReadWord(record, DMA_RECORD_CHAIN_OFFSET) == 0) return false;
    OrWord(record, DMA_RECORD_STATUS_OFFSET, startBits);
    StartChannel(q, address);
    return true;
  }
  if (type == 0 || type == 2) {
    StartChannel(q, address);
    return true;
  }
  // "[cpDmaStartQueue] Unknown Type Start.(%d)" went to a debug print that prints nothing.
  return false;
}

uint32_t TagWord(unsigned quadwords, int id, int irq, int pce) {
  uint32_t word = quadwords + (static_cast<uint32_t>(pce + id * 4) << 26);
  if (irq == 1) word |= 0x80000000u;
  return word;
}

uint32_t* WriteTag(uint32_t* tag, unsigned quadwords, int id, uint32_t address, int irq, int pce) {
  tag[0] = TagWord(quadwords, id, irq, pce);
  tag[1] = address & 0x7FFFFFFFu;
  return tag + 4;
}

}  // namespace

// ---- controller ----

void DmaReset() { std::memset(gControllers, 0, sizeof gControllers); }

int DmaAddHandler(int channel, DmaHandler handler, int slot) {
  if (!ValidChannel(channel)) return -1;
  int index;
  if (slot == 0) {
    index = 0;
  } else if (slot == -1) {
    index = DMA_HANDLER_SLOTS - 1;
  } else {
    index = slot - 1;
    if (index < 0 || index > DMA_HANDLER_SLOTS - 1) return -1;
  }
  ChannelController& c = gControllers[channel];
  ++c.handlerCount;
  c.slots[index].state = 1;
  c.slots[index].handler = handler;
  return index;
}

bool DmaEnableHandler(int channel) {
  if (!ValidChannel(channel)) return false;
  const bool wasClear = gControllers[channel].enabled == 0;
  gControllers[channel].enabled = 1;
  return wasClear;
}

void DmaUpdate() {
  for (int channel = 0; channel < DMA_CHANNEL_COUNT; ++channel) {
    ChannelController& c = gControllers[channel];
    if (!c.enabled) continue;
    for (HandlerSlot& slot : c.slots) {
      if ((slot.state == 1 || slot.state == 2) && slot.handler) {
        gDmaStatus &= ~(1u << channel);
        slot.handler(channel);
      }
    }
  }
}

DmaChannelRegs* DmaGetChannelRegs(int channel) {
  return ValidChannel(channel) ? &gChannelRegs[channel] : nullptr;
}

void DmaInitChannels(int) {
  DmaReset();
  for (DmaChannelRegs& regs : gChannelRegs) {
    uint32_t c = regs.control;
    c &= ~0x7FFF0000u;  // bits 16 to 30
    c |= 0x80000000u;
    c &= ~0x100u;
    c |= 0x80u;
    c &= ~0x40u;
    c &= ~0x8u;
    c |= 0x4u;
    regs.control = c;
  }
}

uint32_t DmaGetStatus() { return gDmaStatus; }

// ---- queues ----

void cpDmaInit() {
  KernelStep("cpDmaInit");
  std::memset(gChannelRegs, 0, sizeof gChannelRegs);
  gDmaStatus = 0;
  DmaInitChannels(1);
  for (int set = 0; set < kQueueSets; ++set) {
    for (int channel = 0; channel < DMA_CHANNEL_COUNT; ++channel) {
      gQueues[set][channel] = QueueRecord{&gChannelRegs[channel], channel, nullptr, 0, 0, 0, 0, 0};
    }
  }
  cpDmaSetHandler(1, DMA_QUEUE_CAPACITY, cpDmaQueueHandler);
}

void cpDmaSetHandler(int channel, int capacity, DmaHandler handler) {
  if (channel != 1) return;  // the only channel with a list
  // The lists are fixed arrays: a larger capacity would let entries run past them.
  if (!KernelAssert(capacity >= 0 && capacity <= DMA_QUEUE_CAPACITY, "false", kSource, __LINE__)) {
    capacity = capacity < 0 ? 0 : DMA_QUEUE_CAPACITY;
  }
  DmaAddHandler(channel, handler, 0);
  for (int set = 0; set < kQueueSets; ++set) {
    QueueRecord& q = gQueues[set][channel];
    q.list = gQueueLists[set];
    q.capacity = capacity;
    q.lock = 0;
    q.count = 0;
    q.pending = 0;
  }
  DmaEnableHandler(channel);
}

bool cpDmaAddQueue(uint32_t address, int queue) {
  KernelStep("cpDmaAddQueue");
  if (!KernelAssert(ValidChannel(queue), "false", kSource, __LINE__)) return false;
  KernelAssert((address & ENGINE_ADDRESS_MASK) < ENGINE_MEMORY_END, "false", kSource, __LINE__);
  if ((address & ENGINE_ADDRESS_MASK) == 0) return false;
  QueueRecord& q = gQueues[BuildingSet()][queue];
  if (q.lock) return false;
  if (!KernelAssert(q.list != nullptr && q.count < q.capacity, "false", kSource, __LINE__)) {
    return false;
  }
  if (AddressType(address) == DMA_ADDRESS_TYPE_RECORD) {
    if (uint8_t* record = RecordBytes(address)) OrWord(record, DMA_RECORD_STATUS_OFFSET, 1);
  }
  q.list[q.count++] = address;
  return true;
}

namespace {

// Completes the started half's addresses in order: the one sending is done, the next is started.
// The transfers themselves are empty on this platform, so a half is sent whole in one go: a half
// left sending would be overwritten by the next frame's additions, and its records, never done,
// would count as in flight until freed.
void SendPending(QueueRecord& q) {
  while (q.pending > 0) {
    const uint32_t done = q.list[q.next];
    --q.pending;
    ++q.next;
    if (AddressType(done) == DMA_ADDRESS_TYPE_RECORD) {
      if (uint8_t* record = RecordBytes(done)) OrWord(record, DMA_RECORD_STATUS_OFFSET, 4);
    }
    while (q.pending > 0) {
      const uint32_t address = q.list[q.next];
      if (AddressType(address) == DMA_ADDRESS_TYPE_RECORD) {
        const uint8_t* record = RecordBytes(address);
        if (record != nullptr && ReadWord(record, DMA_RECORD_CHAIN_OFFSET) == 0) {
          --q.pending;
          ++q.next;
          continue;
        }
      }
      StartAddress(q, address, 2);
      break;
    }
  }
}

// Removes every copy of the address from list[from .. from + n); the new n.
int Remove(uint32_t* list, int from, int n, uint32_t address) {
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (list[from + i] != address) list[from + kept++] = list[from + i];
  }
  return kept;
}

}  // namespace

void cpDmaStartQueue(int queue) {
  KernelStep("cpDmaStartQueue");
  if (!ValidChannel(queue)) return;
  QueueRecord& q = gQueues[SendingSet()][queue];
  if (q.count == 0) return;
  // What this half still had to send goes before its list is taken over.
  SendPending(q);
  q.pending = q.count;
  q.next = 0;
  q.count = 0;
  StartAddress(q, q.list[0], 0x1002);
}

int cpDmaQueueHandler(int) {
  const uint32_t c = gChannelRegs[1].control;
  const bool finished = (c & 0x80u) && !(c & kControlRunning) && (c & 0x80000000u) &&
                        ((c >> 2) & 3u) == 1;
  if (!finished) return 0;
  QueueRecord& q = gQueues[SendingSet()][1];
  if (q.list == nullptr) return 0;
  SendPending(q);
  return 0;
}

void cpDmaDropAddress(uint32_t address) {
  for (auto& set : gQueues) {
    QueueRecord& q = set[1];
    if (q.list == nullptr) continue;
    q.count = Remove(q.list, 0, q.count, address);
    q.pending = Remove(q.list, q.next, q.pending, address);
  }
}

bool cpDmaIsIdle(bool allowTimeout) {
  const QueueRecord& q = gQueues[SendingSet()][1];
  if (q.pending == 0 && !(gChannelRegs[1].control & kControlRunning)) return true;
  return allowTimeout && gGraphEnv.verticalBlanks > kIdleTimeoutVblanks;
}

int cpDmaQueuedCount(int set, int queue) { return gQueues[set & 1][queue].count; }
int cpDmaPendingCount(int set, int queue) { return gQueues[set & 1][queue].pending; }

// ---- tags ----

uint32_t* cpDmaTagCnt(uint32_t* tag, unsigned quadwords, int irq, int pce) {
  return WriteTag(tag, quadwords, 1, 0, irq, pce);
}
uint32_t* cpDmaTagNext(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce) {
  return WriteTag(tag, quadwords, 2, address, irq, pce);
}
uint32_t* cpDmaTagRef(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce) {
  return WriteTag(tag, quadwords, 3, address, irq, pce);
}
uint32_t* cpDmaTagRefe(uint32_t* tag, unsigned quadwords, uint32_t address, int irq, int pce) {
  return WriteTag(tag, quadwords, 0, address, irq, pce);
}
uint32_t* cpDmaTagEnd(uint32_t* tag, unsigned quadwords, int irq, int pce) {
  return WriteTag(tag, quadwords, 7, 0, irq, pce);
}

void cpDmaSetVifDirectHl(uint32_t* tag, unsigned quadwords) {
  tag[2] = 0;
  tag[3] = 0x51000000u + quadwords;
}

void cpDmaSetVifFlushDirectHl(uint32_t* tag, unsigned quadwords) {
  tag[2] = 0x11000000u;
  tag[3] = 0x51000000u + quadwords;
}

bool cpDmaMakeImageTrans(void* dst, uint32_t next, uint32_t pixels, int dbp, int dbw, int psm,
                         int dx, int dy, int width, int height, int mode) {
  constexpr int kQwords = 10;
  void* scratch = cpSprAlloc(kQwords);
  if (!KernelAssert(scratch != nullptr, "false", kSource, __LINE__)) return false;

  const uint32_t area = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  uint32_t imageQwords = 0;
  switch (psm) {
    case 0:
    case 1: imageQwords = area * 4 / 16; break;
    case 2: imageQwords = area * 2 / 16; break;
    case 19: imageQwords = area / 16; break;
    case 20: imageQwords = area / 32; break;
    default: break;
  }

  uint32_t w[kQwords * 4] = {};
  cpDmaTagCnt(&w[0], 6, 0, 0);
  cpDmaSetVifDirectHl(&w[0], 6);
  // GIF tag: four A+D register writes.
  w[4] = 4;
  w[5] = 1u << 28;  // one register descriptor
  w[6] = 0xE;       // A+D
  // BITBLTBUF: destination base, width and pixel format.
  w[9] = (static_cast<uint32_t>(dbp) & 0x3FFF) | (static_cast<uint32_t>(dbw) & 0x3F) << 16 |
         (static_cast<uint32_t>(psm) & 0x3F) << 24;
  w[10] = 0x50;
  // TRXPOS: destination x and y.
  w[13] = (static_cast<uint32_t>(dx) & 0x7FF) | (static_cast<uint32_t>(dy) & 0x7FF) << 16;
  w[14] = 0x51;
  // TRXREG: width and height.
  w[16] = static_cast<uint32_t>(width) & 0xFFF;
  w[17] = static_cast<uint32_t>(height) & 0xFFF;
  w[18] = 0x52;
  // TRXDIR 0: host to local.
  w[22] = 0x53;
  // IMAGE GIF tag over the pixel data, end of packet.
  w[24] = (imageQwords & 0x7FFF) | 0x8000;
  w[25] = 2u << 26;
  if (mode == 0 || mode == 2) {
    cpDmaTagRef(&w[28], imageQwords, pixels, 0, 0);
    cpDmaSetVifDirectHl(&w[28], imageQwords);
    if (next != 0) {
      cpDmaTagNext(&w[32], 0, next, 0, 0);
    } else if (mode == 0) {
      cpDmaTagEnd(&w[32], 0, 0, 0);
    }
  }
  std::memcpy(scratch, w, sizeof w);
  std::memcpy(dst, scratch, sizeof w);
  cpSprFree(kQwords);
  return true;
}

// ---- scratchpad ----

void cpSprReset() {
  KernelStep("cpSprReset");
  gSprFree = SPR_POOL_QWORDS;
  gSprNext = gScratchpad + SPR_POOL_OFFSET;
}

void* cpSprAlloc(unsigned quadwords) {
  if (static_cast<unsigned>(gSprFree) < quadwords) return nullptr;
  void* result = gSprNext;
  gSprNext += 16u * quadwords;
  gSprFree -= static_cast<int>(quadwords);
  return result;
}

void cpSprFree(unsigned quadwords) {
  // Giving back more than was taken would move the pool over the fixed data below it.
  if (!KernelAssert(quadwords <= static_cast<unsigned>(SPR_POOL_QWORDS - gSprFree), "false",
                    kSource, __LINE__)) {
    cpSprReset();
    return;
  }
  gSprNext -= 16u * quadwords;
  gSprFree += static_cast<int>(quadwords);
}

int cpSprFreeCount() { return gSprFree; }
uint8_t* cpSprArea() { return gScratchpad; }
