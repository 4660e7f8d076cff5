// The segmented boss in a room: spawned by a set script through the game's factory from the
// package that the game loader holds, driven by the event script's entry points (command 126 run
// by the room's event object), hit by the player through the collision frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/em023/CEm023Shl02.h"
#include "game/event/CEventMission.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em023Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "formats/EventScriptWriter.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

// Paths of 2000 frames, 20000 long: the triggers of the route patterns lie on them.
std::vector<uint8_t> BossFile() {
  rigs::Em023PackageSpec spec;
  spec.bind = false;
  spec.pathEnd = 1999.0f;
  spec.pathLength = 20000.0f;
  return rigs::Em023Package(spec).bytes;
}

struct Em023RoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    // The effects of the shells and their trails.
    world.RegisterEffects({{3, 444}, {3, 445}, {3, 826}, {3, 827}, {3, 828}, {3, 908}, {3, 926}, {3, 960}, {1, 1477}});
    room.player->mPos = FVECTOR{0.0f, 0.0f, 3000.0f, 1.0f};
    room.event.SetLinks(nullptr, &room.enemySets, nullptr);
  }
  void TearDown() override { rigs::EffectEnv::EndAllWorks(); }
  void Frame() { test::EnemyRoomFrame(room, world, player); }
  CEm023* Boss() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm023*>(e)) return boss;
    }
    return nullptr;
  }
  // The boss of a set script, through the factory, after its first frames; null when none came.
  CEm023* Spawn() {
    if (!groups.Ready()) return nullptr;
    formats::EnemySetWriter writer;
    writer.Add({formats::SetSpawn(EM023_ENEMY_ID, 0, 0, 0), formats::SetEnd()});
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    if (!room.enemySets.StartSet(0, 0)) return nullptr;
    for (int i = 0; i < 3; ++i) Frame();
    return Boss();
  }
  // The event script's line run by the room's event object.
  void Command(uint8_t command, int32_t parameter) {
    formats::EventScriptWriter line;
    line.Line(command, {parameter});
    std::vector<uint8_t> bytes = line.Bytes();
    room.event.ExecCommand(bytes.data());
  }
  // The player's blow on the head's defence sphere (head bone 2) for one frame.
  void Hit(CEm023* boss, float damage) {
    player.status.hitType = 0;
    player.status.attackClass = 0;
    player.status.damage = damage;
    const FMATRIX* bone = boss->GetBone(2)->mpWorld;
    player.Place(0, (*bone)[3][0], (*bone)[3][1], (*bone)[3][2]);
    player.manager.NewAttackNo();
    player.Activate(0, 1);
    Frame();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM023_ENEMY_ID), BossFile()}}, &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

TEST_F(Em023RoomTest, TheBossTravelsTakesRealHitsAndAnswersTheEventScript) {
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  ASSERT_EQ(boss->mBodyNum, 7);

  // The row travels and the segments ride their nodes.
  const float startX = boss->mNodeMatrix[0].m[3][0];
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NE(boss->mNodeMatrix[0].m[3][0], startX);
  for (int s = 0; s < boss->mBodyNum; ++s) {
    ASSERT_NE(boss->Segment(s), nullptr);
    EXPECT_EQ(boss->Segment(s)->CWork::mStep[0], 1);
    EXPECT_FLOAT_EQ(boss->Segment(s)->mMatrix.m[3][0], boss->mNodeMatrix[s + 1].m[3][0]) << s;
  }

  // A blow through the collision frame lowers the head's vitality.
  const float before = boss->mHpView;
  Hit(boss, 100.0f);
  Frame();
  EXPECT_LT(boss->mHpView, before);

  // The restart of command 86 (which the script runs in its fast-forward) lays the body on path 0.
  boss->EventRestart();
  EXPECT_EQ(boss->mPatternNo, 12);
  EXPECT_EQ(boss->mNodePath[boss->mNodeNum - 1], 0);
  for (int i = 0; i < 60; ++i) Frame();

  // Command 126 with 1 removes it with its reward; the segments follow their head.
  room.event.mRewardOrb = 0;
  Command(126, 1);
  EXPECT_EQ(room.event.mRewardOrb, 140);
  EXPECT_FLOAT_EQ(room.event.mRewardStyle, 7000.0f);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Boss(), nullptr);
  EXPECT_EQ(room.enemySets.CountEnemyId(EM023_ENEMY_ID), 0);
}

TEST_F(Em023RoomTest, KilledByBlowsItRaisesSignal0AndTheFinishEndsTheFall) {
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  room.event.TakeSignal(0);
  Hit(boss, 1000000.0f);
  for (int i = 0; i < 3 && boss->CWork::mStep[0] == 1; ++i) Frame();
  EXPECT_EQ(boss->CWork::mStep[0], 2);
  EXPECT_TRUE(room.event.TakeSignal(0));
  for (int i = 0; i < 240; ++i) Frame();
  ASSERT_EQ(boss->CWork::mStep[1], 1) << "falling";
  room.event.mRewardOrb = 0;
  boss->EventFinish();  // command 86 with 1
  EXPECT_EQ(room.event.mRewardOrb, 140);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Boss(), nullptr);
}

// The fall drops a value on each segment every 32 frames into a ring of ten slots. After the full
// death (the writhe, the fall, the wait) the head removes itself: every slot's value ends with it,
// whichever slots the count reached, and none is left on a segment that went.
TEST_F(Em023RoomTest, ItsRemovalAfterTheFallEndsEveryValueOfTheRing) {
  // Values that outlast the fall (child 899 is the rig's value child).
  static std::vector<uint8_t> lasting = formats::WriteValue({formats::ValueEntry{1, 899, 2000}});
  ASSERT_TRUE(gValueMgr.Register(lasting.data(), static_cast<uint32_t>(lasting.size()), 746));
  const auto falling = [] {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == 3 && e.no == 746 ? 1 : 0;
    return n;
  };
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  Hit(boss, 1000000.0f);
  int frames = 0;
  for (; frames < 1200 && boss->CWork::mStep[0] != 3; ++frames) Frame();
  ASSERT_EQ(boss->CWork::mStep[0], 3) << "the wait ended after " << frames << " frames";
  ASSERT_GT(boss->mEffectCount, EM023_EFFECTS) << "the ring went round";
  ASSERT_EQ(falling(), EM023_EFFECTS) << "the ring holds ten";
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Boss(), nullptr);
  EXPECT_EQ(falling(), 0);
  EXPECT_EQ(rigs::EffectEnv::FollowingReleased(), 0);
}

TEST_F(Em023RoomTest, OverSixHundredFramesItsBeamsSweepTheRoomBlowsWearItDownAndItsDeathRaisesSignal0) {
  CEm023* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1);
  // The route of pattern 8: path 12 raises the beams at its frame 1200, then path 1.
  boss->SelectPattern(8);
  boss->RelayNodes();
  int frames = 3;
  for (; frames < 560 && boss->mShlNum[EM023_LIST_SHL02] == 0; ++frames) Frame();
  ASSERT_EQ(boss->mShlNum[EM023_LIST_SHL02], 8) << "two beams on each of the even segments 0, 2, 4 and 6";
  Frame();
  ++frames;
  EXPECT_EQ(boss->mNodePath[0], 12);
  EXPECT_GT(boss->mNodeFrame[0], 1200.0f);
  for (int s = 0; s < boss->mBodyNum; ++s) {
    EXPECT_FLOAT_EQ(boss->Segment(s)->mMatrix.m[3][0], boss->mNodeMatrix[s + 1].m[3][0]) << "segment " << s;
  }

  // The beams grow, wait their turn, lower and sweep while the row travels on.
  std::vector<CWorkRef> beams;
  for (const TWorkRef<CWork>& shell : boss->mShl[EM023_LIST_SHL02]) {
    if (!shell.IsEmpty()) beams.push_back(CWorkRef::Of(shell.GetLinked()));
  }
  ASSERT_EQ(beams.size(), 8u);
  auto* first = static_cast<CEm023Shl02*>(beams[0].Get());
  ASSERT_NE(first, nullptr) << "the beams live";
  const FVECTOR start{first->mMatrix.m[3][0], first->mMatrix.m[3][1], first->mMatrix.m[3][2], 1.0f};
  int sweeping = 0;
  for (int i = 0; i < 90; ++i, ++frames) {
    Frame();
    sweeping = 0;
    for (const CWorkRef& beam : beams) {
      if (auto* b = static_cast<CEm023Shl02*>(beam.Get()); b != nullptr) sweeping += b->SubStep() == EM023_BEAM_SWEEP;
    }
    if (sweeping > 0) break;
  }
  EXPECT_GT(sweeping, 0) << "a beam sweeps";
  if (beams[0].Get() != nullptr) {
    const float moved = std::fabs(first->mMatrix.m[3][0] - start.x) + std::fabs(first->mMatrix.m[3][2] - start.z);
    EXPECT_GT(moved, 0.0f) << "the first beam left its start";
  }

  // Blows through the collision frame wear the head down, one by one.
  for (int blow = 0; blow < 3; ++blow, frames += 2) {
    const float before = boss->mHpView;
    Hit(boss, 100.0f);
    Frame();
    EXPECT_LT(boss->mHpView, before) << "blow " << blow;
  }

  // The last blow: signal 0 once, the beams end with it, the head writhes to the end of the run.
  room.event.TakeSignal(0);
  Hit(boss, 1000000.0f);
  ++frames;
  for (int i = 0; i < 3 && boss->CWork::mStep[0] == 1; ++i, ++frames) Frame();
  ASSERT_EQ(boss->CWork::mStep[0], 2);
  EXPECT_TRUE(room.event.TakeSignal(0));
  for (; frames < 600; ++frames) Frame();
  EXPECT_FALSE(room.event.TakeSignal(0)) << "raised once";
  for (const CWorkRef& beam : beams) EXPECT_EQ(beam.Get(), nullptr) << "the beams end with the head";
  EXPECT_EQ(boss->mShlNum[EM023_LIST_SHL02], 0);
}

}  // namespace
