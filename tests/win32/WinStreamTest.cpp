/*
 * Checks streamed music and speech from the stream table down to the voice that reads the files.
 * Opening a stream takes a name and loop points from the table, and the voice layer turns a name
 * such as sound\a.wav into sound/a.bin beside the program. The fixture therefore moves the program
 * path into a temporary folder. A fake clock takes the waits, and Pull drives servicing and mixing
 * by hand, so the tests run without real time passing. The last test uses the host voice directly,
 * below the stream and voice functions.
 */
#include "win32/WinStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "host/AudioOutput.h"
#include "host/ProgramPath.h"
#include "host/StreamVoice.h"
#include "rigs/FakeClock.h"
#include "formats/SoundWriter.h"
#include "rigs/TempDir.h"

namespace {

class WinStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.path() + "/";
    std::filesystem::create_directories(folder_ + "sound");
    host::SetProgramPathForTest((folder_ + "grm3se").c_str());
  }
  void TearDown() override {
    // Runs after every test, also after those that did not load the driver, so a release without a
    // load has to work.
    WinStreamDriverRelease();
    host::SetProgramPathForTest(nullptr);
  }

  // Clears the list after adding it up, so each call returns the waits since the call before.
  uint32_t Slept() {
    uint32_t total = 0;
    for (uint32_t ms : clock_.sleeps()) {
      total += ms;
    }
    clock_.ClearSleeps();
    return total;
  }

  std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    // The voice is serviced before each block of at most 512 frames, since a stream needs
    // refilling while it plays. The last block is shorter: 8820 frames are 17 x 512 and 116 more.
    // Offsets are doubled because the frames are stereo.
    for (uint32_t at = 0; at < frames; at += 512) {
      host::StreamVoiceService();
      host::AudioMix(out.data() + at * 2, std::min<uint32_t>(512, frames - at));
    }
    return out;
  }

  rigs::FakeClock clock_;   // the voice layer's waits pass at once
  rigs::TempDir dir_;
  std::string folder_;
};

TEST_F(WinStreamTest, TableGivesLoopPointsInMillisecondsAndClampsNumbers) {
  EXPECT_STREQ(WinStreamGetEntry(0)->name, "sound\\Battle_00.wav");
  EXPECT_STREQ(WinStreamGetEntry(153)->name, "sound\\ZZZ.wav");
  int loops = 0;
  for (int i = 0; i < WIN_STREAM_COUNT; ++i) {
    loops += WinStreamGetEntry(i)->loop != 0 ? 1 : 0;
  }
  EXPECT_EQ(loops, 91);

  WinStreamDriverLoad();
  struct Case {
    const char* name;
    int stream;
    int loop;
    float start;
    float end;
  };
  // 192 bytes are one millisecond of 48 kHz 16-bit stereo. 10,456,984 / 192 - 16.667 = 54446.79 is
  // cut to 54446. A length of 0 gives -16.667, cut toward zero to -16, which does no harm as that
  // entry does not loop.
  const Case cases[] = {
      {"Battle_00: 10,456,984 / 192 - 16.667", 0, 1, 0.0f, 54446.0f},
      {"Battle_01", 2, 1, 15253.0f, 117636.0f},
      {"dummy plays once", 28, 0, 0.0f, -16.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Skips the six characters of "sound\" and swaps the ending. The files hold only 400 samples,
    // so the expected loop points can come only from the table.
    std::string name = WinStreamGetEntry(c.stream)->name + 6;
    formats::sound::WriteRaw(folder_ + "sound/" + name.substr(0, name.size() - 3) + "bin", std::vector<int16_t>(400, 0));
    EXPECT_TRUE(WinStreamOpen(1, c.stream));
    EXPECT_EQ(Slept(), 200u);   // stop, 100 ms, close, 100 ms
    WinStreamPlay(1, 0);
    const WinVoiceRecord* r = WinVoiceGetRecord(1);
    EXPECT_EQ(r->opened, 1.0f);
    EXPECT_EQ(r->playing, 1);
    EXPECT_EQ(r->loop, c.loop);
    EXPECT_EQ(r->loopStart, c.start);
    EXPECT_EQ(r->loopEnd, c.end);
  }
  // Numbers above 154 become 154, which has no name: the voice stays closed.
  EXPECT_TRUE(WinStreamOpen(1, 400));
  EXPECT_EQ(WinStreamGetCurrent(1), WIN_STREAM_LAST);
  EXPECT_EQ(WinVoiceGetRecord(1)->opened, 0.0f);
  WinStreamPlay(1, 0);
  EXPECT_EQ(WinVoiceGetRecord(1)->playing, 0);
  EXPECT_FALSE(WinStreamIsPlaying(1));
}

TEST_F(WinStreamTest, VolumeIsClampedAndScaled) {
  struct Case {
    int volume;
    float expected;
  };
  // The volume is 1 + v / 1000 with v held between -1000 and 0: -503 gives 0.497, and 200 counts
  // as 0.
  const Case cases[] = {{-503, 0.497f}, {0, 1.0f}, {-1000, 0.0f}, {-5000, 0.0f}, {200, 1.0f}};
  for (const Case& c : cases) {
    WinStreamSetVolume(0, c.volume);
    EXPECT_FLOAT_EQ(WinVoiceGetRecord(0)->volume, c.expected) << c.volume;
  }
}

TEST_F(WinStreamTest, MissingVoicesBehaveAsVoicesThatCannotOpen) {
  formats::sound::WriteRaw(folder_ + "sound/a.bin", std::vector<int16_t>(400, 1));
  EXPECT_FALSE(WinVoiceOpen(0, "sound\\a.wav"));   // no driver loaded
  // After the failed open, play, stop and close must pass without effect, so callers need not
  // check the result of the open.
  WinVoicePlay(0, true, 0, 10);
  WinVoiceStop(0);
  WinVoiceClose(0);
  EXPECT_FALSE(WinVoiceIsPlaying(0));
  EXPECT_EQ(WinVoiceGetRecord(0)->playing, 0);
  EXPECT_FALSE(WinVoiceOpen(5, "sound\\a.wav"));
  WinStreamDriverLoad();
  EXPECT_FALSE(WinVoiceOpen(0, "sound\\missing.wav"));
  EXPECT_TRUE(WinVoiceOpen(0, "sound\\a.wav"));
  EXPECT_EQ(WinVoiceGetRecord(0)->opened, 1.0f);
}

TEST_F(WinStreamTest, LoopCrossesItsPointSampleExactly) {
  WinStreamDriverLoad();
  // 40 ms of a 1 kHz sine at 48 kHz (48 samples a period); the loop from 10 to 30 ms is
  // a whole number of periods, so a sample-exact loop is one unbroken sine.
  const std::vector<int16_t> mono = formats::sound::Sine(1000.0, 48000, 1920, 10000.0);
  std::vector<int16_t> stereo;
  // The right channel is the left one inverted, so swapped or mixed channels show up as an error
  // too.
  for (int16_t s : mono) {
    stereo.push_back(s);
    stereo.push_back(static_cast<int16_t>(-s));
  }
  formats::sound::WriteWave(folder_ + "sound/loop.bin", 48000, 2, stereo);
  ASSERT_TRUE(WinVoiceOpen(0, "sound\\loop.wav"));
  WinVoicePlay(0, true, 10, 30);
  const std::vector<int16_t> out = Pull(44100 / 5);   // 200 ms: nine passes of the loop
  double worst = 0.0;
  for (size_t n = 0; n < out.size() / 2; ++n) {
    // The file runs at 48 kHz and the output at 44.1 kHz, so the ideal sine is worked out at the
    // output rate and the comparison covers the resampling as well.
    const double ideal = 10000.0 * std::sin(2.0 * M_PI * 1000.0 * n / 44100.0);
    worst = std::max({worst, std::fabs(out[2 * n] - ideal), std::fabs(out[2 * n + 1] + ideal)});
  }
  EXPECT_LT(worst, 40.0);   // linear interpolation stays within 0.3 %; a slipped sample is 13 %
  EXPECT_TRUE(WinVoiceIsPlaying(0));

  // Without the loop the file plays out and the voice stops.
  ASSERT_TRUE(WinVoiceOpen(0, "sound\\loop.wav"));
  WinVoicePlay(0, false, 0, 0);
  Pull(44100 / 10);
  EXPECT_FALSE(WinVoiceIsPlaying(0));
}

TEST_F(WinStreamTest, DriverReadsRawAndMonoWaveAndRefusesOtherWaves) {
  host::StreamVoice* voice = host::StreamVoiceCreate();
  std::vector<int16_t> raw;
  for (int i = 0; i < 4800; ++i) {
    raw.push_back(1000);
    raw.push_back(-2000);
  }
  formats::sound::WriteRaw(folder_ + "raw.bin", raw);
  ASSERT_TRUE(host::StreamVoiceOpen(voice, (folder_ + "raw.bin").c_str()));
  host::StreamVoiceSetVolume(voice, 0.5f);
  host::StreamVoicePlay(voice);
  std::vector<int16_t> out = Pull(100);
  // Index 20 is the left side of frame 10: 1000 x 0.5 = 500, and the right side is -2000 x 0.5.
  EXPECT_EQ(out[20], 500);
  EXPECT_EQ(out[21], -1000);
  // Stop keeps the place; play resumes; after the end play starts again.
  host::StreamVoiceStop(voice);
  EXPECT_FALSE(host::StreamVoiceIsPlaying(voice));
  EXPECT_EQ(Pull(10)[0], 0);
  host::StreamVoicePlay(voice);
  // 200 ms is more than the whole 100 ms of the raw file, so the voice reaches its end wherever it
  // resumed.
  Pull(44100 / 5);
  EXPECT_FALSE(host::StreamVoiceIsPlaying(voice));
  host::StreamVoicePlay(voice);
  EXPECT_TRUE(host::StreamVoiceIsPlaying(voice));

  formats::sound::WriteWave(folder_ + "mono.wav", 22050, 1, std::vector<int16_t>(2205, 700));
  ASSERT_TRUE(host::StreamVoiceOpen(voice, (folder_ + "mono.wav").c_str()));
  host::StreamVoiceSetVolume(voice, 1.0f);
  host::StreamVoicePlay(voice);
  out = Pull(100);
  // Both sides of frame 20 carry the single channel at full level.
  EXPECT_EQ(out[40], 700);
  EXPECT_EQ(out[41], 700);

  // An 8-bit WAVE file is refused; so is one with no data chunk.
  formats::sound::WriteWave(folder_ + "eight.wav", 22050, 1, std::vector<int16_t>(10, 0));
  {
    std::FILE* f = std::fopen((folder_ + "eight.wav").c_str(), "r+b");
    // In a plain WAVE header the bits per sample stand at byte 34, so the 16 written there becomes
    // 8.
    std::fseek(f, 34, SEEK_SET);
    std::fputc(8, f);
    std::fclose(f);
  }
  EXPECT_FALSE(host::StreamVoiceOpen(voice, (folder_ + "eight.wav").c_str()));
  // 12 bytes of RIFF header and 24 of format chunk remain; the data chunk is cut away.
  std::filesystem::resize_file(folder_ + "mono.wav", 36);
  EXPECT_FALSE(host::StreamVoiceOpen(voice, (folder_ + "mono.wav").c_str()));
  // Only 100 frames of the mono file had been played, so it was still running: a refused open also
  // ends what played before.
  EXPECT_FALSE(host::StreamVoiceIsPlaying(voice));
  host::StreamVoiceDestroy(voice);
}

}  // namespace
