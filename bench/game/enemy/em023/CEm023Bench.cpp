// The segmented boss at its busiest: the head travelling its path with eight segments, every shell
// list full (16 homing orbs, 8 falling columns, 8 sweeping beams, 16 lightning bolts), a spat ball
// charging and five floor waves running. The frame is the collision frame around the work lists'
// move, post-move and draw passes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised. Between frames (outside the measured time) every shell's life is topped up and any
// that ended is made again, so that every frame carries the same load.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/em023/CEm023Shl00.h"
#include "game/enemy/em023/CEm023Shl01.h"
#include "game/enemy/em023/CEm023Shl02.h"
#include "game/enemy/em023/CEm023Shl03.h"
#include "game/enemy/em023/CEm023Shl04.h"
#include "game/enemy/em023/CEm023Shl05.h"
#include "high/work/CWorkMove.h"
#include "rigs/Em023Package.h"
#include "rigs/TestView.h"

namespace {

constexpr int16_t kChild = 900;
constexpr int kWaves = 5;
constexpr float kLong = 1.0e6f;

// Every list of the boss filled to its capacity; the ball and the waves made when gone.
struct Em023Load {
  CEm023* boss = nullptr;
  CWorkRef ball;
  CWorkRef waves[kWaves];
  FMATRIX waveStart;

  void Fill() {
    const int bodies = boss->mBodyNum;
    for (int i = boss->mShlNum[EM023_LIST_SHL00]; i < boss->mShlMax[EM023_LIST_SHL00]; ++i) {
      boss->EntryShl00(CEm023Shl00::Create(i % bodies, i / bodies % 2, boss, 1.0f, 30.0f, kLong, 0, 0));
    }
    for (int i = boss->mShlNum[EM023_LIST_SHL01]; i < boss->mShlMax[EM023_LIST_SHL01]; ++i) {
      boss->EntryShl01(CEm023Shl01::Create(i % bodies, i % 2, boss, 30.0f, kLong, 0, 0));
    }
    for (int i = boss->mShlNum[EM023_LIST_SHL02]; i < boss->mShlMax[EM023_LIST_SHL02]; ++i) {
      boss->EntryShl02(CEm023Shl02::Create(i / 2 * 2 % bodies, boss, 0, 0));
    }
    for (int i = boss->mShlNum[EM023_LIST_SHL05]; i < boss->mShlMax[EM023_LIST_SHL05]; ++i) {
      boss->EntryShl05(CEm023Shl05::Create(i % bodies, boss, 0, 0));
    }
    if (ball.Get() == nullptr) ball = CWorkRef::Of(CEm023Shl03::Create(boss, kLong, 0.0f, 0.5f, 0, 0));
    for (int w = 0; w < kWaves; ++w) {
      if (waves[w].Get() == nullptr) waves[w] = CWorkRef::Of(CEm023Shl04::Create(w - 2, boss, &waveStart, 0, 0));
    }
  }
  // Every shell's life and the ball's charge kept long.
  static void Hold() {
    for (CWork* w = gWorkMove.GetHead(EM023_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* shell = dynamic_cast<CEm023Shell*>(w); shell != nullptr && !shell->IsGone()) {
        shell->mLifetime = kLong;
      }
    }
  }
  static int Live() {
    int n = 0;
    for (CWork* w = gWorkMove.GetHead(EM023_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) n += !w->IsGone();
    return n;
  }
};

void BM_Em023Frame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // Every effect the head, the segments and the shells make loops for as long as its owner keeps it.
  if (!bench::RegisterLoopingEffects(kChild, {444, 445, 826, 827, 828, 908, 926, 960, 1477})) {
    state.SkipWithError("no effect heap");
    return;
  }
  bench::CollisionContext game(FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f});
  rigs::TestView look(FVECTOR{3500.0f, 2500.0f, -3000.0f, 1.0f}, FVECTOR{3500.0f, 0.0f, 0.0f, 1.0f});

  rigs::Em023Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM023_ENEMY_ID;
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  const uint8_t segments = 9;  // eight segments
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + 44, &segments, 1);
  CEm023* boss = CEm023::CreateSized(&record, package.data(), package.Size());
  if (boss == nullptr) {
    state.SkipWithError("the boss was not made");
    return;
  }
  auto frame = [&] { game.Frame(&look.view); };
  frame();  // the set-ups
  bench::EndGsFrame();
  if (boss->CWork::mStep[0] != 1 || boss->mBodyNum != 8) {
    state.SkipWithError("the boss refused its package");
    return;
  }
  for (int i = 0; i < 30; ++i) {  // the row spreads out along its path
    frame();
    bench::EndGsFrame();
  }
  Em023Load load;
  load.boss = boss;
  Vu0UnitMatrix(&load.waveStart);
  load.Fill();

  game.Measure(state, &look.view, [&] {
    load.Fill();
    Em023Load::Hold();
  });
  int segmentsLive = 0;
  for (int s = 0; s < boss->mBodyNum; ++s) segmentsLive += boss->mBody[s].Get() != nullptr;
  state.counters["segments"] = segmentsLive;
  state.counters["shells"] = Em023Load::Live();
  state.counters["listed"] = boss->mShlNum[EM023_LIST_SHL00] + boss->mShlNum[EM023_LIST_SHL01] +
                             boss->mShlNum[EM023_LIST_SHL02] + boss->mShlNum[EM023_LIST_SHL05];
  bench::EndEffectWorks();
}
BENCHMARK(BM_Em023Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
