/*
 * Issues 2D and 3D draw calls and then reads back the bytes they left in the packet buffer. A call
 * takes space from that buffer, writes its record and, except for sprites, links it at a level of
 * an OT list; the tests find it through Linked or by noting the buffer position before the call.
 * Space only shrinks until StartGraphics runs again, and parameters given to gDrawPrim by its
 * setters last from one draw to the next. The second fixture adds a current view, which the 3D
 * calls project through.
 */
#include "high/screen/CDrawPrim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "high/screen/CFog.h"
#include "high/text/CFont.h"
#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "low/GraphArena.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "low/LittleEndian.h"
#include "rigs/GraphTestEnv.h"
#include "win32/WinDebugLog.h"

namespace {

class CDrawPrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    rigs::StartGraphics();
  }
  void TearDown() override {
    // CDrawPrim3DTest makes its own member the current view, so the pointer has to be dropped
    // before the fixture is destroyed.
    CView::SetCurrent(nullptr);
    HighInitStatics();
  }

  // The newest record linked at a level of a packet OT list; null when the level is empty (its
  // word then points at the next level's word).
  static const uint8_t* Linked(int list, int level, uint32_t bytes) {
    const uint8_t* first = GraphPointer(GraphOtLevelWord(list, level) & GRAPH_ADDRESS_MASK, bytes);
    // The top 4 bits of a record's first word give its kind. This check tells a real record from
    // the word of the next level.
    return first != nullptr && ReadU32LE(first) >> 28 == GRAPH_PACKET_PRIM ? first : nullptr;
  }
  // Leaves exactly `bytes` of the packet buffer free.
  static void LeaveFree(uint32_t bytes) { ASSERT_NE(GraphAllocPacket(GraphPacketFreeBytes() - bytes), nullptr); }
  // The vertex i of an untextured polygon record.
  static const uint8_t* Vertex(const uint8_t* record, int i) {
    // The word at offset 12 is the graphics address of the vertices, 16 bytes each: x and y as
    // 16-bit values at 0 and 2, depth at 4, fog at 8 and colour at 12.
    return GraphPointer(ReadU32LE(record + 12) + static_cast<uint32_t>(i) * 16, 16);
  }
};

TEST_F(CDrawPrimTest, APolygonIsCutToTheVerticesThatFit) {
  struct Case {
    const char* name;
    uint32_t freeBytes;
    uint16_t vertices;
    bool textured;
    int drawn;
  };
  // An untextured polygon takes 20 + 16 x n bytes, so 100 bytes hold 5 vertices. 67 bytes would
  // hold only 2, and fewer than 3 make no polygon, so nothing is drawn. With texture, 3 vertices
  // take 84 bytes and a fourth no longer fits into 100.
  const Case cases[] = {
      {"10 untextured vertices in 100 bytes", 100, 10, false, 5},
      {"3 untextured vertices need 68 bytes", 67, 3, false, 0},
      {"exactly 3 untextured vertices", 68, 3, false, 3},
      {"10 textured vertices in 100 bytes", 100, 10, true, 3},
      {"3 textured vertices need 84 bytes", 83, 3, true, 0},
      {"all of them fit", 400, 10, false, 10},
  };
  std::vector<int32_t> xyz(40, 0);
  std::vector<uint32_t> colours(10, 0x80808080u);
  std::vector<int16_t> uv(20, 0);
  for (const Case& c : cases) {
    // Every case needs a full packet buffer again, because LeaveFree uses up nearly all of it.
    rigs::StartGraphics();
    LeaveFree(c.freeBytes);
    SDrawPrimParam p{};
    p.xyz = xyz.data();
    p.rgbaArray = colours.data();
    p.uvRect = uv.data();
    p.vertexNum = c.vertices;
    p.otType = 4;
    EXPECT_EQ(c.textured ? gDrawPrim.DrawPolygonTex(&p) : gDrawPrim.DrawPolygon(&p), c.drawn) << c.name;
    if (c.drawn == 0) {
      // The count is settled before any space is taken, so a refused polygon costs nothing.
      EXPECT_EQ(GraphPacketFreeBytes(), c.freeBytes) << c.name << ": nothing taken";
    }
  }
}

TEST_F(CDrawPrimTest, FillScreenWithColourZeroFillsWithHalfTransparentBlack) {
  EXPECT_EQ(CDrawPrim::FillScreen(0, 0x100), 1);
  const uint8_t* tile = Linked(4, 0, 28);
  ASSERT_NE(tile, nullptr);
  // A colour of 0 is replaced rather than drawn as it is: red, green and blue stay 0 and the alpha
  // byte becomes 0x20.
  EXPECT_EQ(ReadU32LE(tile + 12), 0x20000000u);
  EXPECT_EQ(ReadU32LE(tile + 20), 0x100u);
  EXPECT_EQ(ReadU16LE(tile + 24), 512);
  EXPECT_EQ(ReadU16LE(tile + 26), 256);
  // Tile converter 9, 3 quadwords, alpha blending with table index 1.
  EXPECT_EQ(ReadU32LE(tile + 4), 9u << 14 | 3u << 20 | 0x08 | 1u << 8);

  // Any colour other than 0 in this check passes unchanged. The second tile is linked in front of
  // the first, so Linked returns the new one.
  CDrawPrim::FillScreen(0x80102030u, 0);
  EXPECT_EQ(ReadU32LE(Linked(4, 0, 28) + 12), 0x80102030u);
}

TEST_F(CDrawPrimTest, ACircleIsAThirtyFourVertexFanScaledToTheDrawingHeight) {
  // One centre and 33 rim points make 34. The rim advances by 360 / 32 = 11.25 degrees, and its
  // last point repeats the first to close the circle.
  EXPECT_EQ(CDrawPrim::DrawCircle(100, 50, 7, 10, 0x80FFFFFFu, 1), 34);
  const uint8_t* fan = Linked(3, 15, 20);
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(fan[16], 34);
  EXPECT_EQ(ReadU32LE(fan + 4) >> 14 & 0x3F, 20u) << "flat fan";
  struct Point {
    int vertex;
    int x;
    int y;
  };
  // The centre, then 0, 90, 180 and 360 degrees: 10 x 256 / 448 = 5 lines high.
  const Point points[] = {{0, 100, 50}, {1, 110, 50}, {9, 100, 55}, {17, 90, 50}, {33, 110, 50}};
  for (const Point& p : points) {
    const uint8_t* v = Vertex(fan, p.vertex);
    // Positions are stored in sixteenths of a pixel. The height 10 x 256 / 448 = 5.7 is cut to 5
    // before that, so the rim peaks at exactly 55 x 16.
    EXPECT_EQ(ReadI16LE(v), p.x * 16) << p.vertex;
    EXPECT_EQ(ReadI16LE(v + 2), p.y * 16) << p.vertex;
    EXPECT_EQ(ReadU32LE(v + 4), 7u) << p.vertex;
  }
}

TEST_F(CDrawPrimTest, LinesAreBuiltAndReportedButNotDrawn) {
  const int32_t xyz[6][4] = {{0, 0, 0, 0}, {10, 10, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0}};
  gDrawPrim.SetXyz(xyz);
  // For lines the vertex number counts lines, not points: 3 lines use the 6 points in pairs.
  gDrawPrim.SetVertexNum(3);
  gDrawPrim.SetRgba(0x80808080u);
  gDrawPrim.SetOtType(1);
  EXPECT_EQ(gDrawPrim.DrawLines(), 3);
  EXPECT_EQ(WinDebugLogText(),
            "Assertion Failed:\r\nCDrawPrim; not implemented\r\nAssertion Failed:\r\nCDrawPrim; not implemented\r\n"
            "Assertion Failed:\r\nCDrawPrim; not implemented");
  const uint8_t* line = Linked(1, 0, 36);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ReadI16LE(line + 16), 3 * 16) << "the last line is linked first";

  // A full packet buffer stops the list early.
  WinDebugLogClear();
  // 82 bytes hold two lines of 36 bytes; the 10 left over cannot take the third. The points and
  // the count set earlier still apply.
  LeaveFree(36 * 2 + 10);
  EXPECT_EQ(gDrawPrim.DrawLines(), 2);
}

TEST_F(CDrawPrimTest, TwoDimensionalPositionsTakeTheOffsetAndBecomeTwelveFourFixedPoint) {
  const int32_t xyz[4] = {10, 20, 5, 0};
  const int32_t offset[3] = {3, -4, 100};
  const int16_t size[2] = {16, 8};
  gDrawPrim.SetXyz(xyz);
  gDrawPrim.SetOffset(offset);
  gDrawPrim.SetSize(size);
  gDrawPrim.SetOtType(5);
  gDrawPrim.SetOtLevel(3);
  EXPECT_EQ(gDrawPrim.DrawTile(), 1);
  const uint8_t* tile = Linked(5, 3, 28);
  ASSERT_NE(tile, nullptr);
  // x is 10 + 3 and y is 20 - 4, each times 16. Depth is 5 + 100 and is not scaled.
  EXPECT_EQ(ReadI16LE(tile + 16), 13 * 16);
  EXPECT_EQ(ReadI16LE(tile + 18), 16 * 16);
  EXPECT_EQ(ReadU32LE(tile + 20), 105u);
  EXPECT_EQ(ReadU32LE(tile + 4), 9u << 14 | 3u << 20) << "alpha mode 0: no blending bits";
}

TEST_F(CDrawPrimTest, BoxSpritesNeedATextureAndSurroundTheBox) {
  SVramTex texture{};
  texture.width = 256;
  texture.height = 128;
  EXPECT_EQ(CDrawPrim::DrawBoxSprite(100, 50, 9, 200, 100, 0x80808080u, nullptr), 0);
  // A request for 0 bytes takes nothing and returns the current position, which is where the next
  // record will start. It is needed because an unlinked sprite cannot be found through a level.
  auto* at = static_cast<uint8_t*>(GraphAllocPacket(0));
  EXPECT_EQ(CDrawPrim::DrawBoxSprite(100, 50, 9, 200, 100, 0x80808080u, &texture), 1);
  // (100 - 210 / 24 - 28, 50 - 100 / 16 - 8) to (100 + 200 + 210 / 48 + 42, 50 + 100 + 100 / 32 + 12).
  EXPECT_EQ(ReadI16LE(at + 20), 64 * 16);
  // The divisions drop their remainders: 210 / 24 = 8, 100 / 16 = 6, 210 / 48 = 4 and 100 / 32 =
  // 3. The top is thus 50 - 6 - 8 = 36 and the right edge 100 + 200 + 4 + 42 = 346.
  EXPECT_EQ(ReadI16LE(at + 22), 36 * 16);
  EXPECT_EQ(ReadI16LE(at + 32), 346 * 16);
  EXPECT_EQ(ReadI16LE(at + 34), 165 * 16);
  // The far texture corner is the full size in sixteenths of a texel: 256 x 16 and 128 x 16.
  EXPECT_EQ(ReadU16LE(at + 40), 4096);
  EXPECT_EQ(ReadU16LE(at + 42), 2048);
  // The record carries a 32-bit reference in place of the pointer, and GraphPacketGetRef turns it
  // back into the texture.
  EXPECT_EQ(GraphPacketGetRef(ReadU32LE(at + 12)), &texture);
  EXPECT_EQ(Linked(4, 0, 44), nullptr) << "sprites are not linked";
}

TEST_F(CDrawPrimTest, FontIconsGiveTheirTableWidthAndDrawOnlyWhileTheFontDraws) {
  SVramTex texture{};
  const uint32_t free = GraphPacketFreeBytes();
  struct Case {
    int icon;
    int width;
  };
  // Icons 0 and 22 are accepted, while 23 and -1 fall outside the table and give width 0. Icons 14
  // and 15 are twice as wide as the width asked for.
  const Case cases[] = {{0, 20}, {14, 40}, {15, 40}, {22, 20}, {23, 0}, {-1, 0}};
  gFont.SetDrawEnable(false);
  for (const Case& c : cases) {
    // The width comes back even with drawing off, so text can be measured without using packet
    // space.
    EXPECT_EQ(CDrawPrim::DrawFontIcon(0, 0, 20, 20, 0x80, &texture, c.icon, 0), c.width) << c.icon;
  }
  EXPECT_EQ(GraphPacketFreeBytes(), free) << "nothing drawn while the font only measures";
  gFont.SetDrawEnable(true);
  auto* at = static_cast<uint8_t*>(GraphAllocPacket(0));
  EXPECT_EQ(CDrawPrim::DrawFontIcon(30, 40, 20, 20, 0x60, &texture, 13, 0xFFFFFF), 20);
  // Icon 13: texels 100, 20 to 120, 40; the rectangle's height is halved for the field.
  EXPECT_EQ(ReadU16LE(at + 28), 100 * 16);
  EXPECT_EQ(ReadU16LE(at + 30), 20 * 16);
  EXPECT_EQ(ReadU16LE(at + 40), 120 * 16);
  EXPECT_EQ(ReadU16LE(at + 42), 40 * 16);
  // The lower edge is 40 + 20 / 2 = 50, although the texels still span the full 20 rows.
  EXPECT_EQ(ReadI16LE(at + 34), 50 * 16);
  // The alpha argument 0x60 fills the top byte, and the white 0xFFFFFF arrives as 0x808080.
  EXPECT_EQ(ReadU32LE(at + 16), 0x60808080u);
}

TEST_F(CDrawPrimTest, GradientRectanglesScaleXFromTheSixHundredFortyWideLayout) {
  const uint32_t colours[4] = {1, 2, 3, 4};
  EXPECT_EQ(CDrawPrim::DrawGradientRect(320, 10, 0, 160, 20, colours, 2), 4);
  const uint8_t* polygon = Linked(2, 0, 20);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(ReadU32LE(polygon + 4) >> 14 & 0x3F, 18u) << "gouraud strip";
  // x shrinks by 512 / 640: 320 becomes 256 and the right edge 480 becomes 384, while y keeps its
  // value. The strip runs top left, bottom left, top right, bottom right, and the four colours
  // follow that order.
  const int expected[4][3] = {{256, 10, 1}, {256, 30, 2}, {384, 10, 3}, {384, 30, 4}};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* v = Vertex(polygon, i);
    EXPECT_EQ(ReadI16LE(v), expected[i][0] * 16) << i;
    EXPECT_EQ(ReadI16LE(v + 2), expected[i][1] * 16) << i;
    EXPECT_EQ(ReadU32LE(v + 12), static_cast<uint32_t>(expected[i][2])) << i;
  }
}

// A current view whose camera sits at the origin looking along +z.
class CDrawPrim3DTest : public CDrawPrimTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it resets the statics and starts the graphics before the
    // view is prepared.
    CDrawPrimTest::SetUp();
    view_.Init(0);
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    view_.SetViewMatrix(&identity);
    CView::SetCurrent(&view_);
  }
  // A three-vertex polygon of the points and colours.
  static SDrawPrimParam Triangle(const FVECTOR* points, const uint32_t* colours, int otType) {
    // Zeroing leaves fog position and alpha rate unset unless a test fills them in. Points and
    // colours are held by pointer and must live until the draw.
    SDrawPrimParam p{};
    p.xyz = points;
    p.rgbaArray = colours;
    p.vertexNum = 3;
    p.otType = otType;
    return p;
  }
  CView view_;
};

TEST_F(CDrawPrim3DTest, APolygonWithAVertexBehindTheNearPlaneIsNotDrawn) {
  const FVECTOR inFront[3] = {{0, 0, 100, 1}, {10, 0, 100, 1}, {0, 10, 100, 1}};
  const FVECTOR oneBehind[3] = {{0, 0, 100, 1}, {10, 0, -1, 1}, {0, 10, 100, 1}};
  const uint32_t colours[3] = {0x80808080u, 0x80808080u, 0x80808080u};
  SDrawPrimParam p = Triangle(oneBehind, colours, 1);
  const uint32_t free = GraphPacketFreeBytes();
  // One vertex at z = -1 discards the whole triangle: it is not clipped, and no packet space is
  // taken.
  EXPECT_EQ(gDrawPrim.DrawPolygon3DNoTex(&p), 0);
  EXPECT_EQ(GraphPacketFreeBytes(), free);
  p.xyz = inFront;
  EXPECT_EQ(gDrawPrim.DrawPolygon3DNoTex(&p), 3);
  const uint8_t* v = Vertex(Linked(1, 0, 20), 0);
  EXPECT_EQ(ReadI16LE(v), 256 * 16) << "the view's centre is the drawing area's centre";
}

TEST_F(CDrawPrim3DTest, DepthSortedPolygonsTakeTheirLevelFromTheDepthAndScaleTheirAlpha) {
  const FVECTOR points[3] = {{0, 0, 100, 1}, {10, 0, 100, 1}, {0, 10, 100, 1}};
  const uint32_t colours[3] = {0x80000000u, 0x40000000u, 0x20000000u};
  SDrawPrimParam p = Triangle(points, colours, 2);
  p.alphaRate = 0.5f;
  ASSERT_EQ(gDrawPrim.DrawPolygon3DNoTex(&p), 3);
  int level = -1;
  // The level depends on the projected depth, so the test looks for the first one that holds a
  // record.
  for (int l = 0; l < GraphOtLevelCount(2) && level < 0; ++l) {
    if (Linked(2, l, 20) != nullptr) level = l;
  }
  ASSERT_GT(level, 0);
  const uint8_t* polygon = Linked(2, level, 20);
  // 24-bit depth: the level is the average depth's top 13 bits (all three share one depth here).
  const uint32_t z = ReadU32LE(Vertex(polygon, 0) + 4);
  // Dropping the low 11 of 24 bits leaves 13: a depth of 0x100000, for example, goes to level 512.
  EXPECT_EQ(level, static_cast<int>(z >> 11));
  // Each vertex alpha is multiplied by the rate 0.5: 0x80, 0x40 and 0x20 become 0x40, 0x20 and
  // 0x10.
  EXPECT_EQ(ReadU32LE(Vertex(polygon, 0) + 12) >> 24, 0x40u);
  EXPECT_EQ(ReadU32LE(Vertex(polygon, 1) + 12) >> 24, 0x20u);
  EXPECT_EQ(ReadU32LE(Vertex(polygon, 2) + 12) >> 24, 0x10u);
  EXPECT_FALSE(gGraphPacketOneShot.alphaRatePending) << "taken by the polygon";
}

TEST_F(CDrawPrim3DTest, FogOfTheFogPositionGoesIntoTheNextPolygonAndTheFrameBeginClearsIt) {
  gFog.Set(0.0f, 255.0f, 10.0f, 1000.0f, 0x11, 0x22, 0x33);
  gFog.mEnabled = 1;
  const FVECTOR fogAt{0, 0, 500, 1};
  const FVECTOR points[3] = {{0, 0, 100, 1}, {10, 0, 100, 1}, {0, 10, 100, 1}};
  const uint32_t colours[3] = {0x80808080u, 0x80808080u, 0x80808080u};
  SDrawPrimParam p = Triangle(points, colours, 1);
  p.fogPos = &fogAt;
  ASSERT_EQ(gDrawPrim.DrawPolygon3DNoTex(&p), 3);
  const uint8_t* polygon = Linked(1, 0, 20);
  EXPECT_EQ(ReadU32LE(polygon + 4) & 0x3004, 0x04u) << "fog bit, fog table 0";
  // The fog colour is packed with red in the lowest byte, so 0x11, 0x22, 0x33 reads as 0x332211.
  EXPECT_EQ(ReadU32LE(polygon + 8), 0x332211u);
  const int fog = gFog.CalcFog(&fogAt);
  // The fog value is worked out at z = 500, the fog position, and not at the vertex's own z of
  // 100.
  EXPECT_EQ(Vertex(polygon, 0)[8], fog);
  EXPECT_FALSE(gGraphPacketOneShot.fogPending);

  // Sets both flags by hand, as if no polygon had come to take them. Without the reset, the
  // leftover values would reach the first polygon of the next frame.
  gGraphPacketOneShot.fogPending = true;
  gGraphPacketOneShot.alphaRatePending = true;
  GraphResetOtLists();
  EXPECT_FALSE(gGraphPacketOneShot.fogPending);
  EXPECT_FALSE(gGraphPacketOneShot.alphaRatePending);
}

TEST_F(CDrawPrim3DTest, CameraFacingSpritesOffTheScreenAreCulled) {
  const float size[4] = {8, 8, 4, 4};
  const int16_t uv[4] = {0, 0, 16, 16};
  const FVECTOR centre{0, 0, 100, 1};
  const FVECTOR farLeft{-5000, 0, 100, 1};
  SDrawPrimParam p{};
  p.size3D = size;
  p.uvRect = uv;
  p.otType = 2;
  p.xyz = &centre;
  EXPECT_EQ(gDrawPrim.DrawSprite3D(&p), 1);
  p.xyz = &farLeft;
  // At x = -5000 and depth 100 the sprite lies far beyond the left edge, so the result is 0 where
  // the centred one gave 1.
  EXPECT_EQ(gDrawPrim.DrawSprite3D(&p), 0);
}

}  // namespace
