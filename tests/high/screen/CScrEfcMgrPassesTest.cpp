// The shared passes and lookup tables of the screen effects.
#include <gtest/gtest.h>

#include <cmath>

#include "high/screen/CScrEfcMgr.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/ScreenEffectEnv.h"

namespace {

// GoogleTest makes a new fixture for every test, so env is set up afresh before each body; the
// tests that build packets still share the global gScrEfcMgr within one run.
class ScrEfcPassesTest : public ::testing::Test {
 protected:
  rigs::ScreenEffectEnv env;
};

TEST_F(ScrEfcPassesTest, ObjectTableMapsAlphaToObjectWeights) {
  uint8_t objects[SCREFC_OBJECT_IDS] = {5, 7};
  objects[127] = 9;
  uint32_t table[SCREFC_CLUT_ENTRIES] = {};
  CScrEfcMgr::BuildObjectClut(table, objects);
  // Alpha 128 + n picks object n, and anything below 128 falls to object 0. So 129 reads
  // objects[1] = 7 and 255 reads objects[127] = 9, while 130 meets an ID left at zero. The weight
  // sits in the top byte.
  for (int i = 0; i <= 128; ++i) {
    ASSERT_EQ(table[i], 0x05000000u) << i;
  }
  EXPECT_EQ(table[129], 0x07000000u);
  EXPECT_EQ(table[130], 0u);
  EXPECT_EQ(table[255], 0x09000000u);
}

TEST_F(ScrEfcPassesTest, CurveTablesAreLinearBetweenKeys) {
  const uint8_t keys[2] = {0, 255};
  const uint8_t shortKeys[2] = {0, 16};
  const uint8_t levels[2] = {0, 128};
  const uint32_t colours[2] = {0x80000000, 0x80FFFFFF};
  uint32_t table[SCREFC_CLUT_ENTRIES] = {};

  CScrEfcMgr::BuildGrayClut(table, levels, keys, 2);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[255], 0x80808080u);
  // (128 x ((31 x 128) / 255)) >> 7 = 15.
  EXPECT_EQ(table[31], 0x0F0F0F0Fu);
  CScrEfcMgr::BuildGrayClut(table, levels, shortKeys, 2);
  // Position 200 lies past the last key, 16, and the gray curve gives 0 there instead of holding
  // its last level.
  EXPECT_EQ(table[200], 0u);

  CScrEfcMgr::BuildColorClut(table, colours, shortKeys, 2);
  EXPECT_EQ(table[16], 0x80FFFFFFu);
  // Past the last key the colour curve gives 0x80 per channel, unlike the gray curve's 0.
  EXPECT_EQ(table[200], 0x80808080u);

  // Fewer than two keys build nothing.
  uint32_t untouched[SCREFC_CLUT_ENTRIES];
  // The filler is not 0, because 0 is a valid table entry and would hide a write.
  for (uint32_t& entry : untouched) entry = 0xABCDEF01u;
  CScrEfcMgr::BuildGrayClut(untouched, levels, keys, 1);
  CScrEfcMgr::BuildColorClut(untouched, colours, keys, 1);
  // Here the colour curve has its two keys and the alpha curve only one: a single short curve is
  // enough to leave the table alone.
  CScrEfcMgr::BuildColorAlphaClut(untouched, colours, keys, 2, levels, keys, 1);
  for (uint32_t entry : untouched) {
    ASSERT_EQ(entry, 0xABCDEF01u);
  }
}

TEST_F(ScrEfcPassesTest, UploadedTablesAreInTheConsoleClutOrder) {
  uint32_t entries[SCREFC_CLUT_ENTRIES];
  // Each entry holds its own index, so a word read from the packet names the entry it came from.
  for (uint32_t i = 0; i < SCREFC_CLUT_ENTRIES; ++i) entries[i] = i;
  gScrEfcMgr.BeginPacket(nullptr);
  gScrEfcMgr.UploadClut(gScrEfcMgr.clutAddress(), entries, true);
  SScrEfcPacket* record = gScrEfcMgr.EndPacket(false);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->patchCount, 1);
  // Patch offsets count quadwords from the start of the packet, hence the factor 16 to reach the
  // bytes.
  const uint8_t* image = record->data[env.BufferIndex()] + record->patch[0] * 16;
  // Entry at position p of every block of 32: 0-7 and 24-31 stay, 8-15 and 16-23 trade.
  const auto at = [&](int position) { return ReadU32LE(image + position * 4); };
  for (int block = 0; block < 8; ++block) {
    for (int k = 0; k < 8; ++k) {
      const int base = block * 32;
      ASSERT_EQ(at(base + k), static_cast<uint32_t>(base + k));
      ASSERT_EQ(at(base + 8 + k), static_cast<uint32_t>(base + 16 + k));
      ASSERT_EQ(at(base + 16 + k), static_cast<uint32_t>(base + 8 + k));
      ASSERT_EQ(at(base + 24 + k), static_cast<uint32_t>(base + 24 + k));
    }
  }

  // A patch rewrites it in the same order.
  for (uint32_t i = 0; i < SCREFC_CLUT_ENTRIES; ++i) entries[i] = 1000 + i;
  gScrEfcMgr.ReopenPacket(record);
  // The image pointer taken before the reopening is read again below, so the patch must land in
  // place. Position 8 takes entry 16, which is now 1000 + 16 = 1016.
  gScrEfcMgr.PatchClut(entries);
  EXPECT_EQ(at(8), 1016u);
  EXPECT_EQ(at(16), 1008u);
  EXPECT_EQ(at(255), 1255u);
  gScrEfcMgr.FreePacket(record, env.BufferIndex());
}

TEST_F(ScrEfcPassesTest, DepthOfDistanceFollowsTheViewAndIsZeroBehindIt) {
  const float nearDistance = env.view.GetNear();
  EXPECT_EQ(CScrEfcMgr::DepthOfDistance(-100.0f), 0u);
  EXPECT_EQ(CScrEfcMgr::DepthOfDistance(env.view.GetFar()), 0u);
  // Depth runs backwards: 0 at the far distance and just under 2^24 = 16777216 at the near one, so
  // a larger value is closer.
  EXPECT_NEAR(static_cast<double>(CScrEfcMgr::DepthOfDistance(nearDistance)), 16777000.0, 2.0);
  // The view distance of a depth inverts it.
  for (const float d : {100.0f, 1000.0f, 20000.0f}) {
    // The depth is a whole number, so the way back is not exact; the tolerance grows with the
    // distance, 0.1 at 100 and 20 at 20000.
    EXPECT_NEAR(CScrEfcMgr::ViewDistance(static_cast<float>(CScrEfcMgr::DepthOfDistance(d))), d, d * 0.001f) << d;
  }
  CView::SetCurrent(nullptr);
  EXPECT_EQ(CScrEfcMgr::DepthOfDistance(1000.0f), 0u);
  EXPECT_EQ(CScrEfcMgr::ViewDistance(1000.0f), 0.0f);
}

TEST_F(ScrEfcPassesTest, ThePacketDropsWhatDoesNotFit) {
  AssertRecorder reports;
  gScrEfcMgr.BeginPacket(nullptr);
  for (uint32_t i = 0; i < SCREFC_BUILD_QUADWORDS; ++i) {
    gScrEfcMgr.Ad(GS_TEXFLUSH, i);
  }
  EXPECT_TRUE(gScrEfcMgr.BuildFailed());
  EXPECT_EQ(gScrEfcMgr.EndPacket(false), nullptr);
  // The loop asks for 3 quadwords more than fit once the tags are counted, yet the packet is
  // reported once.
  EXPECT_EQ(reports.Count(), 1u);
  // So does a patch list that runs over.
  gScrEfcMgr.BeginPacket(nullptr);
  // The bound is inclusive, so the loop adds one patch more than the list holds, with far too few
  // writes to fill the packet itself.
  for (int i = 0; i <= SCREFC_PATCH_MAX; ++i) {
    gScrEfcMgr.OpenGifTag(SCREFC_GIF_PACKED, 1, GS_GIF_REG_AD, 0);
    gScrEfcMgr.AddPatch();
    gScrEfcMgr.Ad(GS_TEXFLUSH, 0);
  }
  EXPECT_EQ(gScrEfcMgr.EndPacket(false), nullptr);
  EXPECT_EQ(reports.Count(), 2u);
  // What fits is kept: 1 DMA tag, 1 GIF tag, 4094 writes minus the return tag's quadword.
  gScrEfcMgr.BeginPacket(nullptr);
  for (uint32_t i = 0; i < SCREFC_BUILD_QUADWORDS - 3; ++i) {
    gScrEfcMgr.Ad(GS_TEXFLUSH, i);
  }
  SScrEfcPacket* record = gScrEfcMgr.EndPacket(false);
  // A failure does not carry over: BeginPacket starts clean after the two dropped packets.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size[env.BufferIndex()], SCREFC_BUILD_QUADWORDS);
  EXPECT_EQ(reports.Count(), 2u);
  gScrEfcMgr.FreePacket(record, env.BufferIndex());
}

}  // namespace
