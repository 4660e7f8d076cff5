// The nearest live enemy to a point, over a room's live list: 30 enemies (a crowded room) and the
// list's full 256, spread over a 2,000-unit square; the query points walk the square so that the
// answer changes. A frame of 30 queries (every enemy of a room asking once) is measured beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CNonPlayer.h"
#include "high/work/CMtRandom.h"

namespace {

class BenchEnemy : public CNonPlayer {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

struct Room {
  explicit Room(int count) {
    CMtRandom random;
    random.SetSeed(7);
    for (int i = 0; i < count; ++i) {
      enemies.push_back(std::make_unique<BenchEnemy>());
      enemies.back()->mPos = FVECTOR{random.GetFloat() * 2000.0f - 1000.0f, 0.0f, random.GetFloat() * 2000.0f - 1000.0f, 1.0f};
      sets.AddEnemy(enemies.back().get());
    }
    for (int i = 0; i < 64; ++i) {
      points.push_back(FVECTOR{random.GetFloat() * 2000.0f - 1000.0f, 0.0f, random.GetFloat() * 2000.0f - 1000.0f, 1.0f});
    }
  }
  ~Room() {
    for (auto& enemy : enemies) sets.RemoveEnemy(enemy.get());
  }

  CEnemySetCtrl sets;
  std::vector<std::unique_ptr<BenchEnemy>> enemies;
  std::vector<FVECTOR> points;
};

void BM_GetNearEnemy(benchmark::State& state) {
  Room room(static_cast<int>(state.range(0)));
  size_t next = 0;
  int found = 0;
  for (auto _ : state) {
    CNonPlayer* near = room.sets.GetNearEnemy(&room.points[next], 500.0f);
    benchmark::DoNotOptimize(near);
    found += near != nullptr;
    next = (next + 1) % room.points.size();
  }
  state.counters["found %"] = benchmark::Counter(100.0 * found / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GetNearEnemy)->Arg(30)->Arg(256)->Unit(benchmark::kNanosecond);

// A query within 1,000 from every enemy's position of a 30-enemy room, once a frame.
void BM_GetNearEnemyFrameOf30(benchmark::State& state) {
  Room room(30);
  for (auto _ : state) {
    for (const auto& enemy : room.enemies) {
      CNonPlayer* near = room.sets.GetNearEnemy(&enemy->mPos, 1000.0f);
      benchmark::DoNotOptimize(near);
    }
  }
}
BENCHMARK(BM_GetNearEnemyFrameOf30)->Unit(benchmark::kMicrosecond);

}  // namespace
