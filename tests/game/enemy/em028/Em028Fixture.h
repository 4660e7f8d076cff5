#pragma once
// The seizing boss's test room: the enemy world, a room with its player (at (0, 0, 1000) to start),
// the boss's package, effect data for the satellites' glows and the shells, a recording stage set
// and a boss created and set up on demand. Every work made is ended with the fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/enemy/em028/CEm028.h"
#include "game/stage/CStageSet.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em028Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace test {

// A stage set of number 150 in the sets' list that writes down what it is told.
class SwitchRecordingSet : public CWork, public CStageSet {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  void Start(int value) override { calls.push_back({"Start", value}); }
  void Stop(int value) override { calls.push_back({"Stop", value}); }
  struct Call {
    std::string name;
    int value;
  };
  std::vector<Call> calls;
};

struct Boss : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::Em028Package package;

  void SetUp() override {
    PlacePlayer(0.0f, 1000.0f);
    world.RegisterEffects({{0, 203}, {0, 251}, {0, 235}, {0, 234}, {3, 361}, {2, 166}, {3, 359}, {3, 191}, {3, 449},
                           {3, 455}, {3, 462}, {3, 364}, {3, 430}, {3, 801}, {3, 815}, {3, 51}});
  }
  // Works a test has ended itself are no longer linked; only the linked ones are ended here.
  static bool Linked(const CWork* work) {
    for (int list = 0; list < 64; ++list) {
      for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
        if (w == work) return true;
      }
    }
    return false;
  }
  void TearDown() override {
    for (CWork* w : made) {
      if (Linked(w) && !w->IsGone()) w->Kill();
    }
  }
  void PlacePlayer(float x, float z, float y = 0.0f) { room.player->mPos = FVECTOR{x, y, z, 1.0f}; }
  // Created and set up (its first move). Without satellites the boss rolls for a refill every
  // frame, and a roll it wins has it leave what it does to teleport and refill; so unless a bare
  // boss is asked for, it is given its satellites by its own refill, after which it holds the roll
  // until one is lost.
  CEm028* Make(rigs::Em028Package& from, bool bare = false) {
    SEnemyCreateData record = rigs::EnemyRecord(EM028_ENEMY_ID);
    auto* boss = static_cast<CEm028*>(CEm028::CreateSized(&record, from.bytes.data(), from.Size()));
    if (boss == nullptr) return nullptr;
    made.push_back(boss);
    boss->Move();
    if (!bare) boss->RefillSatellites();
    return boss;
  }
  CEm028* Make(bool bare = false) { return Make(package, bare); }
  // A frame of the boss alone (its move and post-move).
  static void Frame(CEm028* boss, int count = 1) {
    for (int i = 0; i < count; ++i) {
      boss->Move();
      boss->PostMove();
    }
  }
  SwitchRecordingSet* AddSet(int number) {
    auto* set = CWork::Create<SwitchRecordingSet>(STAGE_SET_WORK_LIST, 1);
    set->mNo = number;
    set->Register();
    made.push_back(set);
    return set;
  }
  std::vector<CWork*> made;
};

}  // namespace test
