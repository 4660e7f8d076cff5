/*
 * Tests the object that receives decoded movie pictures and draws them. InitializeDevice picks a
 * texture size for a picture and shapes the quad, and PresentImage first runs one game frame
 * through a callback, then draws the picture and captures the screen. The first fixture works
 * without a device, so it checks sizes, geometry and refusals; the second has one and checks real
 * pixels. Both rely on the global counter that the callback raises.
 */
#include "win32/MovieAllocator.h"

#include "gs/GsDevice.h"
#include "tests/support/MovieFixture.h"
#include "rigs/PlatformReset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VMR9Control::AllocationInfo;
using VMR9Control::CAllocator;

uint32_t gCallbacks = 0;
uint32_t gPixelSeenByGameFrame = 0;

uint32_t CountGameFrame() {
  ++gCallbacks;
  // Records the screen as it is when the callback runs, which later tells whether the new picture
  // had been drawn by then.
  gPixelSeenByGameFrame = test::MovieFixture::BackBufferPixel();
  return gCallbacks;
}

class MovieAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rigs::ResetPlatform();
    gCallbacks = 0;
  }
  void TearDown() override { rigs::ResetPlatform(); }
};

TEST_F(MovieAllocatorTest, TheTextureHasPowerOfTwoSidesAndTheQuadFollowsThePictureSize) {
  const struct Case {
    const char* name;
    uint32_t width, height;
    uint32_t textureWidth, textureHeight;
    // For 640 x 480 the sides round up to 1024 and 512, so u is 640 / 1024 = 0.625 and vBottom is
    // 480 / 512 = 0.9375. vTop skips 16.2 % of that, 0.1519, and y is (0.9375 - 0.1519) * 7 / 6 =
    // 0.9166. The 512 x 448 picture is the exception: it is shown uncut at full height.
    float u, vTop, vBottom, y;
  } cases[] = {
      {"console picture fills the screen", 512, 448, 512, 512, 1.0f, 0.0f, 0.875f, 1.0f},
      {"640 x 480 is letterboxed", 640, 480, 1024, 512, 0.625f, 0.1519f, 0.9375f, 0.9166f},
      {"64 x 48", 64, 48, 64, 64, 1.0f, 0.1215f, 0.75f, 0.7332f},
      {"the largest texture", 2048, 2048, 2048, 2048, 1.0f, 0.162f, 1.0f, 0.9777f},
  };
  for (const Case& c : cases) {
    // Starts at a value that is not success, so the check below proves that the constructor wrote
    // its result.
    int32_t result = -1;
    CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
    ASSERT_EQ(result, MOVIE_S_OK);
    EXPECT_EQ(allocator.Quad()[0].z, 2.0f) << "behind everything until sized";
    // This structure goes both ways: it carries the picture size in and comes back with the
    // texture size and the surface flag.
    AllocationInfo info{0, c.width, c.height};
    const uint32_t buffers = 3;
    ASSERT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_S_OK) << c.name;
    EXPECT_EQ(info.width, c.textureWidth) << c.name;
    EXPECT_EQ(info.height, c.textureHeight) << c.name;
    EXPECT_EQ(info.flags, VMR9Control::ALLOC_TEXTURE_SURFACE) << c.name;
    EXPECT_EQ(allocator.TextureWidth(), c.textureWidth);
    EXPECT_EQ(allocator.TextureHeight(), c.textureHeight);
    // Strip order: top-left, bottom-left, top-right, bottom-right.
    const float expected[4][4] = {{-1.0f, c.y, 0.0f, c.vTop},
                                  {-1.0f, -c.y, 0.0f, c.vBottom},
                                  {1.0f, c.y, c.u, c.vTop},
                                  {1.0f, -c.y, c.u, c.vBottom}};
    const VMR9Control::MovieVertex* q = allocator.Quad();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(q[i].x, expected[i][0]) << c.name << " vertex " << i;
      // The table holds values rounded to four digits, so y, u and v are compared with a
      // tolerance.
      EXPECT_NEAR(q[i].y, expected[i][1], 1e-4) << c.name << " vertex " << i;
      EXPECT_EQ(q[i].z, 0.0f) << c.name << " vertex " << i;
      EXPECT_EQ(q[i].color, 0xFFFFFFFFu);
      EXPECT_NEAR(q[i].u, expected[i][2], 1e-4) << c.name << " vertex " << i;
      EXPECT_NEAR(q[i].v, expected[i][3], 1e-4) << c.name << " vertex " << i;
    }
  }
}

TEST_F(MovieAllocatorTest, PicturesBeyondTheTextureLimitsOrWithoutSizeAreRefused) {
  const struct Case {
    const char* name;
    uint32_t width, height;
  } cases[] = {{"too wide", 2049, 16}, {"too tall", 16, 4096}, {"no width", 0, 16}, {"no height", 16, 0}};
  // The width 2049 is one more than the largest side accepted in the test above. A refused picture
  // leaves the texture size at 0.
  for (const Case& c : cases) {
    int32_t result = -1;
    CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
    AllocationInfo info{0, c.width, c.height};
    const uint32_t buffers = 1;
    EXPECT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_E_FAIL) << c.name;
    EXPECT_EQ(allocator.TextureWidth(), 0u) << c.name;
  }
  int32_t result = -1;
  CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
  AllocationInfo info{0, 64, 48};
  EXPECT_EQ(allocator.InitializeDevice(&info, nullptr), MOVIE_E_POINTER);
  EXPECT_EQ(allocator.StartPresenting(), MOVIE_E_FAIL) << "no device";
  const std::vector<uint32_t> pixels(64 * 48, 0xFFFFFFFF);
  host::MovieFrame frame{pixels.data(), 64, 48, 0};
  EXPECT_EQ(allocator.PresentImage(&frame), MOVIE_E_FAIL) << "nothing to draw on";
  // The count was 0 until now, so the refused calls before did not run the callback. Presenting
  // runs it even when there is nothing to draw on, so the game goes on.
  EXPECT_EQ(gCallbacks, 1u) << "the game frame still runs";
  // A constructor has no return value, so the lack of a callback is reported through the result
  // pointer.
  CAllocator withoutCallback(&result, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(result, MOVIE_E_INVALIDARG);
}

class MovieAllocatorDeviceTest : public test::MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    gCallbacks = 0;
  }
};

TEST_F(MovieAllocatorDeviceTest, EachPresentRunsOneGameFrameThenDrawsTheLetterboxedVideoAndCapturesIt) {
  int32_t result = -1;
  CAllocator allocator(&result, nullptr, Gs_GetDirect3D(), Gs_GetDevice(), CountGameFrame);
  ASSERT_EQ(result, MOVIE_S_OK);
  EXPECT_EQ(allocator.StartPresenting(), MOVIE_S_OK);
  AllocationInfo info{0, 64, 48};
  const uint32_t buffers = 1;
  ASSERT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_S_OK);
  // The capture has the size of the screen, not of the 64 x 48 picture, because it includes the
  // bars.
  ASSERT_EQ(allocator.CaptureWidth(), 640u);
  ASSERT_EQ(allocator.CaptureHeight(), 480u);

  const std::vector<uint32_t> red(64 * 48, 0xFFFF0000);
  const std::vector<uint32_t> green(64 * 48, 0xFF00FF00);
  host::MovieFrame frame{red.data(), 64, 48, 0};
  ASSERT_EQ(allocator.PresentImage(&frame), MOVIE_S_OK);
  EXPECT_EQ(gCallbacks, 1u);
  // The quad spans y from -0.733 to 0.733: screen rows 64 to 416, the whole width.
  const struct Probe {
    // Three probes lie in the picture, two of them close to its corners, and two lie in the bars
    // above and below it.
    uint32_t x, y, rgb;
  } probes[] = {{320, 240, 0xFF0000}, {2, 70, 0xFF0000}, {637, 410, 0xFF0000}, {320, 40, 0x000000}, {320, 450, 0x000000}};
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(BackBufferPixel(p.x, p.y), p.rgb)) << p.x << "," << p.y << " " << std::hex << BackBufferPixel(p.x, p.y);
    // The capture is stored row by row, 640 pixels each, and the mask drops the alpha byte before
    // the colours are compared.
    EXPECT_TRUE(Near(allocator.Capture()[p.y * 640 + p.x] & 0xFFFFFF, p.rgb)) << "captured " << p.x << "," << p.y;
  }

  frame.pixels = green.data();
  ASSERT_EQ(allocator.PresentImage(&frame), MOVIE_S_OK);
  EXPECT_EQ(gCallbacks, 2u);
  // During the second present the callback still finds the red of the first one. Green would mean
  // that the drawing came before the game frame.
  EXPECT_TRUE(Near(gPixelSeenByGameFrame, 0xFF0000)) << "the game frame runs before the new picture is drawn";
  EXPECT_TRUE(Near(BackBufferPixel(), 0x00FF00));
  EXPECT_TRUE(Near(allocator.Capture()[240 * 640 + 320] & 0xFFFFFF, 0x00FF00));

  // The sides are swapped, so the number of pixels is the same as before. The refusal must come
  // from comparing width and height, not the total size.
  host::MovieFrame wrongSize{green.data(), 48, 64, 0};
  EXPECT_EQ(allocator.PresentImage(&wrongSize), MOVIE_E_INVALIDARG);
}

}  // namespace
