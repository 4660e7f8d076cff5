// Effect packages as a mission loads them: the package (its list text and data items) registered
// into the effect, generator, value, particle, texture animation, curve, model and texture
// registries, then every registered effect and generator of the first numbers started and run for
// some frames, moved and drawn in a view. The input is the package.
#include <cstdint>
#include <memory>

#include "fuzz/FuzzCommon.h"
#include "game/effect/EffectSystem.h"
#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGenerator.h"
#include "high/effect/CGeneratorMgr.h"
#include "rigs/EffectEnv.h"

namespace {

constexpr int kNumbers = 32;
constexpr int kFrames = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputBytes package(data, size);
  rigs::EffectEnv env;
  rigs::EffectView view;
  EffectSystemLoadPack(package.data(), package.size(), EFFECT_LOAD_MODE_ENEMY);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  for (int no = 0; no < kNumbers; ++no) {
    if (gEffectMgr.Find(static_cast<int16_t>(no)) != nullptr) CEffect::Create(&at, nullptr, no, nullptr);
    if (gGeneratorMgr.Find(static_cast<int16_t>(no)) != nullptr) CGenerator::Create(&at, nullptr, no, nullptr);
  }
  for (int frame = 0; frame < kFrames; ++frame) {
    EffectSystemUpdate();
    env.Frame(&view.view);
  }
  return 0;
}
