#pragma once
// The gunner boss's test fixture: a floor grid over the arena, the player, a fixed difficulty, and
// bosses made from loaded packages (Em034Package) that stay until the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em034/CEm034.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em034Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace test {

inline int LiveEm034Works() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (!w->IsGone()) ++n;
  }
  return n;
}

struct Em034Fixture : ::testing::Test {
  void SetUp() override {
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -20000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 10000;
    grid.count[0] = grid.count[1] = grid.count[2] = 4;
    for (const formats::PolySpec& poly : formats::FloorQuad(-20000, -20000, 20000, 20000, 0.0f)) grid.polygons.push_back(poly);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
    room.world.mpDifficult = &difficult;
    Player(2500.0f, 0.0f, 3000.0f);
  }
  void TearDown() override {
    for (CEm034* e : made) {
      if (!e->IsGone()) e->RequestKill();
    }
    world.Frames(2);
    room.world.mpDifficult = nullptr;
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  }
  void Player(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created from the loaded package and set up (its first frame); null when refused.
  CEm034* Make(const rigs::Em034PackageSpec& spec = {}, int32_t word40 = 0, float x = 2500.0f, float z = 1126.0f) {
    packages.push_back(std::make_unique<rigs::Em034Package>(spec));
    SEnemyCreateData record = rigs::EnemyRecord(EM034_ENEMY_ID, x, 1.0f, z);
    record.Param[0] = word40;
    auto* boss = static_cast<CEm034*>(CEm034::CreateFrom(&record, packages.back()->get()));
    if (boss == nullptr) return nullptr;
    made.push_back(boss);
    boss->Move();
    return boss;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  FixedDifficult difficult;
  std::vector<std::unique_ptr<rigs::Em034Package>> packages;
  std::vector<CEm034*> made;
};

}  // namespace test
