// The spawner, enemies 24 and 25 and the boss in a room: spawned by a set script through the
// game's factory from the load groups' packages that the game loader holds; the spawner's shells
// hatch the young through the factory from its group's package; the boss dies with its gauge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em000/CEm000.h"
#include "game/enemy/em005/CEm005.h"
#include "game/enemy/em005/CEm005Shl00.h"
#include "game/enemy/em006/CEm006.h"
#include "game/enemy/em007/CEm007.h"
#include "game/enemy/em008/CEm008.h"
#include "game/ui/hud/CUIDCockpit01.h"
#include "rigs/FakeRoom.h"
#include "rigs/BodyEnemyPackage.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/FakeEnemyBody.h"
#include "rigs/LoadedEnemyGroups.h"
#include "tests/support/LoadedGauge.h"

namespace {

std::vector<std::pair<int, std::vector<uint8_t>>> RoomGroups() {
  return {
      {CFactoryEnemy::GetLoadGroup(20), formats::PackageOfItems(rigs::SpawnerGroupItems())},
      {CFactoryEnemy::GetLoadGroup(24), formats::PackageOfItems(rigs::Standing(rigs::BodyEnemyItems(6), 39))},
      {CFactoryEnemy::GetLoadGroup(25), formats::PackageOfItems(rigs::Standing(rigs::BodyEnemyItems(7), 39))},
      {CFactoryEnemy::GetLoadGroup(26), formats::PackageOfItems(rigs::Standing(rigs::BossItems(), 22))},
  };
}

struct SpawnerRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    room.mediator.mNoShadow = 1;
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    room.player->mPos = FVECTOR{0.0f, 0.0f, -2000.0f, 1.0f};
    world.RegisterEffects({{3, 439}, {3, 105}, {3, 132}, {3, 838}});
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -8000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 16000;
    grid.polygons = formats::FloorQuad(-8000, -8000, 8000, 8000, 0.0f);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  template <class T>
  T* Live() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* t = dynamic_cast<T*>(e)) return t;
    }
    return nullptr;
  }
  std::vector<int> LiveIds() {
    std::vector<int> ids;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      ids.push_back(e->mId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{RoomGroups(), &room};
  test::LoadedGauge gaugeFile;  // after the groups: they reset the load control
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  rigs::RigCom quiet;
  std::vector<uint8_t> block;
};

TEST_F(SpawnerRoomTest, ASetScriptSpawnsTheFourClassesTheShellsHatchTheYoungAndTheBossDiesWithItsGauge) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_EQ(room.enemySets.mpSource, CEnemySource::Game()) << "the game's factory and loader";
  formats::EnemySetWriter writer;
  // The boss's record asks for its gauge (32-bit 1 at 44).
  writer.Add({formats::SetSpawn(20, 0, 100, 300), formats::SetSpawn(24, 400, 100, 300), formats::SetSpawn(25, -400, 100, 300),
              formats::SetCmd(1, {26, 0, 0, 1200, 0, 0, 0, 1, 0, 0}), formats::SetEnd()});
  block = writer.Build();
  room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(room.enemySets.StartSet(0, 0));
  room.enemySets.mRoomValue = 50.0f;

  Frame();
  Frame();  // made on the first frame, running from the second
  EXPECT_EQ(LiveIds(), (std::vector<int>{20, 24, 25, 26}));
  CEm005* spawner = Live<CEm005>();
  CEm008* boss = Live<CEm008>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_NE(Live<CEm006>(), nullptr);
  ASSERT_NE(Live<CEm007>(), nullptr);
  ASSERT_NE(boss, nullptr);
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    SCOPED_TRACE(testing::Message() << "id " << static_cast<int>(e->mId));
    EXPECT_EQ(e->GetLifeState(), WORK_STATE_RUNNING) << "set up from the loader's package";
    uint32_t size = 0;
    auto* body = dynamic_cast<CNonPlayerDeath*>(e);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mpPackage, groups.Package(CFactoryEnemy::GetLoadGroup(e->mId), &size));
    EXPECT_EQ(body->mPackageSize, size) << "the size the loader holds";
  }
  CUIDCockpit01* gauge = boss->mGauge.Get();
  ASSERT_NE(gauge, nullptr) << "the gauge from the loaded head-up display file";
  EXPECT_FALSE(gauge->IsGone());

  // Their AI runs: the bodies spawned 100 up come down and stand on the floor (the boss, which
  // keeps the height it is given here, is placed on it).
  for (int k = 0; k < 30; ++k) Frame();
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    SCOPED_TRACE(testing::Message() << "id " << static_cast<int>(e->mId));
    EXPECT_EQ(e->GetLifeState(), WORK_STATE_RUNNING);
    EXPECT_NEAR(e->mPos.y, 0.0f, 1.0f) << "standing on the floor";
  }
  EXPECT_EQ(LiveIds(), (std::vector<int>{20, 24, 25, 26}));

  // Four shells, one for each young: modes 0, 3 (a high roll), 1 and 2. The AIs are stilled from
  // here, so that these are the spawner's only shells (and the long flights stay cheap).
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    e->mpCom = &quiet;
  }
  struct Launch {
    int32_t mode;
    double roll;
    int young;
  };
  const Launch launches[4] = {{0, 0.1, 0}, {3, 0.9, 4}, {1, 0.1, 8}, {2, 0.1, 12}};
  for (const Launch& l : launches) {
    SCOPED_TRACE(testing::Message() << "young " << l.young);
    spawner->mEnemyCreateData.Param[2] = l.mode;
    rigs::ScriptRandom({rigs::FloatWord(l.roll), rigs::FloatWord(0.25)});
    spawner->SetMotionA(1000);
    CEm005Shl01* shell = spawner->Shell(0);
    ASSERT_NE(shell, nullptr);
    const FVECTOR launched = shell->mPos;
    FVECTOR landed{};
    for (int k = 0; k < 600 && !shell->IsGone(); ++k) {
      landed = shell->mPos;
      Frame();
    }
    ASSERT_TRUE(shell->IsGone());
    EXPECT_NE(landed.x, launched.x) << "it flew its spiral";
    Frame();
    ASSERT_EQ(room.enemySets.CountEnemyId(static_cast<uint8_t>(l.young)), 1) << "hatched through the factory";
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (e->mId != l.young) continue;
      EXPECT_EQ(e->GetLifeState(), WORK_STATE_RUNNING) << "set up from the spawner's group package";
      EXPECT_EQ(e->mClass, l.young / 4);
    }
  }
  EXPECT_EQ(LiveIds(), (std::vector<int>{0, 4, 8, 12, 20, 24, 25, 26}));

  // The boss with its chain models and gauge takes a killing blow on its body sphere.
  for (int k = 0; k < EM008_CHAINS; ++k) ASSERT_NE(boss->ChainModel(k), nullptr) << k;
  ASSERT_FALSE(gauge->IsGone());
  boss->mpCom = &boss->mCom;  // its own AI takes the blow
  player.status.damage = 100000.0f;
  player.status.hitStop = 0.0f;
  player.Place(0, boss->mPos.x, boss->mPos.y + 50.0f, boss->mPos.z);
  player.manager.NewAttackNo();
  player.Activate(0, 1);
  Frame();
  EXPECT_LE(boss->mDamageResult.hp, 0.0f) << "the blow reached it";
  int gone = -1;
  for (int k = 0; k < 400 && gone < 0; ++k) {
    Frame();
    if (boss->IsGone()) gone = k;
  }
  ASSERT_GE(gone, 0) << "the boss's death ended";
  EXPECT_TRUE(gauge->IsGone()) << "the gauge went with it";
  EXPECT_TRUE(boss->mGauge.IsEmpty());
  EXPECT_EQ(Live<CEm008>(), nullptr);
  EXPECT_EQ(room.enemySets.GetKillCount(), 1);
  for (int k = 0; k < 3; ++k) Frame();
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) e->RequestKill();
  world.Frames(3);
}

}  // namespace
