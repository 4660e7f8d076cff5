// The pendulum-weight boss in room 217: spawned by a set script through the game's factory from
// the load group's package that the game loader holds, then run through the room frame by a
// scripted player: its phase rises through the phase change into the weight summoning, a weight
// drops and a strong blow sends it flying at the boss. The boss removed under its weights leaves
// them standing safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEm030.h"
#include "game/enemy/CEm030Shl01.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "high/work/CWorkMove.h"
#include "tests/game/PendingFakes.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/CollisionWriter.h"
#include "tests/support/Em030Package.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/LoadedEnemyGroups.h"

namespace {

// The boss's package as its file holds it.
std::vector<uint8_t> RoomPackage() {
  test::Em030PackageSpec spec;
  spec.bind = false;
  return test::Em030Package(spec).bytes;
}

struct PendulumRoomTest : ::testing::Test {
  void SetUp() override {
    fake::World::Reset();
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM030_ROOM_A);
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    room.player->mDamageResult.hp = 10000.0f;
    // The arena: a floor from -1000 to 7000 (the summoning walks to (3500, 3600)).
    ASSERT_TRUE(test::SetArenaFloor(room, -1000, 7000));
    world.RegisterEffects({{3, 856}, {3, 363}, {2, 329}, {3, 732}, {3, 324}, {3, 793}, {3, 792}, {3, 379}, {3, 28},
                           {3, 190}, {3, 322}, {3, 442}});
  }
  void TearDown() override {
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CEm030Shl01*>(w) != nullptr && !w->IsGone()) w->RequestKill();
    }
    Frame(2);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, collisionPlayer);
  }
  CEm030* Spawn() {
    test::EnemySetWriter writer;
    writer.Add({test::SetSpawn(EM030_ENEMY_ID, 3300, 0, 3400), test::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_TRUE(room.enemySets.StartSet(0, 0));
    Frame(3);
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm030*>(e)) return boss;
    }
    return nullptr;
  }
  static std::vector<CEm030Shl01*> Weights() {
    std::vector<CEm030Shl01*> out;
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* weight = dynamic_cast<CEm030Shl01*>(w); weight != nullptr && !w->IsGone()) out.push_back(weight);
    }
    return out;
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM030_ENEMY_ID), RoomPackage()}}, &room};
  test::CollisionActor collisionPlayer{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

// A scripted fight. The player keeps 250 in front of the boss and strikes its body every 15
// frames until the phase changes; the change leads into the summoning (a slot is free in room
// 217). The summoning's walk to the far side of the room needs the root motion of the game's
// data, which this package does not carry, so once it runs the boss drops a weight above the
// player; the weight falls and stands, and the player strikes it from the side away from the
// boss, which sends it flying at the boss. Then the boss is removed under its standing weight.
TEST_F(PendulumRoomTest, TheFightRaisesThePhaseSummonsAndAWeightIsStruckAtTheBoss) {
  ASSERT_TRUE(groups.Ready());
  CEm030* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  test::EnemyWorld::Seed(5);
  CPlayer* player = room.player.get();
  std::vector<int> actions;
  CEm030Shl01* launched = nullptr;
  FVECTOR launchedFrom{};
  float standY = -1.0f;
  bool summoned = false;
  for (int frame = 0; frame < 400 && launched == nullptr; ++frame) {
    // The boss falls 10 a frame in its resting actions and is held up by push volumes against the
    // floor, which this package's tables do not switch on: the script holds it on the floor.
    boss->mPos.y = std::max(boss->mPos.y, 0.0f);
    const int action = boss->Action();
    const float yaw = static_cast<float>(boss->mFacing) * (6.2831855f / 65536.0f);
    player->mPos = FVECTOR{boss->mPos.x + std::sin(yaw) * 250.0f, 0.0f, boss->mPos.z + std::cos(yaw) * 250.0f, 1.0f};
    const bool phaseChanged = std::find(actions.begin(), actions.end(), EM030_ACT_PHASE) != actions.end();
    if (frame % 15 == 0 && !phaseChanged && !(action >= EM030_ACT_STAGGER && action <= EM030_ACT_HEAD_FLINCH)) {
      const SAttackStatus blow = test::Em030Blow(0, 300.0f, 0.0f);
      const FVECTOR at{boss->mPos.x, boss->mPos.y + 150.0f, boss->mPos.z, 1.0f};
      boss->DamagePart(&blow, player, &at, 0);
    }
    if (!summoned && action == EM030_ACT_SUMMON) summoned = boss->SummonWeight(0);
    for (CEm030Shl01* weight : Weights()) {
      if (weight->State() != EM030_WEIGHT_STAND) continue;
      standY = weight->mPos.y;
      FVECTOR away{weight->mPos.x - boss->mPos.x, 0.0f, weight->mPos.z - boss->mPos.z, 0.0f};
      const float d = std::sqrt(away.x * away.x + away.z * away.z);
      ASSERT_GT(d, 1.0f);
      player->mPos = FVECTOR{weight->mPos.x + away.x / d * 200.0f, 0.0f, weight->mPos.z + away.z / d * 200.0f, 1.0f};
      const SAttackStatus strong = test::Em030Blow(0, 10.0f, 60.0f);
      weight->Damage(&strong, player, &weight->mPos);
      if (weight->State() == EM030_WEIGHT_FLY) {
        launched = weight;
        launchedFrom = weight->mPos;
      }
    }
    Frame();
    ASSERT_NE(boss->Action(), EM030_ACT_DEATH) << "the script never kills it";
    if (actions.empty() || actions.back() != boss->Action()) actions.push_back(boss->Action());
  }
  std::string seen;
  for (int a : actions) seen += std::to_string(a) + " ";
  SCOPED_TRACE("actions " + seen);
  const auto phase = std::find(actions.begin(), actions.end(), EM030_ACT_PHASE);
  ASSERT_NE(phase, actions.end()) << "phase 0 to 1 through the phase change";
  EXPECT_EQ(boss->mPhase, 1);
  ASSERT_NE(phase + 1, actions.end());
  EXPECT_EQ(*(phase + 1), EM030_ACT_SUMMON) << "with a free slot in room 217 the change leads into the summoning";
  EXPECT_TRUE(summoned);
  EXPECT_FLOAT_EQ(standY, 30.0f) << "in room 217 it stands at 30";
  ASSERT_NE(launched, nullptr) << "a strong blow launched the weight";
  // Flying straight at the boss (seen from the player the boss lies beyond the weight).
  FVECTOR toBoss{boss->mPos.x - launchedFrom.x, boss->mPos.y - launchedFrom.y, boss->mPos.z - launchedFrom.z, 0.0f};
  Vu0NormalizeSelf(&toBoss);
  FVECTOR v = launched->mVelocity;
  v.w = 0.0f;
  Vu0NormalizeSelf(&v);
  EXPECT_GT(v.x * toBoss.x + v.y * toBoss.y + v.z * toBoss.z, 0.999f);

  // A second weight stands; the boss is removed under it.
  ASSERT_TRUE(boss->SummonWeight(0));
  CEm030Shl01* standing = nullptr;
  for (int f = 0; f < 200 && standing == nullptr; ++f) {
    Frame();
    for (CEm030Shl01* w : Weights()) {
      if (w != launched && w->State() == EM030_WEIGHT_STAND) standing = w;
    }
  }
  ASSERT_NE(standing, nullptr);
  boss->RequestKill();
  Frame(30);
  ASSERT_FALSE(standing->IsGone());
  EXPECT_EQ(standing->mpBoss, nullptr) << "the weight let go of its boss";
  EXPECT_EQ(standing->State(), EM030_WEIGHT_STAND);
}

}  // namespace
