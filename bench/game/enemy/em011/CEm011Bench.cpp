// A room of 15 shielded flyers, each with a shot in flight, and 15 spinning constructs: the flyers
// on a 43-joint model, the constructs on a 28-joint body and a 27-joint core, each with its
// character tables, collision manager, think and actions. A shot that has ended is replaced
// outside the measured time. The frame is the work lists' move, post-move and draw passes; the Gs_
// frame is ended outside the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/CNonPlayerDeath.h"
#include "game/enemy/em011/CEm011.h"
#include "game/enemy/em011/CEm011Shl00.h"
#include "game/enemy/em012/CEm012.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/FlyerEnemyPackage.h"
#include "rigs/TestView.h"

namespace {

using namespace bench;

constexpr int kEach = 15;

CEm011Shl00* Fire(int i) {
  const float x = static_cast<float>(i % 5) * 150.0f - 300.0f;
  const FVECTOR from{x, 250.0f, -200.0f, 1.0f};
  const FVECTOR to{x, 246.0f, -190.0f, 1.0f};
  return CEm011Shl00::Create(&from, &to);
}

void BM_ShieldedFlyersAndConstructsFrame(benchmark::State& state) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  CGameMediator mediator;
  gAppli.mpGameContext = &mediator;
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -600.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  rigs::FlyerEnemyPackage flyerPackage;
  rigs::ConstructEnemyPackage constructPackage;
  int made = 0;
  for (int i = 0; i < kEach; ++i) {
    SEnemyCreateData record{};
    record.EnemyID = EM011_ENEMY_ID;
    record.AppearType = 2;
    record.Pos = FVECTOR{static_cast<float>(i % 5) * 150.0f - 300.0f, 100.0f, static_cast<float>(i / 5) * 150.0f, 1.0f};
    auto* flyer = static_cast<CEm011*>(CEm011::Create(&record, flyerPackage.bytes.data()));
    if (flyer == nullptr) break;
    flyer->mPackageSize = flyerPackage.Size();
    flyer->Setup();
    record.EnemyID = EM012_ENEMY_ID;
    record.AppearType = 0;
    record.Pos.z += 500.0f;
    auto* construct = static_cast<CEm012*>(CEm012::Create(&record, constructPackage.bytes.data()));
    if (construct == nullptr) break;
    construct->mPackageSize = constructPackage.Size();
    construct->Setup();
    made += 2;
  }
  std::vector<CWork*> shots(kEach, nullptr);
  for (int i = 0; i < kEach; ++i) shots[i] = Fire(i);
  if (made != 2 * kEach) {
    state.SkipWithError("not every enemy was made");
    return;
  }
  MoveAndDrawWorks(&look.view);  // the set-up frame
  EndGsFrame();

  int drawn = 0;
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    drawn = CountDrawRequests(ENEMY_WORK_LIST);
    for (int i = 0; i < kEach; ++i) {
      if (shots[i] == nullptr || shots[i]->IsGone()) shots[i] = Fire(i);
    }
    EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["enemies"] = made;
  state.counters["drawn"] = drawn;
  EndEffectWorks();
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_ShieldedFlyersAndConstructsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
