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
std::vector<uint32_t> gPictureAtCallback;  // first texel before each present

uint32_t CountGameFrame() {
  ++gCallbacks;
  const VMR9Control::CAllocator* a = MovieGraphAllocator();
  gPictureAtCallback.push_back(a != nullptr ? a->Scene().picture[0] : 0);
  return gCallbacks;
}

struct LastFrame {
  const uint32_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  LastFrame() { MovieGetLastFrame(&pixels, &width, &height); }
};

bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
    if (d < -6 || d > 6) {
      return false;
    }
  }
  return true;
}

class MovieGraphTest : public test::MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    gCallbacks = 0;
    gPictureAtCallback.clear();
  }
  // Serves the graph as the end of each frame step does, until `done` or the real-time limit.
  bool ServeGraphUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    return ServeUntil(done, milliseconds, MovieServeGraph);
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
  EXPECT_TRUE(MovieCopyLastFrame(nullptr));
  EXPECT_EQ(MovieIsPlaying(), 0) << "no graph";
  EXPECT_EQ(MovieIsActive(), 0);
}

TEST_F(MovieGraphTest, EveryVideoFrameIsPresentedInOrderAfterOneGameFrameAndTheLastOneOutlivesTheClose) {
  test::MovieClip clip;
  clip.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  WriteClip("clip", clip);
  MoviePlay(nullptr, nullptr, Path("clip").c_str(), CountGameFrame);
  EXPECT_EQ(MovieIsActive(), 1);
  EXPECT_EQ(MovieIsPlaying(), 0) << "opening: playing once the first picture is decoded";
  ASSERT_TRUE(ServeGraphUntil([] { return MovieIsPlaying() != 0; }));
  EXPECT_EQ(gCallbacks, 0u);

  for (size_t i = 0; i < clip.colors.size(); ++i) {
    ASSERT_TRUE(ServeGraphUntil([i] { return gCallbacks == i + 1; })) << "frame " << i;
    const GsMovieScene& scene = MovieGraphAllocator()->Scene();
    EXPECT_TRUE(Near(scene.picture[0], clip.colors[i])) << "frame " << i << " " << std::hex << scene.picture[0];
    EXPECT_TRUE(Near(scene.picture[47 * 64 + 63], clip.colors[i])) << "frame " << i;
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
  ASSERT_EQ(last.width, 64u);
  ASSERT_EQ(last.height, 48u);
  EXPECT_TRUE(Near(last.pixels[0], 0xFFFF00));
  EXPECT_TRUE(Near(last.pixels[64 * 48 - 1], 0xFFFF00));
  EXPECT_TRUE(MovieCopyLastFrame(nullptr));
}

TEST_F(MovieGraphTest, APausedGraphPresentsNothingUntilItRunsAgain) {
  test::MovieClip clip;
  clip.colors = {0x101010, 0x808080, 0xF0F0F0};
  WriteClip("clip", clip);
  MoviePlay(nullptr, nullptr, Path("clip").c_str(), CountGameFrame);
  ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 1; }));
  MoviePauseGraph();
  clock_.Advance(10 * test::kMovieClipFrameMs);
  EXPECT_FALSE(ServeGraphUntil([] { return gCallbacks != 1; }, 100));
  EXPECT_EQ(MovieIsPlaying(), 1) << "a held movie has not ended";
  MovieRunGraph();
  EXPECT_FALSE(ServeGraphUntil([] { return gCallbacks != 1; }, 50)) << "the held time does not count";
  clock_.Advance(test::kMovieClipFrameMs);
  ASSERT_TRUE(ServeGraphUntil([] { return gCallbacks == 2; }));
}

TEST_F(MovieGraphTest, VolumeReachesTheMovieSoundOnlyWhileAGraphExists) {
  MovieSetGraphVolume(-3000);
  EXPECT_EQ(host::MovieAudioVolume(), 0) << "nothing without a graph";
  test::MovieClip clip;
  clip.colors = {0x000000, 0x000000};
  WriteClip("clip", clip);
  MoviePlay(nullptr, nullptr, Path("clip").c_str(), CountGameFrame);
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
    MoviePlay(nullptr, nullptr, c.path.c_str(), CountGameFrame);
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
