/*
 * Turns the records linked during a frame into quadwords for the graphics chip and chains them in
 * draw order. GraphCreatePackets allocates the buffers once; GraphResetOtLists then starts a
 * frame, after which callers take records from GraphAllocPacket and hang them on a list's levels
 * with GraphLinkOt. GraphFlushOtList walks a list from level 0, converts its records into the
 * output area of the current half and appends the result to the list's bucket. Record memory and
 * refs are shared by all lists and given up together at the next reset, while output areas and
 * bucket tags are chosen by frame half.
 */
#include "low/GraphPacket.h"

#include <cstring>

#include "game/core/GameMemory.h"
#include "high/model/MdlOt.h"
#include "high/effect/ParticleOt.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"
#include "low/GraphTim2.h"
#include "low/KernelAssert.h"
#include "low/KernelStep.h"
#include "low/LittleEndian.h"

const uint8_t gGraphAlphaTable[16] = {
    0x44, 0x44, 0x48, 0x42, 0xA1, 0x04, 0x86, 0x84, 0x69, 0xA9, 0x64, 0x44, 0x44, 0x64, 0x64, 0x64,
};

GraphPacketOneShot gGraphPacketOneShot;

namespace {

constexpr char SOURCE[] = "low/GraphPacket";
// A top nibble of 0xF stops the walk in GraphFlushOtList. ReadWord answers it for an unreadable
// address too, so a broken link ends the chain.
constexpr uint32_t LEVEL_END = 0xF0000000;
constexpr uint32_t REF_CAPACITY = GRAPH_PACKET_BUFFER_BYTES / 16;

struct OtList {
  int levels;
  uint32_t capacity;     // quadwords of the output area, less the closing tag
  int bucket;
  uint32_t table;        // address of the level table
  uint8_t* outputs[2];   // output area per frame half
  uint8_t* output;       // that of the current half
  // The levels whose words a link may have changed since the last reset (none when low > high):
  // the reset rewrites only those, the others still lead on to the next level.
  int touchedLow;
  int touchedHigh;
};

// Levels, capacity and bucket, then fields filled at run time. A capacity of 1023 goes with 1024
// allocated quadwords, the spare one being for the closing tag.
OtList gLists[GRAPH_OT_LIST_COUNT] = {
    {16, 1023, 4, 0, {}, nullptr, 0, 15},   {16, 255, 13, 0, {}, nullptr, 0, 15},   {8192, 10239, 15, 0, {}, nullptr, 0, 8191},
    {16, 255, 19, 0, {}, nullptr, 0, 15},   {16, 3071, 22, 0, {}, nullptr, 0, 15},  {16, 1023, 25, 0, {}, nullptr, 0, 15},
};

// Every level of the list to be written by the next reset (a new or reused table).
void TouchAllLevels(OtList& list) {
  list.touchedLow = 0;
  list.touchedHigh = list.levels - 1;
}
bool gPacketsCreated = false;
uint8_t* gPacketBuffer = nullptr;

uint32_t gPacketUsed = 0;
uint32_t gPacketFree = 0;

// Packet words are 32 bits wide, so a packet names a host object by its position here plus one,
// and 0 stands for none.
const void* gRefs[REF_CAPACITY];
uint32_t gRefCount = 0;

uint32_t gBucketLast[GRAPH_BUCKET_COUNT];

int Half() { return gGraphEnv.bufferIndex & 1; }

uint32_t ReadWord(uint32_t address) {
  const uint8_t* p = GraphPointer(address, 4);
  return p ? ReadU32LE(p) : LEVEL_END;
}

}  // namespace

// Length in bits 0 to 15, kind in bits 28 to 30, interrupt flag in bit 31. With id 2 and 5 as both
// qwc and direct, the first word is 0x20000005 and the last 0x51000005. A direct count above
// 0xFFFF would run into the command byte.
void GraphWriteTag(uint8_t* q, uint32_t id, uint32_t qwc, uint32_t address, uint32_t direct, bool irq) {
  WriteU32LE(q, (qwc & 0xFFFF) | (id & 7) << 28 | (irq ? 0x80000000u : 0u));
  WriteU32LE(q + 4, address & 0x7FFFFFFF);
  WriteU32LE(q + 8, 0);                                        // VIF NOP
  WriteU32LE(q + 12, direct ? 0x51000000u + direct : 0u);      // VIF DIRECTHL
}

// ---- packet buffer ----

void GraphCreatePackets() {
  KernelStep("GraphCreatePackets");
  if (gPacketsCreated) {
    return;
  }
  bool ok = true;
  gPacketBuffer = static_cast<uint8_t*>(StaticMemAlloc(GRAPH_PACKET_BUFFER_BYTES));
  ok = ok && gPacketBuffer != nullptr;
  for (OtList& list : gLists) {
    const uint32_t outputBytes = (list.capacity + 1) * 16;
    for (uint8_t*& output : list.outputs) {
      output = static_cast<uint8_t*>(StaticMemAlloc(outputBytes));
      ok = ok && output != nullptr;
    }
  }
  for (OtList& list : gLists) {
    void* table = StaticMemAlloc(static_cast<unsigned>(list.levels + 1) * 4);
    list.table = GraphAddress(table);
    ok = ok && list.table != 0;
    // New memory holds no links yet, so the first reset has to write every level, not just those a
    // link touched.
    TouchAllLevels(list);
  }
  gPacketsCreated = KernelAssert(ok, "false", SOURCE, __LINE__);
  // After a failure GraphResetPacketBuffer leaves no free bytes and GraphLinkOt refuses records,
  // so nothing is built on a partial set of buffers.
  if (!gPacketsCreated) {
    gPacketBuffer = nullptr;
  }
}

void GraphPacketsResetForTest() {
  gPacketsCreated = false;
  gPacketBuffer = nullptr;
  for (OtList& list : gLists) {
    list.table = 0;
    list.outputs[0] = list.outputs[1] = nullptr;
    list.output = nullptr;
    TouchAllLevels(list);
  }
  GraphResetPacketBuffer();
}

void GraphResetPacketBuffer() {
  gPacketUsed = 0;
  gPacketFree = gPacketsCreated ? GRAPH_PACKET_BUFFER_BYTES : 0;
  gGraphPacketOneShot = {};
  gRefCount = 0;
  // Differs from an ordinary colour such as 0x00808080, so the first fogged primitive after the
  // reset writes GS_FOGCOL again.
  gGraphEnv.lastFogColor = -1;
}

// Hands out the buffer front to back and takes the size as given, without rounding, so callers
// keep the alignment through their sizes. A request that does not fit returns null and changes
// nothing; a smaller one may still succeed.
void* GraphAllocPacket(uint32_t size) {
  if (size > gPacketFree) {
    return nullptr;
  }
  uint8_t* p = gPacketBuffer + gPacketUsed;
  gPacketUsed += size;
  gPacketFree -= size;
  return p;
}

int GraphAllocPacketRest(void** out, uint32_t size) {
  *out = GraphAllocPacket(size);
  return static_cast<int>(gPacketFree);
}

uint32_t GraphPacketFreeBytes() { return gPacketFree; }

// The same object put twice takes two places. A full table returns 0, which GraphPacketGetRef
// turns back into null.
uint32_t GraphPacketPutRef(const void* object) {
  if (gRefCount >= REF_CAPACITY) {
    return 0;
  }
  gRefs[gRefCount] = object;
  return ++gRefCount;
}

const void* GraphPacketGetRef(uint32_t ref) {
  return ref >= 1 && ref <= gRefCount ? gRefs[ref - 1] : nullptr;
}

// ---- OT lists ----

int GraphOtLevelCount(int list) {
  return list >= 0 && list < static_cast<int>(GRAPH_OT_LIST_COUNT) ? gLists[list].levels : 0;
}

uint32_t GraphOtLevelWord(int list, int level) {
  if (list < 0 || list >= static_cast<int>(GRAPH_OT_LIST_COUNT) || level < 0 || level > gLists[list].levels) {
    return LEVEL_END;
  }
  return ReadWord(gLists[list].table + static_cast<uint32_t>(level) * 4);
}

void GraphResetOtLists() {
  KernelStep("GraphResetOtLists");
  for (int i = 0; gPacketsCreated && i < static_cast<int>(GRAPH_OT_LIST_COUNT); ++i) {
    OtList& list = gLists[i];
    // bufferIndex must already name the new frame's half here, or the lists would overwrite the
    // output of the frame before.
    list.output = list.outputs[Half()];
    uint8_t* table = GraphPointer(list.table, static_cast<uint32_t>(list.levels + 1) * 4);
    // Each level leads on to the next; the last word ends the chain.
    const uint32_t first = list.table;
    const int levels = list.levels;
    for (int level = list.touchedLow; level <= list.touchedHigh; ++level) {
      // With a table of 16 levels at 0x1000, level 0 holds 0x1004 and level 15 holds 0x1040, the
      // address of the closing word.
      WriteU32LE(table + level * 4, first + static_cast<uint32_t>(level + 1) * 4);
    }
    WriteU32LE(table + levels * 4, LEVEL_END);
    // An empty range: low lies above every level and high below, so the first link sets both to
    // its own level.
    list.touchedLow = levels;
    list.touchedHigh = -1;
  }
  GraphResetPacketBuffer();
  MdlOtClearAll();
  ParticleOtReset();
  GraphInitBuckets();
}

// Pushes the record in front of those already on its level, so the last one linked is walked
// first. The kind in the tag's top four bits must be set beforehand, as it is kept while the rest
// of the word becomes the link. Link a record once between resets: a second link overwrites the
// first and can close a loop. Levels out of range go to the nearest end.
void GraphLinkOt(int list, int level, void* record) {
  const uint32_t address = GraphAddress(record);
  if (!KernelAssert(list >= 0 && list < static_cast<int>(GRAPH_OT_LIST_COUNT) && address != 0 &&
                        GraphPointer(address, 4) != nullptr && gPacketsCreated,
                    "false", SOURCE, __LINE__)) {
    return;
  }
  OtList& ot = gLists[list];
  if (level >= ot.levels) {
    level = ot.levels - 1;
  } else if (level < 0) {
    level = 0;
  }
  if (level < ot.touchedLow) ot.touchedLow = level;
  if (level > ot.touchedHigh) ot.touchedHigh = level;
  uint8_t* levelWord = GraphPointer(ot.table + static_cast<uint32_t>(level) * 4, 4);
  uint8_t* tag = static_cast<uint8_t*>(record);
  const uint32_t old = ReadU32LE(levelWord);
  // Take a level word of 0x1008 and a record at 0x2000 tagged 0x30000000: the tag becomes
  // 0x30001008 and the level word 0x2000.
  WriteU32LE(tag, (ReadU32LE(tag) & 0xF0000000u) | (old & GRAPH_ADDRESS_MASK));
  WriteU32LE(levelWord, (old & 0xF0000000u) | address);
}

void GraphLinkOtFront(int level, void* record) { GraphLinkOt(5, level, record); }

int GraphAddCallPacket(SVramTex* entry, int list) {
  uint8_t* record = static_cast<uint8_t*>(GraphAllocPacket(GRAPH_CALL_PACKET_BYTES));
  if (record == nullptr) {
    return 0;
  }
  const uint32_t ref = GraphPacketPutRef(entry);
  WriteU32LE(record, GRAPH_PACKET_TRANSFER << 28);
  WriteU32LE(record + 4, 0);
  WriteU32LE(record + 8, 0);
  WriteU32LE(record + 12, ref);
  WriteU32LE(record + 16, 0);
  // The front of level 0 is the head of the list, so the upload comes before the primitives linked
  // so far, which may draw with it.
  GraphLinkOt(list, 0, record);
  return 1;
}

int GraphAddTim2TransferPacket(const void* tim2, uint32_t size, SVramTex* entry, int textureBase, int list) {
  if (Tim2SetupEntry(tim2, size, entry, textureBase) == 0) {
    return 0;
  }
  return GraphAddCallPacket(entry, list);
}

// ---- conversion of an OT list ----

namespace {

struct Converter {
  uint32_t prim;    // primitive type, 0: none
  int layout;
};

enum Layout {
  LAYOUT_NONE,
  LAYOUT_COPY,      // the record's pre-built quadwords
  LAYOUT_OWN_PRIM,  // the record's own PRIM value and XYZ2 pairs
  LAYOUT_TILE,
  LAYOUT_SPRITE,
  LAYOUT_LINE,
  LAYOUT_POLY,      // vertex pointer at 12, count at 16, 16-byte vertices
  LAYOUT_POLY_TEX,  // texture at 12, count at 16, vertex pointer at 20, 20-byte vertices
};

const Converter CONVERTERS[32] = {
    {GS_PRIM_TRIANGLE, LAYOUT_POLY},       {GS_PRIM_TRIANGLE, LAYOUT_POLY_TEX},
    {GS_PRIM_TRIANGLE, LAYOUT_POLY},       {GS_PRIM_TRIANGLE, LAYOUT_POLY_TEX},
    {0, LAYOUT_COPY},                      {0, LAYOUT_NONE},
    {0, LAYOUT_OWN_PRIM},                  {0, LAYOUT_NONE},
    {GS_PRIM_SPRITE, LAYOUT_SPRITE},       {GS_PRIM_SPRITE, LAYOUT_TILE},
    {GS_PRIM_LINE, LAYOUT_LINE},           {GS_PRIM_LINE, LAYOUT_POLY},
    {GS_PRIM_LINESTRIP, LAYOUT_POLY},      {GS_PRIM_LINESTRIP, LAYOUT_POLY},
    {GS_PRIM_LINESTRIP, LAYOUT_POLY},      {GS_PRIM_LINESTRIP, LAYOUT_POLY},
    {GS_PRIM_TRISTRIP, LAYOUT_POLY},       {GS_PRIM_TRISTRIP, LAYOUT_POLY_TEX},
    {GS_PRIM_TRISTRIP, LAYOUT_POLY},       {GS_PRIM_TRISTRIP, LAYOUT_POLY_TEX},
    {GS_PRIM_TRIFAN, LAYOUT_POLY},         {GS_PRIM_TRIFAN, LAYOUT_POLY_TEX},
    {GS_PRIM_TRIFAN, LAYOUT_POLY},         {GS_PRIM_TRIFAN, LAYOUT_POLY_TEX},
    {GS_PRIM_SPRITE, LAYOUT_SPRITE},       {0, LAYOUT_NONE},
    {GS_PRIM_LINESTRIP, LAYOUT_POLY},      {GS_PRIM_LINESTRIP, LAYOUT_POLY},
    {0, LAYOUT_NONE},                      {0, LAYOUT_NONE},
    {0, LAYOUT_NONE},                      {0, LAYOUT_NONE},
};

// State of one flush. The open run covers quadwords runStart to out - 1, and its first quadword is
// held back for a tag that CloseRun writes once the length is known.
struct ConvertFrame {
  int list;
  uint8_t* start;
  uint32_t out;        // quadword index of the next free output quadword
  uint32_t runStart;   // quadword index of the open run's tag
  uint32_t capacity;
  int context;
  uint32_t primBits;
  // Changed only by a sprite or textured polygon with control bit 0x02; records without it go on
  // using the last texture.
  const SVramTex* texture;
  int lastAlpha;
  bool wrote;
};

uint8_t* Out(ConvertFrame& f, uint32_t index) { return f.start + index * 16; }

void PutAd(ConvertFrame& f, uint8_t reg, uint64_t value) {
  uint8_t* q = Out(f, f.out++);
  WriteU64LE(q, value);
  WriteU64LE(q + 8, reg);
}

void PutGifTag(ConvertFrame& f, uint32_t nloop) {
  uint8_t* q = Out(f, f.out++);
  WriteU64LE(q, GsGifTagLow(nloop, true, 1));
  WriteU64LE(q + 8, GS_GIF_REG_AD);
}

// Closes the open run with a next tag to the quadword that follows it.
void CloseRun(ConvertFrame& f) {
  // The tag itself is not counted: a run from 0 with out at 6 has 5 quadwords and leads to
  // quadword 6, where the next tag must be written.
  const uint32_t qwc = f.out - f.runStart - 1;
  GraphWriteTag(Out(f, f.runStart), GRAPH_DMA_NEXT, qwc, GraphAddress(Out(f, f.out)), qwc);
}

void OpenRun(ConvertFrame& f) {
  f.runStart = f.out;
  f.out = f.runStart + 1;
}

uint64_t TextureTex0(const SVramTex* t) {
  if (t == nullptr) {
    return 0;
  }
  const bool clut = t->clutFormat >= 0;
  return GsTex0(static_cast<uint32_t>(t->base), static_cast<uint32_t>(t->bufferWidth), static_cast<uint32_t>(t->pixelFormat),
                static_cast<uint32_t>(GraphSizeLog2(t->width)), static_cast<uint32_t>(GraphSizeLog2(t->height)),
                clut ? static_cast<uint32_t>(t->clutBase) : 0, clut ? static_cast<uint32_t>(t->clutFormat & 0xF) : 0, clut);
}

// Vertices are in sixteenths of a pixel, the origin in whole pixels: x16 = 160 with an origin of
// 1728 gives 27808, which is pixel 1738.
uint32_t WinX(int16_t x16) { return static_cast<uint32_t>(x16 + (gGraphEnv.drawOriginX << 4)); }
uint32_t WinY(int16_t y16) { return static_cast<uint32_t>(y16 + (gGraphEnv.drawOriginY << 4)); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(ReadU16LE(p)); }

// Fills the converter's register list for a record: at most `room` registers.
class RegList {
 public:
  explicit RegList(uint32_t room) : room_(room) {}
  void Put(uint8_t reg, uint64_t value) {
    // Registers past the room are dropped without notice, so a record whose count is too small
    // loses its last ones but does not overrun the space checked for it.
    if (count_ < room_ && count_ < MAX) {
      regs_[count_] = reg;
      values_[count_] = value;
      ++count_;
    }
  }
  bool Full() const { return count_ >= room_ || count_ >= MAX; }
  uint32_t count() const { return count_; }
  uint8_t reg(uint32_t i) const { return regs_[i]; }
  uint64_t value(uint32_t i) const { return values_[i]; }

 private:
  static constexpr uint32_t MAX = 255;
  uint32_t room_;
  uint32_t count_ = 0;
  uint8_t regs_[MAX];
  uint64_t values_[MAX];
};

void ReadVertices(RegList& regs, uint32_t address, uint32_t count, uint32_t stride, bool textured) {
  const uint8_t* v = GraphPointer(address, count * stride);
  if (v == nullptr) {
    return;
  }
  for (uint32_t i = 0; i < count && !regs.Full(); ++i, v += stride) {
    regs.Put(GS_RGBAQ, GsRgbaq(ReadU32LE(v + 12)));
    if (textured) {
      regs.Put(GS_UV, GsUv(ReadU16LE(v + 16), ReadU16LE(v + 18)));
    }
    // XYZ2 comes last because writing it submits the vertex with the colour and UV set before it.
    regs.Put(GS_XYZ2, GsXyz2(WinX(S16(v)), WinY(S16(v + 2)), ReadU32LE(v + 4)));
  }
}

// Writes the converter's data: exactly `count` quadwords for the drawing converters.
void Convert(ConvertFrame& f, const uint8_t* record, uint32_t recordAddress, uint32_t index, uint32_t count) {
  const Converter& c = CONVERTERS[index & 31];
  if (c.layout == LAYOUT_NONE || count == 0) {
    return;
  }
  if (c.layout == LAYOUT_COPY || c.layout == LAYOUT_OWN_PRIM) {
    const uint32_t copy = c.layout == LAYOUT_COPY ? count : count - 1;
    const uint8_t* data = GraphPointer(recordAddress + 16, copy * 16);
    if (c.layout == LAYOUT_OWN_PRIM) {
      uint8_t* q = Out(f, f.out++);
      WriteU64LE(q, GsGifTagLow(1, true, 0, true, ReadU32LE(record + 12)));
      WriteU64LE(q + 8, 0);
    }
    for (uint32_t i = 0; i < copy; ++i) {
      uint8_t* q = Out(f, f.out++);
      if (data) {
        std::memcpy(q, data + i * 16, 16);
      } else {
        WriteU64LE(q, 0);
        WriteU64LE(q + 8, GS_NOP);
      }
    }
    return;
  }

  // REGLIST packing: a GIF tag carrying PRIM, then the register values two to a quadword.
  RegList regs((count - 1) * 2);
  // One quadword goes to the tag and the others hold two registers each: a count of 3 gives room
  // for 4, of which a tile fills 3.
  switch (c.layout) {
    case LAYOUT_TILE: {
      const int16_t x = S16(record + 16), y = S16(record + 18);
      const uint32_t z = ReadU32LE(record + 20);
      regs.Put(GS_RGBAQ, GsRgbaq(ReadU32LE(record + 12)));
      regs.Put(GS_XYZ2, GsXyz2(WinX(x), WinY(y), z));
      regs.Put(GS_XYZ2, GsXyz2(WinX(static_cast<int16_t>(x + S16(record + 24) * 16)),
                               WinY(static_cast<int16_t>(y + S16(record + 26) * 16)), z));
      break;
    }
    // Seven registers, so the record needs a count of 5 or more; with 4 there is room for six and
    // the second corner is lost.
    case LAYOUT_SPRITE: {
      regs.Put(f.context ? GS_TEX0_2 : GS_TEX0_1, TextureTex0(f.texture));
      regs.Put(GS_CLAMP_1, GsClampRegion(ReadU16LE(record + 28) >> 4, ReadU16LE(record + 40) >> 4,
                                         ReadU16LE(record + 30) >> 4, ReadU16LE(record + 42) >> 4));
      regs.Put(GS_RGBAQ, GsRgbaq(ReadU32LE(record + 16)));
      regs.Put(GS_UV, GsUv(ReadU16LE(record + 28), ReadU16LE(record + 30)));
      regs.Put(GS_XYZ2, GsXyz2(WinX(S16(record + 20)), WinY(S16(record + 22)), ReadU32LE(record + 24)));
      regs.Put(GS_UV, GsUv(ReadU16LE(record + 40), ReadU16LE(record + 42)));
      regs.Put(GS_XYZ2, GsXyz2(WinX(S16(record + 32)), WinY(S16(record + 34)), ReadU32LE(record + 36)));
      break;
    }
    case LAYOUT_LINE:
      regs.Put(GS_RGBAQ, GsRgbaq(ReadU32LE(record + 12)));
      regs.Put(GS_XYZ2, GsXyz2(WinX(S16(record + 16)), WinY(S16(record + 18)), ReadU32LE(record + 20)));
      regs.Put(GS_XYZ2, GsXyz2(WinX(S16(record + 24)), WinY(S16(record + 26)), ReadU32LE(record + 28)));
      break;
    case LAYOUT_POLY:
      ReadVertices(regs, ReadU32LE(record + 12), record[16], 16, false);
      break;
    case LAYOUT_POLY_TEX:
      regs.Put(f.context ? GS_TEX0_2 : GS_TEX0_1, TextureTex0(f.texture));
      ReadVertices(regs, ReadU32LE(record + 20), record[16], 20, true);
      break;
    default:
      break;
  }
  const uint32_t prim = f.primBits | c.prim | (f.context ? 1u << 9 : 0u);
  uint64_t descriptors = 0;
  for (uint32_t i = 0; i < regs.count() && i < 16; ++i) {
    descriptors |= static_cast<uint64_t>(regs.reg(i) & 0xF) << (4 * i);
  }
  uint8_t* tag = Out(f, f.out++);
  WriteU64LE(tag, GsGifTagLow(1, true, regs.count(), true, prim) | 1ull << 58);  // FLG 1: REGLIST
  WriteU64LE(tag + 8, descriptors);
  // Unused places are written as 0, since the output area may still hold an earlier frame's data
  // and the length was fixed by count.
  for (uint32_t i = 0; i < (count - 1) * 2; ++i) {
    WriteU64LE(Out(f, f.out + i / 2) + (i % 2) * 8, i < regs.count() ? regs.value(i) : 0);
  }
  f.out += count - 1;
}

void ConvertPrimitive(ConvertFrame& f, const uint8_t* record, uint32_t address) {
  const uint32_t control = ReadU32LE(record + 4);
  const bool fog = (control & 0x04) != 0;
  const bool alpha = (control & 0x08) != 0;
  const uint32_t count = (control >> 20) & 0xFF;
  // A GIF tag and one quadword for each register: a count of 5 with fog and alpha needs 8. This is
  // an upper bound, as unchanged values are skipped below.
  const uint32_t extra = fog && alpha ? 3 : (fog || alpha ? 2 : 0);
  // Tested before any state changes, so a primitive that does not fit is left out whole and the
  // run stays valid.
  if (f.out + count + extra > f.capacity) {
    return;
  }
  f.context = (control & 0x40) ? 1 : 0;
  // Control bits 0 to 6 become PRIM bits 3 to 9: 0x0A, texture and alpha blending, becomes 0x50.
  f.primBits = (control & 0x7F) << 3;
  const uint32_t index = (control >> 14) & 0x3F;
  const uint32_t layout = CONVERTERS[index & 31].layout;
  if ((control & 0x02) && (layout == LAYOUT_SPRITE || layout == LAYOUT_POLY_TEX)) {
    f.texture = static_cast<const SVramTex*>(GraphPacketGetRef(ReadU32LE(record + 12)));
  }
  if (fog || alpha) {
    uint8_t regs[2];
    uint64_t values[2];
    uint32_t n = 0;
    if (fog) {
      const int32_t color = static_cast<int32_t>(ReadU32LE(record + 8));
      // The colour is remembered in gGraphEnv across lists until the next reset, while the blend
      // mode below is remembered for one flush.
      if (color != gGraphEnv.lastFogColor) {
        gGraphEnv.lastFogColor = color;
        regs[n] = GS_FOGCOL;
        values[n++] = static_cast<uint32_t>(color) & 0xFFFFFF;
      }
    }
    if (alpha) {
      const int mode = static_cast<int>((control >> 8) & 0xF);
      if (mode != f.lastAlpha) {
        f.lastAlpha = mode;
        regs[n] = f.context ? GS_ALPHA_2 : GS_ALPHA_1;
        values[n++] = gGraphAlphaTable[mode];
      }
    }
    if (n > 0) {
      PutGifTag(f, n);
      for (uint32_t i = 0; i < n; ++i) {
        PutAd(f, regs[i], values[i]);
      }
    }
  }
  Convert(f, record, address, index, count);
  f.wrote = true;
}

void ConvertTransfer(ConvertFrame& f, const uint8_t* record) {
  const auto* entry = static_cast<const SVramTex*>(GraphPacketGetRef(ReadU32LE(record + 12)));
  if (entry == nullptr) {
    return;
  }
  SVramTransfer transfers[GRAPH_VRAM_SLOT_COUNT];
  const int kind = entry->clutFormat >= 0 && !entry->sharedClut && entry->level == 0 ? 0 : 1;
  const int n = CVram::PlanTransfers(entry, kind, transfers, static_cast<int>(GRAPH_VRAM_SLOT_COUNT));
  if (n <= 0) {
    return;
  }
  // The transfers, a tag with the GIF tag and TEXFLUSH, and the new run's tag must all fit.
  const bool runHasData = f.out > f.runStart + 1;
  // A run that holds nothing but its reserved tag is given up and its place reused: at the start
  // of a flush, runStart 0 and out 1 give 0.
  const uint32_t at = runHasData ? f.out : f.runStart;
  const uint32_t slotQuadwords = GRAPH_VRAM_SLOT_BYTES / 16;
  if (at + static_cast<uint32_t>(n) * slotQuadwords + 3 > f.capacity) {
    return;
  }
  if (runHasData) {
    CloseRun(f);
  }
  f.out = at;
  for (int i = 0; i < n; ++i) {
    uint8_t* slot = Out(f, f.out);
    std::memset(slot, 0, GRAPH_VRAM_SLOT_BYTES);
    CVram::MakeTransfer(slot, Out(f, f.out + slotQuadwords), transfers[i]);
    f.out += slotQuadwords;
  }
  OpenRun(f);
  PutGifTag(f, 1);
  // Uploads change texture memory behind the texture cache, so it has to be flushed before a later
  // primitive samples it.
  PutAd(f, GS_TEXFLUSH, 0);
  f.wrote = true;
}

void ConvertRegisters(ConvertFrame& f, const uint8_t* record) {
  const uint32_t count = ReadU32LE(record + 16);
  // The first test keeps the sum in the second, and count * 16, from wrapping round on a huge
  // count.
  if (count > f.capacity || f.out + count + 1 > f.capacity) {
    return;
  }
  const uint8_t* data = GraphPointer(ReadU32LE(record + 12), count * 16);
  if (data == nullptr) {
    return;
  }
  PutGifTag(f, count);
  std::memcpy(Out(f, f.out), data, count * 16);
  f.out += count;
  f.wrote = true;
}

// Whether the eight level words from `offset` on each lead on to the next level's word.
bool EmptyLevels8(const uint8_t* table, uint32_t tableAddress, uint32_t offset) {
  uint32_t differ = 0;
  // Differences are gathered over eight words and tested once: one link anywhere leaves a bit set.
  for (uint32_t k = 0; k < 32; k += 4) differ |= ReadU32LE(table + offset + k) ^ (tableAddress + offset + k + 4);
  return differ == 0;
}

}  // namespace

void GraphFlushOtList(int list) {
  KernelStepArg("GraphFlushOtList", list);
  if (!KernelAssert(list >= 0 && list < static_cast<int>(GRAPH_OT_LIST_COUNT) && gPacketsCreated &&
                        gLists[list].output != nullptr,
                    "false", SOURCE, __LINE__)) {
    return;
  }
  const OtList& ot = gLists[list];
  ConvertFrame f{};
  f.list = list;
  f.start = ot.output;
  f.runStart = 0;
  f.out = 1;
  f.capacity = ot.capacity;
  f.lastAlpha = -1;

  // A chain can visit every level word and every record of the packet buffer once.
  uint32_t steps = static_cast<uint32_t>(ot.levels) + 1 + GRAPH_PACKET_BUFFER_BYTES / 4;
  uint32_t address = ot.table;
  // The level table is read in place, and a run of empty levels (each word leading on to the
  // next level's) is passed in one go, one step a level as the walk would take them.
  const uint32_t tableBytes = static_cast<uint32_t>(ot.levels + 1) * 4;
  const uint8_t* table = GraphPointer(ot.table, tableBytes);
  const uint32_t tableAddress = ot.table & GRAPH_ADDRESS_MASK;
  while (steps-- > 0) {
    uint32_t word;
    // An address below the table wraps to a huge offset and fails the range test, so one
    // comparison covers both ends.
    uint32_t offset = (address & GRAPH_ADDRESS_MASK) - tableAddress;
    if (table != nullptr && offset <= tableBytes - 4) {
      // No link reached the levels before the first touched one nor those after the last: they
      // are passed without reading them.
      const uint32_t level = offset / 4;
      const uint32_t low = static_cast<uint32_t>(ot.touchedLow);
      const auto untouched = (offset & 3) != 0 ? 0u
                             : level < low ? low - level
                             : static_cast<int>(level) > ot.touchedHigh ? static_cast<uint32_t>(ot.levels) - level
                                                                          : 0u;
      // With levels 100 to 200 of 8192 touched, level 0 jumps 100 ahead and level 201 jumps 7991
      // to the closing word.
      const uint32_t passed = untouched < steps ? untouched : steps;
      offset += 4 * passed;
      steps -= passed;
      while (offset + 32 <= tableBytes - 4 && steps >= 8 && EmptyLevels8(table, tableAddress, offset)) {
        offset += 32;
        steps -= 8;
      }
      word = ReadU32LE(table + offset);
      while (word == tableAddress + offset + 4 && offset + 4 <= tableBytes - 4 && steps > 0) {
        offset += 4;
        --steps;
        word = ReadU32LE(table + offset);
      }
      address = tableAddress + offset;
    } else {
      word = ReadWord(address);
    }
    const uint32_t kind = word >> 28;
    if (kind == 0xF) {
      break;
    }
    if (kind != 0) {
      const uint8_t* record = GraphPointer(address, 16);
      if (record == nullptr) {
        break;
      }
      if (kind == GRAPH_PACKET_PRIM) {
        // 44 bytes reach to the end of the sprite's second UV, the furthest fixed field a
        // converter reads in the record.
        if (GraphPointer(address, 44) != nullptr) {
          ConvertPrimitive(f, record, address);
        }
      } else if (kind == GRAPH_PACKET_TRANSFER) {
        ConvertTransfer(f, record);
      } else if (kind == GRAPH_PACKET_REGS) {
        if (GraphPointer(address, 20) != nullptr) {
          ConvertRegisters(f, record);
        }
      }
    }
    address = word & GRAPH_ADDRESS_MASK;
  }

  if (!f.wrote) {
    return;
  }
  CloseRun(f);
  uint8_t* end = Out(f, f.out);
  // Written at out, where CloseRun has just pointed the last run. The end kind is provisional:
  // GraphLinkToBucket turns it into a next tag.
  GraphWriteTag(end, GRAPH_DMA_END, 0, 0);
  GraphLinkToBucket(GraphAddress(f.start), GraphAddress(end), ot.bucket);
}

// ---- draw buckets ----

void GraphInitBuckets() {
  uint8_t* tags = GraphArenaBucketTags(Half());
  for (int i = 0; i < GRAPH_BUCKET_COUNT; ++i) {
    uint8_t* tag = tags + i * 16;
    GraphWriteTag(tag, GRAPH_DMA_NEXT, 0, GraphAddress(tag + 16));
    gBucketLast[i] = GraphAddress(tag);
  }
  // A tag beyond the last bucket closes the whole chain, so the tag area needs one place more than
  // there are buckets.
  GraphWriteTag(tags + GRAPH_BUCKET_COUNT * 16, GRAPH_DMA_END, 0, 0, 0, true);
}

// Appends at the tail, so lists flushed into one bucket are drawn in flush order, unlike records
// on a level. If bucket tag T led to U, linking A gives T, A, U, and linking B then gives T, A, B,
// U. The quadwords are linked in place, so they must stay unchanged until the chain has been used.
void GraphLinkToBucket(uint32_t firstQuadword, uint32_t lastTag, int bucket) {
  uint8_t* last = GraphPointer(lastTag, 16);
  if (!KernelAssert(bucket >= 0 && bucket < GRAPH_BUCKET_COUNT && last != nullptr &&
                        GraphPointer(firstQuadword, 16) != nullptr,
                    "false", SOURCE, __LINE__)) {
    return;
  }
  uint8_t* old = GraphPointer(gBucketLast[bucket], 16);
  if (old == nullptr) {
    return;
  }
  const uint32_t successor = ReadU32LE(old + 4);
  WriteU32LE(old + 4, firstQuadword);
  // Keeps the length and drops the old kind and interrupt flag; with the end kind left in, the
  // chain would stop here.
  WriteU32LE(last, (ReadU32LE(last) & 0xFFFF) | GRAPH_DMA_NEXT << 28);
  WriteU32LE(last + 4, successor);
  gBucketLast[bucket] = lastTag;
}

// Bucket numbers wrap at 32 and the tag belongs to the current half, so the answer changes when
// bufferIndex does.
uint32_t GraphBucketTag(int bucket) {
  return GraphAddress(GraphArenaBucketTags(Half()) + (bucket & 31) * 16);
}

uint32_t GraphBucketChainAddress() { return GraphBucketTag(0); }
