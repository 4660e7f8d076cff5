// A room of 30 simple enemies of the five classes (ids 0, 4, 8, 12 and 16 in turn), each made on
// the load group's package with its own controller, on a floor before the player. The frame is
// the collision frame around the move pass (AI, motions, character tables, collision), the
// post-move and the draw pass; the Gs_ frame is ended outside the measured time and nothing is
// rasterised. In the second room six of the thirty are always in their dismember death: one that
// is removed is made again, with its death started, outside the measured time.
// Each enemy takes four volumes of the collision frame's pool of 100 (its one-entry list item is
// padded to 16 bytes, four entries): the last enemies made get none, fall through the floor and
// leave the room; the "alive" counter says how many stood.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/CGameW.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/em000/CEm000.h"
#include "game/world/CCollisionGame.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "formats/CollisionWriter.h"
#include "rigs/FakePlayer.h"
#include "rigs/SimpleEnemyPackage.h"
#include "rigs/TestView.h"

namespace {

constexpr int kEnemies = 30;
constexpr int kDying = 6;
constexpr int kIds[5] = {0, 4, 8, 12, 16};

struct SimpleRoom {
  SimpleRoom() {
    bench::StartWorkFrame();
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    CEffectBase::InitHeapBlocks(EFFECT_HEAP_BLOCK, 0x400000);
    mediator.mpCollisionGame = &collisionGame;
    mediator.mpStage = &stage;
    mediator.mpEnemySetCtrl = &enemySets;
    mediator.mpGameW = &world;
    mediator.mNoShadow = 1;
    gAppli.mpGameContext = &mediator;
    stage.InitScenery();
    formats::GridSpec spec;
    spec.min[0] = spec.min[2] = -2500.0f;
    spec.min[1] = -500.0f;
    spec.count[0] = spec.count[2] = 10;
    // A floor of 250-unit tiles over the whole grid.
    for (int x = -2500; x < 2500; x += 250) {
      for (int z = -2500; z < 2500; z += 250) {
        for (const formats::PolySpec& poly : formats::FloorQuad(static_cast<float>(x), static_cast<float>(z),
                                                          static_cast<float>(x + 250), static_cast<float>(z + 250), 0.0f)) {
          spec.polygons.push_back(poly);
        }
      }
    }
    grid = formats::WriteCollisionGrid(spec);
    bound = stage.BindScenery(grid.data(), static_cast<uint32_t>(grid.size()));
    player = std::make_unique<rigs::FakePlayer>(0);
    player->mPos = FVECTOR{0.0f, 0.0f, 600.0f, 1.0f};
    mediator.mpPlayer[PL_MAIN] = player.get();
    package = std::make_unique<rigs::LoadedEnemyFile>(formats::PackageOfItems(formats::SimpleEnemyGroupItems()), 0);
    gMtRandom.SetSeed(1);
  }
  ~SimpleRoom() {
    bench::EndEffectWorks();
    player.reset();
    package.reset();
    gAppli.mpGameContext = nullptr;
  }
  CEm000* Make(int i) {
    const int kind = i % 5;
    SEnemyCreateData record{};
    record.EnemyID = static_cast<int8_t>(kIds[kind]);
    record.Pos = FVECTOR{static_cast<float>(i % 6) * 300.0f - 750.0f, 0.0f,
                         static_cast<float>(i / 6) * 300.0f - 800.0f, 1.0f};
    auto* enemy = static_cast<CEm000*>(CEm000::CreateFrom(kind, &record, package->get()));
    if (enemy == nullptr) return nullptr;
    enemySets.AddEnemy(enemy);
    enemy->Setup();  // as the factory does for these classes
    return enemy;
  }
  void Frame() {
    GraphResetOtLists();
    gVram.ResetTransferSlots();
    CView::SetCurrent(&look.view);
    enemySets.mPermitAttack.Update();
    collisionGame.BeginFrame();
    gWorkMove.Move();
    collisionGame.EndFrame();
    gWorkMove.PostMove();
    CView::SetCurrent(&look.view);
    CWorkTrans::DrawPass();
  }

  CGameMediator mediator;
  CCollisionGame collisionGame;
  CStage stage;
  CEnemySetCtrl enemySets;
  CGameW world;
  std::vector<uint8_t> grid;
  bool bound = false;
  std::unique_ptr<rigs::FakePlayer> player;
  std::unique_ptr<rigs::LoadedEnemyFile> package;
  rigs::TestView look{FVECTOR{0.0f, 300.0f, -1200.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f}};
};

void RunSimpleRoom(benchmark::State& state, int dying) {
  SimpleRoom room;
  if (!room.bound) {
    state.SkipWithError("the floor was refused");
    return;
  }
  std::vector<CEm000*> enemies(kEnemies, nullptr);
  for (int i = 0; i < kEnemies; ++i) {
    enemies[i] = room.Make(i);
    if (enemies[i] == nullptr) {
      state.SkipWithError("not every simple enemy was made");
      return;
    }
  }
  // Set-up frames: the set-up steps run and the appearances end.
  for (int f = 0; f < 10; ++f) {
    room.Frame();
    bench::EndGsFrame();
  }
  for (int i = 0; i < dying; ++i) enemies[i]->SetReaction(999, nullptr);
  int remade = 0;
  int drawn = 0;
  for (auto _ : state) {
    room.Frame();
    state.PauseTiming();
    drawn = bench::CountDrawRequests(ENEMY_WORK_LIST);
    bench::EndGsFrame();
    for (int i = 0; i < dying; ++i) {
      if (!enemies[i]->IsGone()) continue;
      enemies[i] = room.Make(i);
      if (enemies[i] == nullptr) {
        state.SkipWithError("a dying enemy could not be made again");
        break;
      }
      enemies[i]->SetReaction(999, nullptr);
      ++remade;
    }
    state.ResumeTiming();
  }
  int alive = 0;
  for (CEm000* enemy : enemies) alive += enemy->IsGone() ? 0 : 1;
  state.counters["alive"] = alive;
  state.counters["drawn"] = drawn;
  state.counters["remade"] = remade;
}

void BM_SimpleEnemiesFrame(benchmark::State& state) { RunSimpleRoom(state, 0); }
BENCHMARK(BM_SimpleEnemiesFrame)->Unit(benchmark::kMicrosecond);

void BM_SimpleEnemiesFrameWithDeaths(benchmark::State& state) { RunSimpleRoom(state, kDying); }
BENCHMARK(BM_SimpleEnemiesFrameWithDeaths)->Unit(benchmark::kMicrosecond);

}  // namespace
