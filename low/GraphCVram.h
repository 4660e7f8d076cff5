#pragma once
// The texture manager: a table of 1024 texture entries describing pictures in terms of the
// emulated video memory, their nominal placement in the texture area, their upload to the
// Gs_ layer (keyed by the entry's address) and the per-frame image-transfer packets.
#include <cstddef>
#include <cstdint>

#include "low/KernelCHeapFrame.h"

// A texture entry. Bytes 40 (the first transfer packet) and 48 (the transfer state) are where
// the DMA queue reads and writes a queued packet record, so they keep those offsets.
struct SVramTex {
  int16_t inUse;          // 0: 1 taken from the table, -1 free-standing
  int16_t index;          // 2: number in the table, -1 free-standing
  int16_t pixelFormat;    // 4: 0 32-bit, 1 24-bit, 2 16-bit, 19 8-bit indexed, 20 4-bit indexed
  int16_t base;           // 6: base block
  int16_t bufferWidth;    // 8: in 64-pixel units
  int16_t width;          // 10
  int16_t height;         // 12
  int16_t pages;          // 14
  const uint8_t* pixels;  // 16
  int16_t sharedClut;     // 24: 1 when the CLUT lives in a CLUT bank
  int16_t clutSlot;       // 26: -1 takes the bank's next free slot
  int16_t clutFormat;     // 28: 0 32-bit, 1 24-bit, 2 16-bit, -1 none; bit 7: colours in linear order
  int16_t clutBase;       // 30
  int16_t clutCount;      // 32
  int16_t clutWidth;      // 34
  int16_t clutHeight;     // 36
  int16_t clutPages;      // 38
  uint32_t firstTransfer; // 40: address of the first transfer packet of the last upload
  int32_t transferCount;  // 44
  int32_t state;          // 48: bit 0 queued, bit 2 transferred
  int32_t uploadKind;     // 52: 0 picture and CLUT, 1 picture only, 2 CLUT only
  int16_t level;          // 56: mipmap level
  uint8_t pagesMarked;    // 58
  const uint8_t* clut;    // 64
};
static_assert(offsetof(SVramTex, firstTransfer) == 40);
static_assert(offsetof(SVramTex, state) == 48);
static_assert(sizeof(SVramTex) == 72);

// CLUTs kept apart from their pictures: a page of 8-bit CLUTs and a page of 4-bit CLUTs.
struct SVramClutBank {
  SVramTex* page8;
  SVramTex* page4;
  int16_t next8;
  int16_t next4;
  int16_t limit8;
  int16_t limit4;
};

// One image transfer: rows y .. y + height - 1 of a picture (or a whole CLUT).
struct SVramTransfer {
  const uint8_t* pixels;
  int base;
  int bufferWidth;
  int pixelFormat;
  int y;
  int width;
  int height;
};

struct SPtxTable;

constexpr int VRAM_ENTRY_COUNT = 1024;
constexpr int VRAM_TRANSFER_BYTES = 0x70000;
constexpr int VRAM_PAGE_MAP_BYTES = 16384 / 32;

enum : int {
  VRAM_UPLOAD_ALL = 0,
  VRAM_UPLOAD_PICTURE = 1,
  VRAM_UPLOAD_CLUT = 2,
};

class CVram {
 public:
  void Init();
  bool SetReserveBlocks(int blocks);
  void Clear();

  SVramTex* AllocEntry();
  void Free(SVramTex* entry);
  bool Place(SVramTex* entry, bool keepPages);
  void MarkPages(SVramTex* entry);
  void UnmarkPages(SVramTex* entry);
  bool Upload(SVramTex* entry, int kind);
  uint8_t* TakeTransferSlot();
  void ResetTransferSlots();
  bool UploadTable(SPtxTable* table);
  void FreeTable(SPtxTable* table);
  bool AllocClut(SVramTex* entry, SVramClutBank* bank);
  void MakeScreenTable(SPtxTable* table, SVramTex* entry);

  static int PageCount(int format, int width, int height);
  static int PicturePages(const SVramTex* entry);
  static int ClutPages(const SVramTex* entry);
  static int ClutBytes(const SVramTex* entry);
  // Kind 1 for an entry without a CLUT of its own or for a mipmap level, else kind 0.
  static int UploadKindFor(const SVramTex* entry);
  // The transfers of an upload of the given kind, at most max of them; -1 when there are more.
  static int PlanTransfers(const SVramTex* entry, int kind, SVramTransfer* out, int max);
  // Writes one 160-byte image-transfer packet, chained on to `next`.
  static void MakeTransfer(uint8_t* slot, const uint8_t* next, const SVramTransfer& transfer);

  int areaStart() const { return mAreaStart; }
  int areaLimit() const { return mAreaLimit; }
  int areaEnd() const { return mAreaEnd; }
  int reserved() const { return mReserved; }
  int areaSize() const { return mAreaSize; }
  int slotCount(int half) const { return mSlotCounts[half & 1]; }
  uint8_t pageMap(int page) const { return page >= 0 && page < VRAM_PAGE_MAP_BYTES ? mPageMap[page] : 0; }
  SVramTex* entry(int index);

 private:
  void SetPages(const SVramTex* entry, uint8_t value);

  uint8_t mPageMap[VRAM_PAGE_MAP_BYTES];
  uint8_t mSlotFlags[2][128];
  int32_t mSlotCounts[2];
  int32_t mAreaStart;
  int32_t mAreaLimit;
  int32_t mAreaEnd;
  int32_t mReserved;
  int32_t mAreaSize;
};

extern CVram gVram;

// A pair of 64-pixel-wide 32-bit textures whose images live in system memory, for pictures
// built by the program every frame. The pair is also a CLUT bank: the first texture is the page
// of 8-bit CLUTs and the second the page of 4-bit CLUTs, with the requested sizes as the limits
// of their slots, so pictures loaded with the bank keep their CLUTs in these textures.
class CVramTexBuf {
 public:
  // Sizes of 0 or less leave that texture out. False when an entry or the memory for an image
  // cannot be had; what was taken is given back.
  bool Create(int first, int second);
  void Release();
  void Upload();

  SVramTex* texture(int i) const { return (i & 1) == 0 ? mBank.page8 : mBank.page4; }
  int size(int i) const { return (i & 1) == 0 ? mBank.limit8 : mBank.limit4; }
  constexpr SVramClutBank* bank() { return &mBank; }

 private:
  SVramClutBank mBank = {};
  CHeapFrame mFrames[2];
};

// 1 for n <= 2, else the smallest e in 2..10 with 2^e >= n; 1 above 1024.
int GraphSizeLog2(int n);
