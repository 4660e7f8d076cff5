// A room of 30 splitting flyers: each a 21-joint model on its package, its character table, its
// collision manager and the routines it picks by itself (hovering, drifting, thinking). The frame is
// the work lists' move, post-move and draw passes; the Gs_ frame is ended outside the measured
// time and nothing is rasterised.
#include <benchmark/benchmark.h>

#include "bench/game/enemy/EnemyRoomBench.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em014/CEm014.h"

namespace {

bool MakeFlyer(SEnemyCreateData* record, std::vector<uint8_t>& package) {
  auto* flyer = static_cast<CEm014*>(CEm014::Create(record, package.data()));
  if (flyer == nullptr) return false;
  flyer->mPackageSize = static_cast<uint32_t>(package.size());
  return true;
}

void BM_FlyersFrame(benchmark::State& state) {
  bench::EnemyRoomSpec room;
  room.enemyId = EM014_ENEMY_ID;
  room.bones = EM014_BONES;
  room.items = EM014_ITEMS;
  room.texturesItem = EM014_ITEM_TEXTURES;
  room.modelItem = EM014_ITEM_MODEL;
  room.tableItem = EM014_ITEM_TABLE;
  room.motionsItem = EM014_ITEM_MOTIONS;
  room.startParam = 1;  // hovering from the start
  room.counter = "flyers";
  room.notMade = "not every flyer was made";
  bench::RunEnemyRoom(state, room, MakeFlyer);
}
BENCHMARK(BM_FlyersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
