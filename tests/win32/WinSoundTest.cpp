/*
 * Checks the sound effect code from ADPCM decoding up to the mixed output. Encoded sample bodies
 * are packed into a bank, uploaded under a bank number, selected by bank and index, and played
 * through a voice request. Each accepted play adds a copy of the sample's buffer, so the tests
 * observe results through the copy count, the buffer count and the frames they pull from the
 * mixer. The decoder and the volume and pan tables are tested without the fixture, because they
 * need no initialised device.
 */
#include "win32/WinSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/AudioOutput.h"
#include "mw/MSE/MseVoiceRequest.h"
#include "formats/SoundWriter.h"

namespace {

// Stands in for the game's frame counter, so a test decides when a new frame begins. The per-frame
// play limit depends on it.
uint32_t gFrame = 0;
uint32_t TestFrame() { return gFrame; }

class WinSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a device
    // that did not start.
    ASSERT_TRUE(WinSoundInit());
    host::AudioHoldDevice(true);   // the test pulls the mixed frames itself
    WinSeSetFrameSource(TestFrame);
    WinSeSetMasterVolume(127);
    gFrame = 1;
  }
  void TearDown() override {
    // Copies go first, then the sound system with its banks. The count after both must be zero, so
    // a buffer leaked by any fixture test fails here.
    WinSeReleaseAll();
    WinSoundRelease();
    WinSeSetFrameSource(nullptr);
    EXPECT_EQ(host::AudioBufferCount(), 0u);
  }

  // Fields not named here stay zero through the empty braces. A limit of 0 means that plays in one
  // frame are not limited, as the 60 plays in the copy test show.
  static MseVoiceRequest Request(int volume, int pan, int limit) {
    MseVoiceRequest r{};
    r.volume = static_cast<int16_t>(volume);
    r.pan = static_cast<int16_t>(pan);
    r.limit = static_cast<uint8_t>(limit);
    return r;
  }
};

std::vector<uint8_t> Body(size_t samples) {
  return formats::sound::AdpcmEncode(std::vector<int16_t>(samples, 1000));
}

TEST(WinDecodeAdpcmTest, GoldenDecode) {
  // At shift 12 with predictor 0 each value decodes to itself. The closing 7 matters: it is the
  // history from which the next block decays.
  const int8_t first[28] = {1, 2, 3, -1, -2, -3, 7, -8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7};
  const int8_t silent[28] = {};
  const int8_t kick[28] = {1};
  std::vector<uint8_t> in = formats::sound::AdpcmBlock(12, 0, 0, first);
  const std::vector<uint8_t> b2 = formats::sound::AdpcmBlock(12, 1, 0, silent);   // decays s1 x 60/64
  const std::vector<uint8_t> b3 = formats::sound::AdpcmBlock(8, 2, 1, kick);      // end flag: last block
  const std::vector<uint8_t> after = formats::sound::AdpcmBlock(0, 0, 0, first);
  in.insert(in.end(), b2.begin(), b2.end());
  in.insert(in.end(), b3.begin(), b3.end());
  in.insert(in.end(), after.begin(), after.end());
  // There is room for four blocks, filled with a marker. The third block carries the end flag and
  // is still decoded, so the result is 3 x 56 bytes and the fourth input block must leave the
  // marker alone.
  std::vector<int16_t> out(4 * 28, 0x5555);
  ASSERT_EQ(WinDecodeAdpcm(out.data(), out.size() * 2, in.data(), in.size()), 3 * 56);
  // +0.5 then truncation toward zero: -1 gives 0, -2 gives -1, -8 gives -7.
  const int16_t head[8] = {1, 2, 3, 0, -1, -2, 7, -7};
  // The history keeps its fraction: 7 x 60/64 = 6.5625 gives 7, then 6.152 gives 6. Feeding the
  // rounded 7 back would give 7 for ever.
  const int16_t decay[8] = {7, 6, 6, 5, 5, 5, 4, 4};
  // The kick of 1 at shift 8 is worth 16. The first sample is 17 because the remains of the decay
  // still feed the predictor across the block boundary.
  const int16_t rise[8] = {17, 30, 40, 47, 52, 56, 58, 58};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[i], head[i]) << i;
    EXPECT_EQ(out[28 + i], decay[i]) << i;
    EXPECT_EQ(out[56 + i], rise[i]) << i;
  }
  EXPECT_EQ(out[84], 0x5555);
}

TEST(WinDecodeAdpcmTest, StopsAtFlagSevenTheInputAndTheOutput) {
  const int8_t ones[28] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<int16_t> out(28 * 4);
  // Unlike flag 1, flag 7 stops before its own block is decoded, hence 0 bytes although the block
  // holds samples.
  const std::vector<uint8_t> seven = formats::sound::AdpcmBlock(12, 0, 7, ones);
  EXPECT_EQ(WinDecodeAdpcm(out.data(), out.size() * 2, seven.data(), seven.size()), 0);

  std::vector<uint8_t> open;   // three blocks without an end flag
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> b = formats::sound::AdpcmBlock(12, 0, 0, ones);
    open.insert(open.end(), b.begin(), b.end());
  }
  EXPECT_EQ(WinDecodeAdpcm(out.data(), out.size() * 2, open.data(), open.size()), 3 * 56);
  // Only whole blocks are produced: 10 spare output bytes hold no block of 56, and in the next
  // call 15 input bytes are one short of a block of 16.
  EXPECT_EQ(WinDecodeAdpcm(out.data(), 2 * 56 + 10, open.data(), open.size()), 2 * 56);
  EXPECT_EQ(WinDecodeAdpcm(out.data(), out.size() * 2, open.data(), 16 + 15), 56);

  // A predictor of 5 is an error, reported as -1 and so distinct from the 0 of an empty sample.
  const std::vector<uint8_t> bad = formats::sound::AdpcmBlock(12, 5, 0, ones);
  EXPECT_EQ(WinDecodeAdpcm(out.data(), out.size() * 2, bad.data(), bad.size()), -1);
}

TEST(WinSoundDbTest, VolumeAndPanTables) {
  struct Case {
    const char* name;
    int value;
    int db;
  };
  const Case volumes[] = {{"127", 127, -830}, {"0", 0, -9990}, {"64", 64, -1410}, {"above 127", 300, -830}, {"negative", -5, -9990}};
  for (const Case& c : volumes) {
    EXPECT_EQ(WinSeVolumeToDb(c.value, 127), c.db) << c.name;
  }
  // 63 and 64 both count as the centre. Negative results turn the right channel down and positive
  // ones the left, as the mix test below confirms.
  const Case pans[] = {{"0", 0, -9990}, {"127", 127, 9990}, {"63", 63, 0}, {"64", 64, 0}, {"65", 65, 20},
                       {"32", 32, -580}, {"128 held at 127", 128, 9990}};
  for (const Case& c : pans) {
    EXPECT_EQ(WinSePanToDb(c.value), c.db) << c.name;
  }
}

TEST_F(WinSoundTest, SecondInitFailsAndPlaysNeedAChosenSample) {
  EXPECT_FALSE(WinSoundInit());
  const formats::sound::SimpleBank bank = formats::sound::MakeSimpleBank({Body(2800)}, 22050);
  ASSERT_EQ(WinUploadSeBank(0, bank.data.data(), bank.header.data(), false), 1);
  const MseVoiceRequest r = Request(127, 64, 0);
  // Neither bank -1 nor an index equal to the sample count may start a copy. The buffer count of 1
  // is the uploaded sample itself.
  WinSeSetBank(-1);
  WinSeSetIndex(0);
  WinSePlay(&r);
  WinSeSetBank(0);
  WinSeSetIndex(1);   // at the count
  WinSePlay(&r);
  EXPECT_EQ(host::AudioBufferCount(), 1u);
  WinSeSetIndex(0);
  WinSePlay(&r);
  EXPECT_EQ(WinSeGetPlayingCopies(0, 0), 1);
}

TEST_F(WinSoundTest, FortyNinthCopyIsDroppedAndTheLimitCountsOneFrame) {
  const formats::sound::SimpleBank bank = formats::sound::MakeSimpleBank({Body(28 * 100)}, 8000);
  ASSERT_EQ(WinUploadSeBank(2, bank.data.data(), bank.header.data(), false), 1);
  WinSeSetBank(2);
  WinSeSetIndex(0);
  // With limit 1 the second play in frame 1 is dropped. In frame 2 a play is accepted again
  // although the first copy is still playing: the limit counts plays in a frame, not copies alive.
  const MseVoiceRequest once = Request(100, 64, 1);
  WinSePlay(&once);
  WinSePlay(&once);
  EXPECT_EQ(WinSeGetPlayingCopies(2, 0), 1);
  gFrame = 2;
  WinSePlay(&once);
  EXPECT_EQ(WinSeGetPlayingCopies(2, 0), 2);

  const MseVoiceRequest free = Request(100, 64, 0);
  // Two copies already play, so 46 of these 60 are accepted and 14 dropped. Nothing is mixed
  // meanwhile, so no copy can finish and free a place.
  for (int i = 0; i < 60; ++i) {
    WinSePlay(&free);
  }
  EXPECT_EQ(WinSeGetPlayingCopies(2, 0), 48);
  EXPECT_EQ(host::AudioBufferCount(), 49u);   // the sample and its 48 copies
}

TEST_F(WinSoundTest, UploadReplacesAppendsUpTo512AndRefusesBadDescriptions) {
  const std::vector<std::vector<uint8_t>> many(510, Body(28));
  const formats::sound::SimpleBank big = formats::sound::MakeSimpleBank(many, 8000);
  ASSERT_EQ(WinUploadSeBank(7, big.data.data(), big.header.data(), false), 510);
  const formats::sound::SimpleBank five = formats::sound::MakeSimpleBank(std::vector<std::vector<uint8_t>>(5, Body(28)), 8000);
  // Appending gives 510 + 5 = 515, which is cut to 512. The next upload, without appending,
  // replaces them all and leaves 5.
  EXPECT_EQ(WinUploadSeBank(7, five.data.data(), five.header.data(), true), 512);
  EXPECT_EQ(WinUploadSeBank(7, five.data.data(), five.header.data(), false), 5);

  // A sample reaching past the stated sample data refuses the bank and leaves it as it was.
  formats::sound::SimpleBank broken = formats::sound::MakeSimpleBank({Body(28), Body(28)}, 8000);
  // The second sample would end at 16 + 64 = 80, past the stated 32 bytes.
  broken.header = formats::sound::BankHeader({}, {}, {{0, 16}, {16, 64}}, 32);
  EXPECT_EQ(WinUploadSeBank(7, broken.data.data(), broken.header.data(), false), -1);
  EXPECT_EQ(WinSeGetBankCount(7), 5);
  EXPECT_EQ(WinUploadSeBank(9, five.data.data(), five.header.data(), false), -1);

  // An empty sample (flag 7 first) or a bad predictor makes no buffer but keeps its entry: the
  // samples after it keep their numbers.
  const int8_t zero[28] = {};
  const std::vector<uint8_t> empty = formats::sound::AdpcmBlock(0, 0, 7, zero);
  const std::vector<uint8_t> bad = formats::sound::AdpcmBlock(0, 6, 1, zero);
  const formats::sound::SimpleBank gaps = formats::sound::MakeSimpleBank({empty, bad, Body(56)}, 8000);
  EXPECT_EQ(WinUploadSeBank(1, gaps.data.data(), gaps.header.data(), false), 3);
  const MseVoiceRequest r = Request(127, 64, 0);
  WinSeSetBank(1);
  for (int entry : {0, 1, 2}) {
    WinSeSetIndex(entry);
    WinSePlay(&r);
  }
  EXPECT_EQ(WinSeGetPlayingCopies(1, 0), 0);
  EXPECT_EQ(WinSeGetPlayingCopies(1, 1), 0);
  EXPECT_EQ(WinSeGetPlayingCopies(1, 2), 1) << "the third sample plays as the third";
}

// Root mean square of one channel of interleaved frames.
double Rms(const std::vector<int16_t>& frames, int channel) {
  // The sum is a double because thousands of squared 16-bit samples would overflow a 32-bit
  // integer. An empty vector would divide zero by zero.
  double sum = 0.0;
  const size_t n = frames.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(frames[2 * i + channel]) * frames[2 * i + channel];
  }
  return std::sqrt(sum / n);
}

TEST_F(WinSoundTest, OneKilohertzSampleReachesTheMixWithItsLevelAndPan) {
  const uint32_t rate = 22050;
  const std::vector<int16_t> sine = formats::sound::Sine(1000.0, rate, rate / 2, 16000.0);
  const formats::sound::SimpleBank bank = formats::sound::MakeSimpleBank({formats::sound::AdpcmEncode(sine)}, rate);
  ASSERT_EQ(WinUploadSeBank(0, bank.data.data(), bank.header.data(), false), 1);
  WinSeSetBank(0);
  WinSeSetIndex(0);
  struct Case {
    const char* name;
    int volume;
    int pan;
    double left;    // gain: 10^(hundredths of a decibel / 2000)
    double right;
  };
  // Worked out: 10^(-830/2000) = 0.3846 and 10^(-580/2000) = 0.5129. At pan 127 the left channel
  // gets a further -9990, a factor of about 0.00001, which leaves nothing audible in 16 bits.
  const Case cases[] = {
      {"full, centre: -830", 127, 64, 0.3846, 0.3846},
      {"full, left 32: right -580 more", 127, 32, 0.3846, 0.3846 * 0.5129},
      {"full, far right", 127, 127, 0.0, 0.3846},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MseVoiceRequest r = Request(c.volume, c.pan, 0);
    WinSePlay(&r);
    // The sample lasts half a second, so this window lies wholly inside it and no silence lowers
    // the measured level.
    std::vector<int16_t> out(2 * 11025);   // a quarter second
    host::AudioMix(out.data(), 11025);
    const double expected = 16000.0 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(out, 0), expected * c.left, expected * 0.02 + 2.0);
    EXPECT_NEAR(Rms(out, 1), expected * c.right, expected * 0.02 + 2.0);
    int crossings = 0;   // 1 kHz: two rising-or-falling zero crossings per millisecond
    for (size_t i = 1; i < out.size() / 2; ++i) {
      // Compares the right channel of neighbouring frames, since the left is silent in the last
      // case.
      crossings += (out[2 * i - 1] < 0) != (out[2 * i + 1] < 0) ? 1 : 0;
    }
    EXPECT_NEAR(crossings, 500, 4);
    std::vector<int16_t> rest(2 * 22050);
    // A quarter second of the copy is left and half a second is pulled. A copy still sounding
    // would add to the next case's level.
    host::AudioMix(rest.data(), 22050);   // let the copy finish
  }
}

}  // namespace
