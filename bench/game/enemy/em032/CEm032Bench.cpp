// The swarm boss's frame at its busiest: the boss dived with its swarm on, 16 minions in
// formation, 7 chains drifting and 5 pieces of rubble in the air, before a bare character. The
// frame is the work lists' move, post-move and draw passes; the Gs_ frame is ended outside the
// measured time and nothing is rasterised. The shells and minions are held in their states
// between frames (outside the measured time) so that every frame carries the same load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em032/CEm032Shl00.h"
#include "game/enemy/em032/CEm032Shl01.h"
#include "game/enemy/em033/CEm033.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionGame.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CGeneratorMgr.h"
#include "high/work/CWorkMove.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/EffectRecordWriter.h"
#include "rigs/Em032Package.h"
#include "rigs/TestView.h"

namespace {

using namespace bench;

constexpr int kMinions = 16;
constexpr int kChains = 7;
constexpr int kRubble = 5;
constexpr int16_t kChild = 900;

template <class T>
int Live(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    n += dynamic_cast<T*>(w) != nullptr && !w->IsGone() ? 1 : 0;
  }
  return n;
}

void BM_Em032Frame(benchmark::State& state) {
  StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  if (!RegisterLoopingEffects(kChild, {118, 220, 302, 326, 472, 572, 919})) {
    state.SkipWithError("no effect heap");
    return;
  }
  // The rubble's particle effect and the chains' generator, looping for as long as they are kept.
  static formats::EffectRecord rubbleEffect;
  rubbleEffect = formats::EffectRecord();
  rubbleEffect.Loop(true);
  gEffectMgr.Register(rubbleEffect.bytes.data(), 532, 472);
  formats::GeneratorSpec generator;
  generator.life = 1 << 30;
  static std::vector<uint8_t> chainEffect;
  chainEffect = formats::WriteGenerator(generator);
  gGeneratorMgr.Register(chainEffect.data(), static_cast<uint32_t>(chainEffect.size()), 118);
  CCollisionGame collisionGame;
  CGameMediator mediator;
  mediator.mpCollisionGame = &collisionGame;
  gAppli.mpGameContext = &mediator;
  mediator.mNoShadow = 1;
  auto player = std::make_unique<CPlTavre>();
  player->mPos = FVECTOR{2500.0f, -50.0f, 2000.0f, 1.0f};
  mediator.mpPlayer[PL_MAIN] = player.get();
  rigs::TestView look(FVECTOR{2500.0f, 1500.0f, 500.0f, 1.0f}, FVECTOR{2500.0f, 0.0f, 2500.0f, 1.0f});

  std::vector<uint8_t> package = rigs::Em032Items();
  PackageFixUp(package.data(), static_cast<uint32_t>(package.size()));
  CEmItems items;
  items.Bind(package.data(), static_cast<uint32_t>(package.size()));
  SEnemyCreateData record{};
  record.EnemyID = EM032_ENEMY_ID;
  auto* boss = static_cast<CEm032*>(CEm032::CreateWith(&record, items));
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
  // Dived: the summoning over, the swarm on.
  boss->mPos = FVECTOR{2500.0f, -50.0f, 2500.0f, 1.0f};
  boss->ChangeAction(EM032_ACT_DIVE);
  boss->CWork::mStep[1] = 2;
  boss->mHidden = 1;
  for (int i = 0; i < kMinions; ++i) boss->SpawnChild();
  const FMATRIX* hand = boss->EntryMatrix(14);
  FMATRIX high;
  Vu0UnitMatrix(&high);
  high.m[3][1] = 2000.0f;
  auto frame = [&] {
    collisionGame.BeginFrame();
    MoveAndDrawWorks(&look.view);
    collisionGame.EndFrame();
  };
  auto hold = [&] {
    boss->mActionTimer = 1.0e9f;
    boss->mSwarmOn = 1;
    boss->mSwarmTimer = 1.0e9f;
    boss->mCommandTimer = 1.0e9f;
    boss->mSwarmCommand = 0;
    if (Live<CEm032Shl01>(EM032_SHELL_WORK_LIST) == 0 && hand != nullptr) {
      CEm032Shl01::CreateN(boss, hand, kChains, &boss->mItems);
    }
    for (CWork* w = gWorkMove.GetHead(EM032_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* chain = dynamic_cast<CEm032Shl01*>(w)) chain->mOutTime = 1.0e9f;
      if (auto* rubble = dynamic_cast<CEm032Shl00*>(w)) {
        rubble->mPos.y = 2000.0f;
        rubble->mLife = 360.0f;
      }
    }
    if (Live<CEm032Shl00>(EM032_SHELL_WORK_LIST) == 0) CEm032Shl00::CreateN(&high, kRubble);
  };
  for (int i = 0; i < 120; ++i) {  // the minions rise and take formation, the chains go out
    hold();
    frame();
    EndGsFrame();
  }
  int minions = kMinions;
  int chains = kChains;
  int rubble = kRubble;
  for (auto _ : state) {
    state.PauseTiming();
    hold();
    state.ResumeTiming();
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    frame();
    state.PauseTiming();
    EndGsFrame();
    // What the measured frame carried, at its least.
    minions = std::min(minions, Live<CEm033>(ENEMY_WORK_LIST));
    chains = std::min(chains, Live<CEm032Shl01>(EM032_SHELL_WORK_LIST));
    rubble = std::min(rubble, Live<CEm032Shl00>(EM032_SHELL_WORK_LIST));
    state.ResumeTiming();
  }
  state.counters["minions"] = minions;
  state.counters["chains"] = chains;
  state.counters["rubble"] = rubble;
  EndEffectWorks();
  mediator.mpPlayer[PL_MAIN] = nullptr;
  gAppli.mpGameContext = nullptr;
}

}  // namespace

BENCHMARK(BM_Em032Frame)->Unit(benchmark::kMillisecond);
