// The effect engine on the real Gs_ layer: a value spawns a textured camera-facing effect whose
// colour sequence fades from white to green, and a generator that walks to the right leaving a
// trail of test particles; the back buffer is read back over several frames.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gs/GsDevice.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CTextureMgr.h"
#include "high/effect/CValueMgr.h"
#include "tests/support/EffectDeviceTest.h"
#include "rigs/TestParticles.h"

namespace {

constexpr int HEIGHT = 480;
constexpr int kParticleKind = 3;

// 16 x 16: the left half red, the right half blue (0x80 is full intensity and opacity).
std::vector<uint8_t> HalvesPicture() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint8_t red = x < 8 ? 0xFF : 0;
      pixels.insert(pixels.end(), {red, 0, static_cast<uint8_t>(0xFF - red), 0x80});
    }
  }
  return rigs::Picture(16, 16, pixels);
}

class CEffectPixelTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    rigs::InstallTestParticles(kParticleKind);

    picture = HalvesPicture();
    ASSERT_TRUE(gEffectTextureMgr.Register(picture.data(), static_cast<uint32_t>(picture.size()), 1, 0, 0));
    // White fading to green over 8 frames, then held.
    effect.Texture(1, 0, 0, 16, 16)
        .Size(60.0f, 60.0f, 0.0f, 30.0f, 30.0f)
        .Loop(true)
        .AlphaMode(1)
        .Colours(formats::ColourSequence({{8, {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u}},
                                       {0, {0x80008000u, 0x80008000u, 0x80008000u, 0x80008000u}}}));
    ASSERT_TRUE(gEffectMgr.Register(effect.bytes.data(), 532, 1));

    rigs::TestParticleSpec particle;
    particle.kind = kParticleKind;
    particle.count = 3;
    particle.halfSize = 6.0f;
    particle.length = 9.0f;
    particle.colourMode = 1;
    particle.single = 0x80008080u;  // yellow
    particle.flags = 'H' << 8 | 1;
    particleFile = rigs::WriteTestParticle(particle);
    ASSERT_TRUE(gPtclMgr.Entry(particleFile.data(), static_cast<uint32_t>(particleFile.size()), 2));

    formats::GeneratorSpec walker;
    walker.path = 0;
    walker.pathSpeed = 5.0f;
    walker.childKind = EFFECT_KIND_PARTICLE;
    walker.childNo = 2;
    walker.firstSpawn = 1;
    walker.interval = 4;
    walker.loop = 1;
    generator = formats::WriteGenerator(walker);
    ASSERT_TRUE(gGeneratorMgr.Register(generator.data(), static_cast<uint32_t>(generator.size()), 3));

    formats::ValueEntry sprite;
    sprite.kind = EFFECT_KIND_EFFECT;
    sprite.no = 1;
    sprite.position[0] = -60.0f;
    sprite.position[1] = 30.0f;
    formats::ValueEntry trail;
    trail.kind = EFFECT_KIND_GENERATOR;
    trail.no = 3;
    trail.position[0] = 10.0f;
    trail.position[1] = -40.0f;
    value = formats::WriteValue({sprite, trail});
    ASSERT_TRUE(gValueMgr.Register(value.data(), static_cast<uint32_t>(value.size()), 4));
    // Draws queued by earlier tests without a device go with one frame.
    Gs_RenderFrame();
  }

  std::vector<uint8_t> picture;
  formats::EffectRecord effect;
  std::vector<uint8_t> particleFile;
  std::vector<uint8_t> generator;
  std::vector<uint8_t> value;
};

TEST_F(CEffectPixelTest, AValueSpawnsAFadingSpriteAndAGeneratorLeavesATrailOfParticles) {
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_VALUE, 4, nullptr), nullptr);
  // Frame 4: the sprite still pale, the first particles out.
  const std::vector<uint32_t> early = Frames(4);
  // Frame 12: the sprite green (its red and blue halves darkened), the trail four particles long,
  // overlapping ones brighter (additive).
  const std::vector<uint32_t> late = Frames(8);
  // The sprite's red half fades as its colour turns green; its blue half likewise.
  const auto red = [](uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); };
  EXPECT_GT(red(At(early, 380, 190)), 128);
  EXPECT_LT(red(At(late, 380, 190)), 64);
  EXPECT_TRUE(Reference("effect-value-early", early));
  EXPECT_TRUE(Reference("effect-value-late", late));
}

TEST_F(CEffectPixelTest, ScreenSpritesAndWorldQuadsLandWhereTheirRecordsPutThem) {
  // A 32 x 16 screen sprite of the texture's red half around the drawing area's centre, its
  // matrix moving it 100 pixels right; and a 40-unit world quad of the blue half at the origin.
  formats::EffectRecord sprite;
  sprite.DrawType(0).Texture(1, 0, 0, 8, 16).Loop(true).AlphaMode(1).ScaleKeyValues(0, 4.0f, 1.0f, 1.0f);
  formats::EffectRecord quad;
  quad.DrawType(2).Texture(1, 8, 0, 8, 16).Size(40.0f, 40.0f, 0.0f, 20.0f, 20.0f).Loop(true).AlphaMode(1);
  // The same quad turned edge-on about Y.
  formats::EffectRecord edgeOn = quad;
  edgeOn.RotationKeys(1, false, {1000}, {90.0f, 90.0f});
  ASSERT_TRUE(gEffectMgr.Register(sprite.bytes.data(), 532, 10));
  ASSERT_TRUE(gEffectMgr.Register(edgeOn.bytes.data(), 532, 11));
  ASSERT_TRUE(gEffectMgr.Register(quad.bytes.data(), 532, 12));
  FMATRIX right;
  Vu0UnitMatrix(&right);
  right.m[3][0] = 100.0f;
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 10, &right), nullptr);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 11, nullptr), nullptr);
  std::vector<uint32_t> pixels = Frames(1);
  // The sprite: console x 340 to 372 and y 104 to 120, at 1.25 and 480 / 224 screen pixels each.
  EXPECT_TRUE(Near(At(pixels, 445, 240), 0xFF0000, 8)) << std::hex << At(pixels, 445, 240);
  for (const auto& [x, y] : {std::pair{420, 240}, std::pair{470, 240}, std::pair{445, 218}, std::pair{445, 262}}) {
    EXPECT_EQ(At(pixels, x, y), 0u) << x << ", " << y;
  }
  EXPECT_EQ(At(pixels, 320, 240), 0u) << "edge-on, the quad draws nothing";

  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 12, nullptr), nullptr);
  pixels = Frames(1);
  EXPECT_TRUE(Near(At(pixels, 320, 240), 0x0000FF, 8)) << std::hex << At(pixels, 320, 240);
}

// A record without a texture (number -1) draws in its colour alone: after the textured sprite has
// bound the red and blue halves, green effects of each draw type stay green.
TEST_F(CEffectPixelTest, EffectsWithoutATextureDrawInTheirColourWhateverTextureIsBound) {
  const std::vector<uint8_t> green = formats::SteadyColour(0x80008000u);
  // The textured sprite on the left; then, without a texture, a screen sprite 100 pixels right of
  // the middle, a camera-facing sprite in the middle and a world quad below it.
  formats::EffectRecord textured = effect;
  textured.Colours(formats::SteadyColour(0x80808080u));
  formats::EffectRecord screen;
  screen.DrawType(0).Texture(-1, 0, 0, 16, 16).Loop(true).Colours(green);
  formats::EffectRecord facing;
  facing.Size(40.0f, 40.0f, 0.0f, 20.0f, 20.0f).Loop(true).AlphaMode(1).Colours(green);
  formats::EffectRecord quad;
  quad.DrawType(2).Size(40.0f, 40.0f, 0.0f, 20.0f, 20.0f).Loop(true).AlphaMode(1).Colours(green);
  // The same quad without blending, drawn first in its layer after the shadow pass.
  formats::EffectRecord opaque = quad;
  opaque.AlphaMode(0);
  const std::pair<int16_t, formats::EffectRecord*> records[] = {{20, &textured}, {21, &screen}, {22, &facing}, {23, &quad}, {24, &opaque}};
  for (const auto& [no, record] : records) ASSERT_TRUE(gEffectMgr.Register(record->bytes.data(), 532, no));
  const auto at = [](float x, float y) {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    return m;
  };
  const FMATRIX left = at(150.0f, 0.0f);  // world x grows to the screen's left
  const FMATRIX right = at(100.0f, 0.0f);
  const FMATRIX below = at(0.0f, -80.0f);
  const FMATRIX above = at(0.0f, 80.0f);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 20, &left), nullptr);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 21, &right), nullptr);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 22, nullptr), nullptr);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 23, &below), nullptr);
  ASSERT_NE(CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 24, &above), nullptr);
  const std::vector<uint32_t> pixels = Frames(2);
  EXPECT_FALSE(Near(At(pixels, 90, 240), 0x00FF00, 40)) << "the textured sprite keeps its picture";
  EXPECT_NE(At(pixels, 90, 240), 0u);
  EXPECT_TRUE(Near(At(pixels, 445, 240), 0x00FF00, 8)) << "screen sprite " << std::hex << At(pixels, 445, 240);
  EXPECT_TRUE(Near(At(pixels, 320, 240), 0x00FF00, 8)) << "facing sprite " << std::hex << At(pixels, 320, 240);
  EXPECT_TRUE(Near(At(pixels, 320, 365), 0x00FF00, 8)) << "world quad " << std::hex << At(pixels, 320, 365);
  EXPECT_TRUE(Near(At(pixels, 320, 115), 0x00FF00, 8)) << "unblended quad " << std::hex << At(pixels, 320, 115);
}

}  // namespace
