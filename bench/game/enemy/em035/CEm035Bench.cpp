// The swordsman boss at its busiest: the boss with its six ring swords in flight, twelve summoned
// swords striking and its thrown sword homing on the player. The frame is the work lists' move,
// post-move and draw passes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl00.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "game/enemy/em035/CEm035Shl02.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em035Package.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;

void BM_SwordsmanBossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!bench::RegisterLoopingEffects(kChild, {456, 809, 842, 843, 811, 824, 841})) {
    state.SkipWithError("no effect heap");
    return;
  }
  bench::GameContext game(FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f});
  rigs::TestView look(FVECTOR{0.0f, 300.0f, -1500.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  rigs::Em035Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM035_ENEMY_ID;
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  record.Param[0] = 2;
  auto* boss = static_cast<CEm035*>(CEm035::CreateSized(&record, package.bytes.data(), package.Size()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  bench::MoveAndDrawWorks(&look.view);  // the boss's set-up
  std::vector<CEm035Shl02*> rings;
  for (int i = 0; i < EM035_RING_SWORDS; ++i) {
    if (CEm035Shl02* s = CEm035Shl02::Create(boss, 0, i)) rings.push_back(s);
  }
  std::vector<CEm035Shl01*> phantoms;
  for (int i = 0; i < 12; ++i) {
    const FVECTOR point{static_cast<float>(i * 80 - 440), 100.0f, 1200.0f, 1.0f};
    if (CEm035Shl01* s = CEm035Shl01::Create(point, FVECTOR{0.0f, 0.0f, 1.0f, 0.0f}, static_cast<uint8_t>(i & 1))) {
      phantoms.push_back(s);
    }
  }
  CEm035Shl00* thrown = CEm035Shl00::Create(FVECTOR{0.0f, 150.0f, 100.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 20.0f, 1.0f}, boss);
  boss->mThrownSword = thrown;
  bench::MoveAndDrawWorks(&look.view);  // the swords' set-up
  bench::EndGsFrame();
  // Every ring sword in its flight.
  for (CEm035Shl02* s : rings) {
    s->mFormation = EM035_RING_FAN;
    s->mSubStep = 3;
    s->mVisible = 1;
  }

  const FVECTOR ringStart{0.0f, 300.0f, 0.0f, 1.0f};
  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    // Hold the scene as it is: the rings fly, the summoned swords strike, the thrown one homes.
    boss->mHitStop = 0.0f;
    for (CEm035Shl02* s : rings) {
      s->mPos = ringStart;
      s->mTimer = EM035_RING_FLIGHT;
      s->mMove.velocity = FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
    }
    for (CEm035Shl01* s : phantoms) {
      s->mStep[0] = 2;
      s->mTimer = EM035_PHANTOM_STRIKE;
    }
    if (thrown != nullptr) {
      thrown->mStep[0] = EM035_THROWN_HOMING;
      thrown->mPos = FVECTOR{0.0f, 150.0f, 100.0f, 1.0f};
      thrown->mMove.homingTime = EM035_THROWN_FLIGHT;
    }
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int flying = 0;
  for (CEm035Shl02* s : rings) flying += !s->IsGone() && s->mStep[0] == 1 && s->mSubStep == 3;
  int striking = 0;
  for (CEm035Shl01* s : phantoms) striking += !s->IsGone() && s->mStep[0] == 2;
  state.counters["rings"] = flying;
  state.counters["phantoms"] = striking;
  state.counters["thrown"] = thrown != nullptr && !thrown->IsGone() && thrown->mStep[0] == EM035_THROWN_HOMING;
  bench::EndEffectWorks();
}
BENCHMARK(BM_SwordsmanBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
