#include "host/MovieDecoder.h"

#include "host/AudioOutput.h"
#include "host/MovieAudio.h"
#include "rigs/FakeClock.h"
#include "tests/support/MovieClipWriter.h"
#include "tests/support/SlowMovieDecoder.h"
#include "rigs/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kLimit = 2048;

// Waits (in real time: the decoder has its own thread) until a picture is due and taken.
bool TakeWithin(host::MovieDecoder* movie, host::MovieFrame* frame) {
  return test::WaitUntil([&] { return host::MovieDecoderTakeFrame(movie, frame); }, std::chrono::milliseconds(1));
}

bool ReadyWithin(host::MovieDecoder* movie) {
  return test::WaitUntil([&] { return host::MovieDecoderIsReady(movie); }, std::chrono::milliseconds(1));
}

// Waits until the decoder has filled its queue of three pictures and waits for room.
bool QueueFullWithin(host::MovieDecoder* movie) {
  return test::WaitUntil([&] { return host::MovieDecoderQueuedPictures(movie) == 3; }, std::chrono::milliseconds(1));
}

void ExpectColor(uint32_t pixel, uint32_t rgb, const char* what) {
  for (int shift : {16, 8, 0}) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    EXPECT_NEAR(got, want, 6) << what << " channel at bit " << shift;
  }
  EXPECT_EQ(pixel >> 24, 0xFFu) << what;
}

class MovieDecoderTest : public ::testing::Test {
 protected:
  std::string WriteClip(const test::MovieClip& clip) {
    const std::string path = dir_.File("clip.mpg");
    EXPECT_TRUE(test::WriteMovieClip(path, clip));
    return path;
  }
  // A clip without sound, opened and run once its first picture waits; null when it fails to open.
  host::MovieDecoder* OpenSilentRunning(std::vector<uint32_t> colors) {
    test::MovieClip clip;
    clip.colors = std::move(colors);
    clip.tone = false;
    host::MovieDecoder* movie = host::MovieDecoderOpen(WriteClip(clip).c_str(), kLimit, kLimit);
    if (movie != nullptr) {
      EXPECT_TRUE(host::MovieDecoderWaitReady(movie, std::chrono::milliseconds(test::kPatience).count()));
      host::MovieDecoderRun(movie, true);
    }
    return movie;
  }
  rigs::TempDir dir_;
  rigs::FakeClock clock_{5000};
};

TEST_F(MovieDecoderTest, PicturesComeInOrderAtTheMovieRateAndTheToneReachesTheStream) {
  test::MovieClip clip;
  clip.colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
  host::MovieDecoder* movie = host::MovieDecoderOpen(WriteClip(clip).c_str(), kLimit, kLimit);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(host::MovieDecoderWidth(movie), 64u);
  EXPECT_EQ(host::MovieDecoderHeight(movie), 48u);
  ASSERT_TRUE(host::MovieDecoderHasAudio(movie));
  ASSERT_TRUE(ReadyWithin(movie));

  host::MovieFrame frame{};
  EXPECT_FALSE(host::MovieDecoderTakeFrame(movie, &frame)) << "the clock is held until the movie runs";
  host::MovieDecoderRun(movie, true);
  for (size_t i = 0; i < clip.colors.size(); ++i) {
    ASSERT_TRUE(TakeWithin(movie, &frame)) << "picture " << i;
    EXPECT_EQ(frame.timeMs, i * test::kMovieClipFrameMs);
    ExpectColor(frame.pixels[24 * 64 + 32], clip.colors[i], "centre");
    ExpectColor(frame.pixels[0], clip.colors[i], "corner");
    host::MovieDecoderReleaseFrame(movie);
    EXPECT_FALSE(host::MovieDecoderTakeFrame(movie, &frame)) << "the next picture is not due yet";
    EXPECT_FALSE(host::MovieDecoderIsFinished(movie));
    clock_.Advance(test::kMovieClipFrameMs);
  }
  // The decoder thread notes the end of the file just after its last picture.
  EXPECT_TRUE(test::WaitUntil([&] { return host::MovieDecoderIsFinished(movie); }, std::chrono::milliseconds(1)));
  EXPECT_EQ(host::MovieDecoderDroppedFrames(movie), 0u);

  // The tone: a 440 Hz sine of amplitude 8000 in both channels, at full level, through the mixer.
  ASSERT_GT(host::MovieAudioQueued(), 4000u);
  std::vector<int16_t> sound(4000 * 2);
  host::AudioMix(sound.data(), 4000);
  int peak = 0;
  int channelGap = 0;
  for (size_t i = 0; i < sound.size(); i += 2) {
    peak = std::max(peak, std::abs(static_cast<int>(sound[i])));
    channelGap = std::max(channelGap, std::abs(sound[i] - sound[i + 1]));
  }
  EXPECT_NEAR(peak, 8000, 800);
  EXPECT_LT(channelGap, 400) << "both channels carry the same tone";
  host::MovieDecoderClose(movie);
  EXPECT_FALSE(host::MovieAudioIsOpen());
}

TEST_F(MovieDecoderTest, AHeldClockStopsThePicturesAndALateTakerSkipsToTheNewestDuePicture) {
  test::MovieClip clip;
  clip.colors = {0x000000, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0};
  clip.tone = false;
  host::MovieDecoder* movie = host::MovieDecoderOpen(WriteClip(clip).c_str(), kLimit, kLimit);
  ASSERT_NE(movie, nullptr);
  EXPECT_FALSE(host::MovieDecoderHasAudio(movie));
  host::MovieDecoderRun(movie, true);
  host::MovieFrame frame{};
  ASSERT_TRUE(TakeWithin(movie, &frame));
  host::MovieDecoderReleaseFrame(movie);

  host::MovieDecoderRun(movie, false);
  clock_.Advance(500);
  EXPECT_FALSE(host::MovieDecoderTakeFrame(movie, &frame)) << "held: no time passes on the movie clock";

  host::MovieDecoderRun(movie, true);
  // Let the decoder fill its queue, then be two pictures late: the older due one is dropped.
  ASSERT_TRUE(QueueFullWithin(movie));
  clock_.Advance(2 * test::kMovieClipFrameMs);
  ASSERT_TRUE(TakeWithin(movie, &frame));
  EXPECT_EQ(frame.timeMs, 2 * test::kMovieClipFrameMs);
  ExpectColor(frame.pixels[0], 0x404040, "picture 2");
  EXPECT_EQ(host::MovieDecoderDroppedFrames(movie), 1u);
  host::MovieDecoderReleaseFrame(movie);
  host::MovieDecoderClose(movie);
}

TEST_F(MovieDecoderTest, ClosingInTheMiddleStopsTheDecoderWaitingForRoom) {
  test::MovieClip clip;
  clip.colors.assign(30, 0x336699);
  host::MovieDecoder* movie = host::MovieDecoderOpen(WriteClip(clip).c_str(), kLimit, kLimit);
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(QueueFullWithin(movie));
  host::MovieDecoderClose(movie);  // must return: the decoder thread is parked on a full queue
}

// A frame loop on a fixed clock runs its steps far faster than a starved decoder makes pictures.
// Each step that finds the due picture still being decoded waits for it, so the movie shows every
// picture, one at its time, and ends in the steps its length gives, whatever the decoder's pace.
TEST_F(MovieDecoderTest, AFixedClockLoopWaitsForADecoderBehindItAndShowsEveryPictureInTheMoviesSteps) {
  std::vector<uint32_t> colors;
  for (uint32_t i = 0; i < 8; ++i) {
    colors.push_back(i * 0x202020u);
  }
  test::SlowMovieDecoder slow(30);
  host::MovieDecoder* movie = OpenSilentRunning(colors);
  ASSERT_NE(movie, nullptr);

  // 60 steps a second, as the frame loop; the movie lasts 8 x 40 ms = 320 ms, 19.2 steps.
  constexpr uint32_t kStepMs = 17;
  std::vector<uint32_t> shown;
  int steps = 0;
  for (; steps < 60 && !host::MovieDecoderIsFinished(movie); ++steps) {
    host::MovieFrame frame{};
    if (host::MovieDecoderTakeFrame(movie, &frame)) {
      shown.push_back(frame.timeMs);
      ExpectColor(frame.pixels[0], colors[std::min<size_t>(frame.timeMs / test::kMovieClipFrameMs, 7)], "picture");
      host::MovieDecoderReleaseFrame(movie);
    }
    clock_.Advance(kStepMs);
  }
  EXPECT_EQ(shown, (std::vector<uint32_t>{0, 40, 80, 120, 160, 200, 240, 280}));
  EXPECT_EQ(host::MovieDecoderDroppedFrames(movie), 0u);
  // The last picture's time is over after 320 ms: the check before the step at 19 x 17 = 323 ms
  // sees the end.
  EXPECT_EQ(steps, 19);
  host::MovieDecoderClose(movie);
}

// A decoder that makes no picture for long is not waited for without end: the step goes on.
TEST_F(MovieDecoderTest, TheWaitForALatePictureEndsWhenTheDecoderStaysBehind) {
  test::SlowMovieDecoder slow(800, true);
  host::MovieDecoder* movie = OpenSilentRunning({0x000000, 0xFFFFFF});
  ASSERT_NE(movie, nullptr);
  host::MovieFrame frame{};
  ASSERT_TRUE(host::MovieDecoderTakeFrame(movie, &frame));
  host::MovieDecoderReleaseFrame(movie);
  clock_.Advance(test::kMovieClipFrameMs);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(host::MovieDecoderTakeFrame(movie, &frame)) << "the second picture is most of a second away";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "it was waited for";
  EXPECT_FALSE(host::MovieDecoderIsFinished(movie));
  host::MovieDecoderClose(movie);
}

// Each kind of damage has one outcome: the file fails to open, or it opens, shows the pictures
// it still holds and ends. Nothing hangs.
TEST_F(MovieDecoderTest, DamagedFilesFailToOpenOrPlayWhatTheyHoldAndEnd) {
  test::MovieClip clip;
  clip.colors.assign(6, 0xC0C0C0);
  const std::string good = WriteClip(clip);
  const std::string bytes = dir_.Read("clip.mpg");
  ASSERT_GT(bytes.size(), 4096u);
  std::string scrambled = bytes;
  for (size_t i = 64; i < scrambled.size(); ++i) {
    scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  }
  std::string secondHalfScrambled = bytes;
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i) {
    secondHalfScrambled[i] = static_cast<char>(secondHalfScrambled[i] ^ 0x5A);
  }
  dir_.Write("text.mpg", "this is not a movie, only a few words of text\n");
  dir_.Write("head.mpg", bytes.substr(0, 40));
  dir_.Write("half.mpg", bytes.substr(0, bytes.size() / 2));
  dir_.Write("scrambled.mpg", scrambled);
  dir_.Write("damaged.mpg", secondHalfScrambled);

  const struct Case {
    const char* name;
    std::string path;
    uint32_t limit;
    bool opens;
  } cases[] = {
      {"missing", dir_.File("none.mpg"), kLimit, false},
      {"empty name", "", kLimit, false},
      {"text", dir_.File("text.mpg"), kLimit, false},
      {"picture above the limit", good, 32, false},
      {"header only", dir_.File("head.mpg"), kLimit, false},
      {"all but the first bytes scrambled", dir_.File("scrambled.mpg"), kLimit, false},
      {"half a file", dir_.File("half.mpg"), kLimit, true},
      {"second half scrambled", dir_.File("damaged.mpg"), kLimit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MovieDecoder* movie = host::MovieDecoderOpen(c.path.c_str(), c.limit, c.limit);
    ASSERT_EQ(movie != nullptr, c.opens);
    if (movie == nullptr) {
      continue;
    }
    EXPECT_TRUE(host::MovieDecoderWaitReady(movie, std::chrono::milliseconds(test::kPatience).count()));
    host::MovieDecoderRun(movie, true);
    host::MovieFrame frame{};
    int pictures = 0;
    bool finished = false;
    // One movie frame of the clock each step, until the decoder has ended.
    finished = test::WaitUntil(
        [&] {
          if (host::MovieDecoderTakeFrame(movie, &frame)) {
            if (pictures++ == 0) {
              ExpectColor(frame.pixels[0], 0xC0C0C0, "the first picture");
            }
            host::MovieDecoderReleaseFrame(movie);
          }
          clock_.Advance(test::kMovieClipFrameMs);
          return host::MovieDecoderIsFinished(movie);
        },
        std::chrono::milliseconds(1));
    EXPECT_GE(pictures, 1);
    EXPECT_LE(pictures, 6);
    EXPECT_TRUE(finished);
    host::MovieDecoderClose(movie);
  }
}

}  // namespace
