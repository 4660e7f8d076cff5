// The final boss in a room: spawned by a set script through the game's factory from the package the
// game loader holds, hit through the collision frame by the player's blows until fight 2 reaches
// its second half (event signal 0) and then its death (signal 1 or 2, what event condition 19
// takes).
#include <gtest/gtest.h>

#include <vector>

#include "game/camera/CCameraBoss.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em037/CEm037.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em037Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

struct FinalBossRoom : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{3500.0f, 492.0f, 2800.0f, 1.0f};
    room.player->mDamageResult.hp = 100000.0f;
    player.status.hitType = 1;
    player.status.damage = 4000.0f;
    player.status.playerReaction = 255;
  }
  void TearDown() override { gpCameraFinalBoss = nullptr; }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, player);
  }
  // A fresh blow of the player's sphere at the boss.
  void Blow(const CEm037* boss) {
    player.manager.ReleaseAll();
    player.manager.NewAttackNo();
    player.Place(0, boss->mPos.x, boss->mPos.y + 150.0f, boss->mPos.z);
    player.Activate(0, 2);
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM037_ENEMY_ID), rigs::Em037Package().bytes}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(400.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(FinalBossRoom, HitsTakeFightTwoToItsSecondHalfAndItsDeath) {
  ASSERT_TRUE(groups.Ready());
  formats::EnemySetWriter writer;
  formats::EnemySetScript commands;
  commands.push_back(formats::SetSpawn(EM037_ENEMY_ID, 3500, 492, 3500));
  commands.push_back(formats::SetEnd());
  writer.Add(commands);
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  Frame(3);
  CEm037* boss = CEm037::GetFinalBoss();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  // The set record's fight byte and word 34 are the spawn command's; fight 2 and no opening here.
  boss->mFightNo = 2;
  boss->mHpMax = 10000.0f;
  boss->mDamageResult.hp = 10000.0f;
  boss->mEventHold = 0;
  boss->SetAction(100);
  Frame(1);

  bool secondHalf = false;
  bool died = false;
  for (int f = 0; f < 1500 && !died; ++f) {
    if (f % 8 == 0 && boss->mEventHold == 0 && boss->mActionNo != 50 && boss->mActionNo != 51) Blow(boss);
    Frame(1);
    if (room.event.TakeSignal(EM037_SIGNAL_SECOND_HALF)) {
      secondHalf = true;
      EXPECT_LT(boss->Hp(), 4500.0f);
      EXPECT_EQ(boss->mSecondHalf, 1);
    }
    if (room.event.TakeSignal(EM037_SIGNAL_DIED_GROUND) || room.event.TakeSignal(EM037_SIGNAL_DIED_HOVER)) {
      died = true;
    }
  }
  EXPECT_TRUE(secondHalf) << "hp " << boss->Hp();
  EXPECT_TRUE(died) << "hp " << boss->Hp();
  EXPECT_GT(room.event.mRewardOrb, 0);
}

}  // namespace
