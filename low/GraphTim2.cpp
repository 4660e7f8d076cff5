/*
 * Reads TIM2 and CLT2 images, and PTX packages of them, and turns them into video memory entries.
 * Tim2GetInfo checks a file against its byte size and fills an STim2Info whose pointers lead into
 * the file itself. From there Tim2LoadPicture takes and places one gVram entry per mipmap level,
 * or DescribeEntry fills an entry owned by the caller without taking video memory. gLastEntries
 * and gLastCount hold the levels of the latest load, so they have to be read before the next one.
 * PtxReader walks packages for the functions that load, describe or recolour them, and
 * GraphCheckPicture separately validates the header of an ipum stream.
 */
#include "low/GraphTim2.h"

#include <algorithm>
#include <cstring>

#include "low/CPtxManager.h"
#include "low/GraphCVram.h"
#include "low/IpuStream.h"
#include "low/KernelAssert.h"
#include "low/LittleEndian.h"

namespace {

constexpr char SOURCE[] = "low/GraphTim2";

// File header (16 bytes): 0 magic, 4 version, 5 alignment (0: picture header at 16, else at 128),
// 6 u16 picture count, 8 reserved.
constexpr uint32_t FILE_HEADER_BYTES = 16;
// Picture header (48 bytes): 0 u32 total size, 4 u32 CLUT size, 8 u32 image size, 12 u16 header
// size, 14 u16 CLUT colours, 16 format, 17 level count, 18 CLUT type, 19 image type, 20 u16 width,
// 22 u16 height, 24 u64 TEX0, 32 u64 TEX1, 40 u32 TEXA/FBA/PABE, 44 u32 TEXCLUT.
constexpr uint32_t PICTURE_HEADER_BYTES = 48;
// Mipmap header (32 bytes at 48): u64 MIPTBP1, u64 MIPTBP2, 4 x u32 level sizes.
constexpr uint32_t MIPMAP_HEADER_BYTES = 80;

// The levels of the latest Tim2LoadPicture, base level first; the first gLastCount slots are
// valid.
SVramTex* gLastEntries[TIM2_MAX_LEVELS];
int gLastCount = 0;

// Bytes of a picture that the texture upload and the Gs_ decoder read: a 24-bit picture is
// decoded as 32-bit words, a 4-bit one two pixels to the byte.
int64_t PictureBytes(int psm, int64_t width, int64_t height) {
  const int64_t pixels = width * height;
  switch (psm) {
    case 0:
    case 1: return pixels * 4;
    case 2: return pixels * 2;
    case 19: return pixels;
    case 20: return (pixels + 1) / 2;
    default: return -1;
  }
}

// Bytes of a CLUT that its transfer and the Gs_ decoder read.
int64_t ClutBytesRead(const STim2Info& info) {
  const int64_t perColour = info.clutFormat == 2 ? 2 : 4;
  const int64_t indexed = info.pixelFormat == 19 ? 256 : (info.pixelFormat == 20 ? 16 : 0);
  const int64_t transfer = static_cast<int64_t>(info.clutWidth) * info.clutHeight * perColour;
  return std::max(indexed * perColour, transfer);
}

// Always returns false, which is also the 0 that the int functions return on failure.
bool Refuse(int line) {
  KernelAssert(false, "false", SOURCE, line);
  return false;
}

// Gives back a partly loaded picture. The count drops to 0, so a second call frees nothing.
void FreeLast() {
  for (int i = 0; i < gLastCount; ++i) {
    gVram.Free(gLastEntries[i]);
    gLastEntries[i] = nullptr;
  }
  gLastCount = 0;
}

// Fills a free-standing entry from a picture's info; the CLUT (if any) follows at clutBase.
void DescribeEntry(const STim2Info& info, SVramTex* entry, int index, int base, bool clutAfterPicture) {
  std::memset(static_cast<void*>(entry), 0, sizeof(SVramTex));
  entry->inUse = -1;
  entry->index = static_cast<int16_t>(index);
  entry->pixelFormat = static_cast<int16_t>(info.pixelFormat);
  entry->bufferWidth = static_cast<int16_t>(info.bufferWidth);
  entry->width = static_cast<int16_t>(info.width);
  entry->height = static_cast<int16_t>(info.height);
  entry->pixels = info.image;
  entry->base = static_cast<int16_t>(base);
  // PicturePages works from the entry, so its format and sizes have to be filled in first.
  entry->pages = static_cast<int16_t>(CVram::PicturePages(entry));
  if (info.clut != nullptr && info.clutFormat >= 0) {
    entry->clutFormat = static_cast<int16_t>(info.clutFormat);
    entry->clutCount = 1;
    entry->clutWidth = static_cast<int16_t>(info.clutWidth);
    entry->clutHeight = static_cast<int16_t>(info.clutHeight);
    entry->clut = info.clut;
    entry->sharedClut = 0;
    entry->clutSlot = 0;
    entry->clutPages = 1;
    // A page is 32 blocks: a picture of 8 pages at base 0 puts its CLUT at block 256.
    entry->clutBase = static_cast<int16_t>(clutAfterPicture ? base + entry->pages * 32 : 0);
  } else {
    entry->clutFormat = -1;
  }
}

// Walks the pictures of a PTX package: a picture count, a size per picture, pictures from 2048.
class PtxReader {
 public:
  PtxReader(const void* package, uint32_t size) : data_(static_cast<const uint8_t*>(package)), size_(size) {}

  // False when the size table does not fit before the first picture or in the package.
  bool Open() {
    if (data_ == nullptr || size_ < 4) {
      return false;
    }
    const int32_t count = static_cast<int32_t>(ReadU32LE(data_));
    count_ = count < 1 ? 0 : count;
    const uint64_t tableEnd = 4 + 4 * static_cast<uint64_t>(count_);
    return count_ == 0 || (tableEnd <= PTX_PICTURE_START && tableEnd <= size_);
  }

  int count() const { return count_; }

  // The next picture's bytes, or null when it lies outside the package.
  uint8_t* Next(uint32_t* length) {
    if (index_ >= count_) {
      return nullptr;
    }
    const int32_t bytes = static_cast<int32_t>(ReadU32LE(data_ + 4 + 4 * index_));
    ++index_;
    // The offset is compared with the size first, because the unsigned subtraction after it would
    // otherwise wrap.
    if (bytes <= 0 || offset_ > size_ || static_cast<uint32_t>(bytes) > size_ - offset_) {
      return nullptr;
    }
    // The constness is dropped because STim2Info carries writable pointers, through which
    // Tim2FillColor changes the package in place.
    uint8_t* picture = const_cast<uint8_t*>(data_) + offset_;
    offset_ += static_cast<uint32_t>(bytes);
    *length = static_cast<uint32_t>(bytes);
    return picture;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  int count_ = 0;
  int index_ = 0;
  // Pictures follow one another without gaps, so the place of one is known only after the sizes
  // before it have been added up.
  uint32_t offset_ = PTX_PICTURE_START;
};

}  // namespace

// Maps a TIM2 type code to the GS storage format: 16, 24 and 32 bits give 2, 1 and 0, while 4-bit
// and 8-bit indices give 20 and 19.
int Tim2PixelFormat(int code) {
  switch (code) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 0;
    case 4: return 20;
    case 5: return 19;
    default:
      KernelAssert(false, "false", SOURCE, 660);
      return -1;
  }
}

// Offsets and sizes are checked against the file before the data behind them is used. On failure
// info may be partly filled, so it counts only when the result is 1.
int Tim2GetInfo(void* file, uint32_t size, STim2Info* info) {
  *info = STim2Info{};
  info->clutFormat = -1;
  auto* f = static_cast<uint8_t*>(file);
  if (f == nullptr || size < FILE_HEADER_BYTES) {
    return Refuse(92);
  }
  const bool picture = std::memcmp(f, "TIM2", 4) == 0;
  if (!picture && std::memcmp(f, "CLT2", 4) != 0) {
    return Refuse(92);
  }
  const uint32_t headerOffset = f[5] == 0 ? FILE_HEADER_BYTES : 128;
  if (size < headerOffset + PICTURE_HEADER_BYTES) {
    return Refuse(__LINE__);
  }
  uint8_t* h = f + headerOffset;
  info->clutSize = ReadU32LE(h + 4);
  info->imageSize = ReadU32LE(h + 8);
  const uint32_t headerSize = ReadU16LE(h + 12);
  info->clutColours = ReadU16LE(h + 14);
  info->levels = h[17];
  const int clutType = h[18];
  const int imageType = h[19];
  info->width = ReadU16LE(h + 20);
  info->height = ReadU16LE(h + 22);
  // Bit 55 of TEX0 is CSM, the CLUT storage mode.
  info->clutStorageMode = static_cast<int>((ReadU64LE(h + 24) >> 55) & 1);

  uint32_t defaultSize = PICTURE_HEADER_BYTES;
  if (picture && info->levels >= 2) {
    if (size < headerOffset + MIPMAP_HEADER_BYTES) {
      return Refuse(__LINE__);
    }
    const uint64_t miptbp1 = ReadU64LE(h + 48);
    for (int i = 0; i < 3; ++i) {
      // MIPTBP1 packs three levels of 20 bits each: a 14-bit base, then a 6-bit buffer width that
      // is skipped here.
      info->levelBase[i] = static_cast<uint32_t>((miptbp1 >> (20 * i)) & 0x3FFF);
    }
    for (int i = 0; i < 4; ++i) {
      info->levelSize[i] = ReadU32LE(h + 64 + 4 * i);
    }
    defaultSize = MIPMAP_HEADER_BYTES;
  }
  // The entry list holds four levels; a picture needs at least one.
  if (info->levels < 1 || info->levels > TIM2_MAX_LEVELS) {
    return Refuse(__LINE__);
  }

  // A header size below the minimum is raised to it, so the image never overlaps the header
  // fields. With the picture header at 16 and a size of 48 the image starts at 64. The 64-bit sum
  // keeps a large imageSize from wrapping past the check.
  const uint64_t imageOffset = headerOffset + std::max(defaultSize, headerSize);
  if (imageOffset + info->imageSize > size) {
    return Refuse(__LINE__);
  }
  info->pixelFormat = Tim2PixelFormat(imageType);
  // Texture entries keep sizes in signed 16-bit fields.
  if (info->width > 0x7FFF || info->height > 0x7FFF ||
      (picture && (info->pixelFormat < 0 || info->width == 0 || info->height == 0))) {
    return Refuse(__LINE__);
  }
  // Rounds up to units of 64 pixels: width 64 gives 1, width 65 gives 2.
  info->bufferWidth = ((info->width - 1) >> 6) + 1;
  if (info->imageSize > 0) {
    info->image = f + imageOffset;
    // Every level's pixels lie inside the image: level i follows level i - 1's size.
    uint64_t levelOffset = 0;
    for (int i = 0; i < info->levels; ++i) {
      // A 64 x 64 picture of 8 bits needs 4096 bytes for level 0 and 1024 for level 1, the latter
      // counted from levelSize[0]. Tim2LoadPicture steps its pixel pointers by the same sizes and
      // relies on this check.
      const int64_t need = PictureBytes(info->pixelFormat, info->width >> i, info->height >> i);
      if (need < 0 || levelOffset + static_cast<uint64_t>(need) > info->imageSize) {
        return Refuse(__LINE__);
      }
      levelOffset += info->levelSize[i];
    }
  }

  if (info->clutSize > 0) {
    const uint64_t clutOffset = imageOffset + info->imageSize;
    if (clutOffset + info->clutSize > size) {
      return Refuse(__LINE__);
    }
    info->clut = f + clutOffset;
    info->clutFormat = Tim2PixelFormat(clutType);
    info->clutCount = 1;
    // The CLUT becomes a transfer rectangle: 256 colours for 8-bit indices give 16 x 16, and 16
    // colours for 4-bit indices give 8 x 2.
    if (info->pixelFormat == 19) {
      info->clutWidth = 16;
      info->clutHeight = (info->clutColours >> 8) * 16;
    } else if (info->pixelFormat == 20) {
      info->clutWidth = 8;
      info->clutHeight = (info->clutColours >> 4) * 2;
    }
    // The stored bytes have to cover what is read later, not just the declared colour count.
    if (info->clutFormat >= 0 && ClutBytesRead(*info) > info->clutSize) {
      return Refuse(__LINE__);
    }
  }
  return 1;
}

int Tim2LastEntryCount() { return gLastCount; }
SVramTex* Tim2LastEntry(int level) { return level >= 0 && level < gLastCount ? gLastEntries[level] : nullptr; }

// Returns 1 with all levels placed and listed in gLastEntries, or 0 after giving back the levels
// taken so far. Nothing is uploaded here.
int Tim2LoadPicture(STim2Info* info, int clutSlot, SVramClutBank* bank) {
  // Only forgets the previous picture's entries without freeing them, since they now belong to
  // whoever loaded them.
  gLastCount = 0;
  const int levels = std::min(info->levels, TIM2_MAX_LEVELS);
  for (int i = 0; i < levels; ++i) {
    SVramTex* e = gVram.AllocEntry();
    if (e == nullptr) {
      KernelAssert(false, "false", SOURCE, 221);
      FreeLast();
      return 0;
    }
    // Recorded before it is filled, so FreeLast also covers this entry if a later step fails.
    gLastEntries[gLastCount++] = e;
    e->pixelFormat = static_cast<int16_t>(info->pixelFormat);
    e->level = static_cast<int16_t>(i);
    if (i == 0) {
      e->bufferWidth = static_cast<int16_t>(info->bufferWidth);
      e->width = static_cast<int16_t>(info->width);
      e->height = static_cast<int16_t>(info->height);
      e->pixels = info->image;
    } else {
      const SVramTex* previous = gLastEntries[i - 1];
      // A level narrower than 64 pixels still needs a buffer width of one unit, where the shift
      // alone would give 0.
      e->bufferWidth = static_cast<int16_t>(std::max(info->bufferWidth >> i, 1));
      e->width = static_cast<int16_t>(info->width >> i);
      e->height = static_cast<int16_t>(info->height >> i);
      e->pixels = previous->pixels ? previous->pixels + info->levelSize[i - 1] : nullptr;
    }

    if (info->clut == nullptr || info->clutFormat < 0) {
      e->clutFormat = -1;
    } else if (i == 0) {
      e->clutFormat = static_cast<int16_t>(info->clutFormat);
      e->sharedClut = bank != nullptr ? 1 : 0;
      e->clutSlot = static_cast<int16_t>(clutSlot);
      e->clutCount = static_cast<int16_t>(info->clutCount);
      e->clutWidth = static_cast<int16_t>(info->clutWidth);
      e->clutHeight = static_cast<int16_t>(info->clutHeight);
      e->clut = info->clut;
      // Only the base level takes room from the bank; the smaller levels merely refer to its CLUT.
      if (bank != nullptr && !gVram.AllocClut(e, bank)) {
        KernelAssert(false, "false", SOURCE, 288);
        FreeLast();
        return 0;
      }
    } else {
      e->clutFormat = static_cast<int16_t>(info->clutFormat);
      e->clut = info->clut;
    }

    if (!gVram.Place(e, false)) {
      FreeLast();
      return 0;
    }
    if (i > 0 && e->clutFormat >= 0) {
      // The base level finished its own pass through this loop earlier, so its clutBase is settled
      // by now.
      e->clutBase = gLastEntries[0]->clutBase;  // mipmap levels use the base level's CLUT
    }
    gVram.MarkPages(e);
  }
  return 1;
}

// All levels get their place before the first upload, so a picture that does not fit sends no
// data. Returns the base level's entry; the other levels can be reached through Tim2LastEntry
// until the next load.
SVramTex* Tim2UploadPicture(STim2Info* info, int clutSlot, SVramClutBank* bank) {
  if (!Tim2LoadPicture(info, clutSlot, bank)) {
    KernelAssert(false, "false", SOURCE, 341);
    return nullptr;
  }
  for (int i = 0; i < gLastCount; ++i) {
    if (!gVram.Upload(gLastEntries[i], CVram::UploadKindFor(gLastEntries[i]))) {
      KernelAssert(false, "false", SOURCE, 358);
      return nullptr;
    }
  }
  return gLastEntries[0];
}

// Loads without a CLUT bank, so the entry's CLUT is not marked as shared. Returns null on failure.
SVramTex* Tim2LoadTexture(void* file, uint32_t size) {
  STim2Info info;
  SVramTex* entry = nullptr;
  if (Tim2GetInfo(file, size, &info)) {
    entry = Tim2UploadPicture(&info, -1, nullptr);
  }
  KernelAssert(entry != nullptr, "false", SOURCE, 399);
  return entry;
}

SVramTex* Tim2LoadTextureEx(void* file, uint32_t size, SVramClutBank* bank, int clutSlot) {
  STim2Info info;
  SVramTex* entry = nullptr;
  if (Tim2GetInfo(file, size, &info)) {
    entry = Tim2UploadPicture(&info, clutSlot, bank);
  }
  KernelAssert(entry != nullptr, "false", SOURCE, 431);
  return entry;
}

// Fills the caller's entry for a picture at the given base, with the CLUT in the pages right after
// it. No gVram entry is taken.
int Tim2SetupEntry(const void* file, uint32_t size, SVramTex* entry, int base) {
  STim2Info info;
  if (!Tim2GetInfo(const_cast<void*>(file), size, &info)) {
    KernelAssert(false, "false", SOURCE, 851);
    return 0;
  }
  DescribeEntry(info, entry, -1, base, true);
  return 1;
}

// Entries are written as the walk goes on, so a failure can leave the first ones filled, while
// counts is written only on success. An empty package gives the counts 0 and -1.
int Tim2DescribePackage(const void* package, uint32_t size, SVramTex* entries, int maxEntries, int* counts) {
  PtxReader reader(package, size);
  if (!reader.Open() || reader.count() > maxEntries) {
    return Refuse(__LINE__);
  }
  int largestLevels = -1;
  for (int i = 0; i < reader.count(); ++i) {
    uint32_t length = 0;
    uint8_t* picture = reader.Next(&length);
    STim2Info info;
    if (picture == nullptr || !Tim2GetInfo(picture, length, &info)) {
      KernelAssert(false, "false", SOURCE, 772);
      return 0;
    }
    DescribeEntry(info, &entries[i], i, 0, false);
    largestLevels = std::max(largestLevels, info.levels);
  }
  counts[0] = reader.count();
  counts[1] = largestLevels;
  return 1;
}

// Failure is -1 here because 0 is the valid result for an empty package.
int Tim2GetPackageInfo(const void* package, uint32_t size, STim2Info* infos, int maxPictures) {
  PtxReader reader(package, size);
  if (!reader.Open() || reader.count() > maxPictures) {
    Refuse(__LINE__);
    return -1;
  }
  for (int i = 0; i < reader.count(); ++i) {
    uint32_t length = 0;
    uint8_t* picture = reader.Next(&length);
    if (picture == nullptr || !Tim2GetInfo(picture, length, &infos[i])) {
      Refuse(__LINE__);
      return -1;
    }
  }
  return reader.count();
}

// Recolours one picture, or the whole package when picture is negative. The CLUT is changed if
// there is one, otherwise the pixels. Pictures are handled in order, so a bad one makes the call
// fail after earlier ones have already been changed.
int Tim2FillColor(void* package, uint32_t size, int withAlpha, uint32_t colour, int picture) {
  PtxReader reader(package, size);
  if (!reader.Open()) {
    return Refuse(__LINE__);
  }
  if (picture >= reader.count()) {
    KernelAssert(false, "false", SOURCE, 914);
    return 0;
  }
  for (int i = 0; i < reader.count(); ++i) {
    uint32_t length = 0;
    uint8_t* data = reader.Next(&length);
    STim2Info info;
    if (data == nullptr || !Tim2GetInfo(data, length, &info)) {
      return Refuse(__LINE__);
    }
    // The other pictures are still walked and checked, because a picture's offset depends on the
    // sizes before it.
    if (picture >= 0 && i != picture) {
      continue;
    }
    // Each colour or pixel is a 4-byte word; only whole words inside the data are written.
    uint8_t* target = info.clut ? info.clut : info.image;
    uint64_t words = 0;
    if (info.clut != nullptr) {
      words = std::min<uint64_t>(info.clutColours, info.clutSize / 4);
    } else if (info.image != nullptr) {
      words = std::min<uint64_t>(static_cast<uint64_t>(info.width) * info.height, info.imageSize / 4);
    }
    for (uint64_t w = 0; w < words; ++w) {
      uint8_t* p = target + w * 4;
      // The colour is stored low byte first: 0x80402010 writes 10, 20, 40 and, with withAlpha at
      // 1, also 80. Otherwise the old alpha byte stays.
      p[0] = static_cast<uint8_t>(colour);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour >> 16);
      if (withAlpha == 1) {
        p[3] = static_cast<uint8_t>(colour >> 24);
      }
    }
  }
  return 1;
}

namespace {

// Loads all pictures into the table, then uploads them together. The table has to come in empty,
// because pictureCount is counted up from its present value. A picture that fails makes the table
// give back those loaded before it.
bool LoadPackage(const void* package, uint32_t size, SPtxTable* table, SVramClutBank* bank, int failLine) {
  PtxReader reader(package, size);
  if (!reader.Open()) {
    return Refuse(failLine);
  }
  for (int i = 0; i < reader.count(); ++i) {
    uint32_t length = 0;
    uint8_t* picture = reader.Next(&length);
    STim2Info info;
    if (picture == nullptr || !Tim2GetInfo(picture, length, &info)) {
      gVram.FreeTable(table);
      return Refuse(failLine);
    }
    // The table holds 64 entries: every picture keeps the first picture's level count of them.
    const int levels = i == 0 ? std::min(info.levels, TIM2_MAX_LEVELS) : table->levels;
    // With four levels 16 pictures fill the table; a seventeenth would need 68 entries and is
    // refused before anything is allocated for it.
    if ((i + 1) * levels > PTX_TABLE_ENTRIES) {
      gVram.FreeTable(table);
      return Refuse(failLine);
    }
    // On failure Tim2LoadPicture has already freed this picture's own levels, so FreeTable is left
    // with the earlier pictures.
    if (!Tim2LoadPicture(&info, -1, bank)) {
      gVram.FreeTable(table);
      return false;
    }
    ++table->pictureCount;
    if (i == 0) {
      // The first picture fixes the row length for the whole table, so this has to be set before
      // the entries are stored below.
      table->levels = Tim2LastEntryCount();
    }
    for (int j = 0; j < Tim2LastEntryCount(); ++j) {
      SVramTex* entry = Tim2LastEntry(j);
      if (j < table->levels) {
        // One row per picture: with three levels, level 1 of picture 2 goes to slot 7. A picture
        // with fewer levels leaves the rest of its row untouched.
        table->entries[i * table->levels + j] = entry;
      } else {
        gVram.Free(entry);  // a level beyond the table's row has no place
      }
    }
  }
  return gVram.UploadTable(table);
}

}  // namespace

bool Tim2LoadPackage(const void* package, uint32_t size, SPtxTable* table) {
  return LoadPackage(package, size, table, nullptr, 475);
}

// Pictures with a usable CLUT all take their room from this one bank.
bool Tim2LoadPackageEx(const void* package, uint32_t size, SPtxTable* table, SVramClutBank* bank) {
  return LoadPackage(package, size, table, bank, 561);
}

bool GraphCheckPicture(const void* stream, uint32_t size) {
  // What the stream player relies on: the header in the stream, the picture data it declares
  // inside the stream, and a picture of whole 16 x 16 macroblocks shown at least once.
  if (stream == nullptr || size < IPU_HEADER_BYTES) return false;
  const auto* header = static_cast<const uint8_t*>(stream);
  if (std::memcmp(header, "ipum", 4) != 0) return false;
  const uint32_t declared = ReadU32LE(header + 4);
  // The declared size counts eight bytes ahead of the picture data: 1008 means 1000 bytes after
  // the stream header. Testing for less than 8 first keeps the unsigned subtraction from wrapping.
  if (declared < 8 || declared - 8 > size - IPU_HEADER_BYTES) return false;
  const int width = ReadI16LE(header + 8);
  const int height = ReadI16LE(header + 10);
  const auto frames = static_cast<int32_t>(ReadU32LE(header + 12));
  return width > 0 && height > 0 && width % 16 == 0 && height % 16 == 0 && frames > 0;
}
