// A frame of the game's effect works with full registries: 304 effect records and 768 particle
// records of all six kinds, 768 live particles (one per record, 128 of each kind), 64 looping
// camera-facing effects, 32 ribbon trails restarted on moving matrices and 32 blob shadows, moved
// by the work lists and drawn, then the particle OT flushed. The Gs_ frame is ended outside the
// measured time; nothing is rasterised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/effect/CAfterImage.h"
#include "game/core/CAppli.h"
#include "game/effect/CEfcShadow.h"
#include "high/motion/CCurve.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CParticle.h"
#include "high/effect/CPtclMgr.h"
#include "high/effect/CTextureMgr.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/EffectRecordWriter.h"
#include "formats/GameParticleWriter.h"
#include "rigs/TestView.h"
#include "formats/Tim2Writer.h"

namespace {

// The 32 trails and 32 shadows share one matrix array in the benchmark, trails first, so these two
// counts also fix where the shadows' matrices begin.
constexpr int kEffects = 64;
constexpr int kTrails = 32;
constexpr int kShadows = 32;
// The particle records name the curve and the texture by these numbers, so both must be registered
// under the same numbers.
constexpr int16_t kCurve = 1;
constexpr int16_t kTexture = 1;

// A particle record of a kind, spreading from a small box, living forever.
std::vector<uint8_t> Particle(int id) {
  // The number picks the kind in turn: 0 to 5 give the six kinds, 6 starts over. The cast relies
  // on the kinds being numbered from 0 to 5.
  const auto kind = static_cast<formats::GameParticleKind>(id % 6);
  formats::GameParticle p(kind, -10001.0f);
  const formats::GameParticleBoxes boxes{{160, 160, 160}, {480, 480, 480}, {0, 0, 0}, {32, 32, 32}};
  // The shift binds tighter than the or, so the flags are 0x4401: the letter's code 0x44 in the
  // high byte and 1 in the low one.
  p.Boxes(boxes).Gravity(-0.01f, 1).Flags('D' << 8 | 1);
  switch (kind) {
    case formats::kLine00: p.Lengths(64); break;
    case formats::kLine01: p.Lengths(32, 64); break;
    case formats::kLine02: p.Curve(30.0f, 0.0005f, kCurve); break;
    case formats::kPoly00: p.Triangles(48, 32, static_cast<uint8_t>(id & 1), 64).Friction(0.01f, 0.01f, 0.01f); break;
    case formats::kPoly01: p.Ring(4.0f, 2.0f, 0.01f, 0.01f); break;
    case formats::kSprt00: p.Sprites(kTexture, -1, 48, 48, 1, 1).Facing(static_cast<uint8_t>(id & 1)); break;
  }
  return p.Write();
}

// Fills the registries, makes every work once, and then times only the moving and drawing of that
// fixed population. A work that could not be made stops the run, since a smaller load would give a
// time that can't be compared.
void BM_EffectWorksFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // Room for every work of the frame.
  if (!CEffectBase::InitHeapBlocks(EFFECT_HEAP_BLOCK, 0x800000)) {
    state.SkipWithError("no effect heap");
    return;
  }

  rigs::TestView look(FVECTOR{0.0f, 0.0f, -600.0f, 1.0f});

  // Full registries.
  formats::EffectRecord effect;
  // One looping record serves every registry number, so the effects made below differ only in
  // number and position.
  effect.Loop(true).Size(20.0f, 20.0f, 0.0f, 10.0f, 10.0f).Spin(0.0f, 0.0f, 3.0f).AlphaMode(1);
  for (int no = 0; no < EFFECT_MGR_SIZE; ++no) gEffectMgr.Register(effect.bytes.data(), 532, static_cast<int16_t>(no));
  const std::vector<uint8_t> curve = formats::WriteCurve({{-100, 0, 0}, {0, 100, 0}, {100, 0, 0}, {200, 100, 0}});
  gCurveMgr.Entry(curve.data(), static_cast<uint32_t>(curve.size()), kCurve);
  formats::Tim2Spec picture;
  picture.width = picture.height = 16;
  picture.image = formats::SolidPixels32(16, 16, 0x80FFFFFFu);
  std::vector<uint8_t> texture = formats::WriteTim2(picture);
  gEffectTextureMgr.Register(texture.data(), static_cast<uint32_t>(texture.size()), kTexture, 0, 0);
  // A deque doesn't move its elements when it grows at the end, so each file stays where it was
  // when its address was handed over.
  std::deque<std::vector<uint8_t>> files;
  for (int id = 0; id < PTCL_MGR_SIZE; ++id) {
    std::vector<uint8_t>& file = files.emplace_back(Particle(id));
    gPtclMgr.Entry(file.data(), static_cast<uint32_t>(file.size()), static_cast<int16_t>(id));
  }

  FMATRIX at;
  Vu0UnitMatrix(&at);
  int made = 0;
  for (int id = 0; id < PTCL_MGR_SIZE; ++id) {
    // Lays the particles out 32 to a row, 12 apart: number 0 is at (-190, -140), number 33 at
    // (-178, -128) and number 767 at (182, 136).
    at.m[3][0] = static_cast<float>(id % 32 * 12 - 190);
    at.m[3][1] = static_cast<float>(id / 32 * 12 - 140);
    made += CEffectBase::CreateStd(EFFECT_KIND_PARTICLE, id, &at) != nullptr;
  }
  for (int i = 0; i < kEffects; ++i) {
    // An 8 by 8 grid with a step of 40, running from -160 to 120 both ways.
    at.m[3][0] = static_cast<float>(i % 8 * 40 - 160);
    at.m[3][1] = static_cast<float>(i / 8 * 40 - 160);
    made += CEffectBase::CreateStd(EFFECT_KIND_EFFECT, i, &at) != nullptr;
  }
  // Sized once for good: the works are given addresses into this vector, and growing it would move
  // the matrices away from them.
  std::vector<FMATRIX> matrices(kTrails + kShadows, at);
  std::vector<CAfterImage*> trails;
  for (int i = 0; i < kTrails; ++i) {
    CAfterImage* trail = CAfterImage::Create(5, &matrices[i]);
    if (trail != nullptr) trails.push_back(trail);
  }
  for (int i = 0; i < kShadows; ++i) made += EfcShadowCreateAt(4, &matrices[kTrails + i], 1.0f, 1, -200.0f) != nullptr;
  // The particles, effects and shadows are counted together, 768 + 64 + 32 = 864; the trails are
  // checked by the length of their own list, which leaves out null results.
  if (made != PTCL_MGR_SIZE + kEffects + kShadows || static_cast<int>(trails.size()) != kTrails) {
    state.SkipWithError("not every work was made");
    return;
  }

  int frame = 0;
  int drawn = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    ParticleOtReset();
    // The trails' and shadows' matrices swing around the centre.
    ++frame;
    for (int i = 0; i < kTrails + kShadows; ++i) {
      // Each matrix runs 7 frames, or 0.35 radians, ahead of the one before, so they are spread
      // round an ellipse of 150 by 100. A full turn takes about 126 frames.
      const float a = 0.05f * static_cast<float>(frame + 7 * i);
      matrices[i].m[3][0] = 150.0f * std::sin(a);
      matrices[i].m[3][1] = 100.0f * std::cos(a);
    }
    // Comes after the matrices have been moved and before the works move, so the restart happens
    // with this frame's positions in place.
    for (CAfterImage* trail : trails) trail->Restart();
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    // Started from zero on each pass, so the counter reports the last frame and not a sum over the
    // run. The requests are counted before the frame is ended.
    drawn = 0;
    for (int list = 0; list < 64; ++list) drawn += bench::CountDrawRequests(list);
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["drawn"] = drawn;
  // Read before the works are ended, while the particles still exist.
  state.counters["live particles"] = CParticle::GetLiveCount();
  bench::EndEffectWorks();
}
BENCHMARK(BM_EffectWorksFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
