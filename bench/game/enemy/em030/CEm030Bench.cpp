// The pendulum-weight boss at its busiest: the boss with five weights standing on their 8-point
// chains and 16 homing shells in flight. The frame is the work lists' move, post-move and draw
// passes; the Gs_ frame is ended outside the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em030/CEm030Shl00.h"
#include "game/enemy/em030/CEm030Shl01.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em030Package.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;

void BM_PendulumBossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // The effects the boss, its shells and weights keep alive.
  if (!bench::RegisterLoopingEffects(kChild, {856, 190, 322, 442, 28, 732})) {
    state.SkipWithError("no effect heap");
    return;
  }
  // In the boss's own room the weights land and stand.
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM030_ROOM_A);
  bench::GameContext game(FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f});
  rigs::TestView look(FVECTOR{0.0f, 300.0f, -1500.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  rigs::Em030Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM030_ENEMY_ID;
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  auto* boss = static_cast<CEm030*>(CEm030::Create(&record, package.bytes.data()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  boss->mPackageSize = package.Size();
  bench::MoveAndDrawWorks(&look.view);  // the boss's set-up
  boss->mLevel = 3;                     // five usable weight slots
  for (int type = 0; type < 5; ++type) boss->SummonWeight(type % 3);
  std::vector<CEm030Shl00*> shells;
  for (int n = 0; n < 16; ++n) {
    if (CEm030Shl00* s = CEm030Shl00::Create(boss->GetBone(0), n, boss)) shells.push_back(s);
  }
  // The weights fall and stand; the shells set up and are released.
  for (int f = 0; f < 100; ++f) {
    bench::MoveAndDrawWorks(&look.view);
    bench::EndGsFrame();
  }
  int standing = 0;
  for (CEm030Shl01* w : boss->mpWeights) standing += w != nullptr && w->State() == EM030_WEIGHT_STAND;

  const FVECTOR start{0.0f, 200.0f, 300.0f, 1.0f};
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    // Hold the scene as it is: every shell in flight toward the player.
    for (CEm030Shl00* s : shells) {
      if (s->IsGone()) continue;
      s->mPos = start;
      s->mLife = 120.0f;
    }
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int flying = 0;
  for (CEm030Shl00* s : shells) flying += !s->IsGone() && s->Step() == EM030_SHELL_FLIGHT;
  state.counters["weights"] = standing;
  state.counters["shells"] = flying;
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  bench::EndEffectWorks();
}
BENCHMARK(BM_PendulumBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
