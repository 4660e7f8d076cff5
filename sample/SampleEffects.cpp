#include "sample/SampleEffects.h"

#include <cmath>
#include <iterator>
#include <string>

#include "formats/PackageWriter.h"
#include "formats/EffectRecordWriter.h"
#include "formats/SoundWriter.h"
#include "formats/Tim2Writer.h"

namespace sample {

namespace {

// The orbs' picture: a red disc lit from its top left, clear around it (32-bit texels R, G, B, A,
// 0x80 opaque).
std::vector<uint8_t> OrbPicture() {
  constexpr int kSide = SAMPLE_ORB_TEXTURE_SIDE;
  constexpr float kMiddle = (kSide - 1) / 2.0f;
  formats::Tim2Spec picture;
  picture.width = picture.height = kSide;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float from = std::hypot(static_cast<float>(x) - kMiddle, static_cast<float>(y) - kMiddle);
      const float light = std::hypot(static_cast<float>(x) - kMiddle / 2.0f, static_cast<float>(y) - kMiddle / 2.0f);
      const bool inside = from <= kMiddle + 0.5f;
      const auto shine = static_cast<uint8_t>(light < 2.5f ? 0xA0 : 0x20);
      picture.image.insert(picture.image.end(), {static_cast<uint8_t>(inside ? 0xF0 : 0), inside ? shine : uint8_t{0},
                                                 inside ? shine : uint8_t{0}, static_cast<uint8_t>(inside ? 0x80 : 0)});
    }
  }
  return formats::WriteTim2(picture);
}

}  // namespace

std::vector<uint8_t> SampleRoomEffects() {
  // The value effects of the orbs by size (the smallest, the pick-up's size, and sizes 3 and 4),
  // each a sprite of its size lifted 20 off the floor.
  struct Orb {
    int16_t value;
    int16_t sprite;
  };
  constexpr Orb kOrbs[] = {{45, 900}, {187, 900}, {188, 901}, {189, 902}};
  // The sprites: the record's own 16 x 16, then 24 and 32 square about their middle.
  constexpr int16_t kSprites[] = {900, 901, 902};
  constexpr float kSpriteSizes[] = {0.0f, 24.0f, 32.0f};
  std::string list = "T " + std::to_string(SAMPLE_ORB_TEXTURE) + "\n";
  std::vector<std::vector<uint8_t>> data = {OrbPicture()};
  for (const Orb& orb : kOrbs) {
    list += "V " + std::to_string(orb.value) + "\n";
    formats::ValueEntry sprite;
    sprite.kind = 1;  // an effect
    sprite.no = static_cast<uint16_t>(orb.sprite);
    sprite.position[1] = 20.0f;
    data.push_back(formats::WriteValue({sprite}));
  }
  for (size_t i = 0; i < std::size(kSprites); ++i) {
    list += "E " + std::to_string(kSprites[i]) + "\n";
    formats::EffectRecord effect;
    const float size = kSpriteSizes[i];
    if (size > 0.0f) effect.Size(size, size, 0.0f, size / 2.0f, size / 2.0f, 0.0f);
    // The whole picture, blended so that its clear corners show the room.
    constexpr int kAlphaBlend = 1;
    effect.Texture(SAMPLE_ORB_TEXTURE, 0, 0, SAMPLE_ORB_TEXTURE_SIDE, SAMPLE_ORB_TEXTURE_SIDE)
        .AlphaMode(kAlphaBlend)
        .Loop(true)
        .Colours(formats::SteadyColour(0x80808080u));
    data.push_back(effect.bytes);
  }
  list += "#\n";
  return formats::WritePackage({std::vector<uint8_t>(list.begin(), list.end()), formats::WritePackage(data)});
}

std::vector<uint8_t> SampleCommonEffects() {
  constexpr int16_t kShadowOwner = 272;
  constexpr int16_t kShadowBones = 193;
  constexpr int16_t kOrbTaken = 185;
  constexpr int16_t kDust = 274;
  constexpr int16_t kBlowLands = 26;
  constexpr int16_t kPlayerHit[2] = {350, 351};  // the spark of a blow on the player, by its variant
  constexpr int16_t kLanding = 273;              // the dust of an enemy landing from a leap
  const std::string list = "E " + std::to_string(kShadowOwner) + "\nE " + std::to_string(kShadowBones) + "\nE " +
                           std::to_string(kOrbTaken) + "\nE " + std::to_string(kDust) + "\nV " + std::to_string(kBlowLands) +
                           "\nV " + std::to_string(kPlayerHit[0]) + "\nV " + std::to_string(kPlayerHit[1]) + "\nV " +
                           std::to_string(kLanding) + "\n#\n";
  // Blended by their colours' alpha (alpha mode 0 would draw them opaque).
  constexpr int kAlphaBlend = 1;
  // A low dark strip standing at the feet, 40 wide and 4 high, darkening the floor by half.
  formats::EffectRecord shadow;
  shadow.DrawType(2).Size(40.0f, 4.0f, 0.0f, 20.0f, 0.0f, 0.0f).Loop(true).AlphaMode(kAlphaBlend).Colours(formats::SteadyColour(0x40000000u));
  formats::EffectRecord flash;
  flash.Life(12).Size(24.0f, 24.0f, 0.0f, 12.0f, 12.0f, 0.0f).AlphaMode(kAlphaBlend).Colours(formats::SteadyColour(0x80202080u));
  // A wide grey puff on the floor.
  formats::EffectRecord dust;
  dust.Life(16).Size(80.0f, 16.0f, 0.0f, 40.0f, 8.0f, 0.0f).AlphaMode(kAlphaBlend).Colours(formats::SteadyColour(0x40606060u));
  const auto show = [](int16_t effect, float height) {
    formats::ValueEntry entry;
    entry.kind = 1;  // an effect
    entry.no = static_cast<uint16_t>(effect);
    entry.position[1] = height;
    return formats::WriteValue({entry});
  };
  const std::vector<uint8_t> spark = show(kOrbTaken, 60.0f);
  const std::vector<uint8_t> hit = show(kOrbTaken, 0.0f);
  return formats::WritePackage({std::vector<uint8_t>(list.begin(), list.end()),
                            formats::WritePackage({shadow.bytes, shadow.bytes, flash.bytes, dust.bytes, spark, hit, hit,
                                               show(kDust, 8.0f)})});
}

}  // namespace sample
