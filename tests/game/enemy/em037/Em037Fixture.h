#pragma once
// The final boss's test fixture: a room with the player at (3500, 492, 2800), the difficulty the AI
// reads, and the boss created on a fixture package and set up by its first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/camera/CCameraBoss.h"
#include "game/core/CDifficult.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em037/CEm037.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em037Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace em037 {

using rigs::Em037Package;
using rigs::Em037PackageSpec;

// A create record: fight byte 40, the word at 34 (non-zero: no opening).
inline SEnemyCreateData Record(uint8_t fight = 0, uint16_t word34 = 1) {
  SEnemyCreateData record = rigs::EnemyRecord(EM037_ENEMY_ID, 100.0f, 20.0f, 300.0f);
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  std::memcpy(bytes + 34, &word34, 2);
  bytes[40] = fight;
  return record;
}

using test::SetDifficulty;

// Whether the work is still linked in the list and not ending (safe on a work already destroyed:
// only its address is compared).
inline bool Alive(const void* work, int list) {
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) {
    if (w == work) return !w->IsGone();
  }
  return false;
}

inline float Horizontal(const FVECTOR& p) { return std::hypot(p.x - 3500.0f, p.z - 3500.0f); }

struct Em037 : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  CDifficult difficult;
  Em037Package package;

  void SetUp() override {
    SetDifficulty(&difficult, 0.0f);
    room.world.mpDifficult = &difficult;
    room.player->mPos = FVECTOR{3500.0f, 492.0f, 2800.0f, 1.0f};
  }
  void TearDown() override {
    room.world.mpDifficult = nullptr;
    gWorkMove.KillAll();
    world.Frames(2);
    gBossCameraRequest = BossCameraRequest{};
    gpCameraFinalBoss = nullptr;
  }

  // Created and set up by its first frame.
  CEm037* Spawn(SEnemyCreateData record, Em037Package& from) {
    auto* boss = static_cast<CEm037*>(CEm037::CreateSized(&record, from.data(), from.Size()));
    if (boss == nullptr) return nullptr;
    world.Frames(1);
    return boss->IsGone() ? nullptr : boss;
  }
  CEm037* Spawn(SEnemyCreateData record = Record()) { return Spawn(record, package); }

  // Frames until the condition holds (at most `limit`); the frames it took, -1 when it never did.
  template <class F>
  int Until(F done, int limit = 1200) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return f;
      world.Frames(1);
    }
    return -1;
  }
};

}  // namespace em037
