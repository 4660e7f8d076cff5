/*
 * Checks how gEffectTextureMgr registers pictures by number and turns them into GS textures. With
 * a fourth argument of 0, Register makes the texture at once; with 1 it is put off until
 * GetTexture, which places it in a transfer area and uses one of eight temporary entries. Reset
 * begins a new scene: the placements are forgotten, the registered numbers stay.
 */
#include "high/effect/CTextureMgr.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "gs/GsTexture.h"
#include "high/work/HighStatics.h"
#include "low/GraphTim2.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"

namespace {

class CTextureMgrTest : public ::testing::Test {
 protected:
  // A 32-bit picture of the size (one page for 16 x 16).
  uint8_t* Picture(uint16_t width = 16, uint16_t height = 16) {
    pictures.push_back(rigs::SolidPicture(width, height, 0xFF00FF00u));
    return pictures.back().data();
  }
  // 64 bytes of headers, then 4 bytes a pixel: 16 x 16 gives 1088.
  static uint32_t Size(int16_t width = 16, int16_t height = 16) { return 16 + 48 + 4u * width * height; }

  // Declared before env, so the pictures are destroyed after it; the manager keeps pointers into
  // them.
  std::deque<std::vector<uint8_t>> pictures;
  rigs::EffectEnv env;
};

TEST_F(CTextureMgrTest, ResidentTexturesAreMadeWhenRegisteredAndANumberKeepsItsFirstPicture) {
  uint8_t* first = Picture();
  ASSERT_TRUE(gEffectTextureMgr.Register(first, Size(), 1, 0, 0));
  // Succeeds without effect: number 1 keeps the 16 x 16 picture, as the width and height below
  // show.
  ASSERT_TRUE(gEffectTextureMgr.Register(Picture(32, 32), Size(32, 32), 1, 0, 0));
  EXPECT_EQ(gEffectTextureMgr.GetData(1), first);
  SVramTex* texture = nullptr;
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 1), EFFECT_TEXTURE_RESIDENT);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 16);
  EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(texture)), nullptr);
  STim2Info info;
  EXPECT_TRUE(gEffectTextureMgr.GetPictureInfo(1, &info));
  EXPECT_EQ(info.height, 16);
  EXPECT_FALSE(gEffectTextureMgr.GetPictureInfo(2, &info));

  // A damaged resident picture is not entered.
  std::vector<uint8_t> broken(Size(), 0);
  AssertRecorder asserts;
  // The length is right and the bytes are all zero, so the contents cause the refusal.
  EXPECT_FALSE(gEffectTextureMgr.Register(broken.data(), Size(), 3, 0, 0));
  EXPECT_EQ(gEffectTextureMgr.GetData(3), nullptr);
}

TEST_F(CTextureMgrTest, TheThirtyThirdNumberIsRefusedWithAnAssertion) {
  uint8_t* picture = Picture();
  for (int16_t no = 0; no < TEXTURE_MGR_SIZE; ++no) ASSERT_TRUE(gEffectTextureMgr.Register(picture, Size(), no, 1, 0));
  AssertRecorder asserts;
  EXPECT_FALSE(gEffectTextureMgr.Register(picture, Size(), 40, 1, 0));
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 275);
  EXPECT_TRUE(gEffectTextureMgr.Register(picture, Size(), 3, 1, 0)) << "known";
}

TEST_F(CTextureMgrTest, OnDemandTexturesArePlacedOncePerSceneInEightTemporaryEntries) {
  uint8_t* picture = Picture();
  // Nine numbers, one more than there are temporary entries.
  for (int16_t no = 0; no < 9; ++no) ASSERT_TRUE(gEffectTextureMgr.Register(picture, Size(), no, 1, 0));
  gEffectTextureMgr.Reset();
  const int32_t start = gEffectTextureMgr.GetTransferPosition();
  EXPECT_EQ(start, gVram.areaEnd());
  std::vector<int> results;
  SVramTex* texture = nullptr;
  for (int16_t no = 0; no < 8; ++no) results.push_back(gEffectTextureMgr.GetTexture(&texture, no));
  EXPECT_EQ(results, std::vector<int>(8, EFFECT_TEXTURE_TRANSFERRED));
  EXPECT_EQ(gEffectTextureMgr.GetTransferPosition(), start + 8 * 32) << "one page each";
  // The position moves on after a placement, so the eighth texture starts seven pages of 32 after
  // the first.
  EXPECT_EQ(texture->base, start + 7 * 32);
  EXPECT_NE(Gs_FindTexture(reinterpret_cast<GsTextureKey>(texture)), nullptr);
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 3), EFFECT_TEXTURE_IN_SCENE);

  AssertRecorder asserts;
  SVramTex* untouched = texture;
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 8), EFFECT_TEXTURE_FAILED);
  // A failed call leaves the pointer from the previous one in place, so callers must go by the
  // result and not by the pointer.
  EXPECT_EQ(texture, untouched);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 396);

  // The next scene starts over.
  gEffectTextureMgr.Reset();
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 8), EFFECT_TEXTURE_TRANSFERRED);
  EXPECT_EQ(gEffectTextureMgr.GetTemporaryUsed(), 1);
}

TEST_F(CTextureMgrTest, APictureBeyondTheTransferAreaOrUnknownFails) {
  // 128 x 64 at 32 bits: two pages across by two down, four pages a picture; eight pages of area.
  uint8_t* large = Picture(128, 64);
  for (int16_t no = 0; no < 3; ++no) ASSERT_TRUE(gEffectTextureMgr.Register(large, Size(128, 64), no, 1, 0));
  gEffectTextureMgr.Reset();
  SVramTex* texture = nullptr;
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 0), EFFECT_TEXTURE_TRANSFERRED);
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 1), EFFECT_TEXTURE_TRANSFERRED) << "ends at the area's end";
  AssertRecorder asserts;
  // Two pictures of four pages fill the area while six temporary entries are still free, so space
  // is what runs out here; number 9 below was never registered.
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 2), EFFECT_TEXTURE_FAILED);
  EXPECT_EQ(gEffectTextureMgr.GetTexture(&texture, 9), EFFECT_TEXTURE_FAILED);
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 412);
  EXPECT_EQ(asserts.reports[1].line, 381);
}

}  // namespace
