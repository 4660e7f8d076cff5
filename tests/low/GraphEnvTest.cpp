/*
 * Checks the graphics environment: how the frame, depth, work and texture areas are stacked in
 * video memory, which buffer the draw and display bases name around GraphFlip, and how the setters
 * clamp. The tests change fields of gGraphEnv directly and then call the functions that read them;
 * results appear there and in the register globals. The fixture restarts graphics first, so each
 * test begins from the start-up mode.
 */
#include "low/GraphEnv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rigs/GraphTestEnv.h"

namespace {

class GraphEnvTest : public ::testing::Test {
 protected:
  void SetUp() override { rigs::StartGraphics(); }
};

TEST_F(GraphEnvTest, StartUpModeLaysOutVideoMemory) {
  const GraphEnv& e = gGraphEnv;
  // A block is 256 bytes, so 512 x 256 pixels of 4 bytes take 2048 blocks. The areas follow one
  // another: two frame buffers, depth at 4096, work at 6144, and textures from 8192 to the top.
  EXPECT_EQ(e.frameSize, 2048);
  EXPECT_EQ(e.buffer0Base, 0);
  EXPECT_EQ(e.buffer1Base, 2048);
  EXPECT_EQ(e.depthSize, 2048);
  EXPECT_EQ(e.depthBase, 4096);
  EXPECT_EQ(e.workSize, 2048);
  EXPECT_EQ(e.workBase, 6144);
  EXPECT_EQ(e.freeSize, 8192);
  EXPECT_EQ(e.textureStart, 8192);
  EXPECT_EQ(e.textureEnd, 16384);
  EXPECT_NEAR(e.displayAspect, 0.5833f, 0.0001f);
  EXPECT_EQ(e.pixelAspect, 1.0f);
  EXPECT_EQ(e.framePsm, 0);
  EXPECT_EQ(e.depthPsm, 49);
  EXPECT_EQ(e.depthTest, 3);
  EXPECT_EQ(e.maxDepth, 16777000.0f);
  EXPECT_EQ(e.depthEighth, 16777000.0f * 0.125f);
  EXPECT_EQ(e.clearOnFlip, 1);
  // Drawing origin: x = 0 of the screen is 2048 - 256; the centring of (256 - 224) / 2 moves y.
  EXPECT_EQ(e.centring, 16);
  EXPECT_EQ(e.drawOriginX, 1792);
  EXPECT_EQ(e.drawOriginY, 16 - 128 + 2048);
  EXPECT_EQ(e.screenOriginY, 16 + 2048);
}

TEST_F(GraphEnvTest, LayoutFollowsTheFormatsOfTheMode) {
  struct Case {
    const char* name;
    int8_t frame, depth, work;
    uint8_t bufferMode;
    int16_t width, height;
    uint16_t frameSize, buffer1, depthSize, depthBase, workSize, workBase, textureStart, textureEnd;
    uint8_t depthPsm;
  };
  // In the progressive case a frame buffer is 512 x 512 x 4 / 256 = 4096 blocks; two of them and
  // 4096 of depth put the work buffer at 12288, and its 2048 blocks put textures at 14336. A
  // format of -1 gives size 0, so the next area starts at the same block.
  const Case cases[] = {
      // Progressive 512 x 512: 16-bit-page work buffer.
      {"progressive", 2, 1, 0, 1, 512, 512, 4096, 4096, 4096, 8192, 2048, 12288, 14336, 16384, 49},
      // One 16-bit colour buffer, 16-bit depth (PSM 50 beside a 16-bit frame), no work buffer.
      {"single16", 0, 0, -1, 0, 512, 256, 1024, 0, 1024, 1024, 0, 2048, 2048, 16384, 50},
      // 32-bit colour with 16-bit depth takes the signed depth format; no depth buffer at all gives 0 blocks.
      {"depth16", 2, 0, -1, 1, 512, 256, 2048, 2048, 1024, 4096, 0, 5120, 5120, 16384, 58},
      {"noDepth", 2, -1, -1, 1, 512, 256, 2048, 2048, 0, 4096, 0, 4096, 4096, 16384, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphEnv& e = gGraphEnv;
    e.frameFormat = c.frame;
    e.depthFormat = c.depth;
    e.workFormat = c.work;
    e.bufferMode = c.bufferMode;
    e.width = c.width;
    e.height = c.height;
    GraphSetupFrameBuffers(0);
    EXPECT_EQ(e.frameSize, c.frameSize);
    EXPECT_EQ(e.buffer1Base, c.buffer1);
    EXPECT_EQ(e.depthSize, c.depthSize);
    EXPECT_EQ(e.depthBase, c.depthBase);
    EXPECT_EQ(e.workSize, c.workSize);
    EXPECT_EQ(e.workBase, c.workBase);
    EXPECT_EQ(e.textureStart, c.textureStart);
    EXPECT_EQ(e.textureEnd, c.textureEnd);
    EXPECT_EQ(e.depthPsm, c.depthPsm);
  }
}

TEST_F(GraphEnvTest, TransAlphaIsClampedToZeroTo128) {
  EXPECT_EQ(GraphGetTransAlpha(), 64);
  struct Case {
    const char* name;
    int set;
    int expected;
  };
  // The low 16 bits are taken before clamping: 0x10005 gives 5, where clamping the full value
  // would give 128.
  const Case sets[] = {{"above", 200, 128}, {"negative", -5, 0}, {"inside", 77, 77}, {"low16bits", 0x10005, 5}};
  for (const Case& c : sets) {
    SCOPED_TRACE(c.name);
    GraphSetTransAlpha(c.set);
    EXPECT_EQ(GraphGetTransAlpha(), c.expected);
  }

  GraphSetTransAlpha(120);
  // True comes back when the sum is cut: 120 + 10 stops at 128 and 70 - 100 at 0, while 60 + 10
  // fits and gives false.
  EXPECT_TRUE(GraphAddTransAlpha(10));
  EXPECT_EQ(GraphGetTransAlpha(), 128);
  GraphSetTransAlpha(60);
  EXPECT_FALSE(GraphAddTransAlpha(10));
  EXPECT_EQ(GraphGetTransAlpha(), 70);
  EXPECT_TRUE(GraphAddTransAlpha(-100));
  EXPECT_EQ(GraphGetTransAlpha(), 0);
  GraphResetTransAlpha();
  EXPECT_EQ(GraphGetTransAlpha(), 64);
}

TEST_F(GraphEnvTest, ScreenOffsetGoesToTheCopyOffsetInBufferModeTwo) {
  GraphSetScreenOffset(5, -3);
  EXPECT_EQ(gGraphEnv.copyOffsetX, 5);
  EXPECT_EQ(gGraphEnv.copyOffsetY, -3);
  EXPECT_EQ(gGraphEnv.offsetX, 0);

  // In mode 1 the offset moves the drawing origin instead: x becomes 7 + 2048, and y adds the
  // centring of 16 to 2 + 2048.
  gGraphEnv.bufferMode = 1;
  GraphSetScreenOffset(7, 2);
  EXPECT_EQ(gGraphEnv.offsetX, 7);
  EXPECT_EQ(gGraphEnv.offsetY, 2);
  EXPECT_EQ(gGraphEnv.centring, 16);
  EXPECT_EQ(gGraphEnv.screenOriginX, 7 + 2048);
  EXPECT_EQ(gGraphEnv.screenOriginY, 16 + 2 + 2048);
}

TEST_F(GraphEnvTest, DrawAndDisplayBasesFollowTheBufferMode) {
  // Buffer mode 2 draws into buffer 1 and shows buffer 0, whatever the flips.
  EXPECT_EQ(GraphGetDrawBase(1), 2048);
  EXPECT_EQ(GraphGetDisplayBase(1), 0);
  GraphFlip();
  EXPECT_EQ(GraphGetDrawBase(1), 2048);
  // The argument picks the unit: 1 gives blocks, 0 gives pages of 32 blocks, so 2048 / 32 = 64.
  EXPECT_EQ(GraphGetDrawBase(0), 64);

  gGraphEnv.bufferMode = 1;
  gGraphEnv.displayedBuffer = 0;
  EXPECT_EQ(GraphGetDrawBase(1), 0);
  EXPECT_EQ(GraphGetDisplayBase(1), 2048);
  GraphFlip();
  EXPECT_EQ(gGraphEnv.displayedBuffer, 1);
  EXPECT_EQ(GraphGetDrawBase(1), 2048);
  EXPECT_EQ(GraphGetDisplayBase(0), 0);
}

TEST_F(GraphEnvTest, FlipWritesTheClearFlagAndOnlyProgressiveModesTheDisplayWords) {
  GraphSetClearColor(0x10, 0x20, 0x30, 0x40);
  EXPECT_EQ(gGraphEnvRegs[0].clearColor, 0x40302010u);
  EXPECT_EQ(gGraphEnvRegs[1].clearColor, 0x40302010u);

  const GraphDisplayRegs before = gGraphDisplayRegs;
  GraphFlip();  // interlaced start-up mode
  // The flip sets the top bit of the highest byte, 0x40 becoming 0xC0, and leaves the display
  // words alone while interlaced.
  EXPECT_EQ(gGraphEnvRegs[1].clearColor, 0xC0302010u);
  EXPECT_EQ(gGraphEnvRegs[0].clearEnable, 1);
  EXPECT_EQ(std::memcmp(&before, &gGraphDisplayRegs, sizeof(before)), 0);

  gGraphEnv.interlace = 0;
  GraphFlip();
  const uint64_t display512 = gGraphDisplayRegs.display[0];
  EXPECT_NE(display512, 0u);
  gGraphEnv.width = 640;
  GraphFlip();
  const uint64_t display640 = gGraphDisplayRegs.display[0];
  const auto magnification = [](uint64_t word) { return (word >> 23) & 0xF; };
  EXPECT_NE(magnification(display512), magnification(display640));
}

TEST_F(GraphEnvTest, ClampedSettersKeepTheirRanges) {
  // Value is held to 0 to 255 and level to 0 to 8. Amount is raised to 0 when negative, but 1.5
  // passes unchanged, so it is not limited to 1.
  GraphClampRecord record{};
  GraphClampSetValue(&record, 300);
  GraphClampSetLevel(&record, -2);
  GraphClampSetAmount(&record, -0.5f);
  EXPECT_EQ(record.value, 255);
  EXPECT_EQ(record.level, 0);
  EXPECT_EQ(record.amount, 0.0f);
  GraphClampSetValue(&record, -1);
  GraphClampSetLevel(&record, 9);
  GraphClampSetAmount(&record, 1.5f);
  EXPECT_EQ(record.value, 0);
  EXPECT_EQ(record.level, 8);
  EXPECT_EQ(record.amount, 1.5f);
}

}  // namespace
