// A room of 30 fading grabbers: each a 24-joint model on its package, its character table, its
// collision manager and the routines it picks by itself (hovering, fading under the camera's eye, thinking). The frame
// is the work lists' move, post-move and draw passes; the Gs_ frame is ended outside the measured time and nothing is
// rasterised.
#include <benchmark/benchmark.h>

#include "bench/game/enemy/EnemyRoomBench.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em016/CEm016.h"

namespace {

bool MakeGrabber(SEnemyCreateData* record, std::vector<uint8_t>& package) {
  auto* grabber = static_cast<CEm016*>(CEm016::Create(record, package.data()));
  if (grabber == nullptr) return false;
  grabber->mPackageSize = static_cast<uint32_t>(package.size());
  return true;
}

void BM_GrabbersFrame(benchmark::State& state) {
  bench::EnemyRoomSpec room;
  room.enemyId = EM016_ENEMY_ID;
  room.bones = EM016_BONES;
  room.items = EM016_ITEMS;
  room.texturesItem = EM016_ITEM_TEXTURES;
  room.modelItem = EM016_ITEM_MODEL;
  room.tableItem = EM016_ITEM_TABLE;
  room.motionsItem = EM016_ITEM_MOTIONS;
  room.startParam = 0;  // the appearance, then its routines
  room.counter = "grabbers";
  room.notMade = "not every grabber was made";
  bench::RunEnemyRoom(state, room, MakeGrabber);
}
BENCHMARK(BM_GrabbersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
