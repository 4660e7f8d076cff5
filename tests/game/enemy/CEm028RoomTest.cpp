// The seizing boss in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then run through the room frame: its sequences, a
// refill of satellites that guard it, a seize that the player mashes out of, and its death. Two
// bosses in one room keep their own hit memories.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEm028.h"
#include "game/enemy/CEm028Shl00.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "tests/game/PendingFakes.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/CollisionWriter.h"
#include "tests/support/Em028Package.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/LoadedEnemyGroups.h"
#include "win32/WinPad.h"

namespace {

struct BossRoomTest : ::testing::Test {
  void SetUp() override {
    fake::World::Reset();
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    room.player->mDamageResult.hp = 10000.0f;
    // The arena: a floor from -1000 to 7000 (the teleports go to x 2500).
    test::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
    grid.count[0] = grid.count[2] = 8;
    grid.count[1] = 4;
    grid.polygons = test::FloorQuad(-1000, -1000, 7000, 7000, 0.0f);
    ASSERT_TRUE(room.SetScenery(test::WriteCollisionGrid(grid)));
    world.RegisterEffects({{0, 203}, {0, 251}, {0, 235}, {0, 234}, {3, 815}, {3, 51}, {3, 361}, {2, 166}, {3, 359},
                           {3, 191}, {3, 449}, {3, 455}, {3, 462}, {3, 364}, {3, 430}, {3, 801}});
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, player);
  }
  std::vector<CEm028*> Bosses() {
    std::vector<CEm028*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm028*>(e)) out.push_back(boss);
    }
    return out;
  }
  std::vector<CEm028*> Spawn(int count) {
    test::EnemySetWriter writer;
    test::EnemySetScript commands;
    for (int i = 0; i < count; ++i) commands.push_back(test::SetSpawn(EM028_ENEMY_ID, 400 * i, 100, 0));
    commands.push_back(test::SetEnd());
    writer.Add(commands);
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_TRUE(room.enemySets.StartSet(0, 0));
    Frame(3);
    return Bosses();
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM028_ENEMY_ID), test::Em028Package({24, 24, 15, 12}, 10.0f, {}, false).bytes}},
      &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(BossRoomTest, SequencesRefillGuardSeizeAndDeath) {
  ASSERT_TRUE(groups.Ready());
  std::vector<CEm028*> bosses = Spawn(1);
  ASSERT_EQ(bosses.size(), 1u);
  CEm028* boss = bosses[0];
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";

  // Without satellites the boss soon rolls a refill: it teleports, summons and is guarded.
  test::EnemyWorld::Seed(3);
  std::vector<int> actions;
  int frames = 0;
  while (boss->LiveSatellites() == 0 && frames < 400) {
    Frame();
    ++frames;
    if (actions.empty() || actions.back() != boss->Action()) actions.push_back(boss->Action());
  }
  ASSERT_GT(boss->LiveSatellites(), 0) << "refilled within 400 frames";
  EXPECT_NE(std::find(actions.begin(), actions.end(), 9), actions.end()) << "through the teleport";
  EXPECT_EQ(actions.back(), 27);
  EXPECT_EQ(boss->GuardAnswer(), 2);
  Frame(30);
  int firstSlot = 0;
  while (boss->mpSatellite[firstSlot] == nullptr) ++firstSlot;
  SAttackStatus blow{};
  blow.damage = 100.0f;
  boss->OnGuard(&blow, room.player.get());
  EXPECT_FLOAT_EQ(boss->mpSatellite[firstSlot]->mHp, 250.0f) << "the guarded hit lands on the first satellite";
  EXPECT_FLOAT_EQ(boss->Hp(), EM028_VITALITY);

  // The seize: its start stops every satellite; the player mashes out.
  room.player->mPos = FVECTOR{boss->mPos.x, boss->mPos.y, boss->mPos.z + 80.0f, 1.0f};
  boss->StartAction(35);
  Frame();
  boss->mGrabWindow = 1;
  room.player->mPos = FVECTOR{boss->mPos.x, boss->mPos.y, boss->mPos.z + 80.0f, 1.0f};
  Frame(2);
  ASSERT_EQ(boss->Action(), 36);
  EXPECT_EQ(boss->LiveSatellites(), 0);
  frames = 0;
  while (boss->Action() == 36 && frames < 100) {
    room.player->mInput.mPadTrg = PAD_CROSS;
    Frame();
    ++frames;
  }
  room.player->mInput.mPadTrg = 0;
  EXPECT_EQ(room.player->mHoldState, 21);
  EXPECT_EQ(boss->Action(), 12);

  // The death: the live list at once, the work after its fade and table.
  boss->SetAction(COM_ACT_DEATH_GROUND);
  Frame();
  EXPECT_EQ(boss->Action(), 21);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM028_ENEMY_ID), 0);
  frames = 0;
  while (boss->GetLifeState() == WORK_STATE_RUNNING && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_NE(boss->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_GE(frames, 60);
}

TEST_F(BossRoomTest, TwoBossesKeepTheirOwnHitMemories) {
  ASSERT_TRUE(groups.Ready());
  std::vector<CEm028*> bosses = Spawn(2);
  ASSERT_EQ(bosses.size(), 2u);
  SAttackStatus blow{};
  bosses[0]->OnGuard(&blow, room.player.get());
  EXPECT_FLOAT_EQ(bosses[0]->mHitMemory, 15.0f);
  EXPECT_FLOAT_EQ(bosses[1]->mHitMemory, 0.0f);
  Frame(5);
  EXPECT_FLOAT_EQ(bosses[0]->mHitMemory, 10.0f) << "counted down once a frame, by its own boss";
  EXPECT_FLOAT_EQ(bosses[1]->mHitMemory, 0.0f);
}

}  // namespace
