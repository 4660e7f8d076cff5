#include "gs/GsDevice.h"
#include "host/MovieAudio.h"
#include "tests/support/MovieFixture.h"
#include "win32/MovieAllocator.h"
#include "win32/WinMovie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

uint32_t gCallbacks = 0;
std::vector<uint32_t> gPictureAtCallback;  // the screen's centre when each game frame runs

uint32_t CountGameFrame() {
  ++gCallbacks;
  gPictureAtCallback.push_back(test::MovieFixture::BackBufferPixel());
  return gCallbacks;
}

struct LastFrame {
  const uint32_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  LastFrame() { MovieGetLastFrame(&pixels, &width, &height); }
};

class MovieGraphTest : public test::MovieFixture {
 protected:
  // Loads the last movie frame into a 64 x 64 texture of the device (first cleared to blue) and
  // reads back its pixel at (x, y).
  static uint32_t CopiedPixel(uint32_t x, uint32_t y) {
    host::GfxDevice* device = Gs_GetDevice();
    host::GfxTexture* texture = nullptr;
    EXPECT_GE(device->CreateTexture(64, 64, 1, host::GFX_USAGE_RENDER_TARGET, host::GFX_FORMAT_A8R8G8B8,
                                    host::GFX_POOL_DEFAULT, &texture),
              0);
    host::GfxSurface* surface = nullptr;
    EXPECT_GE(texture->GetSurfaceLevel(0, &surface), 0);
    // The device keeps a surface's pixels only once it has been a render target.
    device->SetRenderTarget(0, surface);
    device->Clear(host::GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_TRUE(MovieCopyLastFrame(surface));
    uint32_t pixel = 0;
    device->ReadPixels(surface, x, y, 1, 1, &pixel);
    surface->Release();
    texture->Release();
    return pixel & 0xFFFFFF;
  }

  void SetUp() override {
    MovieFixture::SetUp();
    gCallbacks = 0;
    gPictureAtCallback.clear();
  }
  // Serves the graph as the end of each frame step does, until `done` or the real-time limit.
  bool ServeGraphUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = test::kPatience) {
    return ServeUntil(done, patience, MovieServeGraph);
  }
  std::string Path(const std::string& stem) { return dir_.File("mov/" + stem + ".mpg"); }
};

TEST_F(MovieGraphTest, BeforeAnyMovieTheLastFrameIsSixteenBySixteenBlack) {
  const LastFrame last;
  EXPECT_EQ(last.width, 16u);
  EXPECT_EQ(last.height, 16u);
  for (uint32_t i = 0; i < last.width * last.height; ++i) {
    EXPECT_EQ(last.pixels[i] & 0xFFFFFF, 0u) << i;
  }
  EXPECT_EQ(CopiedPixel(40, 40), 0x000000u);
  EXPECT_EQ(MovieIsPlaying(), 0) << "no graph";
  EXPECT_EQ(MovieIsActive(), 0);
}

TEST_F(MovieGraphTest, EveryVideoFrameIsPresentedInOrderAfterOneGameFrameAndTheLastOneOutlivesTheClose) {
  test::MovieClip clip;
  clip.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  WriteClip("clip", clip);
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), Path("clip").c_str(), CountGameFrame);
  EXPECT_EQ(MovieIsActive(), 1);
  EXPECT_EQ(MovieIsPlaying(), 1) << "the open returns with the first picture decoded";
  EXPECT_EQ(gCallbacks, 0u);

  for (size_t i = 0; i < clip.colors.size(); ++i) {
    ASSERT_TRUE(ServeGraphUntil([i] { return gCallbacks == i + 1; })) << "frame " << i;
    // Read back from the device: the video fills the screen's width between the letterbox bars.
    EXPECT_TRUE(Near(BackBufferPixel(320, 240), clip.colors[i])) << "frame " << i << " " << std::hex << BackBufferPixel();
    EXPECT_TRUE(Near(BackBufferPixel(5, 100), clip.colors[i])) << "frame " << i;
    EXPECT_TRUE(Near(BackBufferPixel(320, 20), 0x000000)) << "frame " << i;
    if (i > 0) {
      EXPECT_TRUE(Near(gPictureAtCallback[i], clip.colors[i - 1])) << "the game frame runs before the new picture";
    }
    MovieServeGraph();
    EXPECT_EQ(gCallbacks, i + 1) << "no second present before the next frame is due";
    clock_.Advance(test::kMovieClipFrameMs);
  }
  EXPECT_TRUE(ServeGraphUntil([] { return MovieIsPlaying() == 0; })) << "the end is reported";
  EXPECT_EQ(gCallbacks, clip.colors.size());
  EXPECT_EQ(MovieIsActive(), 1) << "active until closed";

  MovieClose(nullptr);
  EXPECT_EQ(MovieIsActive(), 0);
  const LastFrame last;
  ASSERT_EQ(last.width, 640u) << "the presented picture, bars and all";
  ASSERT_EQ(last.height, 480u);
  EXPECT_TRUE(Near(last.pixels[240 * 640 + 320] & 0xFFFFFF, 0xFFFF00));
  EXPECT_TRUE(Near(last.pixels[20 * 640 + 320] & 0xFFFFFF, 0x000000));
  EXPECT_EQ(last.pixels[0] >> 24, 0xFFu);
  EXPECT_FALSE(MovieCopyLastFrame(nullptr)) << "no surface to load into";
  // Loaded into a texture of the game's device, scaled to its size.
  EXPECT_TRUE(Near(CopiedPixel(32, 32), 0xFFFF00));
  EXPECT_TRUE(Near(CopiedPixel(32, 1), 0x000000));
}

uint32_t StartTheNextMovie() {
  if (++gCallbacks == 1) {
    MovieStart("second.sfd");  // as a scene that starts the next movie from its game frame
  }
  return gCallbacks;
}

// The game frame that a present runs may close the graph being presented: the presenter and the
// decoder must outlive that present (the sanitizer build reports any use after their release).
TEST_F(MovieGraphTest, AMovieStartedByThePresentersOwnGameFrameTakesOverOnceThePresentReturns) {
  test::MovieClip first;
  first.colors.assign(4, 0xFF0000);
  WriteClip("first", first);
  test::MovieClip second;
  second.colors.assign(4, 0x0000FF);
  WriteClip("second", second);
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), Path("first").c_str(), StartTheNextMovie);
  ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 1; }));
  EXPECT_EQ(MovieIsPlaying(), 1) << "the second movie";
  EXPECT_EQ(MovieGetState(), 2);
  ASSERT_TRUE(ServeUntil([] { return Near(BackBufferPixel(), 0x0000FF); }));
  EXPECT_EQ(gCallbacks, 1u) << "the second movie runs the game's own frames";
}

// Only the logo's 512 x 448 picture fills the screen; any other picture loses its top 16.2 % and
// the rest stands between black bars, 7/6 of its share of the screen high.
TEST_F(MovieGraphTest, TheLogoSizeFillsTheScreenAndOtherSizesStandBetweenBars) {
  const struct Case {
    int width, height;
    float u, topV, bottomV, y;  // right edge, top and bottom texture rows, half the quad's height
    uint32_t blackRows[2], pictureRows[2];
  } cases[] = {{512, 448, 1.0f, 0.0f, 0.875f, 1.0f, {}, {2, 477}},
               {640, 480, 0.625f, 0.151875f, 0.9375f, 0.9165625f, {8, 471}, {32, 448}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    test::MovieClip clip;
    clip.width = c.width;
    clip.height = c.height;
    clip.colors = {0x00FF00};
    clip.tone = false;
    WriteClip("sized", clip);
    gCallbacks = 0;
    MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), Path("sized").c_str(), CountGameFrame);
    const VMR9Control::CAllocator* presenter = MovieGraphAllocator();
    ASSERT_NE(presenter, nullptr);
    const VMR9Control::MovieVertex* q = presenter->Quad();
    // Strip order: top left, bottom left, top right, bottom right.
    const float expected[4][4] = {{-1.0f, c.y, 0.0f, c.topV},
                                  {-1.0f, -c.y, 0.0f, c.bottomV},
                                  {1.0f, c.y, c.u, c.topV},
                                  {1.0f, -c.y, c.u, c.bottomV}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << "vertex " << i;
      EXPECT_NEAR(q[i].y, expected[i][1], 1e-6f) << "vertex " << i;
      EXPECT_EQ(q[i].z, 0.0f) << "vertex " << i;
      EXPECT_FLOAT_EQ(q[i].u, expected[i][2]) << "vertex " << i;
      EXPECT_NEAR(q[i].v, expected[i][3], 1e-6f) << "vertex " << i;
    }
    ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 1; }));
    for (uint32_t row : c.pictureRows) EXPECT_TRUE(Near(BackBufferPixel(320, row), 0x00FF00)) << "row " << row;
    if (c.y < 1.0f) {
      for (uint32_t row : c.blackRows) EXPECT_TRUE(Near(BackBufferPixel(320, row), 0x000000)) << "row " << row;
    }
    MovieClose(nullptr);
  }
}

TEST_F(MovieGraphTest, APausedGraphPresentsNothingUntilItRunsAgain) {
  test::MovieClip clip;
  clip.colors = {0x101010, 0x808080, 0xF0F0F0};
  WriteClip("clip", clip);
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), Path("clip").c_str(), CountGameFrame);
  ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 1; }));
  MoviePauseGraph();
  clock_.Advance(10 * test::kMovieClipFrameMs);
  EXPECT_FALSE(ServeGraphUntil([] { return gCallbacks != 1; }, std::chrono::milliseconds(100)));
  EXPECT_EQ(MovieIsPlaying(), 1) << "a held movie has not ended";
  MovieRunGraph();
  EXPECT_FALSE(ServeGraphUntil([] { return gCallbacks != 1; }, std::chrono::milliseconds(50))) << "the held time does not count";
  clock_.Advance(test::kMovieClipFrameMs);
  ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 2; }));
}

TEST_F(MovieGraphTest, VolumeReachesTheMovieSoundOnlyWhileAGraphExists) {
  MovieSetGraphVolume(-3000);
  EXPECT_EQ(host::MovieAudioVolume(), 0) << "nothing without a graph";
  test::MovieClip clip;
  clip.colors = {0x000000, 0x000000};
  WriteClip("clip", clip);
  MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), Path("clip").c_str(), CountGameFrame);
  MovieSetGraphVolume(-3000);
  EXPECT_EQ(host::MovieAudioVolume(), -3000);
}

TEST_F(MovieGraphTest, FilesThatCannotBePlayedNeverPlayAndNeverHang) {
  test::MovieClip wide;
  wide.width = 2080;
  wide.height = 16;
  wide.colors = {0x202020};
  wide.tone = false;
  WriteClip("wide", wide);
  test::MovieClip small;
  small.colors.assign(4, 0x404040);
  WriteClip("small", small);
  const std::string bytes = dir_.Read("mov/small.mpg");
  WriteFile("head", bytes.substr(0, 40));
  WriteFile("text", "plain words, no pictures\n");

  const struct Case {
    const char* name;
    std::string path;
  } cases[] = {{"missing", Path("none")},
               {"empty path", ""},
               {"text", Path("text")},
               {"header only", Path("head")},
               {"wider than a texture may be", Path("wide")}};
  for (const Case& c : cases) {
    MoviePlay(Gs_GetDirect3D(), Gs_GetDevice(), c.path.c_str(), CountGameFrame);
    EXPECT_EQ(MovieIsActive(), 1) << c.name;
    for (int step = 0; step < 200; ++step) {
      MovieServeGraph();
      EXPECT_EQ(MovieIsPlaying(), 0) << c.name << " step " << step;
      clock_.Advance(test::kMovieClipFrameMs);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(gCallbacks, 0u) << c.name;
    MovieClose(nullptr);
  }
}

}  // namespace
