// Screen-effect set data as a room applies it: the data taken by the generator, each of its sets
// applied in turn and the manager's frames built for the effects it made (every effect kind's
// packet from the set's parameter records), then everything released. The input is the set data.
#include <cstdint>

#include "fuzz/FuzzCommon.h"
#include "high/screen/CScrEfcGenerator.h"
#include "high/screen/CScrEfcMgr.h"
#include "rigs/ScreenEffectEnv.h"

namespace {

constexpr int kSets = 8;
constexpr int kFramesPerSet = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputBytes sets(data, size);
  rigs::ScreenEffectEnv env;
  CScrEfcGenerator generator;
  generator.Init();
  if (generator.SetData(sets.data(), sets.size())) {
    const int count = generator.GetSetCount() < kSets ? generator.GetSetCount() : kSets;
    for (int set = 0; set < count; ++set) {
      generator.SetEffectSet(set);
      for (int frame = 0; frame < kFramesPerSet; ++frame) env.Frame();
    }
  }
  generator.ReleaseAll();
  for (int frame = 0; frame < 2; ++frame) env.Frame();
  return 0;
}
