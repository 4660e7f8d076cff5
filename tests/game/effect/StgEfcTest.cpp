// The room's placed effects: placement matrices, the rate bit, records the list does not hold,
// and the effect texture calls.
#include "game/effect/StgEfc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CTextureMgr.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"

namespace {

// Writes placement lists as raw bytes, runs them through StgEfcCreateAll and compares its result
// with the effects found in the work list, then covers the release and reset of effect textures.
// List lays the Placed records out behind a 16-byte header. The fixture registers one effect under
// number 5, so placements of kind 1 and number 5 make a work, while the other pairs used here make
// none.
struct Placed {
  int16_t kind;
  uint16_t no;
  float position[3];
  float rotation[3];
  float scale[3];
};

// A countField of 0 or more replaces the true record count in the header, so a list can claim more
// records than it holds.
std::vector<uint8_t> List(const std::vector<Placed>& records, int countField = -1) {
  std::vector<uint8_t> b(16 + 40 * records.size(), 0);
  formats::PutU16(b, 6, static_cast<uint16_t>(countField >= 0 ? countField : static_cast<int>(records.size())));
  for (size_t i = 0; i < records.size(); ++i) {
    // Records are 40 bytes: kind at 0, number at 2, position at 4, rotation at 16 and scale at 28.
    // Record 1 therefore starts at byte 56.
    const size_t at = 16 + 40 * i;
    formats::PutI16(b, at, records[i].kind);
    formats::PutU16(b, at + 2, records[i].no);
    for (int j = 0; j < 3; ++j) {
      formats::PutF32(b, at + 4 + 4 * j, records[i].position[j]);
      formats::PutF32(b, at + 16 + 4 * j, records[i].rotation[j]);
      formats::PutF32(b, at + 28 + 4 * j, records[i].scale[j]);
    }
  }
  return b;
}

class StgEfcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = std::make_unique<rigs::EffectEnv>();
    // A failed assertion in SetUp keeps the test body from running, so no test works without
    // effect 5.
    ASSERT_TRUE(gEffectMgr.Register(record.bytes.data(), 532, 5));
  }
  void TearDown() override { env.reset(); }

  std::vector<CEffect*> Effects() const {
    std::vector<CEffect*> out;
    for (CWork* w = gWorkMove.GetHead(EFFECT_LIST_EFFECT); w != nullptr; w = w->GetNext()) {
      // The unchecked cast relies on this list holding nothing but CEffect works.
      out.push_back(static_cast<CEffect*>(w));
    }
    return out;
  }

  std::unique_ptr<rigs::EffectEnv> env;
  formats::EffectRecord record;
};

void ExpectMatrix(const FMATRIX& got, const FMATRIX& want) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << r << "," << c;
  }
}

TEST_F(StgEfcTest, RecordsArePlacedByRotationZYXThenTranslationThenScale) {
  const std::vector<uint8_t> list = List({
      {1, 5, {10, 20, 30}, {0, 0, 0}, {1, 1, 1}},
      {1, 5, {1, 2, 3}, {90, 90, 0}, {2, 1, 1}},
  });
  EXPECT_EQ(StgEfcCreateAll(list.data(), static_cast<uint32_t>(list.size())), 2);
  const std::vector<CEffect*> made = Effects();
  // Must stop the test on a mismatch, because made[0] and made[1] are read below.
  ASSERT_EQ(made.size(), 2u);

  FMATRIX translation;
  Vu0UnitMatrix(&translation);
  translation.m[3][0] = 10.0f;
  translation.m[3][1] = 20.0f;
  translation.m[3][2] = 30.0f;
  ExpectMatrix(made[0]->mMatrix, translation);

  // 90 degrees about y, then 90 degrees about x; the x axis row doubled, the translation kept.
  FMATRIX turned;
  Vu0UnitMatrix(&turned);
  // The order of these two turns matters: exchanging them gives a matrix that differs far beyond
  // the tolerance of ExpectMatrix.
  Vu0RotMatrixY(&turned, &turned, 1.5707963f);
  Vu0RotMatrixX(&turned, &turned, 1.5707963f);
  for (int c = 0; c < 3; ++c) turned.m[0][c] *= 2.0f;
  turned.m[3][0] = 1.0f;
  turned.m[3][1] = 2.0f;
  turned.m[3][2] = 3.0f;
  ExpectMatrix(made[1]->mMatrix, turned);
  for (CEffect* e : made) EXPECT_NE(e->mRateMask & STG_EFC_RATE_BIT, 0u);
}

TEST_F(StgEfcTest, UnknownNumbersAndKindsMakeNothingAndTheNextRecordIsRead) {
  AssertRecorder asserts;
  const std::vector<uint8_t> list = List({
      {1, 99, {}, {}, {1, 1, 1}},
      {7, 5, {}, {}, {1, 1, 1}},
      {1, 5, {}, {}, {1, 1, 1}},
  });
  // Number 99 isn't registered and kind 7 makes nothing, so only the third record counts.
  EXPECT_EQ(StgEfcCreateAll(list.data(), static_cast<uint32_t>(list.size())), 1);
  EXPECT_TRUE(asserts.From("game/StgEfc"));
  EXPECT_EQ(Effects().size(), 1u);
}

TEST_F(StgEfcTest, RecordsPastTheEndOfTheListAreNotRead) {
  const std::vector<uint8_t> list = List({{1, 5, {}, {}, {1, 1, 1}}, {1, 5, {}, {}, {1, 1, 1}}}, 200);
  // The header claims 200 records, but the 96 bytes hold two: 16 + 2 x 40.
  EXPECT_EQ(StgEfcCreateAll(list.data(), static_cast<uint32_t>(list.size())), 2);
  // At 95 bytes the second record lacks its last byte, so it is left out whole.
  EXPECT_EQ(StgEfcCreateAll(list.data(), 16 + 40 + 39), 1);
  EXPECT_EQ(StgEfcCreateAll(nullptr, 0), 0);
}

TEST_F(StgEfcTest, ReleasingTexturesFreesTheirVideoMemoryAndInitEmptiesTheTable) {
  std::vector<uint8_t> picture = rigs::SolidPicture(8, 8, 0x80FFFFFFu);
  ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 4, 0, 0));
  SVramTex* texture = nullptr;
  ASSERT_EQ(gEffectTextureMgr.GetTexture(&texture, 4), EFFECT_TEXTURE_RESIDENT);
  ASSERT_NE(texture, nullptr);
  // Read before the release, which zeroes the field; the check that it was not 0 gives the later 0
  // its meaning.
  const int width = texture->width;
  StgEfcReleaseTexture();
  EXPECT_NE(width, 0);
  EXPECT_EQ(texture->width, 0);  // the entry went back to the video-memory manager
  EXPECT_TRUE(StgEfcInitTexture());
  EXPECT_EQ(gEffectTextureMgr.GetCount(), 0);
}

}  // namespace
