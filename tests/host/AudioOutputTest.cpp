/*
 * Drives the mixer through buffer and stream handles and checks the samples it puts out. Without
 * an open device nothing moves until Mix pulls frames, so playback advances by exactly the number
 * of frames a test asks for. The mixer's state is shared and its sounds add up, so each test
 * releases what it created before the next one mixes. The last test opens the device instead and
 * lets it do the pulling.
 */
#include "host/AudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/support/WaitUntil.h"

namespace {

// The output is interleaved stereo: frame f has its left sample at 2f and its right one at 2f + 1.
std::vector<int16_t> Mix(uint32_t frames) {
  std::vector<int16_t> out(frames * 2);
  host::AudioMix(out.data(), frames);
  return out;
}

TEST(AudioOutputTest, BufferLevelsFollowVolumeAndPanInHundredthsOfDecibel) {
  struct Case {
    const char* name;
    int volume;
    int pan;
    int left;
    int right;
  };
  // 10,000 x 10^(dB / 20): -600 is x0.5012, -2000 is x0.1.
  const Case cases[] = {
      {"full", 0, 0, 10000, 10000},
      {"volume -6 dB", -600, 0, 5012, 5012},
      {"pan right 6 dB", 0, 600, 5012, 10000},
      {"pan left 20 dB", 0, -2000, 10000, 1000},
      {"silence", -10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> samples(100, 10000);
    const host::AudioBuffer b = host::AudioCreateBuffer(samples.data(), 100, host::kAudioOutputRate);
    host::AudioSetVolume(b, c.volume);
    // Pan only lowers the far side: +600 leaves the right at 10000 and takes the left to 5012.
    host::AudioSetPan(b, c.pan);
    host::AudioPlay(b);
    const std::vector<int16_t> out = Mix(10);
    EXPECT_NEAR(out[0], c.left, 1);
    EXPECT_NEAR(out[1], c.right, 1);
    host::AudioReleaseBuffer(b);
  }
  EXPECT_EQ(host::AudioBufferCount(), 0u);
}

TEST(AudioOutputTest, PlaysOnceAtItsOwnRateAndRewinds) {
  const std::vector<int16_t> samples(100, 1000);
  const host::AudioBuffer b = host::AudioCreateBuffer(samples.data(), 100, host::kAudioOutputRate / 2);
  host::AudioPlay(b);
  EXPECT_TRUE(host::AudioIsPlaying(b));
  const std::vector<int16_t> out = Mix(220);
  // 100 samples at half the output rate last 200 frames; the last one fades to 0.
  EXPECT_EQ(out[2 * 197], 1000);
  EXPECT_EQ(out[2 * 205], 0);
  EXPECT_FALSE(host::AudioIsPlaying(b));
  host::AudioPlay(b);   // from the start again
  EXPECT_EQ(Mix(1)[0], 1000);
  host::AudioReleaseBuffer(b);
}

TEST(AudioOutputTest, DuplicatesShareSamplesAndOutliveTheirSource) {
  const std::vector<int16_t> samples(1000, 2000);
  const host::AudioBuffer main = host::AudioCreateBuffer(samples.data(), 1000, host::kAudioOutputRate);
  // Set before duplicating, so both copies start at -600; raising b to 0 afterwards must leave a
  // alone.
  host::AudioSetVolume(main, -600);
  const host::AudioBuffer a = host::AudioDuplicateBuffer(main);
  const host::AudioBuffer b = host::AudioDuplicateBuffer(main);
  ASSERT_NE(a, 0u);
  host::AudioSetVolume(b, 0);
  host::AudioPlay(a);
  host::AudioPlay(b);
  host::AudioReleaseBuffer(main);
  // a gives 2000 x 0.5012 = 1002.4 and b the full 2000, about 3002 together, although the source
  // is already released.
  EXPECT_NEAR(Mix(1)[0], 2000 * 0.5012 + 2000, 1);   // the copy keeps the source's volume
  EXPECT_FALSE(host::AudioIsPlaying(main));
  host::AudioReleaseBuffer(a);
  host::AudioReleaseBuffer(b);
  // A released handle stays dead even when its slot is reused.
  const host::AudioBuffer c = host::AudioCreateBuffer(samples.data(), 10, host::kAudioOutputRate);
  host::AudioPlay(a);
  EXPECT_FALSE(host::AudioIsPlaying(a));
  host::AudioReleaseBuffer(c);
}

TEST(AudioOutputTest, StreamDrainsItsRingAndEndsAtTheMark) {
  const host::AudioStream s = host::AudioCreateStream(64);
  host::AudioStreamReset(s, host::kAudioOutputRate);
  // Left rises by 10 a frame and right mirrors it, so a sample tells which frame it came from:
  // frame 3 at gain 0.5 gives 15 and -15.
  std::vector<int16_t> frames(2 * 100);
  for (int i = 0; i < 100; ++i) {
    frames[2 * i] = static_cast<int16_t>(i * 10);
    frames[2 * i + 1] = static_cast<int16_t>(-i * 10);
  }
  EXPECT_EQ(host::AudioStreamWrite(s, frames.data(), 100), 64u);   // the ring holds 64
  host::AudioStreamSetGain(s, 0.5f);
  host::AudioStreamRun(s, true);
  std::vector<int16_t> out = Mix(10);
  EXPECT_EQ(out[2 * 3], 15);
  EXPECT_EQ(out[2 * 3 + 1], -15);
  EXPECT_EQ(host::AudioStreamWrite(s, frames.data() + 2 * 64, 36), 12u);   // 12 frames were taken
  host::AudioStreamMarkEnd(s);
  EXPECT_EQ(host::AudioStreamWrite(s, frames.data(), 1), 0u);
  // 64 + 12 = 76 frames were accepted and 10 were heard, so the remaining 66 run out within these
  // 100 and the stream stops by itself.
  out = Mix(100);
  EXPECT_EQ(out[2 * 0], 50);   // continues with frame 10
  EXPECT_FALSE(host::AudioStreamIsRunning(s));
  host::AudioReleaseStream(s);
}

TEST(AudioOutputTest, DeviceThreadRunsTheMixer) {
  ASSERT_TRUE(host::AudioOpenDevice());
  EXPECT_TRUE(host::AudioDeviceIsOpen());
  const std::vector<int16_t> samples(2205, 100);   // 50 ms
  const host::AudioBuffer b = host::AudioCreateBuffer(samples.data(), 2205, host::kAudioOutputRate);
  host::AudioPlay(b);
  // There is no Mix call here: the buffer can only finish because the open device pulls frames in
  // the background, so the test waits instead of counting.
  EXPECT_TRUE(test::WaitUntil([&b] { return !host::AudioIsPlaying(b); }, std::chrono::milliseconds(5)));
  host::AudioReleaseBuffer(b);
  host::AudioCloseDevice();
  EXPECT_FALSE(host::AudioDeviceIsOpen());
}

}  // namespace
