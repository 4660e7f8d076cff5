#include "high/screen/LetterBox.h"

#include <gtest/gtest.h>

#include "gs/GsDevice.h"
#include "high/screen/CDrawPrim.h"
#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "low/GraphArena.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "tests/support/GsTestDevice.h"
#include "rigs/GraphTestEnv.h"

namespace {

// A current view whose camera sits at the origin looking along +z: a point's depth is its z.
class ProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
    view_.Init(0);
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    view_.SetViewMatrix(&identity);
    CView::SetCurrent(&view_);
  }
  void TearDown() override {
    CView::SetCurrent(nullptr);
    HighInitStatics();
  }
  CView view_;
};

TEST_F(ProjectionTest, PointsBecomePixelsOfTheDrawingAreaWithTheirClipFlags) {
  const float nearDistance = view_.GetNear();
  const FVECTOR points[] = {
      {0, 0, 100, 1},                          // the centre
      {0, 0, nearDistance / 2, 1},             // nearer than the near distance
      {0, 0, view_.GetFar() * 2, 1},           // beyond the far distance
      {100000, 0, 100, 1},                     // far outside the guard window
  };
  const int32_t expected[] = {0, PROJECT_CLIP_NEAR, PROJECT_CLIP_FAR, PROJECT_CLIP_SCREEN};
  IVECTOR out[4];
  EXPECT_EQ(ProjectPoints(out, view_.GetWorldScreen(), points, 4),
            PROJECT_CLIP_NEAR | PROJECT_CLIP_FAR | PROJECT_CLIP_SCREEN);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i].w, expected[i]) << i;
  // Window 2048 becomes the drawing area's centre: x + 256 - 2048, y + 112 - 2048.
  EXPECT_EQ(out[0].x, 256);
  EXPECT_EQ(out[0].y, 112);
}

TEST_F(ProjectionTest, APointAtWZeroIsNotDividedAndLiesOutsideTheGuardWindow) {
  FMATRIX flat{};  // w = 0 for every point
  flat.m[0][0] = 1.0f;
  flat.m[1][1] = 1.0f;
  flat.m[2][2] = 1.0f;
  const FVECTOR point{2100, 2000, 5, 1};
  IVECTOR out;
  EXPECT_NE(ProjectPoints(&out, &flat, &point, 1) & PROJECT_CLIP_SCREEN, 0);
  EXPECT_EQ(out.x, 2100 + 256 - 2048) << "not divided";
  EXPECT_EQ(out.z, 5);
}

TEST_F(ProjectionTest, APointJustInFrontOfTheEyeStaysOnItsSideOfTheScreen) {
  struct Case {
    const char* name;
    FVECTOR point;
    int side;  // x: -1 left of the drawing area, 1 right of it
  };
  const Case cases[] = {
      {"far left", {-1000.0f, 0.0f, 1.0e-6f, 1.0f}, -1},
      {"far right", {1000.0f, 0.0f, 1.0e-6f, 1.0f}, 1},
      {"farther left", {-1.0e30f, 0.0f, 1.0e-30f, 1.0f}, -1},
  };
  for (const Case& c : cases) {
    IVECTOR out;
    EXPECT_NE(ProjectPoints(&out, view_.GetWorldScreen(), &c.point, 1) & PROJECT_CLIP_SCREEN, 0) << c.name;
    if (c.side < 0) {
      EXPECT_LT(out.x, 0) << c.name;
    } else {
      EXPECT_GT(out.x, 512) << c.name;
    }
    EXPECT_EQ(out.y, 112) << c.name << ": on the centre line";
  }
  // Above and below, the same.
  const FVECTOR points[2] = {{0.0f, -1000.0f, 1.0e-6f, 1.0f}, {0.0f, 1000.0f, 1.0e-6f, 1.0f}};
  IVECTOR out[2];
  ProjectPoints(out, view_.GetWorldScreen(), points, 2);
  EXPECT_LT(out[0].y, 0);
  EXPECT_GT(out[1].y, 224);
}

TEST_F(ProjectionTest, DepthProjectionStopsAtTheFirstClippedPoint) {
  const FVECTOR points[3] = {{0, 0, 100, 1}, {0, 0, view_.GetNear() / 2, 1}, {5, 5, 100, 1}};
  IVECTOR out[3];
  out[2] = IVECTOR{-7, -7, -7, -7};
  EXPECT_EQ(ProjectPointsDepth(out, view_.GetWorldScreen(), points, 3), PROJECT_CLIP_NEAR);
  EXPECT_EQ(out[2].x, -7) << "the third point is not written";
  EXPECT_EQ(out[2].w, -7);

  const FVECTOR inFront[2] = {{0, 0, 100, 1}, {0, 0, 200, 1}};
  ASSERT_EQ(ProjectPointsDepth(out, view_.GetWorldScreen(), inFront, 2), 0);
  // The average level of the 8192-level list with 24-bit depth: (z0 + z1) >> 11, halved.
  EXPECT_EQ(out[0].w, ((static_cast<int64_t>(out[0].z) + out[1].z) >> 11) / 2);
  EXPECT_EQ(out[1].w, 200) << "the others keep w";
}

class LetterBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
  }
  void TearDown() override { HighInitStatics(); }
};

TEST_F(LetterBoxTest, DisabledBarsTakeNoPacketSpace) {
  const uint32_t free = GraphPacketFreeBytes();
  LetterBoxDraw();
  EXPECT_EQ(GraphPacketFreeBytes(), free);
}

TEST_F(LetterBoxTest, TheDefaultBarsAreEightStripsEachFromTheTopAndDownToTheDrawingAreasEnd) {
  gLetterBox.enabled = 1;
  gLetterBox.colour = 0xFF102030;  // the alpha byte is ignored
  LetterBoxDraw();
  // Sixteen four-vertex polygons in list 4, level 15, newest first.
  uint32_t address = GraphOtLevelWord(4, 15) & GRAPH_ADDRESS_MASK;
  int strips = 0;
  int bottomStrips = 0;
  for (const uint8_t* p = GraphPointer(address, 20); p != nullptr && ReadU32LE(p) >> 28 == GRAPH_PACKET_PRIM;
       p = GraphPointer(ReadU32LE(p) & GRAPH_ADDRESS_MASK, 20)) {
    ++strips;
    ASSERT_EQ(p[16], 4);
    const uint8_t* v = GraphPointer(ReadU32LE(p + 12), 64);
    const int top = ReadI16LE(v + 2) / 16;
    const int bottom = ReadI16LE(v + 16 + 2) / 16;
    EXPECT_EQ(ReadI16LE(v + 32) - ReadI16LE(v), 64 * 16) << "64 pixels wide";
    EXPECT_EQ(ReadU32LE(v + 4), 0xFFFFF0u);
    EXPECT_EQ(ReadU32LE(v + 12), 0x80102030u);
    if (top == 0) {
      EXPECT_EQ(bottom, 32);
    } else {
      ++bottomStrips;
      EXPECT_EQ(top, 192);
      EXPECT_EQ(bottom, 256);
    }
  }
  EXPECT_EQ(strips, 16);
  EXPECT_EQ(bottomStrips, 8);
}

// The bars over a white picture, read back from the device.
class LetterBoxPixelTest : public GsDeviceTest {
 protected:
  void SetUp() override {
    GsDeviceTest::SetUp();
    HighInitStatics();
    rigs::StartGraphics();
    // Draws queued by earlier tests without a device go with one frame.
    Gs_RenderFrame();
  }
  void TearDown() override {
    HighInitStatics();
    GsDeviceTest::TearDown();
  }
};

TEST_F(LetterBoxPixelTest, TheBarsCoverTheTopAndTheBottomOfThePicture) {
  Gs_BeginFrame();
  const int32_t at[4] = {0, 0, 0x7FFFFF, 0};
  const int16_t size[2] = {512, 256};
  SDrawPrimParam white{};
  white.xyz = at;
  white.size = size;
  white.rgba = 0x80808080u;
  white.otType = 1;
  white.alphaMode = 1;
  gDrawPrim.DrawTile(&white);
  gLetterBox.enabled = 1;
  LetterBoxDraw();
  Gs_RenderFrame();
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  // 32 of 224 lines at the top (68 screen lines) and from line 192 (411) at the bottom.
  struct Spot {
    int y;
    uint32_t colour;
  };
  const Spot spots[] = {{5, 0x000000}, {64, 0x000000}, {74, 0xFFFFFF}, {240, 0xFFFFFF}, {405, 0xFFFFFF},
                        {416, 0x000000}, {475, 0x000000}};
  for (const Spot& s : spots) {
    for (int x : {3, 320, 636}) {
      EXPECT_TRUE(Near(At(pixels, x, s.y), s.colour, 3)) << x << ", " << s.y << ": " << std::hex << At(pixels, x, s.y);
    }
  }
}

}  // namespace
