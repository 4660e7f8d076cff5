/*
 * Checks that gPtclMgr takes a particle file only when its record, sub-block table and sub-blocks
 * lie inside the bytes handed over. Tests write a file from a spec, damage one field or cut the
 * file short, call Entry and look the id up again with Find. An accepted entry points into the
 * caller's buffer rather than a copy, so the buffer has to outlive its use. Refusals return false,
 * and the source line of the captured assertion tells which check refused.
 */
#include "high/effect/CPtclMgr.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"

namespace {

// Entries point into buffers local to a test body, so the statics are set up anew on both sides of
// a test.
class CPtclMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { HighInitStatics(); }
  void TearDown() override { HighInitStatics(); }

  static formats::ParticleFileSpec TwoChildren() {
    formats::ParticleFileSpec spec;
    spec.kind = 3;
    spec.length = 42.0f;
    spec.subBlocks = {std::vector<uint8_t>(20, 0xA1), std::vector<uint8_t>(20, 0xB2)};
    return spec;
  }

  // What an accepted file's entry must keep to: everything it names lies inside the file.
  static void ExpectInside(const SPtclParam* param, const uint8_t* file, uint32_t size) {
    ASSERT_NE(param, nullptr);
    EXPECT_GE(param->record, file);
    EXPECT_LE(param->record + PTCL_RECORD_MIN_BYTES, file + size);
    EXPECT_EQ(param->end, file + size);
    // Asserted before the loop, because the count bounds the index into subBlocks.
    ASSERT_LE(param->subBlockCount, PTCL_SUB_BLOCK_MAX);
    for (int i = 0; i < param->subBlockCount; ++i) {
      EXPECT_GE(param->subBlocks[i], file);
      EXPECT_LT(param->subBlocks[i], file + size);
    }
  }
};

TEST_F(CPtclMgrTest, AnEntryResolvesTheRecordAndItsSubBlocksInPlace) {
  const test::ExactBytes file(formats::WriteParticleFile(TwoChildren()));
  ASSERT_TRUE(gPtclMgr.Entry(file.data(), file.size(), 7));
  const SPtclParam* param = gPtclMgr.Find(7);
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->record, file.data() + 224);
  EXPECT_EQ(param->Kind(), 3);
  EXPECT_EQ(param->subBlockCount, 2);
  EXPECT_EQ(param->subBlocks[0][0], 0xA1);
  EXPECT_EQ(param->subBlocks[1][0], 0xB2);
  EXPECT_EQ(param->SubBlockBytes(1), 20u);
  EXPECT_EQ(gPtclMgr.GetLength(7), 42.0f);
  EXPECT_EQ(gPtclMgr.GetLength(8), -1.0f);
  EXPECT_EQ(gPtclMgr.Find(8), nullptr);
  ExpectInside(param, file.data(), file.size());
}

TEST_F(CPtclMgrTest, AKnownIdKeepsItsRecordAndAVersionOtherThanTwoIsRefused) {
  const test::ExactBytes first(formats::WriteParticleFile(TwoChildren()));
  const test::ExactBytes second(formats::WriteParticleFile(TwoChildren()));
  ASSERT_TRUE(gPtclMgr.Entry(first.data(), first.size(), 1));
  // The second buffer has equal contents, so the address in Find shows which one was kept: the id
  // stays with the first file although Entry returns true.
  EXPECT_TRUE(gPtclMgr.Entry(second.data(), second.size(), 1));
  EXPECT_EQ(gPtclMgr.Find(1)->record, first.data() + 224);

  AssertRecorder asserts;
  formats::ParticleFileSpec old = TwoChildren();
  old.version = 1;
  const test::ExactBytes versionOne(formats::WriteParticleFile(old));
  EXPECT_FALSE(gPtclMgr.Entry(versionOne.data(), versionOne.size(), 2));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 198);
  EXPECT_EQ(gPtclMgr.Find(2), nullptr);
}

TEST_F(CPtclMgrTest, AFullRegistryRefusesWithAReport) {
  const test::ExactBytes file(formats::WriteParticleFile(TwoChildren()));
  for (int16_t id = 0; id < PTCL_MGR_SIZE; ++id) ASSERT_TRUE(gPtclMgr.Entry(file.data(), file.size(), id));
  AssertRecorder asserts;
  EXPECT_FALSE(gPtclMgr.Entry(file.data(), file.size(), 1000));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 190);
  // Known ids are matched before the full check, so a full registry still accepts id 5.
  EXPECT_TRUE(gPtclMgr.Entry(file.data(), file.size(), 5)) << "known";
}

TEST_F(CPtclMgrTest, OffsetsAndCountsOutsideTheFileAreRefused) {
  struct Case {
    const char* name;
    formats::ParticleFileSpec spec;
  };
  std::vector<Case> cases;
  auto with = [](auto change) {
    formats::ParticleFileSpec spec = TwoChildren();
    change(spec);
    return spec;
  };
  cases.push_back({"record past the end", with([](auto& s) { s.recordOffsetField = 100000; })});
  // The file is 560 bytes: a record at 361 would need one more.
  cases.push_back({"record cut by the end", with([](auto& s) { s.recordOffsetField = 361 - 16; })});
  // Offsets count from byte 16, so 0xFFFFFFF0 + 16 is 0 in 32 bits: a check made after the
  // addition would take it for the start of the file.
  cases.push_back({"offset wrapping round", with([](auto& s) { s.recordOffsetField = 0xFFFFFFF0u; })});
  cases.push_back({"table past the end", with([](auto& s) { s.tableOffsetField = 600; })});
  cases.push_back({"sub-block past the end", with([](auto& s) { s.subBlockOffsetFields = {std::nullopt, 5000}; })});
  // The table would start at byte 556 with 4 bytes left, too few for two sub-blocks.
  cases.push_back({"table cut by the end", with([](auto& s) { s.tableOffsetField = 560 - 16 - 4; })});
  cases.push_back({"51 sub-blocks", with([](auto& s) { s.subBlocks.assign(51, std::vector<uint8_t>(4, 1)); })});
  // Read as a signed 16-bit number this is -1, which a check against the upper limit alone would
  // let through.
  cases.push_back({"a count of 0xFFFF", with([](auto& s) { s.countField = 0xFFFF; })});
  for (const Case& c : cases) {
    // Id 3 serves each case; without the reset, a case accepted by mistake would make the id known
    // and let the next ones pass.
    gPtclMgr.Reset();
    const test::ExactBytes file(formats::WriteParticleFile(c.spec));
    AssertRecorder asserts;
    EXPECT_FALSE(gPtclMgr.Entry(file.data(), file.size(), 3)) << c.name;
    EXPECT_EQ(asserts.Count(), 1u) << c.name;
    EXPECT_EQ(gPtclMgr.Find(3), nullptr) << c.name;
  }
  // Fifty fit.
  formats::ParticleFileSpec fifty = TwoChildren();
  fifty.subBlocks.assign(50, std::vector<uint8_t>(4, 1));
  const test::ExactBytes file(formats::WriteParticleFile(fifty));
  EXPECT_TRUE(gPtclMgr.Entry(file.data(), file.size(), 4));
}

TEST_F(CPtclMgrTest, TruncatedAndRandomFilesAreReadOnlyInsideThemselves) {
  const std::vector<uint8_t> whole = formats::WriteParticleFile(TwoChildren());
  AssertRecorder asserts;
  for (size_t n = 0; n < whole.size(); ++n) {
    gPtclMgr.Reset();
    const test::ExactBytes file(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
    asserts.Clear();
    // A shortened file may still be accepted when its record and offsets fit, so both outcomes are
    // allowed: the entry stays inside, or exactly one report is made.
    if (gPtclMgr.Entry(n == 0 ? nullptr : file.data(), file.size(), 1)) {
      ExpectInside(gPtclMgr.Find(1), file.data(), file.size());
    } else {
      EXPECT_EQ(asserts.Count(), 1u) << n;
    }
  }
  std::mt19937 random(20240517);
  for (int i = 0; i < 3000; ++i) {
    gPtclMgr.Reset();
    std::vector<uint8_t> bytes(random() % 700);
    // About three bytes in four are 0 to 2, which makes small offsets and counts far more likely
    // than evenly random bytes would.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 3);
    // About half of these files begin with a little-endian 2, the accepted version; otherwise
    // nearly all would stop at the version check.
    if (bytes.size() >= 4 && random() % 2 == 0) bytes[0] = 2, bytes[1] = bytes[2] = bytes[3] = 0;
    const test::ExactBytes file(bytes);
    if (gPtclMgr.Entry(file.data(), file.size(), 1)) ExpectInside(gPtclMgr.Find(1), file.data(), file.size());
  }
}

}  // namespace
