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

}  // namespace sample
