// The light-station boss in its arena: the boss, its seven stations and four shells (a thrown
// object, a spit, an eruption and a shock column) in one frame of the work lists' move, post-move
// and draw passes; the Gs_ frame is ended outside the measured time.
#include <benchmark/benchmark.h>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em031Package.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;

class BenchStation : public CStageSetVurazed {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

void BM_LightStationBossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!bench::RegisterLoopingEffects(kChild, {131, 895, 865, 413, 414, 744, 657})) {
    state.SkipWithError("no effect heap");
    return;
  }
  bench::GameContext game(FVECTOR{2500.0f, 0.0f, 1900.0f, 1.0f});
  rigs::TestView look(FVECTOR{2500.0f, 300.0f, 1500.0f, 1.0f}, FVECTOR{2500.0f, 100.0f, 2500.0f, 1.0f});
  for (int i = 0; i < EM031_STATIONS; ++i) {
    BenchStation* station = CWork::Create<BenchStation>(STAGE_SET_WORK_LIST, 1);
    station->mNo = i;
    station->mLit = static_cast<uint8_t>(i & 1);
    station->Register();
  }
  rigs::Em031Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM031_ENEMY_ID;
  record.Pos = FVECTOR{2500.0f, 0.0f, 2000.0f, 1.0f};
  auto* boss = static_cast<CEm031*>(CEm031::CreateFrom(&record, package.get()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  bench::MoveAndDrawWorks(&look.view);  // the set-up
  const FVECTOR at{2500.0f, 180.0f, 2100.0f, 1.0f};
  // Held by reference: a shell that meets something ends, and its memory goes with it.
  const CWorkRef shells[4] = {CWorkRef::Of(CEm031Shl00::Create(boss, EM031_SHELL_THROW, 0, at)),
                              CWorkRef::Of(CEm031Shl00::Create(boss, EM031_SHELL_SPIT, 0, at)),
                              CWorkRef::Of(CEm031Shl00::CreateAt(boss, 2)),
                              CWorkRef::Of(CEm031Shl00::Create(boss, EM031_SHELL_COLUMN, 0, at))};
  bench::MoveAndDrawWorks(&look.view);
  bench::EndGsFrame();

  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    // Hold the scene: the boss idle and ready to think, the shells in flight and bursting.
    boss->ChangeAction(EM031_ACT_IDLE);
    boss->mThinkTimer = 1000.0f;
    boss->mPos = record.Pos;
    for (const CWorkRef& ref : shells) {
      auto* shell = static_cast<CEm031Shl00*>(ref.Get());
      if (shell == nullptr) continue;
      shell->mPos = at;
      shell->mTimer = 40.0f;
    }
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int live = 0;
  for (CWork* w = gWorkMove.GetHead(EM031_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) live += !w->IsGone();
  state.counters["shells"] = live;
  bench::EndEffectWorks();
}
BENCHMARK(BM_LightStationBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
