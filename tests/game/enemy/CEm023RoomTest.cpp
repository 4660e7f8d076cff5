// The segmented boss in a room: spawned by a set script through the game's factory from the
// package that the game loader holds, driven by the event script's entry points (command 126 run
// by the room's event object), hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEm023.h"
#include "game/enemy/CEm023Body.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/event/CEventMission.h"
#include "tests/game/PendingFakes.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/Em023Package.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/LoadedEnemyGroups.h"

namespace {

std::vector<uint8_t> BossFile() {
  test::Em023PackageSpec spec;
  spec.bind = false;
  return test::Em023Package(spec).bytes;
}

struct Em023RoomTest : ::testing::Test {
  void SetUp() override {
    fake::World::Reset();
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.player->mPos = FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f};
    room.event.SetLinks(nullptr, &room.enemySets, nullptr);
  }
  void TearDown() override { test::EffectEnv::EndAllWorks(); }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  CEm023* Boss() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm023*>(e)) return boss;
    }
    return nullptr;
  }
  // The boss of a set script, through the factory, after its first frames; null when none came.
  CEm023* Spawn() {
    if (!groups.Ready()) return nullptr;
    test::EnemySetWriter writer;
    writer.Add({test::SetSpawn(EM023_ENEMY_ID, 0, 0, 0), test::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    if (!room.enemySets.StartSet(0, 0)) return nullptr;
    for (int i = 0; i < 3; ++i) Frame();
    return Boss();
  }
  // The event script's line run by the room's event object.
  void Command(uint8_t command, int32_t parameter) {
    test::EventScriptWriter line;
    line.Line(command, {parameter});
    std::vector<uint8_t> bytes = line.Bytes();
    room.event.ExecCommand(bytes.data());
  }
  // The player's blow on the head's defence sphere (head bone 2) for one frame.
  void Hit(CEm023* boss, float damage) {
    player.status.hitType = 0;
    player.status.attackClass = 0;
    player.status.damage = damage;
    const FMATRIX* bone = boss->GetBone(2)->mpWorld;
    player.Place(0, (*bone)[3][0], (*bone)[3][1], (*bone)[3][2]);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
    Frame();
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM023_ENEMY_ID), BossFile()}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(Em023RoomTest, TheBossTravelsTakesRealHitsAndAnswersTheEventScript) {
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  ASSERT_EQ(boss->mBodyNum, 7);

  // The row travels and the segments ride their nodes.
  const float startX = boss->mNodeMatrix[0].m[3][0];
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NE(boss->mNodeMatrix[0].m[3][0], startX);
  for (int s = 0; s < boss->mBodyNum; ++s) {
    ASSERT_NE(boss->mpBody[s], nullptr);
    EXPECT_EQ(boss->mpBody[s]->CWork::mStep[0], 1);
    EXPECT_FLOAT_EQ(boss->mpBody[s]->mMatrix.m[3][0], boss->mNodeMatrix[s + 1].m[3][0]) << s;
  }

  // A blow through the collision frame lowers the head's vitality.
  const float before = boss->mHpView;
  Hit(boss, 100.0f);
  Frame();
  EXPECT_LT(boss->mHpView, before);

  // The restart of command 86 (which the script runs in its fast-forward) lays the body on path 0.
  boss->EventRestart();
  EXPECT_EQ(boss->mPatternNo, 12);
  EXPECT_EQ(boss->mNodePath[boss->mNodeNum - 1], 0);
  for (int i = 0; i < 60; ++i) Frame();

  // Command 126 with 1 removes it with its reward; the segments follow their head.
  room.event.mRewardOrb = 0;
  Command(126, 1);
  EXPECT_EQ(room.event.mRewardOrb, 140);
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Boss(), nullptr);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM023_ENEMY_ID), 0);
}

TEST_F(Em023RoomTest, KilledByBlowsItRaisesSignal0AndTheFinishEndsTheFall) {
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  room.event.TakeSignal(0);
  Hit(boss, 1000000.0f);
  for (int i = 0; i < 3 && boss->CWork::mStep[0] == 1; ++i) Frame();
  EXPECT_EQ(boss->CWork::mStep[0], 2);
  EXPECT_TRUE(room.event.TakeSignal(0));
  for (int i = 0; i < 240; ++i) Frame();
  ASSERT_EQ(boss->CWork::mStep[1], 1) << "falling";
  room.event.mRewardOrb = 0;
  boss->EventFinish();  // command 86 with 1
  EXPECT_EQ(room.event.mRewardOrb, 140);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Boss(), nullptr);
}

}  // namespace
