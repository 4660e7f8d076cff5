// A frame of 200 live orbs: each timed and blinking (life below 400), attracted towards the
// player from 250 away and falling with a known landing height (without a stage's scenery the
// fall ends at its first step), with its looping value effect; the work lists move the orbs and
// their effects. Before each frame the orbs are put back on their ring and their life refreshed
// (a few stores per orb), so every frame does the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"

namespace {

constexpr int kOrbs = 200;
constexpr int16_t kChild = 900;

void BM_ItemOrbsFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!bench::RegisterLoopingEffects(kChild, {45})) {
    state.SkipWithError("no effect heap");
    return;
  }

  bench::GameContext game(FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});

  std::vector<CItemOrb*> orbs;
  std::vector<FVECTOR> spots;
  for (int i = 0; i < kOrbs; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / kOrbs;
    const FVECTOR at{250.0f * std::cos(angle), 40.0f, 250.0f * std::sin(angle), 1.0f};
    CItemOrb* orb = ItemCreateAt(0, &at, true);
    if (orb == nullptr) {
      state.SkipWithError("no room for the orbs");
      break;
    }
    orbs.push_back(orb);
    spots.push_back(at);
  }
  gWorkMove.Move();  // set-up: the effects start
  for (auto _ : state) {
    for (int i = 0; i < static_cast<int>(orbs.size()); ++i) {
      CItemOrb* orb = orbs[static_cast<size_t>(i)];
      orb->mPos = spots[static_cast<size_t>(i)];
      orb->SetLife(350.0f);
      orb->mAttracted = 1;
      orb->mAttractSpeed = 0.0f;
      orb->mFalling = 1;
      orb->mLandingKnown = 1;
    }
    gWorkMove.Move();
  }
  int alive = 0;
  for (CWork* work = gWorkMove.GetHead(ITEM_WORK_LIST); work != nullptr; work = work->GetNext()) ++alive;
  state.counters["orbs"] = alive;
  state.counters["red_orbs_taken"] = game.world.mRedOrb;

  gAppli.mpGameContext = nullptr;
  bench::EndEffectWorks();
}
BENCHMARK(BM_ItemOrbsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
