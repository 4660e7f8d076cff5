// The two-bodied enemy in a room: a trio spawned by a set script through the game's factory from
// the load group's package that the game loader holds, hit by the player through the collision
// frame, and a death that lets its young loose.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Baby.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em010Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

// Body A's root carries one defence and push sphere, which every motion entry switches on; death 62
// (group 1, entry 16) raises trigger 1 to 2 (the young go) at frame 2 and to 3 (the reward) at
// frame 5.
rigs::Em010PackageSpec RoomSpec() {
  rigs::Em010PackageSpec spec;
  spec.mutate = [](std::vector<std::optional<formats::PackageBytes>>& items) {
    items[EM010_ITEM_COLLISION] = formats::PackageBytes{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0};
    items[EM010_ITEM_SHAPES] = test::Sphere(100.0f);
  };
  constexpr int kEntries[4] = {14, 19, 7, 12};
  for (int g = 0; g < 4; ++g) {
    for (int n = 0; n < kEntries[g]; ++n) {
      spec.programs[{g, n}] = formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, 0);
    }
  }
  spec.programs[{1, 16}] = formats::CharProgram()
                               .Motion(0, 0)
                               .Volumes(0, -1, {0})
                               .End(2, 0)
                               .Triggers(0, {0, 2, 0, 0, 0})
                               .End(5, 0)
                               .Triggers(0, {0, 3, 0, 0, 0})
                               .End(CHARTBL_FRAME_OWN, 0);
  return spec;
}

struct Em010RoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.player->mPos = FVECTOR{0.0f, 0.0f, 2000.0f, 1.0f};
    room.player->mDamageResult.hp = 100.0f;
    formats::GridSpec floor;
    floor.min[0] = floor.min[1] = floor.min[2] = -1000.0f;
    floor.cellSize[0] = floor.cellSize[1] = floor.cellSize[2] = 1000;
    floor.polygons = formats::FloorQuad(-1000, -1000, 1000, 1000, 0.0f);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(floor)));
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  std::vector<CEm010*> Live() {
    std::vector<CEm010*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* body = dynamic_cast<CEm010*>(e)) out.push_back(body);
    }
    return out;
  }
  static int Swarms() {
    int n = 0;
    for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<const CEm010Baby*>(w) != nullptr && !w->IsGone()) ++n;
    }
    return n;
  }
  // The player's blow on body A's root for one frame.
  void Hit(CEm010* target, uint8_t reaction, float damage) {
    player.status.hitType = 0;
    player.status.enemyReaction = reaction;
    player.status.damage = damage;
    player.status.gauge1Damage = 100000.0f;  // past the first gauge: the full reaction
    player.status.attackClass = 0;
    const FMATRIX* root = target->mpBoneA[0]->mpWorld;
    player.Place(0, (*root)[3][0], (*root)[3][1], (*root)[3][2]);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
    Frame();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::Em010Package package{RoomSpec()};
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM010_ENEMY_ID), package.bytes}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(Em010RoomTest, AScriptedTrioGroupsUpAnswersBlowsAndADeathLetsTheYoungLoose) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block,
                                   {formats::SetSpawn(EM010_ENEMY_ID, -400, 0, 0), formats::SetSpawn(EM010_ENEMY_ID, 0, 0, 0),
                                    formats::SetSpawn(EM010_ENEMY_ID, 400, 0, 0), formats::SetEnd()}));
  for (int i = 0; i < 3; ++i) Frame();
  std::vector<CEm010*> live = Live();
  ASSERT_EQ(live.size(), 3u) << "the factory made all three from the loader's package";
  uint32_t size = 0;
  groups.Package(CFactoryEnemy::GetLoadGroup(EM010_ENEMY_ID), &size);
  CEm010* leader = nullptr;
  for (CEm010* e : live) {
    EXPECT_EQ(e->CWork::mStep[0], 1) << "set up";
    EXPECT_EQ(e->mPackageSize, size) << "the size the loader holds";
    EXPECT_EQ(e->mClass, 10);
    if (e->mIsLeader == 1) {
      EXPECT_EQ(leader, nullptr) << "one leader";
      leader = e;
    }
  }
  ASSERT_NE(leader, nullptr);
  for (CEm010* e : live) {
    if (e != leader) {
      EXPECT_EQ(e->mLeader.Get(), leader) << "two follow it";
    }
  }

  // The entrance ends; until then blows are not taken.
  CEm010* target = live[1];
  const float full = target->mDamageResult.hp;
  for (int n = 0; n < 600; ++n) {
    bool entering = false;
    for (CEm010* e : live) entering = entering || (e->mAction >= 70 && e->mAction <= 75);
    if (!entering) break;
    Frame();
  }
  for (CEm010* e : live) ASSERT_FALSE(e->mAction >= 70 && e->mAction <= 75) << "still entering";

  // A blow past the first gauge: the enemy blocks (action 29, or 32 on a wall) or flinches; the
  // hit costs life either way and fixes the answer for the rest of the action.
  Hit(target, 0, 10.0f);
  EXPECT_LT(target->mDamageResult.hp, full) << "the blow landed through the collision frame";
  ASSERT_NE(target->mReactLatch, 0) << "answered";
  const bool block = target->mReactLatch == 1;
  EXPECT_EQ(target->mRequest == 16, block) << "the block is asked for only when it blocks";
  Frame();
  const bool blocked = target->mAction == 29 || target->mAction == 32;
  EXPECT_EQ(blocked, block) << "action " << target->mAction;

  // A kind-7 throw that kills: death 62, which lets one swarm loose and gives the reward.
  // Away from the last blow, and out of a block, which would repel the next one.
  for (int n = 0; n < 20 || (n < 600 && target->GetActionCount1() != 0); ++n) Frame();
  ASSERT_EQ(target->GetActionCount1(), 0) << "action " << target->mAction;
  Hit(target, 7, 100000.0f);
  EXPECT_EQ(target->mDeathKind, 1);
  Frame();
  EXPECT_EQ(target->mAction, 62) << "the kind-7 death";
  int swarm = -1;
  int reward = -1;
  int removal = -1;
  for (int n = 0; n < 120 && removal < 0; ++n) {
    Frame();
    if (swarm < 0 && Swarms() > 0) swarm = n;
    if (reward < 0 && test::OrbsOnTheFloor() > 0) reward = n;
    if (target->GetLifeState() != WORK_STATE_RUNNING) removal = n;
  }
  EXPECT_GE(swarm, 0) << "the young got loose";
  EXPECT_EQ(Swarms(), 1) << "one swarm";
  EXPECT_EQ(room.enemySets.GetLive27Count(), 1);
  EXPECT_GE(removal, swarm) << "the body goes after";
  EXPECT_GT(reward, swarm) << "the kill's reward, after the young";
  EXPECT_EQ(room.enemySets.CountEnemyId(EM010_ENEMY_ID), 2) << "the other two live on";
}

TEST_F(Em010RoomTest, AHitInAPauseStopsItForItsHitStopAndItsDeathClearsTheRoom) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block, {formats::SetSpawn(EM010_ENEMY_ID, 0, 0, 0), formats::SetEnd()}));
  for (int i = 0; i < 3; ++i) Frame();
  std::vector<CEm010*> live = Live();
  ASSERT_EQ(live.size(), 1u);
  CEm010* target = live[0];
  for (int n = 0; n < 600 && target->mAction >= 70 && target->mAction <= 75; ++n) Frame();
  ASSERT_FALSE(target->mAction >= 70 && target->mAction <= 75) << "still entering";

  // Circling (request 111) ends in the pause of action 28, which holds the motion still.
  target->StartRequest(111);
  for (int n = 0; n < 100 && target->mAction != 28; ++n) Frame();
  ASSERT_EQ(target->mAction, 28);
  ASSERT_EQ(target->mMotionSpeed, 0.0f);

  // A blow with a hit stop of 5: the enemy answers once it has run out.
  player.status.hitStop = 5.0f;
  Hit(target, 0, 10.0f);
  ASSERT_GT(target->mHitStop, 0.0f);
  int stopped = 0;
  for (; stopped < 300 && target->mHitStop > 0.0f; ++stopped) Frame();
  EXPECT_LE(stopped, 5) << "the hit stop runs out";

  // Once its answer is over, a killing blow: the death plays out and the enemy leaves the room's
  // enemies.
  for (int n = 0; n < 600 && target->mGaugeState != 0; ++n) Frame();
  ASSERT_EQ(target->mGaugeState, 0);
  Hit(target, 0, 100000.0f);
  ASSERT_LE(target->mDamageResult.hp, 0.0f);
  for (int n = 0; n < 600 && room.enemySets.GetLiveCount() > 0; ++n) Frame();
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_FALSE(room.enemySets.IsBattleActive(0)) << "nothing keeps the room from ending";
}

}  // namespace
