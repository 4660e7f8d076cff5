// The fading grabber in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em016/CEm016.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/RoutineEnemyPackage.h"

namespace {

struct GrabberRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    // The player stands away from it, looking the other way: it stays in sight of nobody, shown.
    room.player->mPos = FVECTOR{0.0f, 0.0f, -300.0f, 1.0f};
    room.player->mYaw = static_cast<int16_t>(0x8000);
    room.player->mDamageResult.hp = 100.0f;
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  CEm016* Only() {
    CEm016* found = nullptr;
    int count = 0;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* grabber = dynamic_cast<CEm016*>(e)) {
        found = grabber;
        ++count;
      }
    }
    return count == 1 ? found : nullptr;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM016_ENEMY_ID), rigs::RoutineEnemyFile(EM016_BONES, EM016_ITEMS, 40.0f, 80.0f)}},
      &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(GrabberRoomTest, AScriptedGrabberTakesAHitAndDiesWithItsReward) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block, {formats::SetSpawn(EM016_ENEMY_ID, 0, 0, 200), formats::SetEnd()}));
  for (int i = 0; i < 3; ++i) Frame();
  CEm016* grabber = Only();
  ASSERT_NE(grabber, nullptr) << "the factory made it from the loader's package";
  ASSERT_EQ(grabber->CWork::mStep[0], 1);
  uint32_t size = 0;
  groups.Package(CFactoryEnemy::GetLoadGroup(EM016_ENEMY_ID), &size);
  EXPECT_EQ(grabber->mPackageSize, size);
  // Variant 0 appears (routine 13), then shows itself to a player who is not watching.
  EXPECT_EQ(grabber->Routine(), 13);
  for (int n = 0; n < 300 && grabber->mFade < 30.0f; ++n) Frame();
  EXPECT_FLOAT_EQ(grabber->mFade, 30.0f) << "fully shown";

  const auto blow = [&](float damage) {
    player.status.hitType = 1;
    player.status.damage = damage;
    const FMATRIX* bone = grabber->mpBoneMatrix[0];
    player.Place(0, (*bone)[3][0], (*bone)[3][1], (*bone)[3][2]);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
    Frame();
  };
  const float full = grabber->Hp();
  blow(10.0f);
  EXPECT_LT(grabber->Hp(), full) << "a seen grabber takes the damage";
  EXPECT_GT(grabber->Hp(), 0.0f);

  blow(100000.0f);
  int reward = -1;
  int removal = -1;
  for (int n = 0; n < 120 && removal < 0; ++n) {
    Frame();
    if (reward < 0 && test::OrbsOnTheFloor() > 0) reward = n;
    if (grabber->GetLifeState() != WORK_STATE_RUNNING) removal = n;
  }
  EXPECT_GE(reward, 0) << "the kill dropped its reward";
  EXPECT_GE(removal, reward);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);
}

}  // namespace
