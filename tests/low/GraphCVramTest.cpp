/*
 * Tests the video memory manager from entry to screen: entries come from a fixed table, are placed
 * in a block area, marked in a page map and uploaded. Upload cuts a picture and its colour table
 * into transfers, builds them in the packet slots of the frame and queues the entry itself on DMA
 * queue 1. Other fixtures check the pair of textures that CVramTexBuf holds and draw uploaded
 * entries through the Gs_ layer. gVram and gGraphEnv are shared, so each fixture restarts graphics
 * before a test.
 */
#include "low/GraphCVram.h"

#include <gtest/gtest.h>

#include "gs/GsPrim.h"
#include "gs/GsTexture.h"
#include "tests/support/GsTestDevice.h"

#include <vector>

#include "game/core/GameMemory.h"
#include "low/CPtxManager.h"
#include "low/EngineDma.h"
#include "low/LittleEndian.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"

namespace {

class GraphCVramTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  // The pixel and colour table pointers are stored as given, so the caller's buffers must outlive
  // the uploads. A colour table is 16 x 16 for format 19 and 8 x 2 otherwise; a negative
  // clutFormat means none.
  static SVramTex* Picture(int psm, int width, int height, uint8_t* pixels, int clutFormat = -1, uint8_t* clut = nullptr) {
    SVramTex* e = gVram.AllocEntry();
    e->pixelFormat = static_cast<int16_t>(psm);
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    // Buffer width in units of 64 pixels, rounded up: 64 gives 1, 65 gives 2, 512 gives 8.
    e->bufferWidth = static_cast<int16_t>(((width - 1) >> 6) + 1);
    e->pixels = pixels;
    e->clutFormat = static_cast<int16_t>(clutFormat);
    if (clutFormat >= 0) {
      e->clutCount = 1;
      e->clutWidth = psm == 19 ? 16 : 8;
      e->clutHeight = psm == 19 ? 16 : 2;
      e->clut = clut;
    }
    return e;
  }
};

TEST_F(GraphCVramTest, AreaFollowsTheTextureStartAndTheReservedTop) {
  EXPECT_EQ(gVram.areaStart(), 8192);
  EXPECT_EQ(gVram.areaEnd(), 16384);
  EXPECT_EQ(gVram.areaSize(), 8192);
  // A reserved unit is a page of 32 blocks: 4 x 32 = 128 blocks come off the top, and 16384 - 128
  // = 16256.
  EXPECT_TRUE(gVram.SetReserveBlocks(4));
  EXPECT_EQ(gVram.areaEnd(), 16256);
  EXPECT_EQ(gVram.areaLimit(), 16256);
  EXPECT_EQ(gVram.reserved(), 128);
  EXPECT_EQ(gVram.areaSize(), 8064);

  gVram.Clear();
  // The area holds 8064 / 32 = 252 pages, so 251 is the last free one and Clear marks pages 252 to
  // 255 with 255.
  const int lastFreePage = 8064 / 32 - 1;
  EXPECT_EQ(gVram.pageMap(lastFreePage), 0);
  EXPECT_EQ(gVram.pageMap(lastFreePage + 1), 255);
  EXPECT_EQ(gVram.pageMap(lastFreePage + 4), 255);
}

TEST_F(GraphCVramTest, The1025thEntryIsRefusedUntilOneIsFreed) {
  std::vector<SVramTex*> taken;
  for (int i = 0; i < VRAM_ENTRY_COUNT; ++i) {
    SVramTex* e = gVram.AllocEntry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->index, i);
    EXPECT_EQ(e->inUse, 1);
    taken.push_back(e);
  }
  EXPECT_EQ(gVram.AllocEntry(), nullptr);
  gVram.Free(taken[500]);
  EXPECT_EQ(gVram.AllocEntry(), taken[500]);
}

TEST_F(GraphCVramTest, FreeOutsideTheTableChangesNothing) {
  // A local entry is not part of the table; its unchanged fields show that Free checks where the
  // pointer lies before it resets anything.
  SVramTex loose{};
  loose.inUse = -1;
  loose.width = 33;
  gVram.Free(&loose);
  gVram.Free(nullptr);
  EXPECT_EQ(loose.width, 33);
  EXPECT_EQ(loose.inUse, -1);
}

TEST_F(GraphCVramTest, SizeLog2) {
  struct Case {
    int n;
    int expected;
  };
  // Rounds up to a power of two, with 1 as the lowest result: 5 needs 8, so 3; 257 needs 512, so
  // 9. Above 1024 the result falls back to 1.
  const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {256, 8}, {257, 9}, {1024, 10}, {1025, 1}, {2048, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GraphSizeLog2(c.n), c.expected) << c.n;
  }
}

TEST_F(GraphCVramTest, Large32BitPictureIsTransferredIn224RowChunks) {
  std::vector<uint8_t> pixels(512 * 512 * 4);
  SVramTex* e = Picture(0, 512, 512, pixels.data());
  SVramTransfer t[8];
  // 512 rows split into 224 + 224 + 64, so the third chunk starts at row 448, with 512 x 4 bytes
  // to a row. A full chunk is 512 x 224 x 4 / 16 = 28672 quadwords.
  ASSERT_EQ(CVram::PlanTransfers(e, VRAM_UPLOAD_PICTURE, t, 8), 3);
  EXPECT_EQ(t[0].height, 224);
  EXPECT_EQ(t[1].height, 224);
  EXPECT_EQ(t[2].height, 64);
  EXPECT_EQ(t[1].y, 224);
  EXPECT_EQ(t[2].pixels, pixels.data() + 448 * 512 * 4);

  ASSERT_TRUE(gVram.Place(e, false));
  EXPECT_TRUE(gVram.Upload(e, VRAM_UPLOAD_PICTURE));
  EXPECT_EQ(e->transferCount, 3);
  EXPECT_EQ(gVram.slotCount(0), 3);
  EXPECT_EQ(e->firstTransfer, GraphAddress(GraphArenaVramSlots(0)));
  EXPECT_EQ(e->uploadKind, VRAM_UPLOAD_PICTURE);

  // The entry went onto DMA queue 1 as a packet record, which marked it queued; each slot holds
  // an image transfer chained to the next.
  EXPECT_EQ(e->state & 1, 1);
  EXPECT_EQ(cpDmaQueuedCount(gGraphEnv.bufferIndex, 1), 1);
  const uint8_t* slot = GraphArenaVramSlots(0);
  EXPECT_EQ(ReadU32LE(slot) >> 28 & 7, 1u);  // a cnt tag opens the packet
  // A slot is 160 bytes and its closing tag is the ninth quadword; the word after the tag holds
  // the address of the next slot.
  EXPECT_EQ(ReadU32LE(slot + 8 * 16 + 4), GraphAddress(slot + 160));
  EXPECT_EQ(ReadU32LE(slot + 2 * 160 + 8 * 16) >> 28 & 7, 7u);  // the last one ends the chain
}

// An entry freed while its upload waits is reported, and its queued record goes with it: the entry
// that takes its place is not marked by the old upload when the queue is sent.
TEST_F(GraphCVramTest, AnEntryFreedWhileItsUploadWaitsLeavesNothingQueuedForItsPlace) {
  std::vector<uint8_t> pixels(64 * 64 * 4);
  SVramTex* e = Picture(0, 64, 64, pixels.data());
  ASSERT_TRUE(gVram.Place(e, false));
  ASSERT_TRUE(gVram.Upload(e, VRAM_UPLOAD_PICTURE));
  {
    AssertRecorder asserts;
    gVram.Free(e);
    EXPECT_EQ(asserts.Count(), 1u) << "freed in flight";
  }
  SVramTex* next = gVram.AllocEntry();
  ASSERT_EQ(next, e) << "the freed entry is taken again";
  EXPECT_EQ(cpDmaQueuedCount(gGraphEnv.bufferIndex, 1), 0);
  // Flip, start and update send the half in which the old upload had waited. A record left there
  // would set status bits in the reused entry, whose state has to stay 0.
  gGraphEnv.bufferIndex ^= 1;
  cpDmaStartQueue(1);
  DmaUpdate();
  EXPECT_EQ(next->state, 0);
  gVram.Free(next);
}

TEST_F(GraphCVramTest, UploadKindDecidesWhetherTheClutTravels) {
  std::vector<uint8_t> pixels(128 * 64), clut(256 * 4);
  SVramTex* e = Picture(19, 128, 64, pixels.data(), 0, clut.data());
  SVramTransfer t[4];
  struct Case {
    const char* name;
    int kind;
    int transfers;
  };
  const Case cases[] = {{"all", VRAM_UPLOAD_ALL, 2}, {"picture", VRAM_UPLOAD_PICTURE, 1}, {"clut", VRAM_UPLOAD_CLUT, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CVram::PlanTransfers(e, c.kind, t, 4), c.transfers);
  }
  EXPECT_EQ(CVram::UploadKindFor(e), VRAM_UPLOAD_ALL);
  // A nonzero level or a shared colour table reduces the upload to the picture; level goes back to
  // 0 below so that the second condition is tested alone.
  e->level = 1;
  EXPECT_EQ(CVram::UploadKindFor(e), VRAM_UPLOAD_PICTURE);
  e->level = 0;
  e->sharedClut = 1;
  EXPECT_EQ(CVram::UploadKindFor(e), VRAM_UPLOAD_PICTURE);
}

TEST_F(GraphCVramTest, EveryPictureStartsAtTheFirstPageAndItsClutFollowsItsOwnPages) {
  std::vector<uint8_t> a(256 * 256 * 4), b(128 * 128), clut(256 * 4);
  SVramTex* first = Picture(0, 256, 256, a.data());
  SVramTex* second = Picture(19, 128, 128, b.data(), 0, clut.data());
  ASSERT_TRUE(gVram.Place(first, false));
  gVram.MarkPages(first);
  ASSERT_TRUE(gVram.Place(second, false));
  gVram.MarkPages(second);
  EXPECT_EQ(first->base, 8192);
  // A 32-bit page is 64 x 32 pixels, so 256 x 256 takes 4 x 8 = 32 pages. An 8-bit page is 128 x
  // 64, so the second picture takes 2 and its colour table starts 64 blocks in. Both share base
  // 8192: marked pages do not push a later picture away.
  EXPECT_EQ(first->pages, 4 * 8);
  EXPECT_EQ(second->base, 8192);
  EXPECT_EQ(second->pages, 2);
  EXPECT_EQ(second->clutBase, 8192 + 2 * 32);
  EXPECT_EQ(second->clutPages, 1);
  EXPECT_EQ(gVram.pageMap(31), 1);
  EXPECT_EQ(gVram.pageMap(32), 0);

  gVram.Free(first);
  EXPECT_EQ(gVram.pageMap(31), 0);
  EXPECT_EQ(first->inUse, 0);
  EXPECT_EQ(first->pixels, nullptr);
}

TEST_F(GraphCVramTest, PageCountsAndClutBytesByFormat) {
  struct Case {
    const char* name;
    int format, width, height, pages;
  };
  // Each dimension is rounded up to whole pages: 65 x 33 in the 24-bit format covers 2 x 2 pages,
  // and 128 x 129 in the 4-bit format, with pages of 128 x 128, covers 2.
  const Case cases[] = {{"32", 0, 64, 32, 1},   {"24", 1, 65, 33, 4},   {"16", 2, 64, 64, 1},
                        {"8", 19, 256, 64, 2},  {"4", 20, 128, 129, 2}, {"unknown", 7, 64, 64, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CVram::PageCount(c.format, c.width, c.height), c.pages);
  }

  SVramTex e{};
  e.pixelFormat = 19;
  e.clutFormat = 0;
  // 256 colours of 4 bytes make 1024, and 16 colours of 2 bytes make 32. An unknown colour format
  // or a nonzero level gives 0.
  EXPECT_EQ(CVram::ClutBytes(&e), 1024);
  e.pixelFormat = 20;
  e.clutFormat = 2;
  EXPECT_EQ(CVram::ClutBytes(&e), 32);
  e.clutFormat = 5;
  EXPECT_EQ(CVram::ClutBytes(&e), 0);
  e.clutFormat = 0;
  e.level = 1;
  EXPECT_EQ(CVram::ClutBytes(&e), 0);
}

TEST_F(GraphCVramTest, SharedClutsTakeBankSlotsUntilTheLimit) {
  SVramTex page8{}, page4{};
  page8.base = 9000;
  page4.base = 10000;
  // The final 2 limits the counted 4-bit slots, so the third request with clutSlot -1 below is
  // refused.
  SVramClutBank bank{&page8, &page4, 0, 0, 10, 2};

  SVramTex e{};
  e.pixelFormat = 20;
  e.clutSlot = -1;
  ASSERT_TRUE(gVram.AllocClut(&e, &bank));
  EXPECT_EQ(e.clutBase, 10000);
  e.clutSlot = -1;
  ASSERT_TRUE(gVram.AllocClut(&e, &bank));
  EXPECT_EQ(e.clutBase, 10000 + 1);
  e.clutSlot = -1;
  EXPECT_FALSE(gVram.AllocClut(&e, &bank));
  e.clutSlot = 33;  // a fixed slot takes no counter: page 1, position 1
  ASSERT_TRUE(gVram.AllocClut(&e, &bank));
  EXPECT_EQ(e.clutBase, 10000 + 32 + 1);

  e.pixelFormat = 19;
  e.clutSlot = 9;  // page 1, position 1 of the 8-bit layout
  ASSERT_TRUE(gVram.AllocClut(&e, &bank));
  // An 8-bit table of 1024 bytes spans 4 blocks of 256 bytes, so 8 fit a page and slot 9 is 8 + 1.
  EXPECT_EQ(e.clutBase, 9000 + 32 + 4);
  e.pixelFormat = 0;
  e.clutBase = 123;
  EXPECT_TRUE(gVram.AllocClut(&e, &bank));
  EXPECT_EQ(e.clutBase, 123);
}

TEST_F(GraphCVramTest, UploadBeyondTheSlotsOfTheFrameBuildsNoPacketsButStillSucceeds) {
  std::vector<uint8_t> pixels(512 * 512 * 4);
  std::vector<SVramTex*> entries;
  for (int i = 0; i < 43; ++i) {
    SVramTex* e = Picture(0, 512, 512, pixels.data());
    // Each picture needs 3 slots, so 42 of them use 126 of 128. The 43rd takes none rather than a
    // part, and Upload still returns true.
    ASSERT_TRUE(gVram.Upload(e, VRAM_UPLOAD_PICTURE));
    entries.push_back(e);
  }
  EXPECT_EQ(gVram.slotCount(0), 126);
  EXPECT_EQ(entries.back()->transferCount, 0);  // the 43rd needs three slots, two are left
  EXPECT_EQ(entries.back()->firstTransfer, 0u);
  EXPECT_NE(gVram.TakeTransferSlot(), nullptr);
  EXPECT_NE(gVram.TakeTransferSlot(), nullptr);
  EXPECT_EQ(gVram.TakeTransferSlot(), nullptr);

  gVram.ResetTransferSlots();
  EXPECT_EQ(gVram.slotCount(0), 0);
}

TEST_F(GraphCVramTest, ScreenTableDescribesTheFreezePicture) {
  SPtxTable table{};
  SVramTex entry{};
  gVram.MakeScreenTable(&table, &entry);
  EXPECT_EQ(table.pictureCount, 1);
  EXPECT_EQ(table.levels, 1);
  EXPECT_EQ(table.entries[0], &entry);
  EXPECT_EQ(entry.inUse, -1);
  EXPECT_EQ(entry.index, -1);
  EXPECT_EQ(entry.pixelFormat, 1);
  EXPECT_EQ(entry.width, 512);
  EXPECT_EQ(entry.height, 256);
  EXPECT_EQ(entry.bufferWidth, 8);
  EXPECT_EQ(entry.base, 8192);  // buffer mode 2: the start of the texture area
  EXPECT_EQ(entry.clutFormat, -1);
  gGraphEnv.bufferMode = 1;
  gVram.MakeScreenTable(&table, &entry);
  EXPECT_EQ(entry.base, 6144);
}

}  // namespace

namespace {

class CVramTexBufTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  static int EntriesInUse() {
    int n = 0;
    for (int i = 0; i < VRAM_ENTRY_COUNT; ++i) {
      n += gVram.entry(i)->inUse != 0 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(CVramTexBufTest, CreateWithoutAFreeEntryFailsAndKeepsNothing) {
  for (int i = 0; i < VRAM_ENTRY_COUNT - 1; ++i) {
    ASSERT_NE(gVram.AllocEntry(), nullptr);
  }
  CVramTexBuf buffer;
  // One entry is left: the first texture may take it, the second finds none.
  EXPECT_FALSE(buffer.Create(1, 1));
  // Whatever Create took before failing has to be given back, so the count stays at 1023.
  EXPECT_EQ(EntriesInUse(), VRAM_ENTRY_COUNT - 1);
  EXPECT_EQ(buffer.texture(0), nullptr);
  EXPECT_EQ(buffer.size(0), 0);
}

TEST_F(CVramTexBufTest, CreateTakesTwoZeroedTexturesAndReleaseGivesThemBack) {
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  CVramTexBuf buffer;
  ASSERT_TRUE(buffer.Create(100, 64));
  // At 64 pixels wide, 32 rows make one page. The first texture holds 8 units per page, so 100
  // need 13 pages; the second holds 32, so 64 need 2. AllocClut counts the same 8 and 32 slots per
  // page for 8-bit and 4-bit pictures.
  const struct {
    int height;
    int size;
  } expected[2] = {{13 * 32, 100}, {2 * 32, 64}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const SVramTex* t = buffer.texture(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelFormat, 0);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, expected[i].height);
    EXPECT_EQ(t->bufferWidth, 1);
    EXPECT_EQ(t->clutFormat, -1);
    EXPECT_EQ(t->pagesMarked, 1);
    EXPECT_EQ(buffer.size(i), expected[i].size);
    ASSERT_NE(t->pixels, nullptr);
    EXPECT_EQ(t->pixels[0], 0);
    EXPECT_EQ(t->pixels[64 * t->height * 4 - 1], 0);
  }
  buffer.Upload();
  EXPECT_EQ(buffer.texture(1)->uploadKind, VRAM_UPLOAD_PICTURE);
  buffer.Release();
  EXPECT_EQ(buffer.texture(0), nullptr);
  EXPECT_EQ(EntriesInUse(), 0);
}

TEST_F(CVramTexBufTest, NothingRequestedNothingTaken) {
  CVramTexBuf buffer;
  // Counts of zero or less succeed without textures, so Upload and Release have to cope with null
  // ones.
  EXPECT_TRUE(buffer.Create(0, -3));
  EXPECT_EQ(EntriesInUse(), 0);
  buffer.Upload();
  buffer.Release();
}

// Entries drawn through the Gs_ layer, which keys each texture by its entry.
class GraphCVramDrawTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    rigs::StartGraphics();
  }

  // A 32-bit picture uploaded into the first free entry, drawn whole over (0, 0)-(80, 68.6) of
  // the window (a sprite of 64 x 32 console pixels); the back buffer afterwards.
  std::vector<uint32_t> UploadAndDraw(int width, int height, const std::vector<uint32_t>& texels) {
    SVramTex* e = gVram.AllocEntry();
    // The first call records the entry; later calls must get the same one back, or the reuse that
    // the test relies on would not happen.
    EXPECT_EQ(e, first_ == nullptr ? e : first_);
    first_ = e;
    e->pixelFormat = 0;
    e->width = static_cast<int16_t>(width);
    e->height = static_cast<int16_t>(height);
    e->bufferWidth = 1;
    e->pixels = reinterpret_cast<const uint8_t*>(texels.data());
    EXPECT_TRUE(gVram.Upload(e, VRAM_UPLOAD_PICTURE));
    GsSpriteRecord sprite{};
    sprite.texture = e;
    sprite.colour = 0x80808080u;
    // Sprite and texture coordinates are in sixteenths, hence the factor 16.
    sprite.x1 = 64 * 16;
    sprite.y1 = 32 * 16;
    sprite.z0 = sprite.z1 = 0x7FFFFF;
    sprite.u1 = static_cast<int16_t>(width * 16);
    sprite.v1 = static_cast<int16_t>(height * 16);
    const GsPrimParams params{4, 0, 1, e};
    Gs_BeginFrame();
    Gs_DrawSprite(&sprite, &params, 0x54);
    Gs_RenderFrame();
    return ReadBackBuffer();
  }

  SVramTex* first_ = nullptr;
};

TEST_F(GraphCVramDrawTest, EntryReusedAfterClearDrawsItsNewPicture) {
  // R, G, B, A bytes as little-endian words; alpha 0x80 is opaque.
  const uint32_t red = 0x800000FFu, green = 0x8000FF00u, blue = 0x80FF0000u;
  // 4 x 4 and 8 x 2 both hold 16 texels, so the amount of data does not change between the two
  // pictures; shape and colours do.
  std::vector<uint32_t> pixels = UploadAndDraw(4, 4, std::vector<uint32_t>(16, red));
  EXPECT_TRUE(Near(At(pixels, 60, 50), 0xFF0000, 3)) << std::hex << At(pixels, 60, 50);

  // The scene's clear drops the entries; the first one taken afterwards is the same entry, now
  // 8 x 2: the left half green, the right half blue.
  gVram.Clear();
  std::vector<uint32_t> wide(16);
  for (int i = 0; i < 16; ++i) wide[i] = i % 8 < 4 ? green : blue;
  pixels = UploadAndDraw(8, 2, wide);
  // The sprite is 80 wide and about 68.6 high, so x 20 and 60 fall on either side of the colour
  // edge at 40, and y 10 and 60 in different texel rows.
  EXPECT_TRUE(Near(At(pixels, 20, 10), 0x00FF00, 3)) << std::hex << At(pixels, 20, 10);
  EXPECT_TRUE(Near(At(pixels, 20, 60), 0x00FF00, 3)) << std::hex << At(pixels, 20, 60);
  EXPECT_TRUE(Near(At(pixels, 60, 10), 0x0000FF, 3)) << std::hex << At(pixels, 60, 10);
  EXPECT_TRUE(Near(At(pixels, 60, 60), 0x0000FF, 3)) << std::hex << At(pixels, 60, 60);
  const GsTexture* entry = Gs_FindTexture(reinterpret_cast<GsTextureKey>(first_));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->width, 8u);
  EXPECT_EQ(entry->height, 2u);
  gVram.Free(first_);
}

}  // namespace
