// The group in a room: spawned by a set script through the game's factory from the packages that
// the game loader holds, then hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Master.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/GroupEnemyPackage.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

struct GroupRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    // Room 100 is not one of the rooms where members guard; in room 401, for instance, the first
    // blow on a member could bounce off.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    room.player->mPos = FVECTOR{0.0f, 0.0f, -900.0f, 1.0f};
    room.player->mDamageResult.hp = 100.0f;
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  std::vector<CEm017*> Members(int id) {
    std::vector<CEm017*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      // AsMember gives null for an enemy that is not a member, so the controller in the same list
      // drops out before the id is compared.
      if (CEm017* m = CEm017Master::AsMember(e); m != nullptr && m->mId == id) out.push_back(m);
    }
    return out;
  }
  // A blow of the player's attack sphere on the member's body.
  void Blow(CEm017* target, float damage) {
    player.status.hitType = 1;
    player.status.damage = damage;
    // The sphere has radius 30 and its centre is lifted by 40, so it covers heights 10 to 70 above
    // the member's position.
    player.Place(0, target->mPos.x, target->mPos.y + 40.0f, target->mPos.z);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  // Only two load groups are provided for four scripted kinds: the small package must serve ids 35
  // and 38, the large one ids 39 and 40.
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(35), rigs::GroupEnemyFile({.bound = false})},
                                  {CFactoryEnemy::GetLoadGroup(39), rigs::GroupEnemyFile({.large = true, .bound = false})}},
                                 &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(GroupRoomTest, AScriptedGroupGetsItsControllerSwapsOnAHitAndDissolvesWithItsLeader) {
  ASSERT_TRUE(groups.Ready());
  formats::EnemySetWriter writer;
  std::vector<formats::EnemySetCommand> script;
  // Six members stand in a row at z 600, from x -500 to x 500 in steps of 200.
  for (int i = 0; i < 6; ++i) script.push_back(formats::SetSpawn(35, -500 + 200 * i, 0, 600));
  script.push_back(formats::SetSpawn(38, 600, 0, 0));
  script.push_back(formats::SetSpawn(39, -600, 0, -300));
  script.push_back(formats::SetSpawn(40, 0, 0, 0));
  script.push_back(formats::SetEnd());
  writer.Add(script);
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(Members(35).size(), 6u);
  ASSERT_EQ(Members(38).size(), 1u);
  ASSERT_EQ(Members(39).size(), 1u);
  ASSERT_EQ(Members(40).size(), 1u);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM017_CONTROLLER_ID), 1) << "the controller appeared";
  CEm017* leader = Members(40)[0];
  CEm017* swapper = Members(38)[0];
  CEm017* charger = Members(39)[0];
  ASSERT_EQ(leader->CWork::mStep[0], 1);

  // The id-38 member's special timer runs out; then the leader is hit.
  swapper->mSpecialTimer = 1.0f;
  // A timer of 1 runs out within this single frame, and the ready flag is what lets the controller
  // choose this member for a swap.
  Frame();
  ASSERT_NE(swapper->mFlags & EM017_FLAG_SWAP_READY, 0u);
  // Both positions are taken before the blow, because the swap itself moves the two members and
  // each must end where the other stood.
  const FVECTOR leaderAt = leader->mPos;
  const FVECTOR swapperAt = swapper->mPos;
  const float full = leader->Hp();
  Blow(leader, 10.0f);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_LT(leader->Hp(), full) << "the hit came through the collision frame";
  EXPECT_EQ(leader->Routine(), 11) << "the leader swaps";
  EXPECT_EQ(swapper->Routine(), 11) << "with the id-38 member";
  EXPECT_EQ(charger->Routine(), 3) << "the id-39 member was alerted";
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(leader->mPos.x, swapperAt.x, 1.0f);
  EXPECT_NEAR(swapper->mPos.x, leaderAt.x, 1.0f);

  // The leader dies: the others go one by one, the controller last.
  Blow(leader, 100000.0f);
  // Eight members outlive the leader: six of id 35, one of 38 and one of 39. The first is
  // dismissed at once and the other seven at intervals of 30 frames, which gives 210 frames; the 5
  // spare frames cover the start and the end. The cap of 600 only stops a run in which the
  // controller stays.
  int frames = 0;
  while (room.enemySets.CountEnemyId(EM017_CONTROLLER_ID) > 0 && frames < 600) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(room.enemySets.CountEnemyId(EM017_CONTROLLER_ID), 0) << "gone with the last running member";
  EXPECT_GE(frames, 7 * 30) << "the first of the eight at once, then one member every 30 frames";
  EXPECT_LE(frames, 7 * 30 + 5);
  // The controller goes when no running member is left, but the last member is then still playing
  // its death, so these frames let it finish before the lists are checked.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(room.enemySets.CountEnemyFlag(EM017_STATUS_MEMBER), 0) << "the last ones finished dying";
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
}

}  // namespace
