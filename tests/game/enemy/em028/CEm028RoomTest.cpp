// The seizing boss in a room: spawned by a set script through the game's factory from the load
// group's package that the game loader holds, then run through the room frame: its sequences, a
// refill of satellites that guard it, a seize that the player mashes out of, and its death. Two
// bosses in one room keep their own hit memories.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "game/enemy/em028/CEm028Shl06.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkRef.h"
#include "rigs/FakeRoom.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em028Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "formats/EnemySetWriter.h"
#include "rigs/LoadedEnemyGroups.h"
#include "win32/WinPad.h"

namespace {

struct BossRoomTest : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    room.player->mDamageResult.hp = 10000.0f;
    // The arena: a floor from -1000 to 7000 (the teleports go to x 2500).
    ASSERT_TRUE(test::SetArenaFloor(room, -1000, 7000));
    world.RegisterEffects({{0, 203}, {0, 251}, {0, 235}, {0, 234}, {3, 815}, {3, 51}, {3, 361}, {2, 166}, {3, 359},
                           {3, 191}, {3, 449}, {3, 455}, {3, 462}, {3, 364}, {3, 430}, {3, 801}});
  }
  static std::vector<formats::CharProgram> Programs() { return rigs::Em028LungePrograms(); }
  static float SatelliteVitality(const CEm028* boss) {
    float sum = 0.0f;
    for (const TWorkRef<CEm028Shl00>& link : boss->mpSatellite) {
      const CEm028Shl00* s = link.GetLinked();
      sum += s != nullptr ? s->mHp : 0.0f;
    }
    return sum;
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, player);
  }
  std::vector<CEm028*> Bosses() {
    std::vector<CEm028*> out;
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (auto* boss = dynamic_cast<CEm028*>(e)) out.push_back(boss);
    }
    return out;
  }
  std::vector<CEm028*> Spawn(int count) {
    formats::EnemySetWriter writer;
    formats::EnemySetScript commands;
    for (int i = 0; i < count; ++i) commands.push_back(formats::SetSpawn(EM028_ENEMY_ID, 400 * i, 100, 0));
    commands.push_back(formats::SetEnd());
    writer.Add(commands);
    block = writer.Build();
    room.enemySets.SetData(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_TRUE(room.enemySets.StartSet(0, 0));
    Frame(3);
    return Bosses();
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM028_ENEMY_ID), rigs::Em028Package({24, 24, 15, 12}, 30.0f, Programs(), false).bytes}},
      &room};
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

// A scripted fight of 1500 frames: the player keeps 80 in front of the boss, strikes it (now and
// then, in flurries, not while it is below 1800 until he has escaped its seize) and mashes while
// he is held; nothing of the boss is forced. Its sequences run, it refills
// satellites that take the guarded blows, it seizes the player who mashes out, and it dies.
TEST_F(BossRoomTest, AScriptedFightRunsSequencesGuardsSeizesAndDies) {
  ASSERT_TRUE(groups.Ready());
  std::vector<CEm028*> bosses = Spawn(1);
  ASSERT_EQ(bosses.size(), 1u);
  CEm028* boss = bosses[0];
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  rigs::EnemyWorld::Seed(3);
  CPlayer* player = room.player.get();
  SAttackStatus blow{};
  blow.damage = 300.0f;
  std::set<int> actions;
  std::set<int> sequences;
  int mostSatellites = 0;
  bool satelliteHit = false;
  bool escaped = false;
  bool knockedDown = false;
  int diedAt = -1;
  test::PlayerPad pad;  // Cross mashed every other frame while seized
  for (int frame = 0; frame < 1500 && diedAt < 0; ++frame) {
    const bool held = boss->Action() == 36;
    if (!held) player->mPos = FVECTOR{boss->mPos.x, 0.0f, boss->mPos.z + 80.0f, 1.0f};
    pad.Frame(*player, held && frame % 2 == 0 ? PAD_CROSS : 0);
    // Light pressure at first, then a flurry down to phase 2, a pause until the seize is escaped,
    // and a flurry to the end.
    const int every = escaped ? 6 : boss->Hp() > 5000.0f ? 30 : boss->Hp() > 1800.0f ? 6 : 0;
    if (!held && every > 0 && frame % every == 0 && boss->Action() != 21) {
      const float before = SatelliteVitality(boss);
      const float hp = boss->Hp();
      const FVECTOR at{boss->mPos.x, boss->mPos.y + 100.0f, boss->mPos.z, 1.0f};
      boss->Damage(&blow, player, &at);
      if (SatelliteVitality(boss) < before && boss->Hp() == hp) satelliteHit = true;
    }
    Frame();
    if (boss->GetLifeState() != WORK_STATE_RUNNING) {
      diedAt = frame;
      break;
    }
    actions.insert(boss->Action());
    if (boss->mSequence >= 0) sequences.insert(boss->mSequence);
    mostSatellites = std::max(mostSatellites, boss->LiveSatellites());
    if (player->mHoldState == 21) escaped = true;
    if (boss->Action() == 12) knockedDown = true;
  }
  pad.Frame(*player, 0);
  std::string seen;
  for (int a : actions) seen += std::to_string(a) + " ";
  SCOPED_TRACE("actions " + seen);
  EXPECT_GE(sequences.size(), 2u) << "attack sequences of more than one phase";
  EXPECT_GT(mostSatellites, 0) << "satellites refilled";
  EXPECT_TRUE(satelliteHit) << "a guarded blow landed on a satellite";
  EXPECT_TRUE(actions.count(36)) << "the player was seized";
  EXPECT_TRUE(escaped) << "and mashed out";
  EXPECT_TRUE(knockedDown) << "the escape makes it reel";
  EXPECT_TRUE(actions.count(21)) << "the death action ran";
  EXPECT_GE(diedAt, 0) << "the boss died within 1500 frames";
  EXPECT_EQ(room.enemySets.CountEnemyId(EM028_ENEMY_ID), 0);
}

TEST_F(BossRoomTest, TwoBossesKeepTheirOwnHitMemories) {
  ASSERT_TRUE(groups.Ready());
  std::vector<CEm028*> bosses = Spawn(2);
  ASSERT_EQ(bosses.size(), 2u);
  SAttackStatus blow{};
  bosses[0]->OnGuard(&blow, room.player.get());
  EXPECT_FLOAT_EQ(bosses[0]->mHitMemory, 15.0f);
  EXPECT_FLOAT_EQ(bosses[1]->mHitMemory, 0.0f);
  Frame(5);
  EXPECT_FLOAT_EQ(bosses[0]->mHitMemory, 10.0f) << "counted down once a frame, by its own boss";
  EXPECT_FLOAT_EQ(bosses[1]->mHitMemory, 0.0f);
}

// The columns of action 24 wait 30 frames apart before they take the boss's bone 9. The event
// script ends every enemy of the room while the second still waits: the boss goes, its memory with
// it, and the waiting column ends without reading that memory.
TEST_F(BossRoomTest, AColumnStillWaitingWhenTheEventEndsTheBossEndsWithoutReadingIt) {
  ASSERT_TRUE(groups.Ready());
  std::vector<CEm028*> bosses = Spawn(1);
  ASSERT_EQ(bosses.size(), 1u);
  CEm028* boss = bosses[0];
  CEm028Shl06* first = CEm028Shl06::Create(boss, 9, 0.0f);
  CEm028Shl06* second = CEm028Shl06::Create(boss, 9, 30.0f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Frame(5);
  ASSERT_EQ(second->mStep[0], 0) << "still waiting";
  // Checked references: the works are not read once they went.
  const TWorkRef<CEm028> bossRef(boss);
  const TWorkRef<CEm028Shl06> refs[2] = {first, second};
  room.enemySets.KillAllEnemy();
  auto linked = [&] {
    return bossRef.GetLinked() != nullptr || refs[0].GetLinked() != nullptr || refs[1].GetLinked() != nullptr;
  };
  for (int f = 0; f < 60 && linked(); ++f) Frame();
  EXPECT_FALSE(linked()) << "the boss and both columns went";
  // Past the second column's delay: nothing is left to read the boss's memory.
  Frame(40);
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
}

// The boss with a defence sphere of 100 on its root while it lunges and holds (actions 35 and 36),
// so that a blow of the room's attacker reaches it through the collision frame.
struct HoldRoomTest : ::testing::Test {
  void SetUp() override {
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    room.player->mDamageResult.hp = 10000.0f;
    ASSERT_TRUE(test::SetArenaFloor(room, -1000, 7000));
    world.RegisterEffects({{0, 203}, {0, 251}, {0, 235}, {0, 234}, {3, 815}, {3, 51}, {3, 361}, {2, 166}, {3, 359},
                           {3, 191}, {3, 449}, {3, 455}, {3, 462}, {3, 364}, {3, 430}, {3, 801}, {3, 860}, {3, 869}});
    gFadeControl.Reset();
    gBossCameraRequest = BossCameraRequest{};
  }
  void TearDown() override {
    gFadeControl.Reset();
    gBossCameraRequest = BossCameraRequest{};
  }
  static std::vector<formats::CharProgram> Programs() { return rigs::Em028LungePrograms(true); }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, attacker);
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{
      {{CFactoryEnemy::GetLoadGroup(EM028_ENEMY_ID),
        rigs::Em028Package({24, 24, 15, 12}, 30.0f, Programs(), false, {},
                           {{11, {COLLISION_ENTRY_DEFENCE, 0, 0, 0}}, {12, test::Sphere(100.0f)}})
            .bytes}},
      &room};
  test::CollisionActor attacker{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

// The hold tints the screen and puts the boss camera in its hold step. A blow that lands during
// the hold ends it through the hit's interrupt: the tint fades away and the camera leaves its hold
// step, as on every other way out of the hold.
TEST_F(HoldRoomTest, AHitDuringTheHoldLeavesTheScreenUntintedAndTheCameraOutOfItsHoldStep) {
  ASSERT_TRUE(groups.Ready());
  ASSERT_TRUE(test::StartSetScript(room, block, {formats::SetSpawn(EM028_ENEMY_ID, 0, 100, 0), formats::SetEnd()}));
  Frame(3);
  CEm028* boss = nullptr;
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    if (auto* found = dynamic_cast<CEm028*>(e)) boss = found;
  }
  ASSERT_NE(boss, nullptr);
  // The player 80 in front of the lunge: seized once the grab window opens.
  room.player->mPos = FVECTOR{boss->mPos.x, boss->mPos.y, boss->mPos.z + 80.0f, 1.0f};
  boss->StartAction(35);
  for (int i = 0; i < 40 && !(boss->Action() == 36 && boss->CWork::mStep[2] == 1); ++i) Frame();
  ASSERT_EQ(boss->Action(), 36) << "seized";
  ASSERT_EQ(gBossCameraRequest.subStep, 1) << "the hold's camera step";
  Frame(5);
  ASSERT_EQ(boss->Action(), 36) << "still held";

  // A blow on its root in the collision frame that breaks its second gauge: a flinch.
  attacker.status.damage = 300.0f;
  attacker.status.gauge2Damage = 400.0f;  // the seize raised the gauge to 300
  attacker.Place(0, boss->mPos.x, boss->mPos.y + 50.0f, boss->mPos.z);
  attacker.manager.NewAttackNo();
  ASSERT_NE(attacker.Activate(0, 0), nullptr);
  Frame(2);
  EXPECT_NE(boss->Action(), 36) << "the hit ended the hold";
  EXPECT_EQ(gBossCameraRequest.subStep, 0) << "the camera leaves its hold step";
  for (int i = 0; i < 60; ++i) gFadeControl.Update();
  EXPECT_EQ(gFadeControl.GetColor() >> 24, 0u) << "no tint left over";
}

}  // namespace
