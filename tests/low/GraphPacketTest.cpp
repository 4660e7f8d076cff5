#include "low/GraphPacket.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/EngineMemory.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphEnv.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "rigs/GraphTestEnv.h"

namespace {

constexpr int TILE_BYTES = 28;

class GraphPacketTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  // A tile record (converter 9) whose converter writes `quadwords`; alpha mode and fog optional.
  static uint8_t* Tile(uint32_t quadwords, int alphaMode = -1, int32_t fogColor = -1) {
    auto* r = static_cast<uint8_t*>(GraphAllocPacket(TILE_BYTES));
    if (r == nullptr) {
      return nullptr;
    }
    uint32_t control = 9u << 14 | quadwords << 20;
    if (alphaMode >= 0) {
      control |= 0x08 | static_cast<uint32_t>(alphaMode) << 8;
    }
    if (fogColor >= 0) {
      control |= 0x04;
    }
    WriteU32LE(r, GRAPH_PACKET_PRIM << 28);
    WriteU32LE(r + 4, control);
    WriteU32LE(r + 8, static_cast<uint32_t>(fogColor));
    WriteU32LE(r + 12, 0x80808080);
    WriteU16LE(r + 16, 10 * 16);
    WriteU16LE(r + 18, 20 * 16);
    WriteU32LE(r + 20, 0);
    WriteU16LE(r + 24, 32);
    WriteU16LE(r + 26, 8);
    return r;
  }

  // The data runs of the chain that a list flush linked into `bucket`, found between that
  // bucket's tag and the next bucket's tag.
  static uint32_t RunQuadwordsAfter(int bucket) {
    const uint32_t from = GraphBucketTag(bucket);
    const uint32_t to = GraphBucketTag(bucket + 1);
    uint32_t total = 0;
    uint32_t address = from;
    for (int steps = 0; steps < 10000 && address != to; ++steps) {
      const uint8_t* tag = GraphPointer(address, 16);
      const uint32_t word = ReadU32LE(tag);
      if (address != from) {
        total += word & 0xFFFF;
      }
      if (((word >> 28) & 7) != GRAPH_DMA_NEXT) {
        break;
      }
      address = ReadU32LE(tag + 4);
    }
    return total;
  }

  static bool BucketIsEmpty(int bucket) {
    return ReadU32LE(GraphPointer(GraphBucketTag(bucket), 16) + 4) == GraphBucketTag(bucket + 1);
  }
};

TEST_F(GraphPacketTest, AllocationOfTheRemainingBytesLeavesNothing) {
  EXPECT_EQ(GraphPacketFreeBytes(), 0x20000u);
  void* first = GraphAllocPacket(100);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(GraphAllocPacket(0x20000 - 100), nullptr);
  EXPECT_EQ(GraphPacketFreeBytes(), 0u);
  EXPECT_EQ(GraphAllocPacket(1), nullptr);

  GraphResetPacketBuffer();
  EXPECT_EQ(GraphAllocPacket(16), first);
  EXPECT_EQ(gGraphEnv.lastFogColor, -1);
  // The buffer came from the program-lifetime frame, inside the engine memory.
  EXPECT_GE(GraphAddress(first), ENGINE_MEMORY_BASE);
  EXPECT_EQ(GraphPointer(GraphAddress(first), 16), first);
}

TEST_F(GraphPacketTest, AllocRestReportsWhatIsLeftOrWhatIsFree) {
  void* out = nullptr;
  EXPECT_EQ(GraphAllocPacketRest(&out, 0x20000 - 100), 100);
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(GraphAllocPacketRest(&out, 101), 100);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(GraphPacketFreeBytes(), 100u);
  EXPECT_EQ(GraphAllocPacketRest(&out, 100), 0);
  EXPECT_NE(out, nullptr);
}

TEST_F(GraphPacketTest, LinkBeyondTheLastLevelLinksAtTheLastLevel) {
  uint8_t* record = Tile(3);
  GraphLinkOt(2, 9000, record);
  EXPECT_EQ(GraphOtLevelWord(2, 8191) & GRAPH_ADDRESS_MASK, GraphAddress(record));
  // The record keeps its kind; its next field took the level's old successor, the terminator word.
  EXPECT_EQ(ReadU32LE(record) >> 28, GRAPH_PACKET_PRIM);
  EXPECT_EQ(ReadU32LE(GraphPointer(ReadU32LE(record) & GRAPH_ADDRESS_MASK, 4)), 0xF0000000u);
  EXPECT_EQ(GraphOtLevelWord(2, 8192), 0xF0000000u);

  // Linking at the head: the later record is met first.
  uint8_t* second = Tile(3);
  GraphLinkOtFront(3, second);
  uint8_t* third = Tile(3);
  GraphLinkOtFront(3, third);
  EXPECT_EQ(GraphOtLevelWord(5, 3) & GRAPH_ADDRESS_MASK, GraphAddress(third));
  EXPECT_EQ(ReadU32LE(third) & GRAPH_ADDRESS_MASK, GraphAddress(second));
}

TEST_F(GraphPacketTest, FlushSkipsRecordsThatNoLongerFitTheOutputArea) {
  // List 1 holds 255 quadwords; the output starts one quadword in, for the run's tag.
  GraphLinkOt(1, 0, Tile(200));
  GraphLinkOt(1, 1, Tile(200));  // 201 + 200 passes 255: skipped
  GraphLinkOt(1, 2, Tile(3));    // a smaller record still fits
  GraphFlushOtList(1);
  EXPECT_EQ(RunQuadwordsAfter(13), 203u);
  EXPECT_TRUE(BucketIsEmpty(12));
  EXPECT_TRUE(BucketIsEmpty(14));
}

TEST_F(GraphPacketTest, ListThatWroteNothingAddsNothing) {
  GraphLinkOt(1, 0, Tile(255));  // 1 + 255 passes the capacity
  uint8_t* ignored = Tile(3);
  WriteU32LE(ignored, 2u << 28);  // kind 2 is not converted
  GraphLinkOt(1, 1, ignored);
  GraphFlushOtList(1);
  EXPECT_TRUE(BucketIsEmpty(13));
  GraphFlushOtList(0);  // empty list
  EXPECT_TRUE(BucketIsEmpty(4));
}

TEST_F(GraphPacketTest, FlushOfTheDeepListConvertsItsRecordsInLevelOrderAcrossEmptyLevels) {
  // The 8,192 levels of list 2, nearly all empty: records at the first, a middle and the last level.
  GraphLinkOt(2, 8191, Tile(3, 4));
  GraphLinkOt(2, 0, Tile(3, 2));
  GraphLinkOt(2, 4096, Tile(3, 3));
  GraphLinkOt(2, 4096, Tile(3, 3));
  GraphFlushOtList(2);
  // 2 + 3, 2 + 3, 3, 2 + 3.
  EXPECT_EQ(RunQuadwordsAfter(15), 18u);
  EXPECT_EQ(rigs::ChainRegisterValues(GS_ALPHA_1), (std::vector<uint64_t>{0x48, 0x42, 0xA1}));
}

TEST_F(GraphPacketTest, TheFrameResetLeadsEveryLinkedLevelOnToTheNextAgain) {
  const uint32_t level0 = GraphOtLevelWord(2, 0);  // the address of level 1
  GraphLinkOt(2, 5, Tile(3));
  GraphLinkOt(2, 8000, Tile(3));
  GraphResetOtLists();
  for (const int level : {4, 5, 6, 7999, 8000, 8191}) EXPECT_EQ(GraphOtLevelWord(2, level), level0 + 4u * level) << level;
  EXPECT_EQ(GraphOtLevelWord(2, 8192), 0xF0000000u);
  // The next frame's list holds only its own record.
  GraphLinkOt(2, 7000, Tile(3, 2));
  GraphFlushOtList(2);
  EXPECT_EQ(RunQuadwordsAfter(15), 5u);  // 2 + 3
}

TEST_F(GraphPacketTest, AlphaAndFogRegistersAreWrittenOnlyWhenTheyChange) {
  GraphLinkOt(4, 0, Tile(3, 2));
  GraphLinkOt(4, 1, Tile(3, 2));
  GraphLinkOt(4, 2, Tile(3, 3, 0x112233));
  GraphFlushOtList(4);
  // 2 + 3, then 3, then 3 + 3.
  EXPECT_EQ(RunQuadwordsAfter(22), 14u);
  EXPECT_EQ(rigs::ChainRegisterValues(GS_ALPHA_1), (std::vector<uint64_t>{0x48, 0x42}));
  EXPECT_EQ(rigs::ChainRegisterValues(GS_FOGCOL), (std::vector<uint64_t>{0x112233}));
  EXPECT_EQ(gGraphEnv.lastFogColor, 0x112233);
}

TEST_F(GraphPacketTest, TileConverterPlacesTheCornersAtTheDrawingOrigin) {
  GraphLinkOt(3, 0, Tile(3));
  GraphFlushOtList(3);
  ASSERT_EQ(RunQuadwordsAfter(19), 3u);
  // The run after bucket 19's tag: a GIF tag with the sprite's PRIM, then colour and two corners.
  const uint8_t* bucketTag = GraphPointer(GraphBucketTag(19), 16);
  const uint8_t* runTag = GraphPointer(ReadU32LE(bucketTag + 4), 64);
  ASSERT_NE(runTag, nullptr);
  const uint8_t* gif = runTag + 16;
  EXPECT_EQ((ReadU64LE(gif) >> 47) & 0x7FF, GS_PRIM_SPRITE);
  EXPECT_EQ(ReadU64LE(gif + 16), GsRgbaq(0x80808080));
  EXPECT_EQ(ReadU64LE(gif + 24), GsXyz2((1792 + 10) * 16, (1936 + 20) * 16, 0));
  EXPECT_EQ(ReadU64LE(gif + 32), GsXyz2((1792 + 10 + 32) * 16, (1936 + 20 + 8) * 16, 0));
}

TEST_F(GraphPacketTest, CallPacketCarriesTheTextureTransferIntoTheChain) {
  std::vector<uint8_t> pixels(64 * 64 * 4);
  SVramTex entry{};
  entry.inUse = -1;
  entry.index = -1;
  entry.pixelFormat = 0;
  entry.width = 64;
  entry.height = 64;
  entry.bufferWidth = 1;
  entry.base = 8192;
  entry.clutFormat = -1;
  entry.pixels = pixels.data();
  EXPECT_EQ(GraphAddCallPacket(&entry, 2), 1);
  GraphFlushOtList(2);
  // One transfer packet of ten quadwords, then a run with the GIF tag and TEXFLUSH.
  EXPECT_EQ(rigs::ChainRegisterValues(GS_TEXFLUSH).size(), 1u);
  EXPECT_FALSE(BucketIsEmpty(15));

  ASSERT_NE(GraphAllocPacket(GraphPacketFreeBytes() - 19), nullptr);
  EXPECT_EQ(GraphAddCallPacket(&entry, 2), 0);
}

}  // namespace
