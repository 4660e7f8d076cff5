/*
 * Checks the queue that carries stereo sound from a movie to the mixer: frames go in through
 * MovieAudioWrite and come out through AudioMix. The calls take no handle, so the stream is shared
 * state; each test opens it first and the fixture closes it afterwards, even when an assertion
 * ends the test early.
 */
#include "host/MovieAudio.h"

#include "host/AudioOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MovieAudioTest : public ::testing::Test {
 protected:
  // The first test has already closed the stream by then, so closing twice must do no harm.
  void TearDown() override { host::MovieAudioClose(); }
  // What the mixer makes of the next frames.
  static std::vector<int16_t> Mix(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    host::AudioMix(out.data(), frames);
    return out;
  }
};

TEST_F(MovieAudioTest, FramesReachTheMixerInOrderOnlyWhileRunningAndWhatDoesNotFitIsDropped) {
  host::MovieAudioOpen(4);
  ASSERT_TRUE(host::MovieAudioIsOpen());
  const int16_t frames[] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
  EXPECT_EQ(host::MovieAudioWrite(frames, 6), 4u) << "room for four frames";
  EXPECT_EQ(host::MovieAudioQueued(), 4u);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0, 0, 0})) << "a stopped stream is not mixed";
  host::MovieAudioRun(true);
  EXPECT_EQ(Mix(3), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
  // This writes 5, -5 and 6, -6 again, the two frames refused above. Three of the four places have
  // been freed, so both fit now.
  EXPECT_EQ(host::MovieAudioWrite(frames + 8, 2), 2u);
  // The mixer keeps one frame in hand to interpolate towards, so the last written one waits.
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{4, -4, 5, -5}));
  host::MovieAudioClose();
  EXPECT_FALSE(host::MovieAudioIsOpen());
  EXPECT_EQ(host::MovieAudioWrite(frames, 1), 0u);
}

TEST_F(MovieAudioTest, VolumeIsInHundredthsOfADecibel) {
  // The gain is 10^(volume / 2000): -602 gives about 0.5, so 10000 becomes 5000, and -2000 gives
  // 0.1, so 1000.
  const struct Case {
    const char* name;
    int32_t volume;
    int16_t expected;
  } cases[] = {
      {"full level", 0, 10000},
      {"-6.02 dB halves", -602, 5000},
      {"-20 dB", -2000, 1000},
      {"silence", -10000, 0},
  };
  for (const Case& c : cases) {
    host::MovieAudioOpen(8);
    host::MovieAudioRun(true);
    host::MovieAudioSetVolume(c.volume);
    // Two equal frames for one mixed: the mixer needs a following frame to interpolate towards,
    // and an equal one leaves the level unchanged.
    const int16_t frame[] = {10000, -10000, 10000, -10000};
    host::MovieAudioWrite(frame, 2);
    const std::vector<int16_t> out = Mix(1);
    EXPECT_NEAR(out[0], c.expected, 2) << c.name;
    EXPECT_NEAR(out[1], -c.expected, 2) << c.name;
    EXPECT_EQ(host::MovieAudioVolume(), c.volume) << c.name;
  }
}

}  // namespace
