// A room of the spawners and enemies 24 and 25 (ten of each, every spawner with its carried part
// and three spawn shells in flight) with the boss, and the boss alone. The enemies' AI objects
// stand them still on their motions; the frame is the work lists' move, post-move and draw passes;
// the Gs_ frame is ended outside the measured time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEnv.h"
#include "bench/game/enemy/EnemyRoomBench.h"
#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/enemy/com/ICom.h"
#include "game/enemy/em005/CEm005.h"
#include "game/enemy/em005/CEm005Shl00.h"
#include "game/enemy/em006/CEm006.h"
#include "game/enemy/em007/CEm007.h"
#include "game/enemy/em008/CEm008.h"
#include "low/GraphCVram.h"
#include "low/GraphPacket.h"
#include "rigs/BodyEnemyPackage.h"
#include "rigs/TestView.h"

namespace {

// Two benchmarks share the Room fixture, which points the global game context at its own mediator
// and undoes that when it goes out of scope. Enemies come from their CreateFrom factories and pass
// through Stand, which sets them up, places them and swaps in a bench com. Frames then times the
// work passes. Each benchmark checks that its enemies were made before it calls Frames, so an
// incomplete room reports an error instead of a time.
constexpr int kEachKind = 10;

struct Room {
  Room() : look(FVECTOR{0.0f, 300.0f, -900.0f, 1.0f}, FVECTOR{0.0f, 100.0f, 0.0f, 1.0f}) {
    bench::StartWorkFrame();
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    mediator.mNoShadow = 1;
    gAppli.mpGameContext = &mediator;
  }
  // The destructor body runs before the members are destroyed, so the works are ended while the
  // mediator and the coms that enemies point to still exist.
  ~Room() {
    bench::EndEffectWorks();
    gAppli.mpGameContext = nullptr;
  }
  // Accepts the factory's result directly, null included, and returns null if the enemy is gone
  // after Setup, so callers can count successes by testing the result. The position and com are
  // assigned after Setup and so replace whatever it left there.
  CNonPlayerDeath* Stand(CNonPlayer* made, float x, float z) {
    auto* enemy = static_cast<CNonPlayerDeath*>(made);
    if (enemy == nullptr) return nullptr;
    enemy->Setup();
    if (enemy->IsGone()) return nullptr;
    enemy->mPos = FVECTOR{x, 0.0f, z, 1.0f};
    // The vector owns the com and the enemy gets a raw pointer. Holding it by unique_ptr keeps its
    // address fixed when the vector grows.
    coms.push_back(std::make_unique<bench::GroundCom>(enemy));
    enemy->mpCom = coms.back().get();
    return enemy;
  }
  void Frames(benchmark::State& state) {
    int drawn = 0;
    for (auto _ : state) {
      GraphResetOtLists();
      gVram.ResetTransferSlots();
      bench::MoveAndDrawWorks(&look.view);
      state.PauseTiming();
      // The requests are counted before the Gs frame is ended. The value is overwritten each time,
      // so the counter shows the last frame only.
      drawn = bench::CountDrawRequests(ENEMY_WORK_LIST);
      bench::EndGsFrame();
      state.ResumeTiming();
    }
    state.counters["drawn"] = drawn;
  }

  CGameMediator mediator;
  rigs::TestView look;
  std::vector<std::unique_ptr<bench::GroundCom>> coms;
};

SEnemyCreateData Record(int id) {
  SEnemyCreateData record{};
  record.EnemyID = static_cast<int8_t>(id);
  // Only a starting value: Stand moves the enemy to its real place.
  record.Pos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  return record;
}

void BM_SpawnersEnemiesAndBossFrame(benchmark::State& state) {
  Room room;
  rigs::BodyEnemyPackage spawner(5);
  rigs::BodyEnemyPackage enemy24(6);
  rigs::BodyEnemyPackage enemy25(7);
  rigs::BossPackage boss;
  int made = 0;
  int shells = 0;
  for (int i = 0; i < kEachKind; ++i) {
    // Columns are 150 apart, from -700 for i = 0 to 650 for i = 9; the three kinds stand in rows
    // at z = 0, 300 and 600.
    const float x = static_cast<float>(i) * 150.0f - 700.0f;
    SEnemyCreateData r20 = Record(20);
    if (auto* e = static_cast<CEm005*>(room.Stand(CEm005::CreateFrom(&r20, spawner.get()), x, 0.0f))) {
      ++made;
      // The three motions are set one after another, and the check below expects three filled
      // shell slots per spawner as a result.
      for (int type = 1000; type <= 1002; ++type) e->SetMotionA(type);
      for (int k = 0; k < EM005_SHELLS; ++k) shells += e->Shell(k) != nullptr ? 1 : 0;
    }
    SEnemyCreateData r24 = Record(24);
    made += room.Stand(CEm006::CreateFrom(&r24, enemy24.get()), x, 300.0f) != nullptr ? 1 : 0;
    SEnemyCreateData r25 = Record(25);
    made += room.Stand(CEm007::CreateFrom(&r25, enemy25.get()), x, 600.0f) != nullptr ? 1 : 0;
  }
  SEnemyCreateData r26 = Record(26);
  made += room.Stand(CEm008::CreateFrom(&r26, boss.get()), 0.0f, 1000.0f) != nullptr ? 1 : 0;
  // With ten of each kind this asks for 3 * 10 + 1 = 31 enemies and 3 * 10 = 30 shells.
  if (made != 3 * kEachKind + 1 || shells != 3 * kEachKind) {
    state.SkipWithError("not every enemy or shell was made");
    return;
  }
  room.Frames(state);
  state.counters["enemies"] = made;
  state.counters["shells"] = shells;
}
BENCHMARK(BM_SpawnersEnemiesAndBossFrame)->Unit(benchmark::kMicrosecond);

void BM_BossFrame(benchmark::State& state) {
  Room room;
  rigs::BossPackage boss;
  SEnemyCreateData r26 = Record(26);
  if (room.Stand(CEm008::CreateFrom(&r26, boss.get()), 0.0f, 300.0f) == nullptr) {
    state.SkipWithError("the boss was not made");
    return;
  }
  room.Frames(state);
}
BENCHMARK(BM_BossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
