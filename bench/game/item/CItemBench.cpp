// A frame of 200 live orbs: each timed and blinking (life below 400), attracted towards the
// player from 250 away and falling with a known landing height (without a stage's scenery the
// fall ends at its first step), with its looping value effect; the work lists move the orbs and
// their effects. Before each frame the orbs are put back on their ring and their life refreshed
// (a few stores per orb), so every frame does the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/item/CItem.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "tests/support/EffectRecordWriter.h"
#include "tests/support/FakePlayer.h"

namespace {

constexpr int kOrbs = 200;
constexpr int16_t kChild = 900;

void BM_ItemOrbsFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!CEffectBase::InitHeapBlocks(EFFECT_HEAP_BLOCK, 0x400000)) {
    state.SkipWithError("no effect heap");
    return;
  }
  test::EffectRecord effect;
  effect.Loop(true);
  gEffectMgr.Register(effect.bytes.data(), 532, kChild);
  test::ValueEntry entry;
  entry.no = static_cast<uint16_t>(kChild);
  std::vector<uint8_t> value = test::WriteValue({entry});
  gValueMgr.Register(value.data(), static_cast<uint32_t>(value.size()), 45);

  CGameMediator mediator;
  CGameW world;
  auto player = std::make_unique<test::FakePlayer>(0);
  player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
  mediator.mpGameW = &world;
  gAppli.mpGameContext = &mediator;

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
  state.counters["red_orbs_taken"] = world.mRedOrb;

  gAppli.mpGameContext = nullptr;
  bench::EndEffectWorks();
}
BENCHMARK(BM_ItemOrbsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
