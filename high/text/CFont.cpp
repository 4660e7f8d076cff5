/*
 * Loads a font file, decodes the glyphs a text needs into 4-bit images, draws them, and builds the
 * DMA packets that upload the same images and the CLUT rows. LoadFont is polled until it returns
 * true; LayOut then checks the file, adds two glyph areas and the CLUT to its buffer and prepares
 * both packet halves. DrawString picks the byte or UTF-8 reader, which turns characters into glyph
 * indexes, and DrawGlyph takes the next slot and packet place of the current half. Flush closes
 * that half and switches to the other, which also renews the glyph budget. Without a ready font,
 * drawing and Flush do nothing.
 */
#include "high/text/CFont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "high/work/CLoad.h"
#include "low/EngineDma.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphPass.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"
#include "win32/FoxFont.h"
#include "win32/WinDebugLog.h"
#include "win32/WinGlyph.h"

constinit CFont gFont;

// The packed 2-bit decoder widens its pixels to 4 bits; no description draws glyphs in place.
const SFontDesc kFontDescs[FONT_DESC_COUNT] = {
    {1, 0, 20, 20, 1, 0, 0, 256, 2, 7896, 100, 789600, 0, 0, 0},
    {2, 1, 28, 28, 0, 0, 0, 448, 2, 197, 112, 23856, 192, 3, 1},
    {2, 1, 28, 28, 0, 0, 0, 256, 2, 191, 112, 22160, 191, 1, 1},
    {2, 1, 20, 20, 0, 0, 0, 256, 2, 2350, 60, 163784, 0, 44, 0},
    {2, 1, 20, 20, 0, 0, 0, 256, 2, 2445, 60, 169996, 94, 45, 0},
    {2, 1, 20, 20, 0, 0, 0, 256, 2, 6952, 50, 459872, 95, 83, 0},
    {2, 1, 20, 20, 0, 0, 0, 256, 2, 21181, 50, 1314124, 95, 84, 0},
    {2, 1, 28, 28, 0, 0, 0, 256, 2, 291, 98, 20276, 95, 5, 0},
    {2, 1, 28, 28, 0, 0, 0, 256, 2, 413, 98, 26572, 319, 3, 0},
};

namespace {

constexpr const char* kSource = "high/CFont";

// Kinds 0 and 1 share a file and description, as do kinds 2 to 5. Switching between them still
// reads the file again, because LoadFont compares kinds, not files.
struct FontKind {
  int16_t file;
  uint8_t desc;
};
constexpr FontKind kKinds[FONT_KIND_COUNT] = {
    {260, 0}, {260, 0}, {261, 1}, {261, 1}, {261, 1}, {261, 1}, {262, 4}, {10000, 5}, {10001, 6}, {10002, 7}, {10003, 8},
};
// From this kind on, glyphs are found and unpacked by the Fox functions, and LayOut takes sizes
// and counts from the file's own header.
constexpr int kFirstGlyphTableKind = 7;

// CLUT source rows: 16 (alpha, intensity) pairs each, expanded to (I, I, I, alpha) colours.
constexpr uint8_t kClutSource[FONT_CLUT_ROWS][16][2] = {
    {{0x00, 0xFF}, {0x2A, 0xFF}, {0x55, 0xFF}, {0x80, 0xFF}, {0, 0x00}, {0, 0x33}, {0, 0x33}, {0, 0x33},
     {0, 0x33}, {0, 0x66}, {0, 0x66}, {0, 0x66}, {0, 0x99}, {0, 0x99}, {0, 0xCC}, {0, 0xFF}},
    {{0x80, 0xFF}, {0x80, 0xAA}, {0x80, 0x55}, {0x80, 0x00}, {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF},
     {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF}, {0x80, 0xFF},
     {0x80, 0xFF}, {0x80, 0xFF}},
};
constexpr uint32_t kClutRowBytes = 64;

// A packet half: a one-quadword transfer header, one image transfer a CLUT row, then one a glyph.
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kTransferBytes = 144;
// The transfer writer fills ten quadwords, the last of which the next packet takes over.
constexpr uint32_t kTransferWrite = 160;

// Bytes of one packet half, rounded to 64. Capacity 100 with one CLUT row gives 201 * 144 + 143 =
// 29087, cut to 29056. A glyph takes one transfer of a half, so the doubled capacity leaves slack
// for the header and end tag.
constexpr int AreaSize(int capacity, int rows) { return ((capacity * 2 + rows) * 144 + 143) & ~63; }
static_assert(AreaSize(FONT_CAPACITY_MAX, FONT_CLUT_ROWS) <= static_cast<int>(GRAPH_FONT_PACKET_HALF_BYTES));

uint32_t Align64(uint64_t n) { return static_cast<uint32_t>((n + 63) & ~uint64_t{63}); }

void Report(const char* what, int file) {
  char line[128];
  std::snprintf(line, sizeof line, "CFont: font file %d %s; no text is drawn", file, what);
  WinDebugLog(line);
  KernelAssert(false, "FALSE", kSource, __LINE__);
}

// Shift-JIS to the JIS X 0208 (row, cell) place of the glyph table; -1 above the table's start.
int SjisGlyph(int code) {
  int s1 = code >> 8 & 0xFF;
  const int s2 = code & 0xFF;
  // Lead bytes skip 0xA0 to 0xDF; this closes the gap. Each lead then covers two rows of 94 cells,
  // the second starting at trail 0x9F. Code 0x82A0: row 0x23 + 1 = 0x24, cell 0xA0 - 0x7E = 0x22,
  // index 3 * 94 + 1 = 283.
  if (s1 >= 0xE0) s1 -= 0x40;
  int row = (s1 - 0x81) * 2 + 0x21;
  int cell;
  if (s2 >= 0x9F) {
    ++row;
    cell = s2 - 0x7E;
  } else {
    // Trail byte 0x7F is not used in Shift-JIS, so trails from 0x80 up subtract one more to keep
    // the cells contiguous.
    cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  const int index = (row - 0x21) * 94 + (cell - 0x21);
  return index >= 0 ? index : -1;
}

// The next character; -1 for a malformed sequence, 0 at the end (the terminator is not passed).
int NextUtf8(const uint8_t*& p) {
  const uint8_t lead = *p;
  if (lead == 0) return 0;
  ++p;
  if (lead < 0x80) return lead;
  int more;
  int code;
  if (lead >= 0xC0 && lead < 0xE0) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    more = 2;
    code = lead & 0x0F;
  } else {
    // Stray continuation bytes and leads from 0xF0 up end here with one byte consumed, so a
    // four-byte character yields -1 four times.
    return -1;
  }
  for (int i = 0; i < more; ++i) {
    const uint8_t next = *p;
    // A sequence cut off by the terminator counts as the end of the text; p stays on the
    // terminator, so nothing past it is read.
    if (next == 0) return 0;
    ++p;
    if ((next & 0xC0) != 0x80) return -1;
    code = code << 6 | (next & 0x3F);
  }
  return code;
}

// Bytes of a glyph decoded into 4-bit pixels.
int DecodedBytes(const SFontDesc& d, bool glyphTable) {
  // One-bit and glyph-table fonts pack two pixels a byte without row padding: 28 x 28 gives 392
  // bytes. Two-bit rows are whole bytes and double when widened: 20 x 20 gives 5 * 20 * 2 = 200.
  if (glyphTable || d.decoder == 1) return (d.cellWidth * d.cellHeight + 1) / 2;
  return d.bitDepth != 0 ? (d.cellWidth + 3) / 4 * d.cellHeight * 2 : d.stride;
}

}  // namespace

// The read results are left alone, so LoadFont still waits for a read that was queued before this
// reset.
void CFont::Init() {
  mReady = 0;
  mDrawEnable = 1;
  mDrawSuppress = 0;
  mLoadStep = 0;
  mDescIndex = 0;
  mDesc = SFontDesc{};
  mCapacity = mTexturePage = mClutPage = mAreaSize = 0;
  mHalf = mGlyphsThisHalf = mGlyphsLastHalf = 0;
  mCharWidth = mCharHeight = mPosX = mPosY = 0;
  mPriority = mClutRow = 0;
  mColor = 0;
  mLoadedKind = FONT_KIND_NONE;
  mShadowColor = 0;
  mFileBytes = 0;
  mGlyphArea[0] = mGlyphArea[1] = 0;
  mClutArea = 0;
  mPacket = mGlyphPackets = 0;
  mPacketOverflow = false;
  mRequestedKind = FONT_KIND_NONE;
}

// Returns false while the caller has to call again and true once the request is settled, which
// includes failure; mReady tells whether text can be drawn. While a read is pending the arguments
// are ignored and the stored request is finished.
bool CFont::LoadFont(int kind, int capacity, int texturePage) {
  if (mLoadStep == 1) {
    if (gLoad.IsBusy()) return false;
    mLoadStep = 2;
    // Set before the result is known, so a font that failed is not read again when the same kind
    // is requested.
    mLoadedKind = static_cast<uint8_t>(mRequestedKind);
    if (mFontResult != LOAD_RESULT_DONE) {
      Report("could not be read", mFileNumber);
      return true;
    }
    mReady = LayOut(mRequestedKind, mRequestedCapacity, mRequestedPage) ? 1 : 0;
    return true;
  }
  if (kind == -1 || kind == FONT_KIND_NONE || kind == mLoadedKind) return true;
  if (!KernelAssert(kind >= 0 && kind < FONT_KIND_COUNT, "FALSE", kSource, __LINE__)) return true;
  // The last request still reads into the buffers: wait for it before they change.
  if (mFontResult == LOAD_RESULT_WAITING || mSecondResult == LOAD_RESULT_WAITING) return false;

  // The buffer is about to take the new font: the old one is gone.
  mReady = 0;
  mLoadedKind = FONT_KIND_NONE;
  mFileNumber = kKinds[kind].file;
  const int bytes = gLoad.GetFileBytes(0, mFileNumber);
  if (bytes <= 0) {
    mLoadStep = 2;
    mLoadedKind = static_cast<uint8_t>(kind);
    Report("is missing", mFileNumber);
    return true;
  }
  mFileBytes = static_cast<uint32_t>(bytes);
  // The loader reads whole sectors.
  mBuffer.assign(static_cast<size_t>(gLoad.GetFileSize(0, mFileNumber)), 0);
  const int16_t fileId = static_cast<int16_t>(mFileNumber);
  // If the queue refuses the file, mLoadStep does not become 1 and no kind is recorded, so the
  // next call starts the request afresh.
  if (!gLoad.EntryReadFile(&fileId, mBuffer.data(), LOAD_QUEUE_MAIN, &mFontResult)) return false;
  const int16_t secondId = FONT_SECOND_FILE;
  const int secondSize = gLoad.GetFileSize(0, FONT_SECOND_FILE);
  mSecondFile.assign(static_cast<size_t>(secondSize), 0);
  // The second file is optional: when it is absent or refused, only its buffer is emptied and the
  // font load goes on.
  if (secondSize <= 0 || !gLoad.EntryReadFile(&secondId, mSecondFile.data(), LOAD_QUEUE_MAIN, &mSecondResult)) {
    mSecondFile.clear();
  }
  mRequestedKind = kind;
  mRequestedCapacity = capacity;
  mRequestedPage = texturePage;
  mLoadStep = 1;
  return false;
}

bool CFont::LayOut(int kind, int capacity, int texturePage) {
  const uint8_t* file = mBuffer.data();
  const uint32_t size = mFileBytes;
  const bool glyphTable = kind >= kFirstGlyphTableKind;
  SFontDesc d = kFontDescs[kKinds[kind].desc];
  uint64_t dataEnd;
  uint64_t readPerGlyph;
  if (glyphTable) {
    if (!FoxCheckFont(file, size)) {
      Report("has a damaged header", mFileNumber);
      return false;
    }
    d.fileSize = FoxFileSize(file);
    d.glyphCount = FoxGlyphCount(file);
    d.cellWidth = d.cellHeight = static_cast<uint8_t>(FoxGlyphSize(file));
    d.stride = FoxBytesPerGlyph(file);
    dataEnd = 0;
    readPerGlyph = 0;
  } else if (d.encoding == 1) {
    // Widened to 64 bits before multiplying, so a large count or stride cannot wrap and slip past
    // the size check below.
    dataEnd = uint64_t{static_cast<uint32_t>(d.glyphCount)} * static_cast<uint32_t>(d.stride);
    readPerGlyph = d.bitDepth != 0 ? static_cast<uint64_t>((d.cellWidth + 3) / 4 * d.cellHeight) : d.stride;
  } else {
    dataEnd = uint64_t{static_cast<uint32_t>(d.headerSize)} * 512 + 256 +
              uint64_t{static_cast<uint32_t>(d.glyphCount)} * static_cast<uint32_t>(d.stride);
    readPerGlyph = static_cast<uint64_t>((d.cellWidth + 7) / 8 * d.cellHeight);
  }
  // DecodeGlyph does no range checks of its own. It relies on this test and on the draw loops
  // keeping the index below glyphCount.
  if (d.fileSize < 0 || static_cast<uint32_t>(d.fileSize) > size || dataEnd > size ||
      readPerGlyph > static_cast<uint32_t>(d.stride)) {
    Report("is shorter than its description", mFileNumber);
    return false;
  }
  // A slot holds a whole decoded glyph.
  const int decoded = DecodedBytes(d, glyphTable);
  // A 28 x 28 cell needs 392 bytes, so a 256-byte slot grows to 400, the next multiple of 16.
  if (d.slotSize < decoded) d.slotSize = (decoded + 15) & ~15;

  // The packet halves have a fixed size that is checked at compile time for the maximum capacity
  // only, hence the clamp.
  if (capacity > FONT_CAPACITY_MAX) {
    KernelAssert(false, "capacity <= 450", kSource, __LINE__);
    capacity = FONT_CAPACITY_MAX;
  }
  if (capacity < 0) capacity = 0;
  const uint64_t glyphArea = uint64_t{static_cast<uint32_t>(capacity)} * static_cast<uint32_t>(d.slotSize);
  // Buffer order: file, glyph area of half 0, glyph area of half 1, CLUT rows, each part starting
  // at a multiple of 64. The resize may move the buffer, so `file` must not be used after it.
  mGlyphArea[0] = Align64(size);
  mGlyphArea[1] = Align64(mGlyphArea[0] + glyphArea);
  mClutArea = Align64(mGlyphArea[1] + glyphArea);
  mBuffer.resize(mClutArea + static_cast<size_t>(d.clutRows) * kClutRowBytes);
  for (int row = 0; row < d.clutRows && row < FONT_CLUT_ROWS; ++row) {
    for (int i = 0; i < 16; ++i) {
      const uint32_t a = kClutSource[row][i][0];
      const uint32_t v = kClutSource[row][i][1];
      WriteU32LE(mBuffer.data() + mClutArea + row * kClutRowBytes + i * 4, v | v << 8 | v << 16 | a << 24);
    }
  }

  mDescIndex = kKinds[kind].desc;
  mDesc = d;
  mCapacity = capacity;
  mTexturePage = texturePage;
  mClutPage = texturePage + 2;
  mAreaSize = AreaSize(capacity, d.clutRows);
  // Must follow the resize and the mDesc, mClutArea and mClutPage assignments, because the packets
  // hold CLUT addresses inside the buffer. It also sets mGlyphPackets, which mPacket takes below.
  WritePackets(GraphArenaFontPackets(0));
  WritePackets(GraphArenaFontPackets(1));
  mHalf = 0;
  mPacket = mGlyphPackets;
  mPacketOverflow = false;
  mGlyphsThisHalf = mGlyphsLastHalf = 0;
  mCharWidth = d.cellWidth;
  mCharHeight = d.cellHeight;
  mPosX = mPosY = 0;
  mClutRow = 0;
  mColor = 0x80808080u;
  mShadowColor = 0x80000000u;
  mPriority = 0xFFFFFF;
  return true;
}

// The half's transfer header and its CLUT-row uploads.
void CFont::WritePackets(uint8_t* half) {
  GraphWriteTag(half, GRAPH_DMA_CNT, 0, 0);
  uint32_t at = kHeaderBytes;
  for (int row = 0; row < mDesc.clutRows; ++row, at += kTransferBytes) {
    const uint8_t* clut = mBuffer.data() + mClutArea + row * kClutRowBytes;
    // Each transfer is given the address right behind it as the next one. After the last row that
    // is where the first glyph's transfer, or the end tag from Flush, is written.
    cpDmaMakeImageTrans(half + at, GraphAddress(half + at + kTransferBytes), GraphAddress(clut), mClutPage, 1, 0, 0,
                        row, 16, 1, 2);
  }
  // Same value for both halves: with two CLUT rows, 16 + 2 * 144 = 304.
  mGlyphPackets = at;
}

void CFont::SetSize(int width, int height) {
  mCharWidth = width;
  mCharHeight = height;
}

// Width is 80% of the height, rounded toward zero: 24 gives 19. The 64-bit product keeps large
// heights from overflowing.
void CFont::SetHeight(int height) { SetSize(static_cast<int>(int64_t{height} * 8 / 10), height); }

void CFont::SetPos(int x, int y) {
  mPosX = x;
  mPosY = y;
}

void CFont::SetColor(uint32_t rgba) {
  mColor = rgba;
  // The shadow keeps its own RGB and follows the text's alpha.
  mShadowColor = (mShadowColor & 0xFFFFFF) | (rgba & 0xFF000000u);
}

void CFont::SetClutRow(int row) {
  // A row outside the table is ignored and the previous one stays, since DrawGlyph uses mClutRow
  // as an offset without checking it.
  if (row >= 0 && row < FONT_CLUT_ROWS) mClutRow = row;
}

void CFont::DrawString(const char* text) {
  if (text == nullptr || mReady == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  if (mDesc.encoding == 2) {
    DrawUtf8(bytes);
  } else {
    DrawBytes(bytes);
  }
}

void CFont::Printf(const char* format, ...) {
  char text[FONT_PRINTF_SIZE];
  va_list args;
  va_start(args, format);
  // Longer text is truncated to the buffer. If that splits a character, both readers stop at the
  // incomplete sequence.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DrawString(text);
}

void CFont::DrawBytes(const uint8_t* p) {
  const int startX = mPosX;
  while (*p != 0) {
    const uint8_t b = *p++;
    if (b == '\n') {
      mPosX = startX;
      mPosY += mCharHeight;
      continue;
    }
    int code;
    bool single = false;
    if ((b >= 0x80 && b <= 0x9F) || b > 0xDF) {
      if (*p == 0) return;
      code = b << 8 | *p++;
    } else {
      single = true;
      // Maps a single byte into the table's rows, stepping over trail 0x7F: 0x5F becomes 0x857E
      // and 0x60 becomes 0x8580. 'A' (0x41) becomes 0x8560, glyph 8 * 94 + 32 = 784.
      code = b < 0x60 ? b + 0x851F : b < 0x80 ? b + 0x8520 : b == 0xA5 ? 0x85A3 : b + 0x84FE;
    }
    const int index = SjisGlyph(code);
    // A character outside the font, or one met while drawing is off, still advances the position.
    // A full half ends the whole string.
    if (index >= 0 && index < mDesc.glyphCount && IsDrawing() && !DrawGlyph(index, code, single)) return;
    mPosX += single ? mCharWidth / 2 : mCharWidth;
  }
}

int CFont::TableGlyph(int code) const {
  if (code < 0 || code > 0xFFFF) return -1;
  const uint8_t* file = mBuffer.data();
  // The first 256 bytes give a page number for each high byte, 0 meaning no page. Page p is 256
  // two-byte entries starting at 256 + (p - 1) * 512, so code 0x41 on page 1 lies at 386.
  const int page = file[code >> 8];
  if (page == 0) return -1;
  const uint32_t offset = static_cast<uint32_t>(((page << 8) | (code & 0xFF)) - 128) * 2;
  if (offset + 2 > static_cast<uint32_t>(mDesc.headerSize) * 512 + 256) return -1;
  const int entry = ReadU16LE(file + offset);
  // Entries are stored one too high so that 0 can mean absent.
  return entry != 0 ? entry - 1 : -1;
}

// The result may be -1 or lie beyond glyphCount, so it has to be checked before it is drawn.
int CFont::FindGlyph(int code) const {
  if (mReady == 0) return -1;
  if (mDesc.encoding != 2) return SjisGlyph(code);
  if (mLoadedKind >= kFirstGlyphTableKind) return FoxFindGlyph(code, mBuffer.data());
  int index = TableGlyph(code);
  // "?" stands in for an absent character; a font without "?" draws glyph 0.
  if (index < 0 && mDesc.fallback != 0) index = TableGlyph('?');
  return index < 0 ? 0 : index;
}

void CFont::DrawUtf8(const uint8_t* p) {
  const int startX = mPosX;
  for (;;) {
    const int c = NextUtf8(p);
    if (c == 0) return;
    if (c == '\n') {
      mPosX = startX;
      mPosY += mCharHeight;
      continue;
    }
    if (c == ' ') {
      mPosX += mCharWidth / 2;
      continue;
    }
    const int index = FindGlyph(c);
    bool half;
    if (mLoadedKind == 7 || mLoadedKind == 8) {
      half = c < 256;
    } else if (mLoadedKind >= 9) {
      half = true;
    } else {
      half = index < mDesc.halfWidth;
    }
    if (index >= 0 && index < mDesc.glyphCount && IsDrawing() && !DrawGlyph(index, c, half)) return;
    mPosX += half ? mCharWidth / 2 : mCharWidth;
  }
}

const uint8_t* CFont::DecodeGlyph(int index, uint8_t* slot) const {
  const SFontDesc& d = mDesc;
  const uint8_t* file = mBuffer.data();
  const int w = d.cellWidth;
  const int h = d.cellHeight;
  if (mLoadedKind >= kFirstGlyphTableKind) {
    FoxUnpackGlyph(index, slot, file);
    return slot;
  }
  if (d.encoding == 2) {
    const uint8_t* source = file + static_cast<size_t>(d.headerSize) * 512 + 256 + static_cast<size_t>(index) * d.stride;
    const int rowBytes = (w + 7) / 8;
    // The loop only ORs set pixels in, and the slot still holds a glyph from an earlier use.
    std::memset(slot, 0, static_cast<size_t>(DecodedBytes(d, false)));
    for (int j = 0; j < h; ++j) {
      for (int k = 0; k < w; ++k) {
        if ((source[j * rowBytes + k / 8] >> (7 - k % 8) & 1) == 0) continue;
        const int n = j * w + k;
        // The even pixel is the low nibble. In a 28-wide cell, row 1 column 1 is pixel 29, the
        // high nibble of byte 14. Value 3 is the opaque white entry of CLUT row 0.
        slot[n >> 1] |= static_cast<uint8_t>((n & 1) == 0 ? 3 : 3 << 4);
      }
    }
    return slot;
  }
  const uint8_t* source = file + static_cast<size_t>(index) * d.stride;
  if (d.bitDepth == 0) {
    if (d.inPlace != 0) return source;
    std::memcpy(slot, source, static_cast<size_t>(d.stride));
    return slot;
  }
  FoxWidenPixels(source, (w + 3) / 4 * h, slot);
  return slot;
}

bool CFont::DrawGlyph(int index, int code, bool halfWidth) {
  // False means the half's glyph budget is used up; it stays so until Flush switches halves.
  if (mGlyphsThisHalf >= mCapacity) return false;
  uint8_t* slot = mBuffer.data() + mGlyphArea[mHalf] + static_cast<size_t>(mGlyphsThisHalf) * mDesc.slotSize;
  const uint8_t* pixels = DecodeGlyph(index, slot);

  int y0 = mPosY;
  int height = mDescIndex == 8 ? mCharHeight * 12 / 10 : mCharHeight;
  // With interlace, position and height are halved separately, each toward zero: y 33 and height
  // 21 become 16 and 10.
  if (gGraphEnv.interlace != 0) {
    y0 /= 2;
    height /= 2;
  }
  const int x0 = mPosX;
  const int x1 = x0 + (halfWidth ? mCharWidth / 2 : mCharWidth);
  const auto* clut = reinterpret_cast<const uint32_t*>(mBuffer.data() + mClutArea + mClutRow * kClutRowBytes);
  WinGlyphSetCellSize(mDesc.cellWidth, mDesc.cellHeight);
  // Window coordinates carry the drawing origin, as every primitive's do: the field's first line
  // is the centring's 16 lines below the top of the 256-line drawing area.
  const int originX = gGraphEnv.drawOriginX;
  const int originY = gGraphEnv.drawOriginY;
  // Corners are passed in sixteenths of a pixel, hence the factor 16.
  WinGlyphDraw(static_cast<uint16_t>(code), (x0 + originX) * 16, (y0 + originY) * 16, (x1 + originX) * 16,
               (y0 + height + originY) * 16, mColor, 0, clut, WIN_GLYPH_PSM_4BIT, pixels);

  uint8_t* half = GraphArenaFontPackets(mHalf);
  // The writer touches 160 bytes although mPacket advances by 144, and 16 more are kept for the
  // end tag. A glyph that does not fit is still drawn and counted, but gets no upload; Flush
  // asserts on it.
  if (mPacket + kTransferWrite + 16 <= static_cast<uint32_t>(mAreaSize)) {
    cpDmaMakeImageTrans(half + mPacket, GraphAddress(half + mPacket + kTransferBytes), GraphAddress(pixels),
                        mTexturePage, 1, WIN_GLYPH_PSM_4BIT, 0, 0, mDesc.cellWidth, mDesc.cellHeight, 2);
    mPacket += kTransferBytes;
  } else {
    mPacketOverflow = true;
  }
  ++mGlyphsThisHalf;
  return true;
}

void CFont::Flush() {
  KernelStep("CFont::Flush");
  if (mReady == 0) return;
  uint8_t* half = GraphArenaFontPackets(mHalf);
  GraphWriteTag(half + mPacket, GRAPH_DMA_END, 0, 0);
  KernelAssert(!mPacketOverflow, "FALSE", kSource, 1683);
  // A half without glyphs is not linked, so its CLUT uploads do not run either.
  if (mGlyphsThisHalf > 0) {
    GraphLinkToBucket(GraphAddress(half), GraphAddress(half + mPacket), 24);
    GraphResetDrawEnv(24);
  }
  // The next text decodes into the other area and packet half, so the pixels and packets just
  // linked stay unchanged until text is drawn after the following Flush.
  mHalf ^= 1;
  mPacket = mGlyphPackets;
  mPacketOverflow = false;
  mGlyphsLastHalf = mGlyphsThisHalf;
  mGlyphsThisHalf = 0;
}
