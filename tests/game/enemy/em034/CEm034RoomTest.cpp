// The gunner boss made by a room's enemy set through the real factory from the package the game
// loader holds: her first wire escape lands on a ring point, or on a bookshelf in her second
// vitality phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em034/CEm034.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em034Package.h"
#include "rigs/EnemyRig.h"
#include "formats/EnemySetWriter.h"
#include "rigs/FakePlayer.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

// The hand turned so that the large weapon points up, and the draw of action 93 (table 4, 10)
// putting the weapon in hand at its frame 2, as the boss's own data does.
rigs::Em034PackageSpec HandUp() {
  rigs::Em034PackageSpec spec;
  spec.handUp = true;
  spec.programs[{4, 10}] = formats::CharProgram()
                               .Motion(0, 0)
                               .Volumes(0, -1, {0})
                               .End(2, 0)
                               .Triggers(0, {1, 0, 0, 0, 0})
                               .End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  return spec;
}

struct Em034RoomTest : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 2400.0f, 1.0f};
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 2000;
    grid.count[0] = grid.count[2] = 4;
    grid.count[1] = 2;
    grid.polygons = formats::FloorQuad(-1000, -1000, 7000, 7000, 0.0f);
    // The bookshelf tops.
    for (const SEm034Point& shelf : kEm034Shelf) {
      const int x = static_cast<int>(shelf.x);
      const int z = static_cast<int>(shelf.z);
      for (const formats::PolySpec& poly : formats::FloorQuad(x - 150, z - 150, x + 150, z + 150, EM034_SHELF_Y)) {
        grid.polygons.push_back(poly);
      }
    }
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      room.collisionGame.BeginFrame();
      world.MovePass();
      room.collisionGame.EndFrame();
      world.PostMoveAndDraw();
      room.enemySets.Move();
    }
  }

  CEm034* Spawn() {
    formats::EnemySetWriter writer;
    writer.Add({formats::SetSpawn(EM034_ENEMY_ID, 2500, 1, 1126), formats::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    if (!room.enemySets.StartSet(0, 0)) return nullptr;
    Frames(3);
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* b = dynamic_cast<CEm034*>(e)) return b;
    }
    return nullptr;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM034_ENEMY_ID), rigs::Em034Items(HandUp())}}, &room};
  std::vector<uint8_t> block;
};

TEST_F(Em034RoomTest, TheFirstWireEscapeLandsOnARingPoint) {
  ASSERT_TRUE(groups.Ready());
  AssertRecorder quiet;
  CEm034* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  ASSERT_EQ(boss->mThinkNo, 29);
  float top = 0.0f;
  for (int f = 0; f < 300 && boss->mThinkNo == 29; ++f) {
    Frames(1);
    top = std::max(top, boss->mPos.y);
  }
  EXPECT_GE(top, 1200.0f);
  ASSERT_EQ(boss->mThinkNo, 23);
  // The outer point farthest from where she left, with its spread of 300.
  const SEm034Point& p = kEm034OuterRing[boss->mTargetCheckPoint];
  EXPECT_LE(std::fabs(boss->mPos.x - p.x), 150.0f + 50.0f);
  EXPECT_LE(std::fabs(boss->mPos.z - p.z), 150.0f + 50.0f);
  EXPECT_EQ(boss->mTargetCheckPoint, 8);
  EXPECT_LT(boss->mPos.y, 50.0f);
  EXPECT_TRUE(boss->mWire.IsEmpty());
}

TEST_F(Em034RoomTest, InTheSecondPhaseTheWireEscapeEndsOnABookshelf) {
  ASSERT_TRUE(groups.Ready());
  AssertRecorder quiet;
  CEm034* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mDamageResult.hp = 2000.0f;
  for (int f = 0; f < 300 && boss->mThinkNo == 29; ++f) Frames(1);
  ASSERT_EQ(boss->mThinkNo, 30);
  EXPECT_NEAR(boss->mPos.y, EM034_SHELF_Y, 5.0f);
  bool onShelf = false;
  for (const SEm034Point& shelf : kEm034Shelf) {
    onShelf |= std::fabs(boss->mPos.x - shelf.x) < 1.0f && std::fabs(boss->mPos.z - shelf.z) < 1.0f;
  }
  EXPECT_TRUE(onShelf);
}

}  // namespace
