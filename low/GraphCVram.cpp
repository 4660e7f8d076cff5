/*
 * Keeps the table of texture entries and turns each into a Gs_ texture plus image-transfer packets
 * for the emulated video memory. An entry is allocated, filled in, placed, marked in the page map
 * and uploaded; freeing it reverses this. An upload loads the texture, plans the transfers, takes
 * packet slots from the current buffer half, chains the packets and queues the entry. Slots are
 * handed out in order, so each half must be reset before its frame's first upload. The texture
 * buffer class builds on the same manager and doubles as a bank of CLUT slots.
 */
#include "low/GraphCVram.h"

#include <cstring>
#include <initializer_list>

#include "game/core/GameMemory.h"
#include "gs/GsTexture.h"
#include "low/CPtxManager.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"

CVram gVram;

namespace {

constexpr char SOURCE[] = "low/GraphCVram";
// Type 1 (a packet record) in the top four bits; the entry's 28-bit address is ORed in below it.
constexpr uint32_t QUEUE_PACKET_RECORD = 0x10000000;

// Block positions of the CLUT slots within a page (32-bit page layout).
constexpr uint8_t CLUT4_BLOCKS[32] = {0, 1, 4, 5, 16, 17, 20, 21, 2, 3, 6, 7, 18, 19, 22, 23,
                                      8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31};
constexpr uint8_t CLUT8_BLOCKS[8] = {0, 4, 16, 20, 8, 12, 24, 28};

// Page dimensions in pixels. For an unknown format the outputs stay untouched, so callers must
// test the result first.
bool PageSize(int format, int* width, int* height) {
  switch (format) {
    case 0:
    case 1:
      *width = 64;
      *height = 32;
      return true;
    case 2:
      *width = 64;
      *height = 64;
      return true;
    case 19:
      *width = 128;
      *height = 64;
      return true;
    case 20:
      *width = 128;
      *height = 128;
      return true;
    default:
      return false;
  }
}

// Bytes of `pixels` pixels of a format as transferred: 4, 3, 2, 1 or 1/2 per pixel; -1 otherwise.
int64_t TransferBytes(int format, int64_t pixels) {
  switch (format) {
    case 0: return pixels * 4;
    case 1: return pixels * 3;
    case 2: return pixels * 2;
    case 19: return pixels;
    case 20: return pixels / 2;
    default: return -1;
  }
}

// The linear-order flag is bit 7 of a 16-bit field, so a flagged format is still non-negative and
// only -1 means no CLUT.
bool HasOwnClut(const SVramTex* e) { return e->clutFormat >= 0 && !e->sharedClut; }

}  // namespace

int GraphSizeLog2(int n) {
  if (n <= 2) {
    return 1;
  }
  // Example: n = 100 fails at 2^6 = 64 and stops at 2^7 = 128, giving 7.
  for (int e = 2; e <= 10; ++e) {
    if ((1 << e) >= n) {
      return e;
    }
  }
  return 1;
}

SVramTex* CVram::entry(int index) {
  return index >= 0 && index < VRAM_ENTRY_COUNT ? &GraphArenaVramEntries()[index] : nullptr;
}

void CVram::Init() {
  KernelStep("CVram::Init");
  std::memset(mPageMap, 0, sizeof(mPageMap));
  std::memset(mSlotFlags, 0, sizeof(mSlotFlags));
  mSlotCounts[0] = mSlotCounts[1] = 0;
  std::memset(static_cast<void*>(GraphArenaVramEntries()), 0, sizeof(SVramTex) * VRAM_ENTRY_COUNT);
  std::memset(GraphArenaVramSlots(0), 0, GRAPH_VRAM_SLOT_COUNT * GRAPH_VRAM_SLOT_BYTES);
  std::memset(GraphArenaVramSlots(1), 0, GRAPH_VRAM_SLOT_COUNT * GRAPH_VRAM_SLOT_BYTES);
  // The bounds are copied from the draw environment, which must have them set before this runs.
  mAreaStart = gGraphEnv.textureStart;
  mAreaEnd = gGraphEnv.textureEnd;
  mAreaLimit = mAreaEnd;
  mReserved = 0;
  mAreaSize = mAreaEnd - mAreaStart;
}

bool CVram::SetReserveBlocks(int blocks) {
  KernelStepArg("CVram::SetReserveBlocks", blocks);
  // The argument counts pages, while mReserved and the area bounds count blocks. The new end is
  // worked out from textureEnd, so repeated calls replace the reserve instead of adding to it.
  mReserved = blocks * GRAPH_PAGE_BLOCKS;
  mAreaEnd = gGraphEnv.textureEnd - mReserved;
  mAreaLimit = mAreaEnd;
  mAreaSize = mAreaEnd - mAreaStart;
  gPtxManager.Reset();
  return true;
}

void CVram::Clear() {
  const int areaPages = mAreaSize / GRAPH_PAGE_BLOCKS;
  const int reservedPages = mReserved / GRAPH_PAGE_BLOCKS;
  for (int page = 0; page < VRAM_PAGE_MAP_BYTES; ++page) {
    // Pages of the usable area become free and the reserve behind them gets 255; pages past both
    // keep their value.
    if (page < areaPages) {
      mPageMap[page] = 0;
    } else if (page < areaPages + reservedPages) {
      mPageMap[page] = 255;
    }
  }
  // The Gs_ textures of the dropped entries stay registered; an entry reused later refreshes its own.
  std::memset(static_cast<void*>(GraphArenaVramEntries()), 0, sizeof(SVramTex) * VRAM_ENTRY_COUNT);
}

// Takes the first free entry. Free and Clear zero entries, so all fields but inUse and index start
// at 0, and the caller must set clutFormat to -1 for a picture without a CLUT. Null when the table
// is full.
SVramTex* CVram::AllocEntry() {
  SVramTex* entries = GraphArenaVramEntries();
  for (int i = 0; i < VRAM_ENTRY_COUNT; ++i) {
    if (entries[i].inUse == 0) {
      entries[i].inUse = 1;
      entries[i].index = static_cast<int16_t>(i);
      return &entries[i];
    }
  }
  return nullptr;
}

void CVram::Free(SVramTex* entry) {
  SVramTex* entries = GraphArenaVramEntries();
  const bool inTable = entry != nullptr && entry >= entries && entry < entries + VRAM_ENTRY_COUNT;
  if (!KernelAssert(inTable, "false", SOURCE, __LINE__)) {
    return;
  }
  // In flight means queued (bit 0) with neither bit 2 nor bit 15 set.
  const bool inFlight = (entry->state & 1) && !(entry->state & 4) && !(entry->state & 0x8000);
  KernelAssert(!inFlight, "false", SOURCE, __LINE__);
  // A queued upload of the entry must not mark whatever entry takes its place.
  if (inFlight) cpDmaDropAddress(QUEUE_PACKET_RECORD | GraphAddress(entry));
  // Unmarking reads the entry's base, page counts and level, so it has to come before the memset.
  if (entry->pagesMarked) {
    UnmarkPages(entry);
  }
  Gs_UnloadTexture(reinterpret_cast<GsTextureKey>(entry));
  std::memset(static_cast<void*>(entry), 0, sizeof(SVramTex));
}

int CVram::PageCount(int format, int width, int height) {
  int pageWidth = 0;
  int pageHeight = 0;
  if (!KernelAssert(PageSize(format, &pageWidth, &pageHeight), "false", SOURCE, __LINE__)) {
    return 0;
  }
  // Both sides round up to whole pages: 200 x 100 in format 19 takes 2 x 2 = 4 pages of 128 x 64.
  return ((width + pageWidth - 1) / pageWidth) * ((height + pageHeight - 1) / pageHeight);
}

int CVram::PicturePages(const SVramTex* entry) { return PageCount(entry->pixelFormat, entry->width, entry->height); }

int CVram::ClutPages(const SVramTex* entry) {
  return HasOwnClut(entry) ? PageCount(entry->clutFormat & 0x7F, entry->clutWidth, entry->clutHeight) : 0;
}

int CVram::ClutBytes(const SVramTex* entry) {
  if (entry->clutFormat < 0 || entry->level != 0) {
    return 0;
  }
  // The count follows from the picture format, not from clutCount: a 4-bit picture with a 32-bit
  // CLUT gives 16 * 4 = 64 bytes, an 8-bit one 256 * 4 = 1024.
  const int colours = entry->pixelFormat == 20 ? 16 : 256;
  switch (entry->clutFormat & 0x7F) {
    case 0:
    case 1:
      return colours * 4;
    case 2:
      return colours * 2;
    default:
      KernelAssert(false, "false", SOURCE, __LINE__);
      return 0;
  }
}

int CVram::UploadKindFor(const SVramTex* entry) {
  return entry->clutFormat < 0 || entry->level != 0 || entry->sharedClut ? VRAM_UPLOAD_PICTURE : VRAM_UPLOAD_ALL;
}

bool CVram::Place(SVramTex* entry, bool keepPages) {
  if (!keepPages) {
    entry->pages = static_cast<int16_t>(PicturePages(entry));
  }
  entry->clutPages = static_cast<int16_t>(ClutPages(entry));
  // Every picture starts at the area's first page: the Gs_ textures are keyed by entry, not by base.
  entry->base = static_cast<int16_t>(mAreaStart);
  // An own CLUT follows the picture's last page. A shared one keeps the clutBase that AllocClut
  // gave it.
  if (HasOwnClut(entry)) {
    entry->clutBase = static_cast<int16_t>(entry->base + entry->pages * GRAPH_PAGE_BLOCKS);
  }
  return true;
}

void CVram::SetPages(const SVramTex* entry, uint8_t value) {
  auto mark = [&](int base, int pages) {
    // Map indexes count from the area's first page, while bases are absolute blocks. Pages outside
    // the map are skipped.
    const int first = (base - mAreaStart) / GRAPH_PAGE_BLOCKS;
    for (int page = first; page < first + pages; ++page) {
      if (page >= 0 && page < VRAM_PAGE_MAP_BYTES) {
        mPageMap[page] = value;
      }
    }
  };
  mark(entry->base, entry->pages);
  if (HasOwnClut(entry) && entry->level == 0) {
    mark(entry->clutBase, entry->clutPages);
  }
}

void CVram::MarkPages(SVramTex* entry) {
  SetPages(entry, 1);
  entry->pagesMarked = 1;
}

void CVram::UnmarkPages(SVramTex* entry) {
  SetPages(entry, 0);
  entry->pagesMarked = 0;
}

// Splits a picture into bands of whole rows and appends the CLUT, if asked for, as the last
// transfer. Returns 0 when the picture has no bytes or an unknown format, and then plans no CLUT
// either.
int CVram::PlanTransfers(const SVramTex* entry, int kind, SVramTransfer* out, int max) {
  int n = 0;
  if (kind == VRAM_UPLOAD_ALL || kind == VRAM_UPLOAD_PICTURE) {
    const int64_t rowBytes = TransferBytes(entry->pixelFormat, entry->width);
    const int64_t bytes = rowBytes * entry->height;
    if (rowBytes <= 0 || bytes <= 0) {
      return n;
    }
    // Example: a 512 x 512 32-bit picture has 2048 bytes a row and 1,048,576 in all, so it needs 3
    // chunks of 0x70000 / 2048 = 224 rows: 224, 224 and the remaining 64.
    const int64_t chunks = (bytes + VRAM_TRANSFER_BYTES - 1) / VRAM_TRANSFER_BYTES;
    const int64_t rows = chunks == 1 ? entry->height : VRAM_TRANSFER_BYTES / rowBytes;
    if (chunks > max || rows <= 0) {
      return -1;
    }
    for (int64_t i = 0; i < chunks; ++i) {
      const int64_t y = i * rows;
      out[n++] = SVramTransfer{entry->pixels + y * rowBytes, entry->base, entry->bufferWidth, entry->pixelFormat,
                               static_cast<int>(y), entry->width,
                               static_cast<int>(i + 1 == chunks ? entry->height - y : rows)};
    }
  }
  if ((kind == VRAM_UPLOAD_ALL || kind == VRAM_UPLOAD_CLUT) && entry->clutFormat >= 0) {
    if (n >= max) {
      return -1;
    }
    out[n++] = SVramTransfer{entry->clut, entry->clutBase, 1, entry->clutFormat & 0x7F, 0,
                             entry->clutWidth, entry->clutHeight};
  }
  return n;
}

// The bands of a picture share its base block, so a band's place is given by the destination row
// t.y.
void CVram::MakeTransfer(uint8_t* slot, const uint8_t* next, const SVramTransfer& t) {
  // Pixels outside the emulated memory (a file loaded elsewhere) get address 0; nothing on
  // this host follows the packet's reference to them.
  cpDmaMakeImageTrans(slot, GraphAddress(next), GraphAddress(t.pixels), t.base, t.bufferWidth, t.pixelFormat, 0, t.y,
                      t.width, t.height, 0);
}

uint8_t* CVram::TakeTransferSlot() {
  const int half = gGraphEnv.bufferIndex & 1;
  if (mSlotCounts[half] >= static_cast<int>(GRAPH_VRAM_SLOT_COUNT)) {
    return nullptr;
  }
  const int slot = mSlotCounts[half]++;
  mSlotFlags[half][slot] = 1;
  return GraphArenaVramSlots(half) + slot * GRAPH_VRAM_SLOT_BYTES;
}

// Empties the current half only, leaving the other half's packets alone. Call it after bufferIndex
// has changed and before the frame's first upload, or slots already filled in this frame are
// handed out again.
void CVram::ResetTransferSlots() {
  KernelStep("CVram::ResetTransferSlots");
  const int half = gGraphEnv.bufferIndex & 1;
  mSlotCounts[half] = 0;
  std::memset(mSlotFlags[half], 0, sizeof(mSlotFlags[half]));
}

bool CVram::Upload(SVramTex* entry, int kind) {
  entry->state = 0;
  entry->uploadKind = kind;
  entry->firstTransfer = 0;
  entry->transferCount = 0;
  if (entry->level == 0) {
    Gs_LoadTextureFromSVRAM(entry);
  }

  // The transfer packets are built only when every one of them has a slot this frame; the
  // picture reaches the screen through the Gs_ texture either way.
  const int half = gGraphEnv.bufferIndex & 1;
  const int freeSlots = static_cast<int>(GRAPH_VRAM_SLOT_COUNT) - mSlotCounts[half];
  SVramTransfer transfers[GRAPH_VRAM_SLOT_COUNT];
  // Passing the free slot count as the maximum means that a plan that fits can take all its slots
  // below without getting null. A plan that does not fit takes none.
  const int n = PlanTransfers(entry, kind, transfers, freeSlots);
  if (n <= 0) {
    return true;
  }
  uint8_t* slots[GRAPH_VRAM_SLOT_COUNT];
  // All slots are taken before any packet is written, because each packet needs the address of the
  // one after it.
  for (int i = 0; i < n; ++i) {
    slots[i] = TakeTransferSlot();
  }
  for (int i = 0; i < n; ++i) {
    MakeTransfer(slots[i], i + 1 < n ? slots[i + 1] : nullptr, transfers[i]);
  }
  // This field is the record's chain word at byte 40, so it is filled in before the entry is
  // queued.
  entry->firstTransfer = GraphAddress(slots[0]);
  entry->transferCount = n;
  cpDmaAddQueue(QUEUE_PACKET_RECORD | GraphAddress(entry), 1);
  return true;
}

// A failed entry does not stop the rest; the result is false if at least one failed. Null entries
// are skipped.
bool CVram::UploadTable(SPtxTable* table) {
  bool ok = true;
  const int total = table->pictureCount * table->levels;
  for (int i = 0; i < total && i < PTX_TABLE_ENTRIES; ++i) {
    SVramTex* entry = table->entries[i];
    if (entry != nullptr && !Upload(entry, UploadKindFor(entry))) {
      ok = false;
    }
  }
  return ok;
}

// Entries must come from the manager's table: Free asserts on a free-standing one, such as
// MakeScreenTable may be given.
void CVram::FreeTable(SPtxTable* table) {
  const int total = table->pictureCount * table->levels;
  for (int i = 0; i < total && i < PTX_TABLE_ENTRIES; ++i) {
    if (table->entries[i] != nullptr) {
      Free(table->entries[i]);
    }
  }
  for (SVramTex*& entry : table->entries) {
    entry = nullptr;
  }
  table->pictureCount = 0;
  table->levels = 0;
}

// Gives an indexed picture its CLUT address in the bank's page for its format. A clutSlot of -1
// draws the next unused slot, and false means the bank is full; another value is used as it is.
// Pictures of other formats pass through unchanged.
bool CVram::AllocClut(SVramTex* entry, SVramClutBank* bank) {
  if (entry->pixelFormat == 19) {
    if (!KernelAssert(bank->page8 != nullptr, "false", SOURCE, __LINE__)) {
      return false;
    }
    int slot = entry->clutSlot;
    if (slot == -1) {
      if (bank->next8 >= bank->limit8) {
        return false;
      }
      slot = bank->next8++;
    }
    entry->clutSlot = static_cast<int16_t>(slot);
    // Eight slots fill a page: slot 10 lies in the second page (10 / 8 = 1) at block
    // CLUT8_BLOCKS[2] = 16.
    entry->clutBase = static_cast<int16_t>(bank->page8->base + (slot / 8) * GRAPH_PAGE_BLOCKS + CLUT8_BLOCKS[slot % 8]);
  } else if (entry->pixelFormat == 20) {
    if (!KernelAssert(bank->page4 != nullptr, "false", SOURCE, __LINE__)) {
      return false;
    }
    int slot = entry->clutSlot;
    if (slot == -1) {
      if (bank->next4 >= bank->limit4) {
        return false;
      }
      slot = bank->next4++;
    }
    entry->clutSlot = static_cast<int16_t>(slot);
    // Here 32 slots fill a page: slot 37 lies in the second page at block CLUT4_BLOCKS[5] = 17.
    entry->clutBase = static_cast<int16_t>(bank->page4->base + (slot / 32) * GRAPH_PAGE_BLOCKS + CLUT4_BLOCKS[slot % 32]);
  }
  return true;
}

// Describes the screen itself as a one-picture table. The table keeps a pointer to the caller's
// entry, which must therefore outlive it.
void CVram::MakeScreenTable(SPtxTable* table, SVramTex* entry) {
  std::memset(static_cast<void*>(entry), 0, sizeof(SVramTex));
  entry->inUse = -1;
  entry->index = -1;
  entry->pixelFormat = 1;
  entry->width = static_cast<int16_t>(gGraphEnv.width);
  entry->height = static_cast<int16_t>(gGraphEnv.height);
  entry->bufferWidth = static_cast<int16_t>(gGraphEnv.width / 64);
  entry->base = static_cast<int16_t>(gGraphEnv.bufferMode == 2 ? gGraphEnv.textureStart : gGraphEnv.workBase);
  entry->pages = static_cast<int16_t>(PicturePages(entry));
  // Needed after the memset, since 0 would mean a 32-bit CLUT.
  entry->clutFormat = -1;
  *table = SPtxTable{};
  table->entries[0] = entry;
  table->pictureCount = 1;
  table->levels = 1;
}

// Release an existing pair before calling this again, because the bank's pointers are overwritten.
bool CVramTexBuf::Create(int first, int second) {
  const int sizes[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    if (sizes[k] <= 0) {
      continue;
    }
    // The first texture is ceil(size / 8) x 32 rows high, the second ceil(size / 32) x 32.
    const int64_t divisor = k == 0 ? 8 : 32;
    // Each 32 rows of 64 pixels make one 32-bit page. A first size of 20 gives 3 pages, or 96
    // rows; a second size of 20 gives 1 page, or 32 rows.
    const int64_t height = (sizes[k] + divisor - 1) / divisor * 32;
    SVramTex* e = gVram.AllocEntry();
    if (e == nullptr || !KernelAssert(height <= 0x7FFF, "false", SOURCE, __LINE__)) {
      if (e != nullptr) {
        gVram.Free(e);
      }
      Release();
      return false;
    }
    e->pixelFormat = 0;
    e->bufferWidth = 1;
    e->width = 64;
    e->height = static_cast<int16_t>(height);
    e->clutFormat = -1;
    e->level = 0;
    // The 8-bit CLUT page holds 8 slots per page, the 4-bit one 32: the size is the slot limit.
    if (k == 0) {
      // Once the bank holds the entry, Release can give it back, so later failures need no Free of
      // their own.
      mBank.page8 = e;
      mBank.limit8 = static_cast<int16_t>(sizes[k]);
    } else {
      mBank.page4 = e;
      mBank.limit4 = static_cast<int16_t>(sizes[k]);
    }
    if (!KernelAssert(gVram.Place(e, false), "false", SOURCE, __LINE__)) {
      Release();
      return false;
    }
    gVram.MarkPages(e);
    const unsigned bytes = static_cast<unsigned>(64 * height * 4);
    auto* image = static_cast<uint8_t*>(MemAlloc(&mFrames[k], bytes, -1));
    if (!KernelAssert(image != nullptr, "false", SOURCE, __LINE__)) {
      Release();
      return false;
    }
    std::memset(image, 0, bytes);
    e->pixels = image;
  }
  return true;
}

// The entries go first, as their pixels point into the frames freed after them. Clearing the bank
// also restarts its slot numbering and keeps a second call from freeing the entries again.
void CVramTexBuf::Release() {
  for (SVramTex* e : {mBank.page8, mBank.page4}) {
    if (e != nullptr) {
      gVram.Free(e);
    }
  }
  for (CHeapFrame& frame : mFrames) {
    MemFree(&frame);
  }
  mBank = SVramClutBank{};
}

void CVramTexBuf::Upload() {
  for (SVramTex* e : {mBank.page8, mBank.page4}) {
    if (e != nullptr) {
      gVram.Upload(e, VRAM_UPLOAD_PICTURE);
    }
  }
}
