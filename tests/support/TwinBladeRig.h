#pragma once
// The twin-blade fighter's test room: the player, the enemy world and the real factory classes on
// a twin-blade package, with helpers to spawn singles and pairs.
//
//   struct MyTest : test::TwinBladeRig {};
//   CEm026* e = Single(0);
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm027.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/TwinBladePackage.h"

namespace test {

// ---- The fixture: a room with the player, the real factory classes on the test package ----

inline const SLoadOne* gLoad = nullptr;

inline SEnemyClassTable TwinBladeClasses() {
  const SEnemyClassTable* game = CFactoryEnemy::SetClassTable(nullptr);
  CFactoryEnemy::SetClassTable(game);
  SEnemyClassTable t = *game;
  t.createPairPart = [](SEnemyCreateData* record, void*, CEm027* controller, int slot, int side, int variant) {
    return CEm026::CreateFrom(record, gLoad, controller, slot, side, variant);
  };
  return t;
}

struct TwinBladeRig : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::TwinBladePackage package;
  SEnemyClassTable classes = TwinBladeClasses();
  rigs::EnemyClassScope scope{classes};

  TwinBladeRig() {
    gLoad = package.get();
    world.RegisterEffects({{0, 44}, {3, 588}, {3, 589}});
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    room.player->mPos = FVECTOR{0.0f, 0.0f, 800.0f, 1.0f};
  }
  ~TwinBladeRig() override {
    gLoad = nullptr;
    ClearEnemyList();
  }
  // Every work ended and gone (the enemies, their gauges, trails and effects).
  static void ClearEnemyList() { rigs::EffectEnv::EndAllWorks(); }
  // The works of the enemy list, in list order.
  static std::vector<CWork*> Works() {
    std::vector<CWork*> out;
    for (CWork* w = gWorkMove.GetHead(ENEMY_WORK_LIST); w != nullptr; w = w->GetNext()) out.push_back(w);
    return out;
  }
  CNonPlayer* Spawn(int id, float x = 500.0f, int32_t word13 = 0) {
    record = rigs::EnemyRecord(id, x, 0.0f, 1000.0f);
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + 52, &word13, sizeof(word13));
    return CFactoryEnemy().Create(&record, package.get()->data);
  }
  // A single enemy (id 46 + variant) through its set-up frame.
  CEm026* Single(int variant = 0) {
    auto* e = dynamic_cast<CEm026*>(Spawn(46 + variant));
    if (e != nullptr) e->Move();
    return e;
  }
  // A pair (id 45) through the set-ups of its controller and members.
  CEm027* Pair(float playerZ = 800.0f) {
    room.player->mPos.z = playerZ;
    Spawn(45);
    std::vector<CWork*> works = Works();
    auto* c = dynamic_cast<CEm027*>(works[0]);
    for (CWork* w : works) w->Move();  // the set-ups
    return c;
  }
  static CEm026* Member(CEm027* c, int i) { return static_cast<CEm026*>(c->mMember[i].GetLinked()); }
  SEnemyCreateData record{};
};


}  // namespace test
