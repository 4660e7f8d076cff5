// The chained boss's frame at its busiest: the boss in its spray (the free attack volumes live),
// 23 rocks lying on the floor, a fireball in flight and four fragments, before a bare character
// 1250 away. The frame is the work lists' move, post-move and draw passes; the Gs_ frame is ended
// outside the measured time and nothing is rasterised. The shells are held in their states
// between frames (outside the measured time) so that every frame carries the same load.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em025/CEm025.h"
#include "game/enemy/em025/CEm025Shl00.h"
#include "game/enemy/em025/CEm025Shl01.h"
#include "game/enemy/em025/CEm025Shl02.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionGame.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/Em025Package.h"
#include "rigs/TestView.h"

namespace {

using namespace bench;

constexpr int kRocks = 23;
constexpr int kFragments = 4;
constexpr int16_t kChild = 900;

void BM_Em025Frame(benchmark::State& state) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // Every effect the boss and its shells make loops for as long as its owner keeps it.
  if (!RegisterLoopingEffects(kChild, {6, 48, 72, 89, 97, 101, 117, 126, 127, 128, 171, 237, 166, 115})) {
    state.SkipWithError("no effect heap");
    return;
  }
  CCollisionGame collisionGame;
  CGameMediator mediator;
  mediator.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &mediator;
  mediator.mNoShadow = 1;
  auto player = std::make_unique<CPlTavre>();
  player->mPos = FVECTOR{2500.0f, 0.0f, 2000.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
  rigs::TestView look(FVECTOR{2500.0f, 1500.0f, 500.0f, 1.0f}, FVECTOR{2500.0f, 500.0f, 3250.0f, 1.0f});

  std::vector<uint8_t> package = rigs::Em025Items(rigs::Em025FightSpec());
  PackageFixUp(package.data(), static_cast<uint32_t>(package.size()));
  SEnemyCreateData record{};
  record.EnemyID = EM025_ENEMY_ID;
  auto* boss = static_cast<CEm025*>(
      CEm025::CreateSized(&record, package.data(), static_cast<uint32_t>(package.size())));
  if (boss == nullptr) {
    state.SkipWithError("the boss was not made");
    return;
  }
  MoveAndDrawWorks(&look.view);  // the set-up frame
  EndGsFrame();
  if (boss->CWork::mStep[0] != 1) {
    state.SkipWithError("the boss refused its package");
    return;
  }

  // Rocks that lie for good, a fireball that flies for good, fragments that climb.
  std::vector<SEm025RainRow> rows(kRocks);
  for (int i = 0; i < kRocks; ++i) rows[i] = SEm025RainRow{0.0f, 1000.0f, 1.5f, 1.0e9f, 1.2f};
  // The shells may end in the frames below: they are held as checked references.
  std::vector<TWorkRef<CEm025Shl01>> rocks;
  for (int i = 0; i < kRocks; ++i) rocks.push_back(CEm025Shl01::Create(boss, &rows[i], i));
  const TWorkRef<CEm025Shl00> ball = CEm025Shl00::Create(boss, 0);
  const SEm025FlightEntry entry{0.0f, 0.0f, 1.0f, 0.0f};
  std::vector<TWorkRef<CEm025Shl02>> fragments;
  auto frame = [&] {
    collisionGame.BeginFrame();
    MoveAndDrawWorks(&look.view);
    collisionGame.EndFrame();
  };
  for (int i = 0; i < 400; ++i) {  // the rocks land, the fireball launches
    frame();
    EndGsFrame();
  }
  // Four fragments of the flying fireball, climbing.
  if (CEm025Shl00* flying = ball.Get()) {
    flying->mMatrix[3][1] = 5000.0f;
    for (int i = 0; i < kFragments; ++i) fragments.push_back(CEm025Shl02::Create(flying, &entry));
  }
  // The spray's eight volumes, held live.
  boss->StartAction(EM025_ACT_SPRAY_A);
  for (int i = 0; i < 8; ++i) {
    const FMATRIX* follow = &boss->mVolume[i];
    boss->mFreeCollision[0].SetCollision(0, -1, &follow, 1);
  }
  auto hold = [&] {
    boss->mWaitTimer = 1.0e9f;
    boss->CWork::mStep[1] = EM025_ACT_SPRAY_A;
    if (boss->mBodyTbl.IsEnd()) boss->SetMotionAll(50);
    boss->mSprayOn = 1;
    for (FMATRIX& m : boss->mVolume) m = boss->mBodyMtx;  // the drift starts again
    if (CEm025Shl00* flying = ball.Get()) {
      flying->mFlightTime = 300.0f;
      flying->mMatrix[3][1] = 5000.0f;
      flying->mMatrix[3][2] = 3000.0f;
    }
    for (const TWorkRef<CEm025Shl02>& fragment : fragments) {
      CEm025Shl02* f = fragment.Get();
      if (f == nullptr) continue;
      f->mLife = 60.0f;
      f->mMatrix[3][1] = 5000.0f;
    }
  };

  int live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hold();
    state.ResumeTiming();
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    frame();
    state.PauseTiming();
    EndGsFrame();
    state.ResumeTiming();
  }
  for (const TWorkRef<CEm025Shl01>& r : rocks) live += r.Get() != nullptr ? 1 : 0;
  state.counters["rocks"] = live;
  state.counters["fireball"] = ball.Get() != nullptr ? 1 : 0;
  int fragmentsLive = 0;
  for (const TWorkRef<CEm025Shl02>& f : fragments) fragmentsLive += f.Get() != nullptr ? 1 : 0;
  state.counters["fragments"] = fragmentsLive;
  state.counters["volumes"] = boss->mFreeCollision[0].GetActiveCount();
  EndEffectWorks();
  mediator.mpPlayer[PL_MAIN] = nullptr;
  gAppli.mpGameContext = nullptr;
}
BENCHMARK(BM_Em025Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
