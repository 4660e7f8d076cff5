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
#include "tests/game/FakeRoom.h"
#include "tests/support/CharTableWriter.h"
#include "tests/support/CollisionActor.h"
#include "tests/support/Em035Package.h"
#include "tests/support/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/EnemySetWriter.h"
#include "tests/support/LoadedEnemyGroups.h"

namespace {

// Every entry of the four groups plays motion 0 once; the throw (action 105, entry 84 of group 3)
// lets the sword go at once.
std::vector<uint8_t> RoomTable() {
  test::CharTableSpec table;
  for (int g = 0; g < 4; ++g) {
    std::vector<test::CharProgram> entries;
    for (int n = 0; n < 100; ++n) {
      test::CharProgram p;
      if (g == 3 && n == 84) p.Triggers(1, {0, 0, 0, 0, 3});
      entries.push_back(p.Motion(0, 0).End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP));
    }
    table.groups.push_back(entries);
  }
  table.motionSets = {{test::BothLayers(0)}};
  return test::WriteCharTable(table);
}

std::vector<uint8_t> RoomPackage() {
  test::Em035PackageSpec spec;
  spec.bind = false;
  spec.overrides = {{EM035_ITEM_BODY_TABLE, RoomTable()},
                    {EM035_ITEM_SWORD_TABLE, RoomTable()},
                    {EM035_ITEM_PART_C_TABLE, RoomTable()}};
  return test::Em035Package(spec).bytes;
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
                                       {test::SetCmd(1, {EM035_ENEMY_ID, 2500, 0, 2500, 0, 0, 2, 0, 0, 0}), test::SetEnd()},
                                       [this](int count) { Frame(count); });
  }

  test::EnemyWorld world;
  fake::Room room;
  test::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM035_ENEMY_ID), RoomPackage()}}, &room};
  test::CollisionActor collisionPlayer{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(SwordsmanRoomTest, TheBossEntersAndLeavesItsFormThrowsAndCatchesItsSwordAndDiesWithTheFlagClear) {
  ASSERT_TRUE(groups.Ready());
  CEm035* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  EXPECT_EQ(boss->mFightNo, 2);
  test::EnemyWorld::Seed(7);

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
    thrown = boss->mpThrownSword;
  }
  ASSERT_NE(thrown, nullptr) << "action 105 threw the sword";
  bool returned = false;
  for (int f = 0; f < 900 && boss->mpThrownSword != nullptr; ++f) {
    auto* sword = static_cast<CEm035Shl00*>(boss->mpThrownSword);
    returned = returned || sword->mStep[0] == EM035_THROWN_RETURNING;
    Frame();
  }
  EXPECT_TRUE(returned);
  EXPECT_EQ(boss->mpThrownSword, nullptr) << "caught at the hand";

  // It dies in the form (death mode 0): removed, the flag clear.
  boss->mDreadToggle = 1;
  boss->ChangeAction(0);
  ASSERT_EQ(room.mediator.mBossTransformed, 1);
  boss->SetAction(20);
  Frame(4);
  EXPECT_TRUE(room.enemySets.IterateStart() == nullptr || dynamic_cast<CEm035*>(room.enemySets.IterateStart()) == nullptr);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
}

}  // namespace
