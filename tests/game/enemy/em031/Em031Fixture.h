#pragma once
// The light-station boss's test room: the enemy world and room, the boss's package, five light
// stations lit by the test and a boss created and set up on demand. Every work made ends with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em031/CEm031.h"
#include "game/enemy/em031/CEm031Shl00.h"
#include "game/player/CStylishCount.h"
#include "game/stage/arena/CStageSetVurazed.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/Em031Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"
#include "tests/support/PlayerPad.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/player/PlayerDataIndex.h"
#include "rigs/LoadedEnemyGroups.h"
#include "rigs/TestActor.h"

namespace test {

inline constexpr float kCentre = 2500.0f;

// A light station of the arena: a stage set of type 32 in the sets' list, lit by the test.
class StationDouble : public CStageSetVurazed {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
};

struct Em031 : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  FixedDifficult difficult;
  rigs::Em031Package package;
  StationDouble* station[EM031_STATIONS] = {};
  std::vector<CWork*> made;
  bool withBurst = true;  // the eruption's burst effect (414) among the room's effects

  void SetUp() override {
    world.RegisterEffects({{2, 131}, {3, 895}, {3, 659}, {3, 864}, {3, 192}, {3, 123}, {3, 41}, {2, 95}, {3, 159},
                           {3, 865}, {3, 866}, {3, 398}, {3, 413}, {3, 657}, {3, 744}});
    if (withBurst) world.RegisterEffects({{3, 414}});
    room.world.mpDifficult = &difficult;
    for (int i = 0; i < EM031_STATIONS; ++i) {
      station[i] = CWork::Create<StationDouble>(STAGE_SET_WORK_LIST, 1);
      station[i]->mNo = i;
      station[i]->Register();
      made.push_back(station[i]);
    }
    PlacePlayer(0.0f, 0.0f);  // beyond every station
  }
  void TearDown() override {
    room.world.mpDifficult = nullptr;
    gWorkMove.KillAll();
    world.Frames(2);
    gBossCameraRequest = BossCameraRequest{};
  }
  void PlacePlayer(float x, float z, float y = 0.0f) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created and set up (its first move) at (x, z).
  CEm031* Make(rigs::Em031Package& from, float x = kCentre, float z = kCentre) {
    SEnemyCreateData record = rigs::EnemyRecord(EM031_ENEMY_ID, x, 0.0f, z);
    auto* boss = static_cast<CEm031*>(CEm031::CreateFrom(&record, from.get()));
    if (boss == nullptr) return nullptr;
    boss->Move();
    return boss;
  }
  CEm031* Make(float x = kCentre, float z = kCentre) { return Make(package, x, z); }
  // The boss's own frame on solid ground (the landing test reads the push-out).
  static void Tick(CEm031* boss, int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      boss->mPushBackOffset.y = 1.0f;
      boss->Move();
    }
  }
  void Light(const std::vector<int>& lit) {
    for (StationDouble* s : station) s->mLit = 0;
    for (int i : lit) station[i]->mLit = 1;
  }
};

}  // namespace test
