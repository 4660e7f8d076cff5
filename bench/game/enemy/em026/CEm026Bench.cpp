// Fifteen twin-blade pairs in one room: 15 pair controllers, 30 fighters, their 60 blades and one
// flying shot each (30 attack effects), made through the factory from a package held as the load
// control leaves it. The frame is the collision frame around the work lists' move, post-move and
// draw passes; the Gs_ frame is ended outside the measured time and nothing is rasterised. A shot
// that ended is fired again between frames (outside the measured time). The counters tell what
// lives: works and bones come from the game's small-object heap, and thirty fighters with their
// bones nearly fill it, so that the last blades and most shots are not made.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEnv.h"
#include "bench/GameContext.h"
#include "game/core/CAppli.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm026Shl00.h"
#include "game/enemy/em026/CEm026Shl01.h"
#include "game/enemy/em026/CEm027.h"
#include "game/world/CCollisionGame.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRef.h"
#include "rigs/TestView.h"
#include "rigs/TwinBladePackage.h"

namespace {

constexpr int16_t kChild = 900;
constexpr int kPairs = 15;
constexpr int kPairId = 45;

const SLoadOne* gTwinBladeLoad = nullptr;

template <class T>
int CountLive(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    n += dynamic_cast<T*>(w) != nullptr && !w->IsGone() ? 1 : 0;
  }
  return n;
}

void BM_Em026PairsFrame(benchmark::State& state) {
  bench::StartWorkFrame();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  // Every effect the fighters and their shells make loops for as long as its owner keeps it.
  if (!bench::RegisterLoopingEffects(kChild, {44, 588, 589, 655, 656, 660, 662, 663})) {
    state.SkipWithError("no effect heap");
    return;
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
  bench::CollisionContext game(FVECTOR{1600.0f, 0.0f, 2800.0f, 1.0f});
  rigs::TestView look(FVECTOR{1600.0f, 2500.0f, -2000.0f, 1.0f}, FVECTOR{1600.0f, 0.0f, 1200.0f, 1.0f});

  // The factory's pair code makes its fighters from the held package.
  rigs::TwinBladePackage package;
  gTwinBladeLoad = package.get();
  const SEnemyClassTable* gameClasses = CFactoryEnemy::SetClassTable(nullptr);
  SEnemyClassTable classes = *gameClasses;
  classes.createPairPart = [](SEnemyCreateData* record, void*, CEm027* controller, int slot, int side, int variant) {
    return CEm026::CreateFrom(record, gTwinBladeLoad, controller, slot, side, variant);
  };
  CFactoryEnemy::SetClassTable(&classes);
  std::vector<SEnemyCreateData> records(kPairs);
  for (int p = 0; p < kPairs; ++p) {
    records[p].EnemyID = kPairId;
    records[p].Pos = FVECTOR{static_cast<float>(p % 5) * 800.0f, 0.0f, static_cast<float>(p / 5) * 800.0f, 1.0f};
    CFactoryEnemy().Create(&records[p], package.get()->data);
  }
  auto frame = [&] { game.Frame(&look.view); };
  for (int i = 0; i < 3; ++i) {  // the set-ups of the controllers, the fighters and the blades
    frame();
    bench::EndGsFrame();
  }
  std::vector<CEm026*> fighters;
  for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* e = dynamic_cast<CEm026*>(w); e != nullptr && e->CWork::mStep[0] == 1) fighters.push_back(e);
  }
  if (fighters.size() != 2 * kPairs) {
    state.SkipWithError("the pairs were not made");
    CFactoryEnemy::SetClassTable(gameClasses);
    return;
  }
  // One shot in flight per fighter, fired again once it ends.
  std::vector<CWorkRef> shots(fighters.size());
  auto fire = [&] {
    for (size_t i = 0; i < fighters.size(); ++i) {
      if (shots[i].Get() != nullptr || fighters[i]->IsGone()) continue;
      const FVECTOR at{fighters[i]->mPos.x, 150.0f, fighters[i]->mPos.z, 1.0f};
      shots[i] = CWorkRef::Of(CEm026Shl01::Create(fighters[i]->mItems, fighters[i], 0, 0, &at, 0));
    }
  };
  fire();

  game.Measure(state, &look.view, fire);
  state.counters["controllers"] = CountLive<CEm027>(ENEMY_WORK_LIST);
  state.counters["fighters"] = CountLive<CEm026>(ENEMY_WORK_LIST);
  int blades = 0;
  int effects = 0;
  for (int list = 0; list < WORK_LIST_NUM; ++list) {
    blades += CountLive<CEm026Shl00>(list);
    effects += CountLive<CEm026Shl01>(list);
  }
  state.counters["blades"] = blades;
  state.counters["effects"] = effects;
  int volumes = 0;
  for (int i = 0; i < COLLISION_POOL_SIZE; ++i) volumes += game.collisionGame.GetPoolObject(i)->mState != 0 ? 1 : 0;
  state.counters["volumes"] = volumes;
  bench::EndEffectWorks();
  CFactoryEnemy::SetClassTable(gameClasses);
  gTwinBladeLoad = nullptr;
}
BENCHMARK(BM_Em026PairsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
