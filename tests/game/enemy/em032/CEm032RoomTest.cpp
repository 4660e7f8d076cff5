// The swarm boss made by a room's enemy set through the real factory from the package the game
// loader holds: it dives and its minions take formation about the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em032/CEm032.h"
#include "game/enemy/em033/CEm033.h"
#include "rigs/FakeRoom.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em032Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

struct Em032RoomTest : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{2500.0f, -50.0f, 1800.0f, 1.0f};
    formats::GridSpec grid;
    grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
    grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 2000;
    grid.count[0] = grid.count[2] = 4;
    grid.count[1] = 2;
    grid.polygons = formats::FloorQuad(-1000, -1000, 7000, 7000, -50.0f);
    ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  }

  // The boss spawned by a set that then waits until no enemy lives; null when none was made.
  CEm032* Spawn() {
    return test::SpawnBySet<CEm032>(room, block, EM032_ENEMY_ID, 2500, 2500, [this](int n) { Frames(n); });
  }
  // A frame of the work lists and the room's enemy sets.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      world.Frames(1);
      room.enemySets.Move();
    }
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM032_ENEMY_ID), rigs::Em032Items()}}, &room};
  std::vector<uint8_t> block;
};

TEST_F(Em032RoomTest, TheSetSpawnsTheBossWhichDivesAndItsMinionsTakeFormation) {
  ASSERT_TRUE(groups.Ready());
  CEm032* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  // The drop-in, the fall and the landing, then a dive request.
  for (int f = 0; f < 200 && boss->Action() != EM032_ACT_IDLE; ++f) Frames(1);
  ASSERT_EQ(boss->Action(), EM032_ACT_IDLE);
  boss->mReqDive = 1;
  for (int f = 0; f < 60 && (boss->Action() != EM032_ACT_DIVE || boss->SubStep() < 1); ++f) Frames(1);
  ASSERT_EQ(boss->Action(), EM032_ACT_DIVE);
  ASSERT_EQ(boss->mHidden, 1);
  Frames(130);
  EXPECT_GE(boss->mChildCount, 4);
  boss->mSwarmTimer = 0.5f;  // the swarm comes on
  Frames(150);
  ASSERT_EQ(boss->mSwarmOn, 1);
  int inFormation = 0;
  for (int s = 0; s < EM032_CHILD_SLOTS; ++s) {
    CEm033* m = boss->mpChild[s].Get();
    if (m == nullptr || m->mState != EM033_FORMATION) continue;
    const FVECTOR point = boss->GetFormationPoint(s);
    if (std::hypot(m->mPos.x - point.x, m->mPos.z - point.z) < 150.0f) ++inFormation;
  }
  EXPECT_GE(inFormation, 3);
}

// A whole fight through the room's set, the player standing near the east edge of the minions'
// square (x 4400): a minion that rises near him lands outside the square one time in three and
// must burrow again, or it stays under the floor, where nothing can strike it, and the boss waits
// in its dive for good. The player strikes every minion that has surfaced; the boss comes back
// once four or fewer live, and the player beats it; the set runs to its end.
TEST_F(Em032RoomTest, MinionsRisingOutsideTheSquareBurrowAgainSoTheFightCanBeWon) {
  ASSERT_TRUE(groups.Ready());
  room.player->mPos = FVECTOR{4400.0f, -50.0f, 2500.0f, 1.0f};
  room.player->mDamageResult.hp = 1.0e6f;
  // The camera looks at the player from behind and above, as the game's does; a minion that would
  // rise out of its sight burrows again.
  world.view.camera.mEye = FVECTOR{4400.0f, 700.0f, 1500.0f, 1.0f};
  world.view.camera.mTarget = FVECTOR{4400.0f, 0.0f, 2500.0f, 1.0f};
  world.view.camera.CalcMatrix();
  world.view.view.SetCamera(&world.view.camera);
  CEm032* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  rigs::EnemyWorld::Seed(11);
  SAttackStatus blow{};
  blow.damage = 5000.0f;
  bool dived = false;
  bool back = false;
  int strikes = 0;
  int frame = 0;
  for (; frame < 6000 && !boss->IsGone(); ++frame) {
    std::vector<CEm033*> surfaced;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      auto* m = dynamic_cast<CEm033*>(e);
      if (m != nullptr && m->mActive != 0 && m->mState != EM033_BURROW && m->mState != EM033_DEATH) surfaced.push_back(m);
    }
    for (CEm033* m : surfaced) {
      m->Damage(&blow, room.player.get(), &m->mPos);
      ++strikes;
    }
    if (boss->mHidden != 0) dived = true;
    if (dived && boss->mHidden == 0) back = true;
    const bool open = boss->Action() == EM032_ACT_IDLE || boss->Action() == EM032_ACT_RETURN;
    if (back && open && frame % 10 == 0) {
      const FVECTOR at{boss->mPos.x, boss->mPos.y + 100.0f, boss->mPos.z, 1.0f};
      boss->Damage(&blow, room.player.get(), &at);
    }
    Frames(1);
  }
  SCOPED_TRACE("after " + std::to_string(frame) + " frames");
  EXPECT_TRUE(dived);
  EXPECT_GT(strikes, 4) << "minions surfaced and were struck";
  EXPECT_TRUE(back) << "the boss came back out of its dive";
  ASSERT_TRUE(boss->IsGone()) << "the boss was beaten";
  for (int f = 0; f < 120 && room.enemySets.IsBattleActive(0); ++f) Frames(1);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_FALSE(room.enemySets.IsBattleActive(0)) << "the set ran to its end";
}

}  // namespace
