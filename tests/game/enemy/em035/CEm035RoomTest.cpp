// The swordsman boss in its third fight: spawned by a set script through the game's factory from
// the load group's package that the game loader holds, then run through the room frame against a
// scripted player of character type 0. The script picks some of its thinks; the boss enters its
// Dreadfire form on an attack, is forced out of it by a heavy blow, throws its second sword, which
// flies, comes back and is caught, and dies in the form, leaving the transformed flag clear.
#include <gtest/gtest.h>

#include <vector>

#include "game/core/CGameMediator.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl00.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CWorkMove.h"
#include "mw/MSE/MseGrm.h"
#include "rigs/FakeRoom.h"
#include "formats/CharTableWriter.h"
#include "formats/CollisionWriter.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em035Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/SoundCapture.h"

namespace {

// Every entry of the four groups plays motion 0 once; the throw (action 105, entry 84 of group 3)
// lets the sword go at once.
std::vector<uint8_t> RoomTable() {
  formats::CharTableSpec table;
  for (int g = 0; g < 4; ++g) {
    std::vector<formats::CharProgram> entries;
    for (int n = 0; n < 100; ++n) {
      formats::CharProgram p;
      if (g == 3 && n == 84) p.Triggers(1, {0, 0, 0, 0, 3});
      entries.push_back(p.Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    }
    table.groups.push_back(entries);
  }
  table.motionSets = {{formats::BothLayers(0)}};
  return formats::WriteCharTable(table);
}

std::vector<uint8_t> RoomPackage() {
  rigs::Em035PackageSpec spec;
  spec.bind = false;
  spec.overrides = {{EM035_ITEM_BODY_TABLE, RoomTable()},
                    {EM035_ITEM_SWORD_TABLE, RoomTable()},
                    {EM035_ITEM_PART_C_TABLE, RoomTable()}};
  return rigs::Em035Package(spec).bytes;
}

struct SwordsmanRoomTest : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{2500.0f, 0.0f, 3000.0f, 1.0f};
    room.player->mDamageResult.hp = 100000.0f;
    ASSERT_TRUE(test::SetArenaFloor(room, -1000, 7000));
  }
  void TearDown() override { Frame(3); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, collisionPlayer);
  }
  CEm035* Spawn() {
    // Spawn at (2500, 0, 2500), fight 2, death mode 0.
    return test::SpawnByScript<CEm035>(room, block,
                                       {formats::SetCmd(1, {EM035_ENEMY_ID, 2500, 0, 2500, 0, 0, 2, 0, 0, 0}), formats::SetEnd()},
                                       [this](int count) { Frame(count); });
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM035_ENEMY_ID), RoomPackage()}}, &room};
  test::CollisionActor collisionPlayer{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(SwordsmanRoomTest, TheBossEntersAndLeavesItsFormThrowsAndCatchesItsSwordAndDiesWithTheFlagClear) {
  ASSERT_TRUE(groups.Ready());
  CEm035* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  EXPECT_EQ(boss->mFightNo, 2);
  rigs::EnemyWorld::Seed(7);

  // The form comes with the attack that uses up the on-count.
  boss->mDreadOnCount = 1;
  boss->SetAction(33);
  Frame(2);
  EXPECT_TRUE(boss->IsDreadfire());
  EXPECT_EQ(room.mediator.mBossTransformed, 1);

  // A blow of 600 in the form forces the guard, which leaves it.
  SAttackStatus blow{};
  blow.damage = 600.0f;
  boss->mGuardMelee = 0;
  const FVECTOR at{boss->mPos.x, boss->mPos.y + 150.0f, boss->mPos.z, 1.0f};
  boss->DamagePart(&blow, room.player.get(), &at, 0);
  EXPECT_EQ(boss->mThinkNo, EM035_THINK_GUARD);
  Frame(2);
  EXPECT_FALSE(boss->IsDreadfire());
  EXPECT_EQ(room.mediator.mBossTransformed, 0);

  // The throw: the sword flies at the player and comes back to the boss's hand.
  boss->SetAction(58);
  CWork* thrown = nullptr;
  for (int f = 0; f < 10 && thrown == nullptr; ++f) {
    Frame();
    thrown = boss->mThrownSword.Get();
  }
  ASSERT_NE(thrown, nullptr) << "action 105 threw the sword";
  bool returned = false;
  for (int f = 0; f < 900 && !boss->mThrownSword.IsEmpty(); ++f) {
    auto* sword = static_cast<CEm035Shl00*>(boss->mThrownSword.GetLinked());
    returned = returned || (sword != nullptr && sword->mStep[0] == EM035_THROWN_RETURNING);
    Frame();
  }
  EXPECT_TRUE(returned);
  EXPECT_TRUE(boss->mThrownSword.IsEmpty()) << "caught at the hand";

  // It dies in the form (death mode 0): removed, the flag clear.
  boss->mDreadToggle = 1;
  boss->ChangeAction(0);
  ASSERT_EQ(room.mediator.mBossTransformed, 1);
  boss->SetAction(20);
  Frame(4);
  EXPECT_TRUE(room.enemySets.IterateStart() == nullptr || dynamic_cast<CEm035*>(room.enemySets.IterateStart()) == nullptr);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
}

// ---- A walking body: its sphere pushes and is pushed, its steps sound ----

// Every entry plays motion 0 and switches the body sphere (collision 0) on for good; motion 0's
// set carries a footstep key (type 1, layer 0, frame 1).
std::vector<uint8_t> WalkingTable() {
  formats::CharTableSpec table;
  table.shareSamePrograms = true;
  const formats::CharProgram walk =
      formats::CharProgram().Motion(0, 0).Volumes(0, -1, {0}).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
  for (int g = 0; g < 4; ++g) table.groups.push_back(std::vector<formats::CharProgram>(100, walk));
  table.motionSets = {{formats::BothLayers(0, {formats::CharKey{'3', 0, 1, 0, 1, 0}})}};
  return formats::WriteCharTable(table);
}

std::vector<uint8_t> WalkingPackage() {
  rigs::Em035PackageSpec spec;
  spec.bind = false;
  spec.overrides = {{EM035_ITEM_BODY_TABLE, WalkingTable()},
                    {EM035_ITEM_SWORD_TABLE, RoomTable()},
                    {EM035_ITEM_PART_C_TABLE, RoomTable()},
                    {EM035_ITEM_COLLISION, {COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, 0, 0, 0}},
                    {EM035_ITEM_SHAPES,
                     formats::ShapeRecord(COLLISION_KIND_SPHERE, {0.0f, 100.0f, 0.0f, 1.0f, 100.0f})}};
  return rigs::Em035Package(spec).bytes;
}

struct SoundFirst {
  rigs::SoundCapture sounds;  // before the world: the sound engine takes the game memory first
};

// A room with a floor at 0 over x and z -1000..3000 and a wall in the plane x = 1000 facing -x;
// the player stands 2000 ahead of where the boss appears, and its body is a pushing sphere of
// radius 100 that the test places.
struct WalkingSwordsmanTest : SoundFirst, ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 2000.0f, 1.0f};  // outside the boss's attack cones
    room.player->mDamageResult.hp = 100000.0f;
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
    grid.count[0] = grid.count[2] = 4;
    grid.count[1] = 4;
    grid.polygons = formats::FloorQuad(-1000.0f, -1000.0f, 3000.0f, 3000.0f, 0.0f);
    grid.polygons.push_back(formats::PolySpec{{1000, -500, -1000}, {1000, -500, 3000}, {1000, 1500, -1000}});
    grid.polygons.push_back(formats::PolySpec{{1000, 1500, -1000}, {1000, -500, 3000}, {1000, 1500, 3000}});
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  }
  void TearDown() override { Frame(3); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, playerBody);
  }
  // Fight 0 at (x, 0, z) facing +z.
  CEm035* Spawn(int x, int z) {
    return test::SpawnByScript<CEm035>(room, block,
                                       {formats::SetCmd(1, {EM035_ENEMY_ID, x, 0, z, 0, 0, 0, 0, 0, 0}), formats::SetEnd()},
                                       [this](int count) { Frame(count); });
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM035_ENEMY_ID), WalkingPackage()}}, &room};
  test::CollisionActor playerBody{0, {{COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH, test::Sphere(100.0f)}},
                                  ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

// The strafe (think 29) ends when the scenery pushes the boss, not when the player's body shoves
// it: with the player standing against its side it strafes on; moved against the wall it stops.
TEST_F(WalkingSwordsmanTest, TheStrafeGoesOnAgainstThePlayersBodyAndEndsAtAWall) {
  ASSERT_TRUE(groups.Ready());
  CEm035* boss = Spawn(0, 0);
  ASSERT_NE(boss, nullptr);
  playerBody.Activate(0);
  boss->SetAction(29);
  bool shoved = false;
  for (int f = 0; f < 30; ++f) {
    // The player's body keeps leaning on the boss's side, 150 from its centre (an overlap of 50).
    playerBody.Place(0, boss->mPos.x - 150.0f, 100.0f, boss->mPos.z);
    const FVECTOR before = boss->mPos;
    Frame();
    shoved = shoved || boss->mPos.x - before.x > 1.0f;
    ASSERT_EQ(boss->mThinkNo, 29) << "frame " << f;
  }
  EXPECT_TRUE(shoved) << "the player's body pushed the boss";

  // Against the wall (its sphere 50 into it) the scenery pushes it out, and the strafe ends.
  playerBody.Place(0, -5000.0f, 100.0f, 0.0f);
  boss->mPos.x = 950.0f;
  Frame(2);
  EXPECT_LT(boss->mPos.x, 901.0f) << "pushed out of the wall";
  EXPECT_EQ(boss->mThinkNo, EM035_THINK_WALK);
}

// The body table's footstep key plays the room's footstep sound 2 or 3 on the surface the boss
// stands on, its attribute raised by 100 (a surface of 0 gives 100).
TEST_F(WalkingSwordsmanTest, AFootstepKeyPlaysOnTheGroundTheBossStandsOn) {
  ASSERT_TRUE(groups.Ready());
  CEm035* boss = Spawn(0, 0);
  ASSERT_NE(boss, nullptr);
  sounds.played.clear();
  int stepped = 0;
  for (int f = 0; f < 40; ++f) {
    Frame();
    stepped += boss->mpTblMain->GetKeyFlag(3) ? 1 : 0;
  }
  std::vector<int> footsteps;
  for (const rigs::PlayedSound& p : sounds.played) {
    if (p.bank == SND_BANK_ROOM) footsteps.push_back(p.entry);
  }
  EXPECT_GE(stepped, 1);
  EXPECT_EQ(footsteps.size(), static_cast<size_t>(stepped));
  for (const int entry : footsteps) EXPECT_TRUE(entry == 2 || entry == 3) << entry;
}

}  // namespace
