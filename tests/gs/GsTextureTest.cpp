/*
 * Checks the texture path from console picture to device texture. The decode tests turn small
 * hand-made records into 32-bit pixels and compare exact values; the table tests register, find
 * and unload keys with a stand-alone grey decoder; the last test counts decodes while frames are
 * rendered. Registering a texture does not decode it: that happens at the first bind, and again
 * after the same key is loaded once more. The table outlives a test, so tests must empty it or
 * unload what they added.
 */
#include "gs/GsTexture.h"

#include "gs/GsLayer.h"
#include "gs/GsState.h"
#include "low/GraphCVram.h"
#include "tests/support/GsTestDevice.h"
#include "win32/WinDebugLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The buffer starts with a value that no test expects, so a pixel the decoder fails to write shows
// up. The size wanted comes from the entry and may differ from the record's own.
std::vector<uint32_t> Decode(const SVramTex& record, uint32_t width, uint32_t height) {
  GsTexture entry;
  entry.width = width;
  entry.height = height;
  std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0x12345678u);
  Gs_DecodeVram(out.data(), &record, &entry);
  return out;
}

SVramTex Record(int16_t format, int16_t width, int16_t height, const uint8_t* pixels, int16_t clutFormat = -1,
                const uint8_t* clut = nullptr) {
  SVramTex t{};
  t.pixelFormat = format;
  t.width = width;
  t.height = height;
  t.pixels = pixels;
  t.clutFormat = clutFormat;
  t.clut = clut;
  return t;
}

TEST(GsTextureDecode, DirectColourFormats) {
  struct Case {
    const char* name;
    int16_t format;
    std::vector<uint8_t> bytes;
    uint32_t expected;
  };
  // Source bytes run red, green, blue, alpha; the result is a word with alpha on top. Alpha 0x80
  // gives 0x100 - 1 = 0xFF, and 0xFF gives 0x1FE - 1 = 0x1FD, cut to 0xFD. In 16-bit pixels red is
  // the lowest five bits: 0x0010 is red 16, widened to 16 x 8 + 16 / 4 = 0x84.
  const Case cases[] = {
      {"32-bit full alpha 0x80 becomes 0xFF", 0, {0x11, 0x22, 0x33, 0x80}, 0xFF112233u},
      {"32-bit alpha 0x40 becomes 0x80", 0, {0x11, 0x22, 0x33, 0x40}, 0x80112233u},
      {"32-bit alpha 0xFF wraps", 0, {0, 0, 0, 0xFF}, 0xFD000000u},
      {"24-bit is opaque", 1, {0x11, 0x22, 0x33, 0x00}, 0xFF112233u},
      {"16-bit ignores bit 15", 2, {0x1F, 0x80}, 0xFFFF0000u},
      {"16-bit repeats the top bits below", 2, {0x10, 0x00}, 0xFF840000u},
      {"16-bit red only", 2, {0x1F, 0x00}, 0xFFFF0000u},
      {"16-bit green and blue", 10, {0xE0, 0x7F}, 0xFF00FFFFu},
  };
  for (const Case& c : cases) {
    const SVramTex t = Record(c.format, 1, 1, c.bytes.data());
    EXPECT_EQ(Decode(t, 1, 1)[0], c.expected) << c.name;
  }
}

TEST(GsTextureDecode, FourBitPixelsTakeTheLowNibbleFirst) {
  uint8_t clut[16 * 4] = {};
  for (int i = 0; i < 16; ++i) clut[i * 4] = static_cast<uint8_t>(i * 16);  // red = 16 x index, alpha 0
  // 0x21 holds pixels 1 and 2, and 0x43 holds 3 and 4. Alpha 0 in the palette stays 0 in the
  // result.
  const uint8_t pixels[2] = {0x21, 0x43};
  const SVramTex t = Record(20, 4, 1, pixels, 0, clut);
  const std::vector<uint32_t> out = Decode(t, 4, 1);
  EXPECT_EQ(out, (std::vector<uint32_t>{0x00100000u, 0x00200000u, 0x00300000u, 0x00400000u}));
}

TEST(GsTextureDecode, EightBitPalettesReorderBlocksUnlessLinear) {
  uint8_t clut[256 * 2];
  for (int i = 0; i < 256; ++i) {
    clut[i * 2] = static_cast<uint8_t>(i & 0x1F);  // red = index & 31, 16-bit entries
    clut[i * 2 + 1] = 0;
  }
  // In each 32 palette entries the second and third blocks of eight change places: index 10 reads
  // entry 18 and index 17 reads entry 9, while 3 and 25 stay where they are.
  const uint8_t pixels[4] = {3, 10, 17, 25};  // blocks 0, 1, 2, 3 of eight
  // Undoes the widening of a five-bit red to eight bits, which gives back the number of the
  // palette entry modulo 32.
  const auto red = [](uint32_t c) { return ((c >> 16) & 0xFF) >> 3; };
  const std::vector<uint32_t> out = Decode(Record(19, 4, 1, pixels, 2, clut), 4, 1);
  EXPECT_EQ(red(out[0]), 3u);
  EXPECT_EQ(red(out[1]), 18u);
  EXPECT_EQ(red(out[2]), 9u);
  EXPECT_EQ(red(out[3]), 25u);
  // The same 16-bit table with 0x80 added to its format is read in plain order.
  const std::vector<uint32_t> linear = Decode(Record(19, 4, 1, pixels, 0x82, clut), 4, 1);
  EXPECT_EQ(red(linear[1]), 10u);
  EXPECT_EQ(red(linear[2]), 17u);
}

TEST(GsTextureDecode, MissingDataAndSmallerRecordsStayInsideTheBuffers) {
  EXPECT_EQ(Decode(Record(0, 2, 2, nullptr), 2, 2), std::vector<uint32_t>(4, 0xFF000000u));
  const uint8_t pixel[1] = {1};
  // An indexed picture without a usable table, and one with a table format that has no decoder.
  EXPECT_EQ(Decode(Record(19, 1, 1, pixel, 0, nullptr), 1, 1)[0], 0xFF000000u);
  // The entries are all zero, alpha included, so an opaque black result shows that the table was
  // not used.
  uint8_t clut[256 * 4] = {};
  EXPECT_EQ(Decode(Record(19, 1, 1, pixel, 1, clut), 1, 1)[0], 0xFF000000u);
  // A record smaller than the entry: only its own pixels are read.
  const uint8_t two[2 * 4] = {1, 2, 3, 0x80, 4, 5, 6, 0x80};
  // The entry is 3 x 2 and the record 2 x 1. Pixel 2 lies right of the record and pixel 3 below
  // it; both become opaque black and nothing is read for them.
  const std::vector<uint32_t> out = Decode(Record(0, 2, 1, two), 3, 2);
  EXPECT_EQ(out[0], 0xFF010203u);
  EXPECT_EQ(out[1], 0xFF040506u);
  EXPECT_EQ(out[2], 0xFF000000u);
  EXPECT_EQ(out[3], 0xFF000000u);
}

// Ignores the picture, so the tests can register keys with a null one.
void Grey(uint32_t* destination, const void*, const GsTexture* entry) {
  for (uint32_t i = 0; i < entry->width * entry->height; ++i) destination[i] = 0xFF808080u;
}

// The table starts empty whatever earlier tests registered.
class GsTextureTable : public ::testing::Test {
 protected:
  void SetUp() override { Gs_TextureResetForTest(); }
};

TEST_F(GsTextureTable, RegistersUpTo256KeysAndMovesTheLastIntoAFreedSlot) {
  WinDebugLogClear();
  const GsTextureDesc desc{1, 4, 4};
  // The result is 1 for a new key, -1 for one already registered and 0 when nothing could be
  // registered.
  EXPECT_EQ(Gs_LoadTexture(100, Grey, nullptr, &desc), 1);
  EXPECT_EQ(Gs_LoadTexture(100, Grey, nullptr, &desc), -1);
  EXPECT_EQ(Gs_LoadTexture(101, Grey, nullptr, &desc), 1);
  EXPECT_EQ(Gs_LoadTexture(102, Grey, nullptr, &desc), 1);
  // Looked up before the move: each key is still found after it, the freed one no more.
  const GsTexture* entries[3] = {Gs_FindTexture(100), Gs_FindTexture(101), Gs_FindTexture(102)};
  // The result is the number of textures left, here 101 and 102.
  EXPECT_EQ(Gs_UnloadTexture(100), 2);
  // The same pointers must come back: moving a slot does not move the entry itself.
  EXPECT_EQ(Gs_FindTexture(101), entries[1]);
  EXPECT_EQ(Gs_FindTexture(102), entries[2]);
  EXPECT_NE(entries[2], nullptr);
  EXPECT_EQ(Gs_FindTexture(100), nullptr);
  for (GsTextureKey key = 200; Gs_GetTextureCount() < GS_TEXTURE_SLOTS; ++key) {
    ASSERT_EQ(Gs_LoadTexture(key, Grey, nullptr, &desc), 1);
  }
  WinDebugLogClear();
  EXPECT_EQ(Gs_LoadTexture(9999, Grey, nullptr, &desc), 0);
  EXPECT_EQ(WinDebugLogText(), "Gs_LoadTexture\r\nE_OUTOFMEMORY");
  WinDebugLogClear();
  // For an unknown key nothing is removed and the count comes back unchanged, which is the full
  // table here.
  EXPECT_EQ(Gs_UnloadTexture(5), GS_TEXTURE_SLOTS);
  EXPECT_EQ(WinDebugLogText(), "Gs_RestoreTexture (not found)\r\nE_INVALIDARG");
  while (Gs_GetTextureCount() > 0) {
    // Unloading always succeeds for a registered key; take them from the table's front.
    GsTextureKey key = 0;
    for (GsTextureKey k : {GsTextureKey{101}, GsTextureKey{102}}) {
      if (Gs_FindTexture(k) != nullptr) key = k;
    }
    if (key == 0) {
      for (GsTextureKey k = 200; k < 200 + GS_TEXTURE_SLOTS; ++k) {
        if (Gs_FindTexture(k) != nullptr) {
          key = k;
          break;
        }
      }
    }
    // Ends the test if the count is above zero but no known key is found; otherwise the loop would
    // never finish.
    ASSERT_NE(key, 0u);
    Gs_UnloadTexture(key);
  }
}

TEST_F(GsTextureTable, SizesAreCheckedBeforeRegistration) {
  WinDebugLogClear();
  // Zero sides, a side one above the limit, and 0x80000000, which would be negative as a signed
  // number.
  const GsTextureDesc cases[] = {{1, 0, 4}, {1, 4, 0}, {1, GS_TEXTURE_SIDE_MAX + 1, 4}, {1, 4, 0x80000000u}};
  for (const GsTextureDesc& desc : cases) EXPECT_EQ(Gs_LoadTexture(300, Grey, nullptr, &desc), 0);
  EXPECT_EQ(Gs_GetTextureCount(), 0);
  // A record holds signed 16-bit sizes, so a negative width can come in here and must be refused
  // as well.
  const SVramTex bad = Record(0, -4, 4, nullptr);
  EXPECT_EQ(Gs_LoadTextureFromSVRAM(&bad), 0);
  // Searched for instead of compared whole, because the log was not cleared after the four loads
  // above.
  EXPECT_NE(WinDebugLogText().find("Gs_LoadTextureFromSVRAM: loading failed"), std::string::npos);
}

int gDecodes = 0;
void CountingGrey(uint32_t* destination, const void* picture, const GsTexture* entry) {
  ++gDecodes;
  Grey(destination, picture, entry);
}

TEST_F(GsDeviceTest, TexturesDecodeAtFirstBindAndAgainAfterRestore) {
  const GsTextureDesc desc{1, 8, 8};
  ASSERT_EQ(Gs_LoadTexture(400, CountingGrey, nullptr, &desc), 1);
  gDecodes = 0;
  Gs_BeginFrame();
  // The first bind decodes and the second reuses the result, so the count below is 1. An
  // unregistered key is refused, but key 0 is accepted without being registered.
  Gs_AddLayerCallback(10, [](void*) {
    EXPECT_TRUE(Gs_BindTexture(400));
    EXPECT_TRUE(Gs_BindTexture(400));
    EXPECT_FALSE(Gs_BindTexture(401));
    EXPECT_TRUE(Gs_BindTexture(0));
  }, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(gDecodes, 1);
  // The key keeps its slot, hence -1, but its pixels are marked stale and the next bind decodes
  // them again.
  EXPECT_EQ(Gs_LoadTexture(400, CountingGrey, nullptr, &desc), -1);  // forces a fresh decode
  Gs_BeginFrame();
  Gs_AddLayerCallback(10, [](void*) { EXPECT_TRUE(Gs_BindTexture(400)); }, nullptr);
  Gs_RenderFrame();
  EXPECT_EQ(gDecodes, 2);
  Gs_UnloadTexture(400);
}

}  // namespace
