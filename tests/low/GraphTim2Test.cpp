/*
 * Builds TIM2 pictures in memory and checks what the reader makes of them: the parsed info, the
 * VRAM table entries a load takes, entries that stand outside the table, and packages of several
 * pictures. Headers that contradict their own data or the file size must be refused by the info,
 * load and set-up calls alike, without using up table entries. Parsed info and entries point into
 * the file's bytes instead of owning pixels, so a test keeps its file vector alive while it uses
 * them. The last fixture adds a GS device and follows a loaded picture to the screen.
 */
#include "low/GraphTim2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gs/GsPrim.h"
#include "gs/GsTexture.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GraphTestEnv.h"
#include "tests/support/GsTestDevice.h"
#include "formats/Tim2Writer.h"

namespace {

class GraphTim2Test : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  static int Info(std::vector<uint8_t>& file, STim2Info* info) {
    return Tim2GetInfo(file.data(), static_cast<uint32_t>(file.size()), info);
  }

  // Entries still free in the table.
  static int FreeEntries() {
    int n = 0;
    for (int i = 0; i < VRAM_ENTRY_COUNT; ++i) {
      // An inUse of 0 marks a free entry; free-standing entries below carry -1 there.
      n += gVram.entry(i)->inUse == 0 ? 1 : 0;
    }
    return n;
  }

  static formats::Tim2Spec Mipmapped64() {
    formats::Tim2Spec spec;
    spec.width = 64;
    spec.height = 64;
    spec.levels = 3;
    spec.levelSizes[0] = 64 * 64 * 4;
    spec.levelSizes[1] = 32 * 32 * 4;
    spec.levelSizes[2] = 16 * 16 * 4;
    // Each level base has its own 20-bit step in this register: 100 at bit 0, 200 at bit 20, 300
    // at bit 40.
    spec.miptbp1 = 100ull | 200ull << 20 | 300ull << 40;
    // One run of 4096 + 1024 + 256 pixels, because the levels lie back to back, largest first.
    spec.image = formats::SolidPixels32(1, 64 * 64 + 32 * 32 + 16 * 16, 0x80402010);
    return spec;
  }
};

TEST_F(GraphTim2Test, Plain32BitPicture) {
  formats::Tim2Spec spec;
  spec.image = formats::SolidPixels32(8, 8, 0x80FF0000);
  spec.clutStorageMode = true;
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  STim2Info info;
  ASSERT_EQ(Info(file, &info), 1);
  // The pixels follow a 16-byte file header and a 48-byte picture header.
  EXPECT_EQ(info.image, file.data() + 16 + 48);
  EXPECT_EQ(info.clut, nullptr);
  EXPECT_EQ(info.pixelFormat, 0);
  // Buffer width counts units of 64 pixels, so a picture 8 pixels wide still needs 1.
  EXPECT_EQ(info.bufferWidth, 1);
  EXPECT_EQ(info.width, 8);
  EXPECT_EQ(info.height, 8);
  // A clutFormat of -1 says that there is no palette; 0 would be a valid format, as the
  // sixteen-colour picture shows.
  EXPECT_EQ(info.clutFormat, -1);
  EXPECT_EQ(info.levels, 1);
  EXPECT_EQ(info.clutStorageMode, 1);
}

TEST_F(GraphTim2Test, MagicOtherThanTim2OrClt2IsRefused) {
  formats::Tim2Spec spec;
  spec.image = formats::SolidPixels32(8, 8, 0);
  spec.magic[3] = '3';
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  STim2Info info;
  EXPECT_EQ(Info(file, &info), 0);
  EXPECT_EQ(Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size())), nullptr);
  // The four letters now become CLT2, the second accepted magic, with the rest of the spec
  // unchanged.
  spec.magic[2] = 'T';
  spec.magic[0] = 'C';
  spec.magic[1] = 'L';
  spec.magic[3] = '2';
  file = formats::WriteTim2(spec);
  EXPECT_EQ(Info(file, &info), 1);
}

TEST_F(GraphTim2Test, PictureHeaderAndImageOffsets) {
  struct Case {
    const char* name;
    const char* magic;
    uint8_t alignment;
    uint16_t headerSize;
    uint8_t levels;
    uint32_t imageOffset;
  };
  // The last column is where the pixels must start. With the alignment byte set, the picture
  // header begins at 128 instead of 16. A header size of 64 is followed as given, while 32 is
  // raised to the 48-byte minimum.
  const Case cases[] = {
      {"aligned", "TIM2", 1, 0, 1, 128 + 48},
      {"largerHeader", "TIM2", 0, 64, 1, 16 + 64},
      {"smallerHeader", "TIM2", 0, 32, 1, 16 + 48},
      {"clutOnlyIgnoresLevels", "CLT2", 0, 0, 4, 16 + 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::Tim2Spec spec;
    std::memcpy(spec.magic, c.magic, 4);
    spec.alignment = c.alignment;
    spec.headerSize = c.headerSize;
    spec.levels = c.levels;
    spec.image = formats::SolidPixels32(8, 8, 0);
    std::vector<uint8_t> file = formats::WriteTim2(spec);
    // The writer pads a smaller header to the default, where the reader expects the image.
    STim2Info info;
    ASSERT_EQ(Info(file, &info), 1);
    EXPECT_EQ(info.image, file.data() + c.imageOffset);
    // No case has level sizes to report. The CLT2 case asks for four levels, but its image still
    // starts right after a plain 48-byte header.
    EXPECT_EQ(info.levelSize[0], 0u);
  }
}

TEST_F(GraphTim2Test, FourBitPictureWithSixteenColours) {
  formats::Tim2Spec spec;
  spec.imageType = 4;
  spec.clutType = 3;
  spec.width = 256;
  spec.height = 128;
  spec.clutColours = 16;
  // Two pixels share a byte, so the image is 256 * 128 / 2 = 16384 bytes.
  spec.image.assign(256 * 128 / 2, 0x21);
  spec.clut = formats::SolidPixels32(16, 1, 0x80000000);
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  STim2Info info;
  ASSERT_EQ(Info(file, &info), 1);
  // Format 20 is the GS 4-bit indexed format, and its buffer width is 256 / 64 = 4.
  EXPECT_EQ(info.pixelFormat, 20);
  EXPECT_EQ(info.bufferWidth, 4);
  EXPECT_EQ(info.clutFormat, 0);
  // Sixteen colours are laid out as an 8 x 2 block, not as one row of 16.
  EXPECT_EQ(info.clutWidth, 8);
  EXPECT_EQ(info.clutHeight, 2);
  EXPECT_EQ(info.clut, info.image + 256 * 128 / 2);

  SVramTex* texture = Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->uploadKind, VRAM_UPLOAD_ALL);
  // The palette sits directly behind the image. Bases count 256-byte blocks and a GS page is 8192
  // bytes, hence 32 blocks for each page.
  EXPECT_EQ(texture->clutBase, texture->base + texture->pages * 32);
  EXPECT_EQ(texture->sharedClut, 0);
}

TEST_F(GraphTim2Test, ThreeMipLevelsBecomeThreeEntries) {
  std::vector<uint8_t> file = formats::WriteTim2(Mipmapped64());
  STim2Info info;
  ASSERT_EQ(Info(file, &info), 1);
  // With mipmaps the picture header grows from 48 to 80 bytes, to hold the level bases and level
  // sizes.
  EXPECT_EQ(info.image, file.data() + 16 + 80);
  EXPECT_EQ(info.levelBase[0], 100u);
  EXPECT_EQ(info.levelBase[2], 300u);

  SVramTex* base = Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(Tim2LastEntryCount(), 3);
  const int sizes[] = {64, 32, 16};
  // Walks the image alongside the entries: level 1 must start 64 * 64 * 4 = 16384 bytes in, and
  // level 2 another 32 * 32 * 4 = 4096 bytes on.
  const uint8_t* pixels = info.image;
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    const SVramTex* e = Tim2LastEntry(level);
    EXPECT_EQ(e->width, sizes[level]);
    EXPECT_EQ(e->height, sizes[level]);
    EXPECT_EQ(e->bufferWidth, 1);
    EXPECT_EQ(e->level, level);
    EXPECT_EQ(e->pixels, pixels);
    EXPECT_EQ(e->uploadKind, VRAM_UPLOAD_PICTURE);
    EXPECT_EQ(e->pagesMarked, 1);
    pixels += sizes[level] * sizes[level] * 4;
  }
  // The load returns the entry of the full-size level; the smaller ones are reached through
  // Tim2LastEntry.
  EXPECT_EQ(base, Tim2LastEntry(0));
}

TEST_F(GraphTim2Test, WithoutFreeEntriesTheLoadTakesNothing) {
  // Leaves two entries free for a picture that needs three, one for each level.
  for (int i = 0; i < VRAM_ENTRY_COUNT - 2; ++i) {
    ASSERT_NE(gVram.AllocEntry(), nullptr);
  }
  std::vector<uint8_t> file = formats::WriteTim2(Mipmapped64());
  EXPECT_EQ(Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size())), nullptr);
  // Still two: a load that cannot get all its entries must not keep some of them.
  EXPECT_EQ(FreeEntries(), 2);
}

TEST_F(GraphTim2Test, LyingHeadersAreRefused) {
  struct Case {
    const char* name;
    void (*edit)(formats::Tim2Spec&);
  };
  // Each edit breaks one property of a valid 8 x 8 picture of 32-bit pixels, so a refusal can be
  // traced to that property.
  const Case cases[] = {
      {"imageSizePastTheFile", [](formats::Tim2Spec& s) { s.imageSizeField = 100000; }},
      {"clutSizePastTheFile", [](formats::Tim2Spec& s) { s.clutSizeField = 5000; s.clut.assign(64, 0); }},
      {"imageSmallerThanThePicture", [](formats::Tim2Spec& s) { s.image.resize(100); }},
      {"twentyFourBitsPerPixel", [](formats::Tim2Spec& s) { s.imageType = 2; s.image.resize(8 * 8 * 3); }},
      {"headerSizePastTheFile", [](formats::Tim2Spec& s) { s.headerSizeField = 0xFFFF; }},
      {"fiveLevels", [](formats::Tim2Spec& s) { s.levels = 5; }},
      {"noLevels", [](formats::Tim2Spec& s) { s.levels = 0; }},
      {"unknownImageType", [](formats::Tim2Spec& s) { s.imageType = 9; }},
      {"zeroWidth", [](formats::Tim2Spec& s) { s.width = 0; }},
      {"heightBeyondSixteenBitsSigned", [](formats::Tim2Spec& s) { s.height = 0x8000; s.width = 1; s.image.assign(0x8000 * 4, 0); }},
      {"levelSizesPastTheImage",
       [](formats::Tim2Spec& s) {
         s.width = 16;
         s.height = 16;
         s.levels = 3;
         s.levelSizes[0] = 16 * 16 * 4;
         // Level 0 takes 0x400 bytes, and 0x400 + 0x7FFFFFF0 = 0x800003F0 no longer fits a signed
         // 32-bit sum. The size check has to hold for such values too, not just for slightly wrong
         // ones.
         s.levelSizes[1] = 0x7FFFFFF0;
         s.image = formats::SolidPixels32(1, 16 * 16 + 8 * 8 + 4 * 4, 0);
       }},
      {"paletteTooSmallForEightBits",
       [](formats::Tim2Spec& s) {
         s.imageType = 5;
         s.clutType = 3;
         s.clutColours = 256;
         s.image.assign(64, 0);
         // 256 colours of four bytes need 1024 bytes of palette; only 64 are there.
         s.clut.assign(64, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::Tim2Spec spec;
    spec.image = formats::SolidPixels32(8, 8, 0x80808080);
    c.edit(spec);
    std::vector<uint8_t> file = formats::WriteTim2(spec);
    STim2Info info;
    // Created before the calls, so that it is in place when the reader reports the bad header.
    AssertRecorder reports;
    EXPECT_EQ(Info(file, &info), 0);
    EXPECT_TRUE(reports.From("low/GraphTim2"));
    EXPECT_EQ(Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size())), nullptr);
    SVramTex entry{};
    EXPECT_EQ(Tim2SetupEntry(file.data(), static_cast<uint32_t>(file.size()), &entry, 0), 0);
  }
  // None of the refused loads above may have kept a table entry.
  EXPECT_EQ(FreeEntries(), VRAM_ENTRY_COUNT);

  // A file cut inside its headers.
  formats::Tim2Spec spec;
  spec.image = formats::SolidPixels32(8, 8, 0);
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  // The headers take 16 + 48 = 64 bytes. The sizes cover an empty file, one byte short of the file
  // header, the file header alone, and one byte short of both.
  for (uint32_t size : {0u, 15u, 16u, 63u}) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + size);
    STim2Info info;
    EXPECT_EQ(Tim2GetInfo(cut.data(), size, &info), 0) << size;
  }
}

TEST_F(GraphTim2Test, SetupEntryDescribesAFreeStandingPicture) {
  formats::Tim2Spec spec;
  spec.imageType = 5;
  spec.clutType = 1;
  spec.width = 128;
  spec.height = 64;
  spec.clutColours = 256;
  spec.image.assign(128 * 64, 3);
  // CLUT type 1 means 16-bit colours, two bytes each; it comes out as clutFormat 2 below.
  spec.clut.assign(256 * 2, 0);
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  SVramTex entry{};
  ASSERT_EQ(Tim2SetupEntry(file.data(), static_cast<uint32_t>(file.size()), &entry, 9000), 1);
  EXPECT_EQ(entry.inUse, -1);
  // With an index of -1 the entry belongs to no slot of the table; the caller owns it and chooses
  // its base.
  EXPECT_EQ(entry.index, -1);
  EXPECT_EQ(entry.pixelFormat, 19);
  EXPECT_EQ(entry.base, 9000);
  // 128 x 64 pixels of one byte are 8192 bytes, exactly one GS page, so the palette follows 32
  // blocks later.
  EXPECT_EQ(entry.pages, 1);
  EXPECT_EQ(entry.clutFormat, 2);
  EXPECT_EQ(entry.clutWidth, 16);
  EXPECT_EQ(entry.clutHeight, 16);
  EXPECT_EQ(entry.clutPages, 1);
  EXPECT_EQ(entry.clutBase, 9000 + 32);
  EXPECT_EQ(entry.clut, file.data() + 16 + 48 + 128 * 64);

  SVramTex transfer{};
  EXPECT_EQ(GraphAddTim2TransferPacket(file.data(), static_cast<uint32_t>(file.size()), &transfer, 9000, 2), 1);
  // Spoils the magic, which the transfer call must notice by itself and answer with 0.
  file[0] = 'X';
  EXPECT_EQ(GraphAddTim2TransferPacket(file.data(), static_cast<uint32_t>(file.size()), &transfer, 9000, 2), 0);
}

TEST_F(GraphTim2Test, DescribeAndFillAPackage) {
  formats::Tim2Spec a;
  a.image = formats::SolidPixels32(8, 8, 0x11223344);
  formats::Tim2Spec b;
  b.imageType = 5;
  b.clutType = 3;
  b.clutColours = 256;
  b.image.assign(64, 0);
  b.clut = formats::SolidPixels32(256, 1, 0x55667788);
  // All three pictures are in the first of the package's three groups.
  std::vector<uint8_t> package = formats::WritePtx({{formats::WriteTim2(a), formats::WriteTim2(b), formats::WriteTim2(Mipmapped64())}, {}, {}});
  const uint32_t size = static_cast<uint32_t>(package.size());

  SVramTex entries[3];
  int counts[2] = {};
  ASSERT_EQ(Tim2DescribePackage(package.data(), size, entries, 3, counts), 1);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(entries[1].index, 1);
  // Describing a package assigns no VRAM, so image and palette bases stay 0.
  EXPECT_EQ(entries[1].base, 0);
  EXPECT_EQ(entries[1].clutBase, 0);
  EXPECT_EQ(entries[1].clutFormat, 0);
  // Room for two entries is not enough for three pictures, so the call fails. The entries are used
  // again below, so their pointers must still be good.
  EXPECT_EQ(Tim2DescribePackage(package.data(), size, entries, 2, counts), 0);

  // Picture 1 only, alpha kept: every CLUT colour takes red, green and blue.
  ASSERT_EQ(Tim2FillColor(package.data(), size, 0, 0xAABBCCDD, 1), 1);
  // The old colour was 0x55667788: its top byte 0x55 is the alpha and stays, while the other three
  // bytes come from 0xAABBCCDD.
  EXPECT_EQ(ReadU32LE(entries[1].clut), 0x55BBCCDDu);
  EXPECT_EQ(ReadU32LE(entries[1].clut + 255 * 4), 0x55BBCCDDu);
  EXPECT_EQ(ReadU32LE(entries[0].pixels), 0x11223344u);
  // All pictures, alpha too; pictures without a CLUT take it in every pixel.
  ASSERT_EQ(Tim2FillColor(package.data(), size, 1, 0x01020304, -1), 1);
  EXPECT_EQ(ReadU32LE(entries[0].pixels + 63 * 4), 0x01020304u);
  EXPECT_EQ(ReadU32LE(entries[1].clut), 0x01020304u);
  // Pictures are numbered from 0, so 3 is one past the last.
  EXPECT_EQ(Tim2FillColor(package.data(), size, 1, 0, 3), 0);

  std::vector<uint8_t> empty = formats::WritePtx({});
  ASSERT_EQ(Tim2DescribePackage(empty.data(), static_cast<uint32_t>(empty.size()), entries, 3, counts), 1);
  // An empty package counts as success with no pictures, not as a bad file.
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], -1);
}

// A TIM2 picture loaded through the texture manager reaches the Gs_ layer under its entry and
// is drawn from there by a sprite.
class GraphTim2DrawTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so it has to call it; the device is then ready
    // before graphics start.
    GsDeviceTest::SetUp();
    rigs::StartGraphics();
  }
};

TEST_F(GraphTim2DrawTest, LoadedPictureIsDrawnFromItsEntry) {
  // 8 x 8, 32-bit: the left four columns red, the right four green (R, G, B, A bytes).
  formats::Tim2Spec spec;
  spec.image.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Stored little-endian, 0x800000FF gives the bytes FF 00 00 80: full red, with 0x80 as the
      // GS value for full alpha.
      WriteU32LE(&spec.image[(y * 8 + x) * 4], x < 4 ? 0x800000FFu : 0x8000FF00u);
    }
  }
  std::vector<uint8_t> file = formats::WriteTim2(spec);
  SVramTex* texture = Tim2LoadTexture(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_NE(texture, nullptr);
  // The Gs_ layer files the texture under the address of its table entry.
  EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(texture)), nullptr);

  // A sprite over (0, 0)-(64, 32) of the 512 x 224 screen: (0, 0)-(80, 68.6) of the 640 x 480 window.
  GsSpriteRecord sprite{};
  sprite.texture = texture;
  sprite.colour = 0x80808080u;
  // Positions and texel coordinates carry four fraction bits, hence the factor 16.
  sprite.x1 = 64 * 16;
  sprite.y1 = 32 * 16;
  sprite.z0 = sprite.z1 = 0x7FFFFF;
  sprite.u1 = 8 * 16;
  sprite.v1 = 8 * 16;
  const GsPrimParams params{4, 0, 1, texture};
  Gs_BeginFrame();
  Gs_DrawSprite(&sprite, &params, 0x54);
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // The sprite is 64 * 640 / 512 = 80 window pixels wide, so its colours meet at x = 40. The
  // samples at 20 and 60 are the middles of the two halves, and 100 lies outside the sprite.
  EXPECT_TRUE(Near(At(pixels, 20, 30), 0xFF0000, 3)) << std::hex << At(pixels, 20, 30);
  EXPECT_TRUE(Near(At(pixels, 60, 30), 0x00FF00, 3)) << std::hex << At(pixels, 60, 30);
  EXPECT_EQ(At(pixels, 100, 30), 0u);

  // Freeing the entry takes its Gs_ texture away.
  gVram.Free(texture);
  EXPECT_EQ(Gs_FindTexture(reinterpret_cast<GsTextureKey>(texture)), nullptr);
}

}  // namespace
