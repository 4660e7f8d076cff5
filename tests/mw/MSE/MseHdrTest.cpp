/*
 * Builds sound bank headers in memory and runs the header functions on them: looking up the splits
 * of a program, working out the key-on values of a note, checking a header against its buffer
 * size, and merging two headers into one. One two-split header is the common starting point. Tests
 * that need a damaged header copy it and overwrite a tag or a 32-bit word, so the original stays
 * valid for the next case.
 */
#include "mw/MSE/MseHdr.h"

#include <gtest/gtest.h>

#include <vector>

#include "low/LittleEndian.h"
#include "formats/SoundWriter.h"

namespace {

using formats::sound::Program;
using formats::sound::Sample;
using formats::sound::Split;
using formats::sound::Vag;

// Program 3: notes 0..59 on sample 0, 60..127 on sample 1.
std::vector<uint8_t> TwoSplitHeader() {
  Program p;
  p.number = 3;
  p.volume = 100;
  p.pan = 70;
  p.coarse = 1;
  p.fine = 5;
  Split low;
  low.high = 59;
  low.sample = 0;
  Split high;
  high.low = 60;
  high.sample = 1;
  high.volume = 127;
  high.pan = 60;
  high.coarse = 2;
  high.envelope1 = 0x1234;
  high.envelope2 = 0x5678;
  p.splits = {low, high};
  Sample s0;
  Sample s1;
  s1.vagIndex = 1;
  s1.volume = 64;
  s1.baseNote = 62;
  s1.value1 = 7;
  s1.value2 = 9;
  return formats::sound::BankHeader({p}, {s0, s1}, {{0, 32, 11025}, {32, 64, 22050}}, 96);
}

TEST(MseHdrTest, FindsTheSplitOfANoteAndComputesKeyOnParams) {
  const std::vector<uint8_t> h = TwoSplitHeader();
  ASSERT_TRUE(MseHdrValidate(h.data(), h.size()));
  EXPECT_EQ(MseHdrProgSplits(h.data(), 3), 2);
  EXPECT_EQ(MseHdrProgSplits(h.data(), 2), -11);   // no offset
  EXPECT_EQ(MseHdrProgSplits(h.data(), 4), -11);   // above the highest
  EXPECT_EQ(MseHdrGetBdSize(h.data()), 96);

  MseSplitResult r{};
  // The last argument picks the split by index. Note 64 lies outside 0..59, so index 0 gives -1;
  // index 1 covers 60..127 and gives 1.
  EXPECT_EQ(MseHdrFindSplit(&r, h.data(), 3, 64, 0), -1);
  ASSERT_EQ(MseHdrFindSplit(&r, h.data(), 3, 64, 1), 1);
  MseKeyOnParams k{};
  MseHdrKeyOnParams(&k, &r, 64, 0x5020);
  // Integer steps from the left: 100 * 127 / 127 = 100, times 64 = 6400, divided by 127 = 50.
  EXPECT_EQ(k.volume, 100 * 127 / 127 * 64 / 127);
  // Both pans count as distances from the centre 64: 64 + 6 - 4 = 66.
  EXPECT_EQ(k.pan, 64 + (70 - 64) + (60 - 64));
  // 105 is the program's coarse 1 * 100 plus fine 5, 200 the split's coarse 2 * 100, and the note
  // is two above base note 62: 505 in all.
  EXPECT_EQ(k.pitch, 105 + 200 + (64 - 62) * 100);
  EXPECT_EQ(k.envelope1, 0x1234);
  EXPECT_EQ(k.envelope2, 0x5678);
  EXPECT_EQ(k.value1, 7);
  EXPECT_EQ(k.value2, 9);
  EXPECT_EQ(k.rate, 22050);
  EXPECT_EQ(k.address, 0x5020u + 32);

  std::vector<uint8_t> bad = h;
  bad[0] = 'X';
  EXPECT_EQ(MseHdrProgSplits(bad.data(), 3), -1);
  bad = h;
  bad[32] = 'X';   // the "Prog" tag
  EXPECT_EQ(MseHdrProgSplits(bad.data(), 3), -2);
  EXPECT_EQ(MseHdrFindSplit(&r, bad.data(), 3, 64, 1), -2);
  bad = h;
  bad[ReadU32LE(&h[28])] = 'X';   // the "Vagi" tag
  EXPECT_EQ(MseHdrFindSplit(&r, bad.data(), 3, 64, 1), -4);
}

TEST(MseHdrTest, ValidationRefusesWhatReachesOutside) {
  const std::vector<uint8_t> h = TwoSplitHeader();
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    size_t size;
  };
  const uint32_t prog = ReadU32LE(&h[20]);
  const uint32_t vagi = ReadU32LE(&h[28]);
  // The first case leaves the total correct and shortens the buffer by 16 bytes instead. The
  // program offsets start 16 bytes into their chunk at 4 bytes each, so 3 * 4 reaches the entry of
  // program 3.
  const Case cases[] = {
      {"total beyond the buffer", 12, static_cast<uint32_t>(h.size()), h.size() - 16},
      {"chunk offset beyond the total", 24, 0x10000, h.size()},
      {"program table beyond the chunk", prog + 8, 100000, h.size()},
      {"program offset beyond the total", prog + 16 + 3 * 4, 0x7FFFFFF0, h.size()},
      {"Vagi count beyond the total", vagi + 8, 1000, h.size()},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = h;
    WriteU32LE(&bad[c.at], c.value);
    EXPECT_FALSE(MseHdrValidate(bad.data(), c.size)) << c.name;
  }
  // The header word at offset 28 ends at byte 32, so 31 bytes cannot hold it.
  EXPECT_FALSE(MseHdrValidate(h.data(), 31));
}

TEST(MseHdrTest, CombineMergesAndRenumbers) {
  const std::vector<uint8_t> a = TwoSplitHeader();   // program 3, 2 samples, 96 bytes of data
  Program p0;
  p0.number = 0;
  Split s;
  s.sample = 0;
  p0.splits = {s};
  Sample smp;
  smp.vagIndex = 0;
  const std::vector<uint8_t> b = formats::sound::BankHeader({p0}, {smp}, {{16, 48, 8000}}, 64);
  std::vector<uint8_t> out(4096);
  const void* inputs[] = {a.data(), b.data()};
  // A positive result is the length of the merged header, which is then validated at exactly that
  // size.
  const int total = MseHdrCombine(out.data(), out.size(), inputs, 2);
  ASSERT_GT(total, 0);
  ASSERT_TRUE(MseHdrValidate(out.data(), static_cast<size_t>(total)));
  EXPECT_EQ(MseHdrGetBdSize(out.data()), 96 + 64);
  EXPECT_EQ(MseHdrProgSplits(out.data(), 3), 2);
  EXPECT_EQ(MseHdrProgSplits(out.data(), 0), 1);
  MseSplitResult r{};
  ASSERT_EQ(MseHdrFindSplit(&r, out.data(), 0, 60, 0), 1);
  EXPECT_EQ(ReadU16LE(r.split + 12), 2);   // after the two samples of the first input
  EXPECT_EQ(ReadU16LE(r.sample + 10), 2);  // after its two sample-data entries
  EXPECT_EQ(ReadU32LE(r.vag), 96u + 16);   // after its 96 bytes of sample data
  EXPECT_EQ(total % 16, 0);

  const void* twice[] = {a.data(), a.data()};
  EXPECT_EQ(MseHdrCombine(out.data(), out.size(), twice, 2), -1);   // program 3 twice
  EXPECT_EQ(MseHdrCombine(out.data(), 100, inputs, 2), -1);         // does not fit
}

}  // namespace
