// The chained boss in a room: spawned by a set script through the game's factory from the load
// group's package, fought through the collision frame by a scripted player until it dies.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em025/CEm025.h"
#include "high/motion/CBone.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em025Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

// The members depend on their declaration order: groups takes the address of room, so room must be
// built first and destroyed last. Boss() finds the boss by type in the room's enemy list, since
// the script spawns it and hands no pointer to the test.
struct Em025RoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetU8(SYSTEM_DATA_ONE_HIT, 0);
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 2000.0f, 1.0f};
  }
  void TearDown() override { rigs::EffectEnv::EndAllWorks(); }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  CEm025* Boss() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm025*>(e)) return boss;
    }
    return nullptr;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM025_ENEMY_ID), rigs::Em025Items(rigs::Em025FightSpec())}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(40.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(Em025RoomTest, AScriptedFightBreaksArmourChainsAndPartsUntilTheBossDies) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block, {formats::SetSpawn(EM025_ENEMY_ID, 0, 0, 0), formats::SetEnd()}));
  // The script needs a few frames to spawn the boss and run its set-up; step 0 at 1 then shows the
  // boss in its normal run.
  for (int i = 0; i < 3; ++i) Frame();
  CEm025* boss = Boss();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1);

  player.status.hitType = 0;
  player.status.attackClass = 0;
  player.status.damage = 200.0f;
  bool attacked = false;
  bool chainBreak = false;
  int phase2 = -1;
  int death = -1;
  // State is sampled before Frame(), so n = 0 sees the boss as the three opening frames left it.
  // The loop ends on death or after 900 frames, which allows 150 blows at most.
  for (int n = 0; n < 900 && death < 0; ++n) {
    const int action = boss->CWork::mStep[1];
    attacked = attacked || (action >= 8 && action <= 14) || (action >= 17 && action <= 32);
    chainBreak = chainBreak || action == EM025_ACT_CHAIN_BREAK_RUN;
    if (phase2 < 0 && boss->mPhase == 2) phase2 = n;
    if (boss->CWork::mStep[0] >= 2) death = n;
    // Every sixth frame a new blow at the first living part's bone 3.
    int target = 0;
    while (target < 3 && boss->mPartAlive[target] == 0) ++target;
    // The target < 3 test keeps the bone lookup within the three parts once none is alive. The
    // sphere is placed before it is activated, so the blow lands where the bone is now.
    if (n % 6 == 0 && target < 3) {
      const FMATRIX* bone = boss->PartBoneMatrix(target, 3);
      ASSERT_NE(bone, nullptr);
      player.Place(0, (*bone)[3][0], (*bone)[3][1], (*bone)[3][2]);
      player.manager.NewAttackNo();
      player.Activate(0, 1);
    }
    Frame();
  }
  EXPECT_TRUE(attacked) << "attacks were chosen";
  EXPECT_GT(boss->mArmorBroken[EM025_ARMOR_PART], 0) << "the hits broke armour";
  EXPECT_TRUE(chainBreak);
  EXPECT_GE(phase2, 0);
  // A death still at -1 means the fight ran out of frames, and the checks after it need a dead
  // boss.
  ASSERT_GE(death, 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(boss->IsGone()) << "death word 0: the boss stays for the event";
  // The kill is counted at death, while the boss is still in the room; its later removal must not
  // count it again.
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);
  boss->RequestKill();
  Frame();
  EXPECT_EQ(room.enemySets.GetKillCount(), 1) << "leaving twice counts once";
}

}  // namespace
