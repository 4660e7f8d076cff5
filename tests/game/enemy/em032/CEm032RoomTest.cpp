// The swarm boss made by a room's enemy set through the real factory from the package the game
// loader holds: it dives and its minions take formation about the player.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em033/CEm033.h"
#include "tests/game/FakeRoom.h"
#include "tests/support/CollisionWriter.h"
#include "tests/support/Em032Package.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/FakePlayer.h"
#include "tests/support/LoadedEnemyGroups.h"

namespace {

struct Em032RoomTest : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{2500.0f, -50.0f, 1800.0f, 1.0f};
    test::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 2000;
    grid.count[0] = grid.count[2] = 4;
    grid.count[1] = 2;
    grid.polygons = test::FloorQuad(-1000, -1000, 7000, 7000, -50.0f);
    ASSERT_TRUE(room.SetScenery(test::WriteCollisionGrid(grid)));
  }

  // A frame of the work lists and the room's enemy sets.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      world.Frames(1);
      room.enemySets.Move();
    }
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM032_ENEMY_ID), test::Em032Items()}}, &room};
  std::vector<uint8_t> block;
};

TEST_F(Em032RoomTest, TheSetSpawnsTheBossWhichDivesAndItsMinionsTakeFormation) {
  ASSERT_TRUE(groups.Ready());
  test::EnemySetWriter writer;
  test::EnemySetScript commands{test::SetSpawn(EM032_ENEMY_ID, 2500, 0, 2500), test::SetEnd()};
  writer.Add(commands);
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  Frames(3);
  CEm032* boss = nullptr;
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    if (auto* b = dynamic_cast<CEm032*>(e)) boss = b;
  }
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  // The drop-in, the fall and the landing, then a dive request.
  for (int f = 0; f < 200 && boss->Action() != EM032_ACT_IDLE; ++f) Frames(1);
  ASSERT_EQ(boss->Action(), EM032_ACT_IDLE);
  boss->mReqDive = 1;
  for (int f = 0; f < 60 && (boss->Action() != EM032_ACT_DIVE || boss->SubStep() < 1); ++f) Frames(1);
  ASSERT_EQ(boss->Action(), EM032_ACT_DIVE);
  ASSERT_EQ(boss->mHidden, 1);
  Frames(130);
  EXPECT_GE(boss->mChildCount, 4);
  boss->mSwarmTimer = 0.5f;  // the swarm comes on
  Frames(150);
  ASSERT_EQ(boss->mSwarmOn, 1);
  int inFormation = 0;
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    CEm033* m = boss->mpChild[s];
    if (m == nullptr || m->mState != EM033_FORMATION) continue;
    const FVECTOR point = boss->GetFormationPoint(s);
    if (std::hypot(m->mPos.x - point.x, m->mPos.z - point.z) < 150.0f) ++inFormation;
  }
  EXPECT_GE(inFormation, 3);
}

}  // namespace
