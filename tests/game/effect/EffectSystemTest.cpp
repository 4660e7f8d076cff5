// The effect system: effect packages into the registries by their tag list, the load modes, the
// purge counters and the set-up of a mission's registries.
#include "game/effect/EffectSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "high/motion/CCurve.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTexAnime.h"
#include "high/effect/CTextureMgr.h"
#include "high/effect/CValueMgr.h"
#include "tests/support/AssertRecorder.h"
#include "formats/DemoPackageWriter.h"
#include "rigs/EffectEnv.h"
#include "formats/GameParticleWriter.h"
#include "formats/Tim2Writer.h"

namespace {

using formats::PackageBytes;

// Builds small effect packages in memory, loads them through EffectSystemLoadPack and checks the
// global registries, the texture buffer and the purge counters afterwards. Load joins a tag list
// with an ordered set of items and hands the bytes over with a load mode. List lines find their
// items by position, so the items must stand in the order of the lines, with M using two. The
// registries are globals, so each test runs inside its own EffectEnv; tests that call
// EffectSystemTerm set the effect heap up again before TearDown ends that environment.
class EffectSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { env = std::make_unique<rigs::EffectEnv>(); }
  // Ends the environment while the package bytes still exist. Members are destroyed in reverse
  // order, so without this reset package and data would go before env.
  void TearDown() override { env.reset(); }

  // An effect package: the list text, then the data package of the items.
  PackageBytes Package(const std::string& list, const std::vector<std::optional<PackageBytes>>& items) {
    // Packages nest: the items are packed first, and the result becomes entry 1 of the outer
    // package, behind the list text at entry 0.
    data = formats::WriteDataPackage(items);
    return formats::WriteDataPackage({formats::TextBytes(list), data});
  }
  bool Load(const std::string& list, const std::vector<std::optional<PackageBytes>>& items, int mode) {
    package = Package(list, items);
    // The bytes passed here belong to the fixture, so they stay valid after the call for the
    // checks and frames that follow. A second Load in the same test replaces them.
    return EffectSystemLoadPack(package.data(), static_cast<uint32_t>(package.size()), mode);
  }

  std::unique_ptr<rigs::EffectEnv> env;
  PackageBytes data;
  PackageBytes package;
};

TEST_F(EffectSystemTest, EachTagRegistersItsItemAndTheModelTakesTwo) {
  const PackageBytes effect = formats::EffectRecord().bytes;
  const PackageBytes value = formats::WriteValue({formats::ValueEntry{}});
  const PackageBytes generator = formats::WriteGenerator(formats::GeneratorSpec{});
  const PackageBytes particle = formats::GameParticle(formats::kLine00).Write();
  const PackageBytes anime = formats::WriteTexAnime(2, true, 0, {{0, 0, 8, 8}});
  const PackageBytes curve = formats::WriteCurve({{0, 0, 0}, {1, 0, 0}});
  // The two model items carry different fill bytes, so the first byte read back tells whether
  // model and textures were swapped.
  const PackageBytes model(64, 0x11);
  const PackageBytes modelTextures(32, 0x22);
  const PackageBytes picture = rigs::SolidPicture(8, 8, 0x80FFFFFFu);
  // Eight tags for nine items: M takes items 6 and 7, which moves T on to item 8. The list also
  // mixes line breaks, a comma and a note after a semicolon, and G 12 must still be read.
  ASSERT_TRUE(Load("E 10\nV 11, G 12 ; generators\nP 13\nA 14\nC 15\nM 16\nT 17\n#",
                   {effect, value, generator, particle, anime, curve, model, modelTextures, picture},
                   EFFECT_LOAD_MODE_ROOM));
  EXPECT_NE(gEffectMgr.Find(10), nullptr);
  EXPECT_NE(gValueMgr.Find(11), nullptr);
  EXPECT_NE(gGeneratorMgr.Find(12), nullptr);
  EXPECT_NE(gPtclMgr.Find(13), nullptr);
  EXPECT_NE(gTexAnimeMgr.Find(14), nullptr);
  EXPECT_NE(gCurveMgr.Find(15), nullptr);
  uint32_t textureSize = 0;
  ASSERT_NE(gEffectModelMgr.FindModel(16), nullptr);
  EXPECT_EQ(*static_cast<const uint8_t*>(gEffectModelMgr.FindModel(16)), 0x11);
  EXPECT_EQ(*static_cast<const uint8_t*>(gEffectModelMgr.FindTexture(16, &textureSize)), 0x22);
  // The texture is the item after the model's two.
  EXPECT_NE(gEffectTextureMgr.GetData(17), nullptr);
}

TEST_F(EffectSystemTest, ListsAreReadUpToTheirEndMark) {
  const PackageBytes effect = formats::EffectRecord().bytes;
  // "#" first: nothing.
  EXPECT_TRUE(Load("# E 10\n", {effect}, EFFECT_LOAD_MODE_ENEMY));
  EXPECT_EQ(gEffectMgr.Find(10), nullptr);
  // Lines beyond the items pass nothing to their registries; the lines before them load.
  AssertRecorder asserts;
  // One item for three lines: E 10 takes item 0, while E 11 and E 12 point at items 1 and 2, which
  // the package lacks. The load still counts as a success.
  EXPECT_TRUE(Load("E 10\nE 11\nE 12\n#", {effect}, EFFECT_LOAD_MODE_ENEMY));
  EXPECT_NE(gEffectMgr.Find(10), nullptr);
  EXPECT_EQ(gEffectMgr.Find(11), nullptr);
  EXPECT_EQ(gEffectMgr.Find(12), nullptr);
  // An unknown tag and a number outside 16 bits are reported; their items keep their places.
  asserts.Clear();
  EXPECT_TRUE(Load("X 1\nE 70000\nE 20\n#", {effect, effect, effect}, EFFECT_LOAD_MODE_ENEMY));
  // One report for the tag X and one for 70000, which exceeds even the unsigned 16-bit limit of
  // 65535.
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_NE(gEffectMgr.Find(20), nullptr);
}

TEST_F(EffectSystemTest, ModeAboveFourLoadsButFailsWithTwoReports) {
  AssertRecorder asserts;
  // The item is registered although the result is false, so a caller can't take a failed load to
  // mean that the registries are unchanged.
  EXPECT_FALSE(Load("E 10\n#", {formats::EffectRecord().bytes}, 5));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_NE(gEffectMgr.Find(10), nullptr);
}

TEST_F(EffectSystemTest, TheCommonPackageBuildsAndUploadsTheTextureBuffer) {
  const PackageBytes picture = rigs::SolidPicture(8, 8, 0x80FFFFFFu);
  EXPECT_TRUE(Load("T 3\n#", {picture}, EFFECT_LOAD_MODE_COMMON));
  EXPECT_EQ(gEffectTexBuf.size(0), EFFECT_TEXBUF_FIRST);
  EXPECT_EQ(gEffectTexBuf.size(1), EFFECT_TEXBUF_SECOND);
  EXPECT_NE(gEffectTexBuf.texture(0), nullptr);
  EXPECT_NE(gEffectTextureMgr.GetData(3), nullptr);
  EffectSystemTerm();
  EXPECT_EQ(gEffectTexBuf.texture(0), nullptr);
  EXPECT_EQ(gEffectMgr.Find(10), nullptr);
  // EffectSystemTerm has taken the effect system down, so the heap is set up again before TearDown
  // destroys the environment.
  CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false);
}

TEST_F(EffectSystemTest, TheCommonPackagesPalettedPicturesKeepTheirClutsInTheTextureBuffer) {
  // Two 8-bit pictures and a 4-bit one: each takes the next slot of its page of the buffer.
  auto paletted = [](uint8_t type, uint16_t colours) {
    formats::Tim2Spec spec;
    spec.width = 16;
    spec.height = 16;
    spec.imageType = type;
    spec.clutType = 3;
    spec.clutColours = colours;
    // Type 5 stores one byte a pixel, 256 bytes for 16 x 16; type 4 packs two pixels into a byte,
    // 128 bytes. Each pixel uses colour index 1.
    spec.image.assign(type == 5 ? 16 * 16 : 16 * 16 / 2, 1);
    spec.clut = formats::SolidPixels32(colours, 1, 0x80FFFFFFu);
    return formats::WriteTim2(spec);
  };
  ASSERT_TRUE(Load("T 3\nT 4\nT 5\n#", {paletted(5, 256), paletted(5, 256), paletted(4, 16)},
                   EFFECT_LOAD_MODE_COMMON));
  const SVramTex* page8 = gEffectTexBuf.texture(0);
  const SVramTex* page4 = gEffectTexBuf.texture(1);
  ASSERT_NE(page8, nullptr);
  ASSERT_NE(page4, nullptr);
  // Expected places: pictures 3 and 4 share the 8-bit page and take slots 0 and 1, the second four
  // blocks further on. Picture 5 is the first on the 4-bit page, so its slots count from 0 again.
  struct Case {
    int16_t no;
    int16_t slot;
    int clutBase;
  };
  // 8-bit slots sit at blocks 0, 4, 16, ... of their page, 4-bit slots at 0, 1, 4, ...
  for (const Case& c : {Case{3, 0, page8->base}, Case{4, 1, page8->base + 4}, Case{5, 0, page4->base}}) {
    SCOPED_TRACE(c.no);
    SVramTex* texture = nullptr;
    ASSERT_EQ(gEffectTextureMgr.GetTexture(&texture, c.no), EFFECT_TEXTURE_RESIDENT);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->sharedClut, 1);
    EXPECT_EQ(texture->clutSlot, c.slot);
    EXPECT_EQ(texture->clutBase, c.clutBase);
  }
  // Comes after the last check because the page pointers belong to the texture buffer, which this
  // call drops.
  EffectSystemTerm();
  CEffectBase::InitHeapForScene(EFFECT_HEAP_BLOCK, false);
}

TEST_F(EffectSystemTest, PackagesWithoutBothItemsOrWithoutTheirHeaderAreRefused) {
  AssertRecorder asserts;
  // The outer package holds only the list text, so entry 1 with the items is absent.
  const PackageBytes lone = formats::WriteDataPackage({formats::TextBytes("E 1\n#")});
  EXPECT_FALSE(EffectSystemLoadPack(const_cast<uint8_t*>(lone.data()), static_cast<uint32_t>(lone.size()), 1));
  EXPECT_FALSE(EffectSystemLoadPack(nullptr, 0, 1));
  EXPECT_FALSE(EffectSystemLoadItems("E 1\n#", nullptr, 0, 1));
  // Each of the three refused calls reports exactly once, whether the items, the whole package or
  // the item data are absent.
  EXPECT_EQ(asserts.Count(), 3u);
}

TEST_F(EffectSystemTest, PurgeCountersEndTheirKindAndFallByOneAFrame) {
  const PackageBytes effect = formats::EffectRecord().Life(100).bytes;
  ASSERT_TRUE(Load("E 10\n#", {effect}, EFFECT_LOAD_MODE_ROOM));
  CEffectBase* work = CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 10, nullptr);
  ASSERT_NE(work, nullptr);
  // Lets the work run a frame first, so that its later end comes from the purge.
  env->Frame();
  EffectSystemPurge(EFFECT_KIND_EFFECT);
  EXPECT_EQ(CEffectBase::sPurge[EFFECT_KIND_EFFECT], 2);
  EffectSystemUpdate();
  EXPECT_EQ(CEffectBase::sPurge[EFFECT_KIND_EFFECT], 1);
  // The counter is still 1 during this frame, which is enough to end the work, though its life of
  // 100 frames has hardly begun.
  env->Frame();
  EXPECT_EQ(work->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  // The first call takes the counter from 1 to 0; the second must leave it there and not go on to
  // -1.
  EffectSystemUpdate();
  EffectSystemUpdate();
  EXPECT_EQ(CEffectBase::sPurge[EFFECT_KIND_EFFECT], 0);
}

TEST_F(EffectSystemTest, InitEmptiesEveryRegistry) {
  ASSERT_TRUE(Load("E 10\nP 11\n#", {formats::EffectRecord().bytes, formats::GameParticle(formats::kLine00).Write()},
                   EFFECT_LOAD_MODE_ROOM));
  // Set by hand, since loading starts no purge. A counter that survived the set-up would go on
  // ending particles in the next mission.
  CEffectBase::sPurge[EFFECT_KIND_PARTICLE] = 3;
  EXPECT_TRUE(EffectSystemInit());
  EXPECT_EQ(gEffectMgr.Find(10), nullptr);
  EXPECT_EQ(gPtclMgr.Find(11), nullptr);
  EXPECT_EQ(CEffectBase::sPurge[EFFECT_KIND_PARTICLE], 0);
}

}  // namespace
