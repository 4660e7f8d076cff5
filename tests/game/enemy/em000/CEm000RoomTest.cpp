// The simple enemies in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em000/CEm001.h"
#include "game/enemy/em000/CEm002.h"
#include "game/enemy/em000/CEm003.h"
#include "game/enemy/em000/CEm004.h"
#include "game/item/CItem.h"
#include "high/work/CWorkMove.h"
#include "tests/game/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/CollisionWriter.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/LoadedEnemyGroups.h"
#include "tests/support/SimpleEnemyPackage.h"

namespace {

struct SimpleEnemyRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
    // A floor at 0 under the room.
    test::GridSpec grid;
    grid.min[0] = grid.min[2] = -1500.0f;
    grid.min[1] = -500.0f;
    grid.count[0] = 6;
    grid.count[2] = 7;
    grid.polygons = test::FloorQuad(-1400.0f, -1400.0f, 1400.0f, 1900.0f, 0.0f);
    ASSERT_TRUE(room.SetScenery(test::WriteCollisionGrid(grid)));
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  std::vector<CEm000*> Live() {
    std::vector<CEm000*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* simple = dynamic_cast<CEm000*>(e)) out.push_back(simple);
    }
    std::sort(out.begin(), out.end(), [](const CEm000* a, const CEm000* b) {
      return a->mEnemyCreateData.EnemyID < b->mEnemyCreateData.EnemyID;
    });
    return out;
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{{{0, test::PackageOfItems(test::SimpleEnemyGroupItems())}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(20.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(SimpleEnemyRoomTest, AScriptSpawnsTheFiveClassesAndAPlayerHitKillsRewardsAndRemovesOne) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_EQ(room.enemySets.mpSource, CEnemySource::Game()) << "the game's factory and loader";
  ASSERT_TRUE(
      test::StartSetScript(room, block,
                           {test::SetSpawn(0, -800, 0, 0), test::SetSpawn(4, -400, 0, 0), test::SetSpawn(8, 0, 0, 0),
                            test::SetSpawn(12, 400, 0, 0), test::SetSpawn(16, 800, 0, 0), test::SetEnd()}));

  for (int i = 0; i < 5; ++i) Frame();
  std::vector<CEm000*> live = Live();
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 5);
  EXPECT_EQ(test::EnemyWorld::EnemyWorks(), 5) << "all in the enemy list";
  struct Expect {
    int id;
    int kind;
    const std::type_info& type;
  };
  const Expect expect[5] = {
      {0, 0, typeid(CEm000)}, {4, 1, typeid(CEm001)}, {8, 2, typeid(CEm002)},
      {12, 3, typeid(CEm003)}, {16, 4, typeid(CEm004)},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "id " << expect[i].id);
    EXPECT_EQ(live[i]->mEnemyCreateData.EnemyID, expect[i].id);
    EXPECT_EQ(live[i]->mClass, expect[i].kind);
    EXPECT_TRUE(typeid(*live[i]) == expect[i].type) << "the factory made the id's class";
    EXPECT_EQ(live[i]->GetLifeState(), WORK_STATE_RUNNING) << "set up from the loader's package";
    EXPECT_NE(live[i]->mDrawBody.IsModelSet(), 0);
  }

  // The player's attack sphere on the first enemy's body sphere (bone 3, 30 up), one frame.
  CEm000* target = live[0];
  player.status.damage = 100000.0f;
  player.status.hitStop = 0.0f;
  player.Place(0, target->mPos.x, target->mPos.y + 30.0f, target->mPos.z);
  player.Activate(0, 1);
  Frame();
  EXPECT_EQ(target->mCom.mState, COM_STATE_FINAL) << "the hit killed it";
  EXPECT_LE(target->mDamageResult.hp, 0.0f);

  EXPECT_TRUE(target->IsSequenceActive(NPD_SEQ_BURST)) << "a death on the ground: the dismember";
  int reward = -1;
  int removal = -1;
  for (int n = 0; n < 400 && removal < 0; ++n) {
    Frame();
    if (reward < 0 && test::OrbsOnTheFloor() > 0) reward = n;
    if (target->GetLifeState() != WORK_STATE_RUNNING) removal = n;
  }
  // The dismember at rate 1.0: its reward 20 frames on, its removal at 60.
  EXPECT_EQ(reward, 20) << "the kill dropped its reward";
  EXPECT_EQ(removal, 60);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 4);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(live[i]->GetLifeState(), WORK_STATE_RUNNING) << "untouched: " << i;
}

}  // namespace
