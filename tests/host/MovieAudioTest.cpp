#include "host/MovieAudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MovieAudioTest : public ::testing::Test {
 protected:
  void TearDown() override { host::MovieAudioClose(); }
};

TEST_F(MovieAudioTest, FramesPassInOrderOnlyWhileRunningAndWhatDoesNotFitIsDropped) {
  host::MovieAudioOpen(4);
  const int16_t frames[] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
  EXPECT_EQ(host::MovieAudioWrite(frames, 6), 4u) << "room for four frames";
  int16_t out[6 * 2];
  EXPECT_EQ(host::MovieAudioPull(out, 6), 0u) << "a stopped stream gives silence";
  EXPECT_EQ(out[0], 0);
  host::MovieAudioRun(true);
  EXPECT_EQ(host::MovieAudioPull(out, 3), 3u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
  // Wrap around the ring's end.
  EXPECT_EQ(host::MovieAudioWrite(frames + 8, 2), 2u);
  EXPECT_EQ(host::MovieAudioPull(out, 5), 3u);
  EXPECT_EQ(std::vector<int16_t>(out, out + 10), (std::vector<int16_t>{4, -4, 5, -5, 6, -6, 0, 0, 0, 0}));
}

TEST_F(MovieAudioTest, VolumeIsInHundredthsOfADecibel) {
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
    const int16_t frame[] = {10000, -10000};
    host::MovieAudioWrite(frame, 1);
    int16_t out[2];
    host::MovieAudioPull(out, 1);
    EXPECT_NEAR(out[0], c.expected, 2) << c.name;
    EXPECT_NEAR(out[1], -c.expected, 2) << c.name;
    EXPECT_EQ(host::MovieAudioVolume(), c.volume) << c.name;
  }
}

}  // namespace
