#include "win32/MovieAllocator.h"

#include "tests/support/PlatformReset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VMR9Control::AllocationInfo;
using VMR9Control::CAllocator;

const CAllocator* gPresenter = nullptr;
uint32_t gCallbacks = 0;
uint32_t gPixelSeenByGameFrame = 0;

uint32_t CountGameFrame() {
  ++gCallbacks;
  if (gPresenter != nullptr) {
    gPixelSeenByGameFrame = gPresenter->Scene().picture[0];
  }
  return gCallbacks;
}

class MovieAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    gCallbacks = 0;
  }
  void TearDown() override { test::ResetPlatform(); }
};

TEST_F(MovieAllocatorTest, TheTextureHasPowerOfTwoSidesAndTheQuadFollowsThePictureSize) {
  const struct Case {
    const char* name;
    uint32_t width, height;
    uint32_t textureWidth, textureHeight;
    float u, vTop, vBottom, y;
  } cases[] = {
      {"console picture fills the screen", 512, 448, 512, 512, 1.0f, 0.0f, 0.875f, 1.0f},
      {"640 x 480 is letterboxed", 640, 480, 1024, 512, 0.625f, 0.1519f, 0.9375f, 0.9166f},
      {"64 x 48", 64, 48, 64, 64, 1.0f, 0.1215f, 0.75f, 0.7332f},
      {"the largest texture", 2048, 2048, 2048, 2048, 1.0f, 0.162f, 1.0f, 0.9777f},
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
    ASSERT_EQ(result, MOVIE_S_OK);
    EXPECT_EQ(allocator.Scene().quad[0].z, 2.0f) << "behind everything until sized";
    AllocationInfo info{0, c.width, c.height};
    const uint32_t buffers = 3;
    ASSERT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_S_OK) << c.name;
    EXPECT_EQ(info.width, c.textureWidth) << c.name;
    EXPECT_EQ(info.height, c.textureHeight) << c.name;
    EXPECT_EQ(info.flags, VMR9Control::ALLOC_TEXTURE_SURFACE) << c.name;
    const GsMovieScene& s = allocator.Scene();
    EXPECT_EQ(s.textureWidth, c.textureWidth);
    EXPECT_EQ(s.textureHeight, c.textureHeight);
    // Strip order: top-left, bottom-left, top-right, bottom-right.
    const float expected[4][4] = {{-1.0f, c.y, 0.0f, c.vTop},
                                  {-1.0f, -c.y, 0.0f, c.vBottom},
                                  {1.0f, c.y, c.u, c.vTop},
                                  {1.0f, -c.y, c.u, c.vBottom}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.quad[i].x, expected[i][0]) << c.name << " vertex " << i;
      EXPECT_NEAR(s.quad[i].y, expected[i][1], 1e-4) << c.name << " vertex " << i;
      EXPECT_EQ(s.quad[i].z, 0.0f) << c.name << " vertex " << i;
      EXPECT_EQ(s.quad[i].color, 0xFFFFFFFFu);
      EXPECT_NEAR(s.quad[i].u, expected[i][2], 1e-4) << c.name << " vertex " << i;
      EXPECT_NEAR(s.quad[i].v, expected[i][3], 1e-4) << c.name << " vertex " << i;
    }
  }
}

TEST_F(MovieAllocatorTest, PicturesBeyondTheTextureLimitsOrWithoutSizeAreRefused) {
  const struct Case {
    const char* name;
    uint32_t width, height;
  } cases[] = {{"too wide", 2049, 16}, {"too tall", 16, 4096}, {"no width", 0, 16}, {"no height", 16, 0}};
  for (const Case& c : cases) {
    int32_t result = -1;
    CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
    AllocationInfo info{0, c.width, c.height};
    const uint32_t buffers = 1;
    EXPECT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_E_FAIL) << c.name;
    EXPECT_EQ(allocator.Scene().picture, nullptr) << c.name;
    host::MovieFrame frame{nullptr, c.width, c.height, 0};
    EXPECT_EQ(allocator.PresentImage(&frame), MOVIE_E_POINTER) << c.name;
  }
  int32_t result = -1;
  CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
  AllocationInfo info{0, 64, 48};
  EXPECT_EQ(allocator.InitializeDevice(&info, nullptr), MOVIE_E_POINTER);
  CAllocator withoutCallback(&result, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(result, MOVIE_E_INVALIDARG);
  EXPECT_EQ(withoutCallback.StartPresenting(), MOVIE_E_FAIL) << "no device";
}

TEST_F(MovieAllocatorTest, EachPresentRunsOneGameFrameBeforeTheVideoIsDrawnAndCapturesThePicture) {
  int32_t result = -1;
  CAllocator allocator(&result, nullptr, nullptr, nullptr, CountGameFrame);
  gPresenter = &allocator;
  AllocationInfo info{0, 3, 2};
  const uint32_t buffers = 1;
  ASSERT_EQ(allocator.InitializeDevice(&info, &buffers), MOVIE_S_OK);
  ASSERT_EQ(info.width, 4u);
  ASSERT_EQ(info.height, 2u);

  const std::vector<uint32_t> first = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000, 0xFF550000, 0xFF660000};
  const std::vector<uint32_t> second = {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044, 0xFF000055, 0xFF000066};
  host::MovieFrame frame{first.data(), 3, 2, 0};
  EXPECT_EQ(allocator.PresentImage(&frame), MOVIE_S_OK);
  EXPECT_EQ(gCallbacks, 1u);
  EXPECT_EQ(gPixelSeenByGameFrame, 0xFF000000u) << "the game frame runs before the video is drawn";
  // The picture sits in the top-left of the 4 x 2 texture; the column beyond it stays black.
  const uint32_t* t = allocator.Scene().picture;
  EXPECT_EQ(std::vector<uint32_t>(t, t + 8), (std::vector<uint32_t>{0xFF110000, 0xFF220000, 0xFF330000, 0xFF000000,
                                                                     0xFF440000, 0xFF550000, 0xFF660000, 0xFF000000}));
  EXPECT_EQ(allocator.Capture(), first);
  EXPECT_EQ(allocator.Scene().glyphCount, 0u);

  frame.pixels = second.data();
  EXPECT_EQ(allocator.PresentImage(&frame), MOVIE_S_OK);
  EXPECT_EQ(gCallbacks, 2u);
  EXPECT_EQ(gPixelSeenByGameFrame, 0xFF110000u);
  EXPECT_EQ(allocator.Capture(), second);

  host::MovieFrame wrongSize{second.data(), 2, 3, 0};
  EXPECT_EQ(allocator.PresentImage(&wrongSize), MOVIE_E_INVALIDARG);
  EXPECT_EQ(allocator.Capture(), second);
  gPresenter = nullptr;
}

}  // namespace
