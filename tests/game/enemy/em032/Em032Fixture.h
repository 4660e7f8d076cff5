#pragma once
// The swarm boss's test fixture: a floor grid over the arena, the player, a fixed difficulty, and
// bosses made from loaded packages (Em032Package) that stay until the test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em033/CEm033.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em032Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace test {

inline int LiveEnemyWorks() {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (!w->IsGone()) ++n;
  }
  return n;
}

struct Em032Fixture : ::testing::Test {
  void SetUp() override {
    // A floor grid over the arena.
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -20000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 10000;
    grid.count[0] = grid.count[1] = grid.count[2] = 4;
    for (const formats::PolySpec& poly : formats::FloorQuad(-20000, -20000, 20000, 20000, -50.0f)) grid.polygons.push_back(poly);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
    room.world.mpDifficult = &difficult;
    Player(2500.0f, -50.0f, 1500.0f);
  }
  void TearDown() override {
    for (CEm032* e : made) {
      if (!e->IsGone()) e->RequestKill();
    }
    world.Frames(2);
    room.world.mpDifficult = nullptr;
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  }
  void Player(float x, float y, float z) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created from the loaded package and set up (its first frame); null when refused.
  CEm032* Make(const rigs::Em032PackageSpec& spec = {}, uint16_t word34 = 0, int32_t word40 = 0) {
    packages.push_back(std::make_unique<rigs::Em032Package>(spec));
    SEnemyCreateData record = rigs::EnemyRecord(EM032_ENEMY_ID, 2500.0f, 0.0f, 2500.0f);
    record.AppearType = word34;
    record.Param[0] = word40;
    auto* boss = static_cast<CEm032*>(CEm032::CreateFrom(&record, packages.back()->get()));
    if (boss == nullptr) return nullptr;
    made.push_back(boss);
    boss->Move();
    return boss;
  }
  // Removed now (its package stays until the test ends).
  void Drop(CEm032* boss) {
    made.erase(std::remove(made.begin(), made.end(), boss), made.end());
    if (!boss->IsGone()) boss->RequestKill();
    world.Frames(1);
  }
  // Frames of the work lists at the normal rate.
  void Step(CEm032*, int frames = 1) { world.Frames(frames); }
  // The boss on the ground in the given action, its drop-in over.
  static void Land(CEm032* boss, int32_t action = EM032_ACT_IDLE) {
    boss->mPos = FVECTOR{EM032_CENTRE_X, EM032_GROUND, EM032_CENTRE_Z, 1.0f};
    boss->ResetDiveTimers();
    boss->ChangeAction(action);
    boss->mThinkStarted = 1;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  FixedDifficult difficult;
  std::vector<std::unique_ptr<rigs::Em032Package>> packages;
  std::vector<CEm032*> made;
};

}  // namespace test
