// A frame of the effect engine: 768 live particle works of the test classes (one per entry of a
// full particle registry, four triangles each), 64 camera-facing effects and 16 generators,
// moved by the work lists and drawn (effects through the primitive drawer, particles into the
// particle OT and the Gs_ particle operation), then the particle OT flushed. The Gs_ frame is
// ended outside the measured time; nothing is rasterised.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "bench/BenchEnv.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/effect/CPtclMgr.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/TestParticles.h"
#include "rigs/TestView.h"

namespace {

constexpr int kParticleKind = 3;
constexpr int kEffects = 64;
constexpr int kGenerators = 16;

void BM_EffectFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  // Room for every work of the frame.
  if (!CEffectBase::InitHeapBlocks(EFFECT_HEAP_BLOCK, 0x300000)) {
    state.SkipWithError("no effect heap");
    return;
  }
  rigs::InstallTestParticles(kParticleKind);

  rigs::TestView look(FVECTOR{0.0f, 0.0f, -400.0f, 1.0f});

  std::deque<std::vector<uint8_t>> files;
  for (int id = 0; id < PTCL_MGR_SIZE; ++id) {
    rigs::TestParticleSpec spec;
    spec.kind = kParticleKind;
    spec.count = 4;
    spec.velocity[0] = static_cast<int16_t>(id % 7 - 3);
    std::vector<uint8_t>& file = files.emplace_back(rigs::WriteTestParticle(spec));
    gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), static_cast<int16_t>(id));
  }
  formats::EffectRecord effect;
  effect.Loop(true).Size(20.0f, 20.0f, 0.0f, 10.0f, 10.0f).Spin(0.0f, 0.0f, 3.0f).AlphaMode(1);
  gEffectMgr.Register(effect.bytes.data(), 532, 1);
  formats::GeneratorSpec walker;
  walker.path = 0;
  walker.pathSpeed = 0.5f;
  walker.loop = 1;
  walker.firstSpawn = 1000000;
  walker.childNo = 1;
  const std::vector<uint8_t> generator = formats::WriteGenerator(walker);
  gGeneratorMgr.Register(const_cast<uint8_t*>(generator.data()), static_cast<uint32_t>(generator.size()), 1);

  FMATRIX at;
  Vu0UnitMatrix(&at);
  int made = 0;
  for (int id = 0; id < PTCL_MGR_SIZE; ++id) {
    at.m[3][0] = static_cast<float>(id % 32 * 10 - 160);
    at.m[3][1] = static_cast<float>(id / 32 * 10 - 120);
    made += CEffectBase::CreateStd(EFFECT_KIND_PARTICLE, id, &at) != nullptr;
  }
  for (int i = 0; i < kEffects; ++i) {
    at.m[3][0] = static_cast<float>(i % 8 * 40 - 160);
    at.m[3][1] = static_cast<float>(i / 8 * 40 - 160);
    made += CEffectBase::CreateStd(EFFECT_KIND_EFFECT, 1, &at) != nullptr;
  }
  for (int i = 0; i < kGenerators; ++i) made += CEffectBase::CreateStd(EFFECT_KIND_GENERATOR, 1, nullptr) != nullptr;
  if (made != PTCL_MGR_SIZE + kEffects + kGenerators) {
    state.SkipWithError("not every work was made");
    return;
  }

  int drawn = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    drawn = bench::CountDrawRequests(EFFECT_LIST_PARTICLE) + bench::CountDrawRequests(EFFECT_LIST_EFFECT);
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["drawn"] = drawn;
  state.counters["live particles"] = CParticle::GetLiveCount();
  bench::EndEffectWorks();
}
BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
