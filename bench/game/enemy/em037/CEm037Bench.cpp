// The final boss in its second half at level rank 3: the boss, its orb, the three shot controllers
// with 60 live shots (20 of each kind), a thrown bomb and the blade cross, each frame the work
// lists' move, post-move and draw inside a collision frame that resolves their volumes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised. Before each frame the boss is held in its recovery and the shots' and bomb's lives
// and places are refreshed (a few stores each), so every frame does the same work.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/enemy/em037/CEm037Shl00.h"
#include "game/enemy/em037/CEm037Shl00Ctrl.h"
#include "game/enemy/em037/CEm037Shl01.h"
#include "game/enemy/em037/CEm037Shl01Ctrl.h"
#include "game/enemy/em037/CEm037Shl02.h"
#include "game/enemy/em037/CEm037Shl02Ctrl.h"
#include "game/enemy/em037/CEm037Shl04.h"
#include "game/enemy/em037/CEm037Shl07.h"
#include "game/world/CCollisionGame.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em037Package.h"
#include "rigs/TestView.h"

namespace {

void BM_Em037BossFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  bench::GameContext game(FVECTOR{3500.0f, 492.0f, 2800.0f, 1.0f});
  CCollisionGame collisionGame;
  game.mediator.mpCollisionGame = &collisionGame;
  rigs::TestView look(FVECTOR{3500.0f, 1500.0f, 1500.0f, 1.0f}, FVECTOR{3500.0f, 492.0f, 3500.0f, 1.0f});

  rigs::Em037Package package;
  SEnemyCreateData record{};
  record.EnemyID = EM037_ENEMY_ID;
  reinterpret_cast<uint8_t*>(&record)[40] = 2;
  reinterpret_cast<uint8_t*>(&record)[34] = 1;
  auto* boss = static_cast<CEm037*>(CEm037::CreateSized(&record, package.data(), package.Size()));
  if (boss == nullptr) {
    state.SkipWithError("no boss");
    return;
  }
  bench::MoveAndDrawWorks(&look.view);
  bench::EndGsFrame();
  if (boss->IsGone() || boss->Ball() == nullptr) {
    state.SkipWithError("the boss did not set up");
    return;
  }
  boss->mLevelRank = 3;
  boss->mSecondHalf = 1;
  const auto hold = [boss] {
    boss->mThinkNo = 119;
    boss->mActionNo = 43;
    boss->mTimer = 0.0f;
    boss->mThinkReq = 0;
  };
  hold();
  auto* c0 = CEm037Shl00Ctrl::Create(boss);
  auto* c1 = CEm037Shl01Ctrl::Create(boss);
  auto* c2 = CEm037Shl02Ctrl::Create(boss);
  std::vector<CEm037Shot*> shots;
  for (int i = 0; i < 20; ++i) {
    shots.push_back(CEm037Shl00::Create(boss, &boss->mBodyMatrix, static_cast<uint8_t>(i & 1), c0));
    shots.push_back(CEm037Shl01::Create(boss, &boss->mBodyMatrix, 0, -45.0f + 4.5f * i, c1, 0));
    FMATRIX m = boss->mBodyMatrix;
    m.m[3][1] = 700.0f;
    shots.push_back(CEm037Shl02::Create(boss, &m, i, 200.0f + 35.0f * i, c2));
  }
  auto* blade = CEm037Shl07::Create(boss, 10000.0f, -0.25f, 0.0f);
  FMATRIX bombAt = boss->mBodyMatrix;
  auto* bomb = CEm037Shl04::Create(boss, 0, &bombAt);
  bench::MoveAndDrawWorks(&look.view);
  bench::EndGsFrame();
  if (bomb == nullptr || blade == nullptr || c0 == nullptr || c1 == nullptr || c2 == nullptr) {
    state.SkipWithError("not every shell was made");
    return;
  }
  bomb->Launch();

  const FVECTOR bombStart{3500.0f, 900.0f, 3300.0f, 1.0f};
  int live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hold();
    for (CEm037ShotCtrl* c : {static_cast<CEm037ShotCtrl*>(c0), static_cast<CEm037ShotCtrl*>(c1),
                              static_cast<CEm037ShotCtrl*>(c2)}) {
      c->mSubStep = 1;
      c->mTimer = 1000.0f;
      c->mInterval = -1.0e9f;  // no new volleys: the count of shots stays at 60
    }
    for (CEm037Shot* s : shots) {
      s->mLife = 100.0f;
      s->mMatrix.m[3][1] = 700.0f;
      s->mMatrix.m[3][0] = 3500.0f + (s->mMatrix.m[3][0] - 3500.0f) * 0.5f;
      s->mMatrix.m[3][2] = 3500.0f + (s->mMatrix.m[3][2] - 3500.0f) * 0.5f;
    }
    bomb->mMatrix.m[3][0] = bombStart.x;
    bomb->mMatrix.m[3][1] = bombStart.y;
    bomb->mMatrix.m[3][2] = bombStart.z;
    bomb->mLife = 600.0f;
    bomb->mPushed = 0;
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    state.ResumeTiming();
    collisionGame.BeginFrame();
    bench::MoveAndDrawWorks(&look.view);
    collisionGame.EndFrame();
    state.PauseTiming();
    live = 0;
    for (CWork* w = gWorkMove.GetHead(EM037_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CEm037Shot*>(w) != nullptr && !w->IsGone()) ++live;
    }
    bench::EndGsFrame();
    state.ResumeTiming();
  }
  state.counters["shots"] = live;
  bench::EndEffectWorks();
}
BENCHMARK(BM_Em037BossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
