#include "sample/SampleEffects.h"

#include <string>

#include "tests/support/EffectRecordWriter.h"
#include "tests/support/SoundFixtures.h"

namespace sample {

std::vector<uint8_t> SampleRoomEffects() {
  constexpr int16_t kOrbValue = 45;
  constexpr int16_t kPickupValue = 187;  // the pick-up's (item kind 8) size of orb
  constexpr int16_t kOrbSprite = 900;
  const std::string list = "V " + std::to_string(kOrbValue) + "\nV " + std::to_string(kPickupValue) + "\nE " +
                           std::to_string(kOrbSprite) + "\n#\n";
  test::ValueEntry sprite;
  sprite.kind = 1;  // an effect
  sprite.no = static_cast<uint16_t>(kOrbSprite);
  sprite.position[1] = 20.0f;
  test::EffectRecord effect;
  effect.Loop(true).Colours(test::SteadyColour(0x80101080u));
  return fixtures::Package({std::vector<uint8_t>(list.begin(), list.end()),
                            fixtures::Package({test::WriteValue({sprite}), test::WriteValue({sprite}), effect.bytes})});
}

std::vector<uint8_t> SampleCommonEffects() {
  constexpr int16_t kShadowOwner = 272;
  constexpr int16_t kShadowBones = 193;
  constexpr int16_t kOrbTaken = 185;
  constexpr int16_t kBlowLands = 26;
  const std::string list = "E " + std::to_string(kShadowOwner) + "\nE " + std::to_string(kShadowBones) + "\nE " +
                           std::to_string(kOrbTaken) + "\nV " + std::to_string(kBlowLands) + "\n#\n";
  // A low dark strip standing at the feet, 40 wide and 4 high.
  test::EffectRecord shadow;
  shadow.DrawType(2).Size(40.0f, 4.0f, 0.0f, 20.0f, 0.0f, 0.0f).Loop(true).Colours(test::SteadyColour(0x40000000u));
  test::EffectRecord flash;
  flash.Life(12).Size(24.0f, 24.0f, 0.0f, 12.0f, 12.0f, 0.0f).Colours(test::SteadyColour(0x80202080u));
  test::ValueEntry spark;
  spark.kind = 1;  // an effect
  spark.no = static_cast<uint16_t>(kOrbTaken);
  spark.position[1] = 60.0f;
  return fixtures::Package({std::vector<uint8_t>(list.begin(), list.end()),
                            fixtures::Package({shadow.bytes, shadow.bytes, flash.bytes, test::WriteValue({spark})})});
}

}  // namespace sample
