/*
 * Queues blocks of GS register writes as passes under bucket numbers and checks how they are
 * stored and in which order the DMA chain runs them. Every test starts from fresh graphics, adds
 * passes through GraphAddPass or the ready-made pass functions, then looks at the write index and
 * pass count or at the register values met along the chain. The pass buffer has two halves, and
 * the low bit of bufferIndex picks the one in use, so the Index and Count helpers follow that bit
 * when a test switches halves.
 */
#include "low/GraphPass.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/GraphRegs.h"
#include "low/LittleEndian.h"
#include "rigs/GraphTestEnv.h"

namespace {

class GraphPassTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }

  // `count` register writes of TEXFLUSH carrying the given value.
  static std::vector<uint8_t> Writes(int count, uint64_t value) {
    // One write takes 16 bytes: the value in the low eight, the register number in the high eight.
    std::vector<uint8_t> data(static_cast<size_t>(count) * 16);
    for (int i = 0; i < count; ++i) {
      WriteU64LE(&data[i * 16], value);
      WriteU64LE(&data[i * 16 + 8], GS_TEXFLUSH);
    }
    return data;
  }

  static int Index() { return gGraphPassBuffer.writeIndex[gGraphEnv.bufferIndex & 1]; }
  static int Count() { return gGraphPassBuffer.passCount[gGraphEnv.bufferIndex & 1]; }
};

TEST_F(GraphPassTest, PassOf1020WritesFitsAnEmptyHalfAnd1021DoesNot) {
  const std::vector<uint8_t> big = Writes(1021, 7);
  // A refused pass must leave both the index and the count as they were.
  EXPECT_FALSE(GraphAddPass(big.data(), 1021, 0));
  EXPECT_EQ(Index(), 0);
  EXPECT_EQ(Count(), 0);

  EXPECT_TRUE(GraphAddPass(big.data(), 1020, 0));
  // A pass costs three quadwords besides its writes: 1020 + 3 = 1023, while 1021 + 3 = 1024 was
  // refused above.
  EXPECT_EQ(Index(), 1023);
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(GraphAddPass(big.data(), 0, 0));  // even an empty pass needs three quadwords
  EXPECT_EQ(rigs::ChainRegisterValues(GS_TEXFLUSH).size(), 1020u);
}

TEST_F(GraphPassTest, BucketsRunInOrderAndChainsWithinABucketInLinkOrder) {
  const auto add = [](uint64_t value, int bucket) {
    const std::vector<uint8_t> w = Writes(1, value);
    return GraphAddPass(w.data(), 1, bucket);
  };
  ASSERT_TRUE(add(1, 22));
  ASSERT_TRUE(add(2, 22));
  ASSERT_TRUE(add(3, 23));
  ASSERT_TRUE(add(4, 0));
  ASSERT_TRUE(add(5, 30));
  // Value 4 comes first because bucket 0 precedes bucket 22, although it was added fourth; 1 and 2
  // share a bucket and keep their order.
  EXPECT_EQ(rigs::ChainRegisterValues(GS_TEXFLUSH), (std::vector<uint64_t>{4, 1, 2, 3, 5}));
  EXPECT_FALSE(add(6, 31));
  EXPECT_FALSE(add(6, -1));
}

TEST_F(GraphPassTest, EveryPassFitsItsScratchInTheStartUpMode) {
  struct Case {
    const char* name;
    bool (*add)(int);
    int passes;
  };
  const Case cases[] = {
      {"BaseEnv", GraphPassBaseEnv, 1},       {"ScanMask", GraphPassScanMask, 1},
      {"TexFlush", GraphPassTexFlush, 1},     {"ClearDepth", GraphClearDepth, 1},
      {"Capture", GraphPassCapture, 1},       {"Present", GraphPassPresent, 1},
      {"Freeze", GraphPassFreeze, 1},         {"FreezeScaled", GraphPassFreezeScaled, 1},
      {"RestoreOffset", GraphPassRestoreOffset, 1}, {"RestoreFrame", GraphPassRestoreFrame, 1},
      {"TexaOpaque", GraphPassTexaOpaque, 1}, {"TexaDefault", GraphPassTexaDefault, 1},
      {"RestoreDepth", GraphPassRestoreDepth, 1}, {"WorkClearGrey", GraphPassWorkClearGrey, 1},
      {"Glow", GraphPassGlow, 1},             {"BeginOpaque", GraphPassBeginOpaque, 1},
      {"EndOpaque", GraphPassEndOpaque, 1},   {"WorkClearBlack", GraphPassWorkClearBlack, 1},
      {"TransBlend", GraphPassTransBlend, 1}, {"ResetDrawEnv", GraphResetDrawEnv, 1},
      {"TexaOpaqueOffset", GraphPassTexaOpaqueOffset, 2}, {"OffsetTexaDefault", GraphPassOffsetTexaDefault, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting each case from an empty half makes Count() the number of passes that this function
    // alone added.
    GraphResetPasses();
    GraphInitBuckets();
    EXPECT_TRUE(c.add(5));
    EXPECT_EQ(Count(), c.passes);
  }
}

TEST_F(GraphPassTest, TransBlendCarriesTheTransAlphaAsItsFixedValue) {
  GraphSetTransAlpha(100);
  ASSERT_TRUE(GraphPassTransBlend(12));
  const std::vector<uint64_t> alpha = rigs::ChainRegisterValues(GS_ALPHA_1);
  ASSERT_FALSE(alpha.empty());
  // The fixed value of the GS ALPHA register starts at bit 32.
  EXPECT_EQ(alpha.front() >> 32, 100u);
}

TEST_F(GraphPassTest, CompoundPassFailsWhenOnlyItsFirstHalfFits) {
  // Leave room for exactly one single-write pass (four quadwords).
  const std::vector<uint8_t> filler = Writes(1016, 0);
  ASSERT_TRUE(GraphAddPass(filler.data(), 1016, 0));
  // 1016 + 3 = 1019; one single-write pass brings it to 1023, the highest index a pass reached
  // above.
  EXPECT_EQ(Index(), 1019);
  EXPECT_FALSE(GraphPassTexaOpaqueOffset(21));
  // The call reports failure, yet its first pass stays queued next to the filler.
  EXPECT_EQ(Count(), 2);
  EXPECT_FALSE(GraphPassTexFlush(21));
}

TEST_F(GraphPassTest, ResetEmptiesOnlyTheCurrentHalf) {
  const std::vector<uint8_t> w = Writes(10, 0);
  ASSERT_TRUE(GraphAddPass(w.data(), 10, 0));
  gGraphEnv.bufferIndex = 1;
  GraphResetPasses();
  // 10 writes + 3 = 13, untouched because the reset ran while bufferIndex selected half 1.
  EXPECT_EQ(gGraphPassBuffer.writeIndex[0], 13);
  EXPECT_EQ(gGraphPassBuffer.writeIndex[1], 0);
  gGraphEnv.bufferIndex = 0;
  GraphResetPasses();
  EXPECT_EQ(gGraphPassBuffer.writeIndex[0], 0);
  EXPECT_EQ(gGraphPassBuffer.passCount[0], 0);
}

}  // namespace
