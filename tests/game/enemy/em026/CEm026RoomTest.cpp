// The twin-blade pair in a room: spawned by a set script through the game's factory from the
// package that the game loader holds, fought by the player through the collision frame: the pair
// plays its roles by pattern, a guarding member turns the player's blows back, a member falls and
// the survivor leaves for the ledge with both blades.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm027.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/TwinBladePackage.h"

namespace {

constexpr int kPairId = 45;
// The ledge's own waits (about 500 frames) come after the death table's 300: the run ends by
// this frame at the latest.
constexpr int kRunEnd = 1300;

// The fighters' bodies can be hit (every table entry holds the body's sphere); the death table and
// the ledge's pick-up play to their late frames.
rigs::TwinBladeSpec RoomSpec() {
  rigs::TwinBladeSpec spec;
  spec.bodyVolume = true;
  spec.longTables = {52, 80, 81};  // the death and the ledge's blade pick-up
  return spec;
}

struct Em026RoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    world.RegisterEffects({{0, 44}, {3, 588}, {3, 589}});
    rigs::EnemyWorld::Seed(5);
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 3400.0f, 1.0f};
    room.event.SetLinks(nullptr, &room.enemySets, nullptr);
    // A floor at height 0 under the arena and its ledge points.
    formats::GridSpec floor;
    floor.min[1] = -1000.0f;
    floor.count[0] = 10;
    floor.count[1] = 6;
    floor.count[2] = 12;
    floor.polygons = formats::FloorQuad(0, 0, 5000, 6000, 0.0f);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(floor)));
  }
  void TearDown() override { rigs::EffectEnv::EndAllWorks(); }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  CEm027* Controller() {
    for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* c = dynamic_cast<CEm027*>(w); c != nullptr && !c->IsGone()) return c;
    }
    return nullptr;
  }
  // The pair of a set script, through the factory, after its set-up frames; null when none came.
  CEm027* Spawn() {
    if (!groups.Ready()) return nullptr;
    formats::EnemySetWriter writer;
    writer.Add({formats::SetSpawn(kPairId, 2500, 0, 3000), formats::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    if (!room.enemySets.StartSet(0, 0)) return nullptr;
    for (int i = 0; i < 3; ++i) Frame();
    return Controller();
  }
  // The player's blow on the member's body sphere, the player standing 150 before its face, for
  // one frame.
  void Hit(CEm026* member, float damage) {
    const FVECTOR& at = member->mPos;
    const float yaw = static_cast<float>(static_cast<uint16_t>(member->Yaw16())) * (6.2831853f / 65536.0f);
    room.player->mPos = FVECTOR{at.x + 150.0f * std::sin(yaw), 0.0f, at.z + 150.0f * std::cos(yaw), 1.0f};
    player.status.hitType = 0;
    player.status.damage = damage;
    player.actor.mPos = room.player->mPos;
    player.Place(0, at.x, at.y + 80.0f, at.z);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
    Frame();
  }
  static CEm026* Member(CEm027* c, int i) { return static_cast<CEm026*>(c->mMember[i].GetLinked()); }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(kPairId), formats::PackageOfItems(rigs::TwinBladeItems(RoomSpec()))}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(60.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(Em026RoomTest, APairPlaysItsRolesParriesLosesAMemberAndTheSurvivorTakesBothBlades) {
  CEm027* c = Spawn();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->mMemberNum, 2);
  CEm026* first = Member(c, 0);
  CEm026* second = Member(c, 1);
  ASSERT_EQ(first->CWork::mStep[0], 1) << "set up from the loader's package";
  ASSERT_EQ(second->CWork::mStep[0], 1);
  int frames = 3;

  // The player circles the pair: both play the roles of their list positions.
  std::set<int> actions;
  for (; frames < 200; ++frames) {
    const float a = static_cast<float>(frames) * 0.02f;
    room.player->mPos.x = 2425.0f + 700.0f * std::sin(a);
    room.player->mPos.z = 3000.0f + 700.0f * std::cos(a);
    Frame();
    for (int i = 0; i < 2; ++i) actions.insert(Member(c, i)->mActionNo);
  }
  EXPECT_EQ(c->mPattern, 3) << "difficulty 2 starts with pattern 3";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Member(c, i)->mRoleWord, c->mRole[i]) << i;
    EXPECT_EQ(Member(c, i)->mLiveCount, 2);
  }
  EXPECT_GT(actions.size(), 2u) << "they did more than stand";

  // A guarding member turns the player's blows back once they come too often.
  CEm026* guard = Member(c, 0);
  guard->ChangeAction(22);
  Frame();
  ++frames;
  const float hp = guard->mDamageResult.hp;
  for (int blow = 0; blow < 8 && player.actor.Count("OnRepel") == 0; ++blow, ++frames) {
    guard->mWork.mActionCount1 = 2;  // held in its guard between the blows
    Hit(guard, 100.0f);
  }
  EXPECT_EQ(player.actor.Count("OnRepel"), 1) << "the player's blow was parried";
  EXPECT_EQ(guard->mDamageResult.hp, hp) << "guarded blows do no damage";
  for (int i = 0; i < 40; ++i, ++frames) Frame();

  // A lethal blow on an open member: once its death table has played, the controller sends the
  // survivor away.
  CEm026* fallen = Member(c, 0);
  CEm026* survivor = Member(c, 1);
  fallen->ChangeAction(2);
  Frame();
  ++frames;
  fallen->mWork.mActionCount1 = 0;
  Hit(fallen, 1.0e6f);
  ++frames;
  EXPECT_EQ(fallen->mActionNo, 39) << "its death action";
  for (; frames < kRunEnd && c->mPattern != EM027_PATTERN_LEAVE; ++frames) Frame();
  EXPECT_EQ(c->mPattern, EM027_PATTERN_LEAVE);
  EXPECT_EQ(c->mLiveNum, 1);
  EXPECT_EQ(Member(c, 0), survivor) << "the living first";

  // The survivor runs to its ledge point and jumps until it reaches the ledge (the event hears
  // its pair slot's signal), where it takes up the fallen member's blade: both blades, on its own.
  room.player->mPos = FVECTOR{2500.0f, 0.0f, 4500.0f, 1.0f};
  const int signal = survivor->mPairSlot == 0 ? 0 : 1;
  room.event.TakeSignal(signal);
  std::set<int> survivorActions;
  bool signalled = false;
  for (; frames < kRunEnd && survivor->mWeaponSide != EM026_SIDE_BOTH; ++frames) {
    Frame();
    survivorActions.insert(survivor->mActionNo);
    signalled = signalled || room.event.TakeSignal(signal);
  }
  EXPECT_EQ(survivorActions.count(63), 1u) << "the escape";
  EXPECT_EQ(survivorActions.count(59 + signal), 1u) << "the ledge";
  EXPECT_TRUE(signalled);
  EXPECT_FLOAT_EQ(survivor->mPos.y, 960.0f);
  EXPECT_EQ(survivor->mWeaponSide, EM026_SIDE_BOTH) << "the survivor holds both blades";
  EXPECT_EQ(survivor->mHasController, 0) << "it fights alone";
}

}  // namespace
