// The simple enemies in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/SimpleEnemyPackage.h"

namespace {

struct SimpleEnemyRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
    // A floor at 0 under the room.
    formats::GridSpec grid;
    grid.min[0] = grid.min[2] = -1500.0f;
    grid.min[1] = -500.0f;
    grid.count[0] = 6;
    grid.count[2] = 7;
    grid.polygons = formats::FloorQuad(-1400.0f, -1400.0f, 1400.0f, 1900.0f, 0.0f);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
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

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{0, formats::PackageOfItems(formats::SimpleEnemyGroupItems())}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(20.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(SimpleEnemyRoomTest, AScriptSpawnsTheFiveClassesAndAPlayerHitKillsRewardsAndRemovesOne) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_EQ(room.enemySets.mpSource, CEnemySource::Game()) << "the game's factory and loader";
  ASSERT_TRUE(
      test::StartSetScript(room, block,
                           {formats::SetSpawn(0, -800, 0, 0), formats::SetSpawn(4, -400, 0, 0), formats::SetSpawn(8, 0, 0, 0),
                            formats::SetSpawn(12, 400, 0, 0), formats::SetSpawn(16, 800, 0, 0), formats::SetEnd()}));

  for (int i = 0; i < 5; ++i) Frame();
  std::vector<CEm000*> live = Live();
  ASSERT_EQ(live.size(), 5u);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 5);
  EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), 5) << "all in the enemy list";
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

// The group's package with a swell to watch: every motion of the class's table plays once, the
// 10-frame one but the swell's (motion A 52), which runs 140 frames; both name every body joint.
// Each entry switches the body sphere on (the second layer's table holds the collision), as a
// motion's start lets the volumes go.
std::vector<uint8_t> SwellGroupPackage() {
  std::vector<formats::ItemBytes> items = formats::SimpleEnemyGroupItems();
  items[35] = formats::WriteDataPackage({formats::EnemyMotion(23, 10.0f), formats::EnemyMotion(23, 140.0f)});
  formats::CharTableSpec table;
  table.shareSamePrograms = true;
  const auto once = [](uint8_t motion) {
    return formats::CharProgram().Motion(0, motion).Volumes(1, -1, {0}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  };
  std::vector<formats::CharProgram> entries(EM_SIMPLE_MOTION_A, once(0));
  entries[52] = once(1);
  table.groups = {entries};
  table.motionSets = {{formats::BothLayers(0), formats::BothLayers(1)}};
  items[38] = formats::WriteCharTable(table);
  return formats::PackageOfItems(items);
}

// Joint 22's own scale on x, y and z: its world matrix's axes against its parent's.
FVECTOR OwnScale(const CEm000* enemy) {
  const FMATRIX& joint = *enemy->mpJointWork[22]->mpWorld;
  const FMATRIX& parent = *enemy->mpJointWork[21]->mpWorld;
  FVECTOR scale{0.0f, 0.0f, 0.0f, 0.0f};
  float* out[3] = {&scale.x, &scale.y, &scale.z};
  for (int r = 0; r < 3; ++r) {
    const FVECTOR a{joint.m[r][0], joint.m[r][1], joint.m[r][2], 0.0f};
    const FVECTOR b{parent.m[r][0], parent.m[r][1], parent.m[r][2], 0.0f};
    *out[r] = Vu0Length(&a) / Vu0Length(&b);
  }
  return scale;
}

// The swell of the class with the bursting body (id 4): from motion frame 80 its joint 22 grows
// by 0.8 a frame across and 0.5 upward, holds the size reached at frame 105 and, at frame 121,
// is back to its own size.
TEST(SimpleEnemySwell, ASwellingBodyGrowsHoldsAndShrinksBack) {
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  rigs::EnemyWorld world;
  rigs::Room room;
  room.mediator.mNoShadow = 1;
  room.player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
  ASSERT_TRUE(test::SetArenaFloor(room, -2000, 2000));
  rigs::LoadedEnemyGroups groups{{{0, SwellGroupPackage()}}, &room};
  ASSERT_TRUE(groups.Ready());
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(20.0f)}}, ACTOR_KIND_PLAYER};
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, player);
  };
  std::vector<uint8_t> block;
  CEm001* enemy = test::SpawnBySet<CEm001>(room, block, 4, 0, 0, frames);
  ASSERT_NE(enemy, nullptr);

  // The leap-and-swell think: its leap (action 56) ends with its motion, then the swell (31).
  enemy->mCom.SetAction(46);
  std::map<int, FVECTOR> swell;  // motion frame -> joint 22's scale, while swelling
  FVECTOR after{};
  TWorkRef<CEm001> alive = enemy;
  for (int n = 0; n < 400; ++n) {
    frames(1);
    ASSERT_NE(alive.Get(), nullptr) << "frame " << n << ", " << swell.size() << " swelling frames";
    if (enemy->mCom.mAction == 31) {
      swell[static_cast<int>(enemy->GetMotionFrame())] = OwnScale(enemy);
    } else if (!swell.empty()) {
      after = OwnScale(enemy);
      break;
    }
  }
  ASSERT_TRUE(swell.count(70) == 1 && swell.count(125) == 1) << "the swell ran its motion";
  const struct {
    int frame;
    float across;
    float up;
  } rows[] = {{70, 1.0f, 1.0f}, {90, 9.0f, 6.0f}, {105, 21.0f, 13.5f}, {110, 21.0f, 13.5f}, {125, 1.0f, 1.0f}};
  for (const auto& r : rows) {
    const FVECTOR& scale = swell[r.frame];
    EXPECT_NEAR(scale.x, r.across, 1e-3f * r.across) << "frame " << r.frame;
    EXPECT_NEAR(scale.y, r.up, 1e-3f * r.up) << "frame " << r.frame;
    EXPECT_NEAR(scale.z, r.across, 1e-3f * r.across) << "frame " << r.frame;
  }
  EXPECT_NEAR(after.x, 1.0f, 1e-3f);
  EXPECT_NEAR(after.y, 1.0f, 1e-3f);
}


}  // namespace
