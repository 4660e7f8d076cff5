/*
 * Drives the global fade one Update at a time and checks its colour, its end flag, the packets it
 * queues and the pixels that come out. A fade starts from a colour and a frame count; each Update
 * then moves the alpha on by the work rate and queues the cover. The first fixture reads the
 * colour back from the control, while the second renders whole frames and reads one pixel. Both
 * reset the high-level statics before and after a test, because the fade and the rate are globals
 * that would carry over.
 */
#include "high/screen/CFadeControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "gs/GsDevice.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/GraphTestEnv.h"

namespace {

class CFadeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
  }
  void TearDown() override { HighInitStatics(); }

  // Updates n times; the alpha after each update.
  static std::vector<int> Alphas(int n) {
    std::vector<int> alphas;
    for (int i = 0; i < n; ++i) {
      gpFadeControl->Update();
      // The alpha is the top byte of the colour. Full cover is 0x80 and not 0xFF, so a finished
      // fade to black reads 128 here.
      alphas.push_back(static_cast<int>(gFadeControl.GetColor() >> 24));
    }
    return alphas;
  }
};

TEST_F(CFadeControlTest, AFadeOutOverThirtyFramesReachesItsAlphaOnTheThirtiethAndEndsOnTheThirtyFirst) {
  gpFadeControl->FadeOut(0x80000000u, 30);
  EXPECT_EQ(gpFadeControl->IsEnd(), 0);
  const std::vector<int> alphas = Alphas(30);
  EXPECT_EQ(alphas[0], 4) << "trunc(128 x 1 / 30)";
  EXPECT_EQ(alphas[14], 64);
  EXPECT_EQ(alphas[29], 0x80);
  // Update 30 reaches the target alpha, but the end flag follows one update later, so a caller
  // waiting for IsEnd has already had a fully covered frame.
  EXPECT_EQ(gpFadeControl->IsEnd(), 0);
  gpFadeControl->Update();
  EXPECT_EQ(gpFadeControl->IsEnd(), 1);
  EXPECT_EQ(gFadeControl.GetColor(), 0x80000000u) << "a finished fade-out keeps its cover";
}

TEST_F(CFadeControlTest, AFadeInFromWhiteStartsAtOneHundredTwentyFour) {
  gpFadeControl->FadeIn(0x80FFFFFFu, 30);
  const std::vector<int> alphas = Alphas(30);
  // The truncation acts on the change and not on the sum: 128 - 4.27 = 123.73 would truncate to
  // 123.
  EXPECT_EQ(alphas[0], 124) << "128 + trunc(-4.27)";
  EXPECT_EQ(alphas[29], 0);
  EXPECT_EQ(gFadeControl.GetColor() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CFadeControlTest, FadesOfNoFramesEndAtTheFirstUpdateWithTheirStartColour) {
  struct Case {
    const char* name;
    void (IFadeControl::*start)(uint32_t, uint32_t);
    uint32_t colour;
    uint32_t shown;
  };
  const Case cases[] = {
      {"a fade-out never covers the picture", &IFadeControl::FadeOut, 0x80000000u, 0x00000000u},
      {"a fade-in leaves it covered", &IFadeControl::FadeIn, 0x80000000u, 0x80000000u},
      {"colour 0 clears the cover", &IFadeControl::SetColor, 0u, 0u},
  };
  for (const Case& c : cases) {
    (gpFadeControl->*c.start)(c.colour, 0);
    gpFadeControl->Update();
    EXPECT_EQ(gpFadeControl->IsEnd(), 1) << c.name;
    EXPECT_EQ(gFadeControl.GetColor(), c.shown) << c.name;
  }
}

TEST_F(CFadeControlTest, AtTheFiftyFramesRateAFadeReachesItsTargetSooner) {
  // Each update now counts for 1.2 frames, so 25 updates make 25 x 1.2 = 30 frames.
  gWorkRate.mRate[0] = 1.2f;
  gpFadeControl->FadeOut(0x80000000u, 30);
  const std::vector<int> alphas = Alphas(25);
  EXPECT_EQ(alphas[24], 0x80);
}

TEST_F(CFadeControlTest, EveryUpdateDrawsEightTilesOverTheDrawingAreaInTheFrontList) {
  gpFadeControl->Reset();
  EXPECT_EQ(gpFadeControl->IsEnd(), 1);
  gpFadeControl->SetColorEx(0x40102030u, 5, 0x123456);
  const uint32_t free = GraphPacketFreeBytes();
  gpFadeControl->Update();
  EXPECT_EQ(free - GraphPacketFreeBytes(), 8u * 28u);
  int tiles = 0;
  int covered = 0;
  // Walks the linked packets from the list head. The low bits of a packet's first word hold the
  // next address and the top four bits its type; the walk stops at the first word that is not a
  // primitive.
  for (const uint8_t* t = GraphPointer(GraphOtLevelWord(5, 15) & GRAPH_ADDRESS_MASK, 28);
       t != nullptr && ReadU32LE(t) >> 28 == GRAPH_PACKET_PRIM; t = GraphPointer(ReadU32LE(t) & GRAPH_ADDRESS_MASK, 28)) {
    ++tiles;
    // Widths are whole pixels while x counts sixteenths, so tiles 64 wide start at multiples of 64
    // x 16, and eight of them cover 8 x 64 = 512.
    covered += ReadU16LE(t + 24);
    EXPECT_EQ(ReadI16LE(t + 16) % (64 * 16), 0);
    EXPECT_EQ(ReadI16LE(t + 18), 0);
    EXPECT_EQ(ReadU32LE(t + 20), 0x123456u);
    EXPECT_EQ(ReadU16LE(t + 26), 256);
    EXPECT_EQ(ReadU32LE(t + 12), 0x40102030u);
  }
  EXPECT_EQ(tiles, 8);
  EXPECT_EQ(covered, 512);
  // Reset keeps the depth.
  gpFadeControl->Reset();
  gpFadeControl->Update();
  EXPECT_EQ(ReadU32LE(GraphPointer(GraphOtLevelWord(5, 15) & GRAPH_ADDRESS_MASK, 28) + 20), 0x123456u);
}

class CFadeControlPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    HighInitStatics();
    rigs::StartGraphics();
    Gs_RenderFrame();  // draws queued by earlier tests without a device go with one frame
  }
  void TearDown() override {
    HighInitStatics();
    GsDeviceTest::TearDown();
  }
  // One frame: a white picture under the fade's cover.
  uint32_t Frame() {
    Gs_BeginFrame();
    // The lists are emptied before anything is queued, otherwise the last frame's packets would
    // still be in them at the render.
    GraphResetOtLists();
    CDrawPrim::FillScreen(0x80808080u, 0x7FFFFF);
    gpFadeControl->Update();
    Gs_RenderFrame();
    return At(ReadBackBuffer(), 320, 240);
  }
};

TEST_F(CFadeControlPixelTest, AFadeToBlackIsHalfWayAfterHalfItsFramesAndThenCoversThePicture) {
  gpFadeControl->FadeOut(0x80000000u, 4);
  // Alpha 32 leaves 96/128 of the white: 255 x 96 / 128 = 191, which is 0xBF.
  EXPECT_TRUE(Near(Frame(), 0xBFBFBF, 4)) << std::hex << "alpha 32 of 128";
  EXPECT_TRUE(Near(Frame(), 0x808080, 4)) << std::hex << "half way";
  Frame();
  EXPECT_TRUE(Near(Frame(), 0x000000, 2)) << "done";
  EXPECT_TRUE(Near(Frame(), 0x000000, 2)) << "and it stays";
  EXPECT_EQ(gpFadeControl->IsEnd(), 1);
}

}  // namespace
