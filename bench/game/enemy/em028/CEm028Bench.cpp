// The seizing boss at its busiest: the boss with 16 satellites in formation, 10 wave beams gliding
// and 4 homing orbs in flight. The frame is the work lists' move, post-move and draw passes; the
// Gs_ frame is ended outside the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "game/enemy/em028/CEm028Shl02.h"
#include "game/enemy/em028/CEm028Shl07.h"
#include "high/effect/CPtclMgr.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em028Package.h"
#include "rigs/TestParticles.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;

void BM_SeizingBossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // The effects the satellites, beams and orbs keep alive.
  if (!bench::RegisterLoopingEffects(kChild, {361, 430, 801, 815, 51})) {
    state.SkipWithError("no effect heap");
    return;
  }
  rigs::InstallTestParticles(0);
  std::vector<uint8_t> particle = rigs::WriteTestParticle(rigs::TestParticleSpec{});
  for (int no : {203, 251, 235}) gPtclMgr.Entry(particle.data(), static_cast<uint32_t>(particle.size()), static_cast<int16_t>(no));

  bench::GameContext game(FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f});
  rigs::TestView look(FVECTOR{0.0f, 150.0f, -600.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f});

  rigs::Em028Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM028_ENEMY_ID;
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  auto* boss = static_cast<CEm028*>(CEm028::CreateSized(&record, package.bytes.data(), package.Size()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  bench::MoveAndDrawWorks(&look.view);  // the boss's set-up
  boss->mLevelClass = 2;                // 16 satellites at every phase
  boss->RefillSatellites();
  boss->StartAction(25);
  boss->CWork::mStep[2] = 1;  // past its entry: no wave of its own
  boss->mRefillWait = 1.0e9f;
  for (int n = 0; n < 10; ++n) CEm028Shl07::Create(boss, nullptr, n % 2, n / 2, 0, 1000.0f);
  const FVECTOR cast{0.0f, 150.0f, 100.0f, 1.0f};
  std::vector<CEm028Shl02*> orbs;
  for (int n = 0; n < 4; ++n) orbs.push_back(CEm028Shl02::Create(boss, &cast, 0.0f));
  bench::MoveAndDrawWorks(&look.view);
  bench::EndGsFrame();

  for (auto _ : state) {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    // Hold the scene as it is: the boss in its wave action, the beams waiting for the flash.
    boss->StartAction(25);
    boss->CWork::mStep[2] = 1;
    for (CEm028Shl02* orb : orbs) {
      orb->mPos = cast;
      orb->mLife = 360.0f;
    }
    bench::MoveAndDrawWorks(&look.view);
    state.PauseTiming();
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  int shells = 0;
  for (CWork* w = gWorkMove.GetHead(EM028_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) shells += !w->IsGone();
  state.counters["satellites"] = boss->LiveSatellites();
  state.counters["shells"] = shells;
  bench::EndEffectWorks();
}
BENCHMARK(BM_SeizingBossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
