// The splitting flyer in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em014/CEm014.h"
#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/RoutineEnemyPackage.h"

namespace {

struct FlyerRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  std::vector<CEm014*> Live() {
    std::vector<CEm014*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* flyer = dynamic_cast<CEm014*>(e)) out.push_back(flyer);
    }
    return out;
  }
  // The player's blow on the flyer's body sphere (bone 0) for one frame.
  void Hit(CEm014* target, uint8_t damageClass, uint8_t reaction, float damage) {
    player.status.hitType = damageClass;
    player.status.enemyReaction = reaction;
    player.status.damage = damage;
    const FMATRIX* bone = target->mpBoneMatrix[0];
    player.Place(0, (*bone)[3][0], (*bone)[3][1], (*bone)[3][2]);
    player.manager.NewAttackNo();  // a new blow, not the last one again
    player.Activate(0, 1);
    Frame();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM014_ENEMY_ID), rigs::RoutineEnemyFile(EM014_BONES, EM014_ITEMS, 40.0f, 80.0f)}},
      &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(FlyerRoomTest, AScriptedFlyerSplitsOnceStaggersAndDiesWithItsReward) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block, {formats::SetSpawn(EM014_ENEMY_ID, 0, 100, 0), formats::SetEnd()}));
  for (int i = 0; i < 3; ++i) Frame();
  std::vector<CEm014*> live = Live();
  ASSERT_EQ(live.size(), 1u);
  CEm014* flyer = live[0];
  ASSERT_EQ(flyer->CWork::mStep[0], 1) << "set up from the loader's package";
  uint32_t size = 0;
  groups.Package(CFactoryEnemy::GetLoadGroup(EM014_ENEMY_ID), &size);
  EXPECT_EQ(flyer->mPackageSize, size) << "the size the loader holds";

  // A blow that throws it: the flyer splits (a copy joins the room). (Seed 2 rolls below 75 at
  // the blow's split test.)
  rigs::EnemyWorld::Seed(2);
  Hit(flyer, 0, 0, 1.0f);
  EXPECT_EQ(flyer->Routine(), 8);
  Frame();  // the split's first frame makes the copy
  EXPECT_EQ(room.enemySets.CountEnemyId(EM014_ENEMY_ID), 2);
  EXPECT_EQ(flyer->mSplitLeft, 4);

  // Both fly apart in their split motions; while they split, another blow only staggers.
  CEm014* copy = nullptr;
  for (CEm014* e : Live()) copy = e != flyer ? e : copy;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Routine(), 9) << "the copy's split birth";
  for (int i = 0; i < 24; ++i) Frame();
  ASSERT_EQ(flyer->Routine(), 8);
  const float dx = flyer->mPos.x - copy->mPos.x;
  const float dz = flyer->mPos.z - copy->mPos.z;
  ASSERT_GT(dx * dx + dz * dz, 200.0f * 200.0f) << "out of the blow's reach (30 + 80)";
  Hit(flyer, 0, 0, 1.0f);
  EXPECT_EQ(flyer->Routine(), 6);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM014_ENEMY_ID), 2) << "split once";

  // A killing blow: the death, its reward, the removal.
  Hit(flyer, 0, 0, 100000.0f);
  int reward = -1;
  int removal = -1;
  for (int n = 0; n < 120 && removal < 0; ++n) {
    Frame();
    if (reward < 0 && test::OrbsOnTheFloor() > 0) reward = n;
    if (flyer->GetLifeState() != WORK_STATE_RUNNING) removal = n;
  }
  EXPECT_GE(reward, 0) << "the kill dropped its reward";
  EXPECT_GE(removal, reward);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM014_ENEMY_ID), 1) << "the copy lives on";
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);
}

}  // namespace
