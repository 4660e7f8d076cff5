// The cart-riding boss's fixture: its package, the room and the helpers its tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/camera/CCameraBoss.h"
#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em029/CEm029Shl00.h"
#include "game/enemy/em029/CEm029Shl01.h"
#include "game/enemy/em029/CEm029Shl02.h"
#include "game/enemy/em029/CEm029Shl03.h"
#include "game/enemy/em029/CEm029Shl04.h"
#include "game/enemy/em029/CEm029Shl05.h"
#include "high/effect/CValueMgr.h"
#include "high/model/CModel.h"
#include "high/model/MdlFile.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em029Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace em029_test {

using rigs::Em029Package;
using rigs::Em029PackageSpec;

constexpr float kTwoPi = 6.2831855f;

inline SEnemyCreateData Record(int32_t word40 = 0) {
  SEnemyCreateData record = rigs::EnemyRecord(EM029_ENEMY_ID, 100.0f, 20.0f, 300.0f);
  record.RotY = 0x1234;
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + 40, &word40, 4);
  return record;
}

template <class T>
std::vector<T*> Live(int list = EM029_SHELL_WORK_LIST) {
  std::vector<T*> out;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) {
    if (auto* t = dynamic_cast<T*>(work); t != nullptr && !work->IsGone()) out.push_back(t);
  }
  return out;
}

using test::SetDifficulty;

// The height of a box volume's highest corner.
inline float TopOf(const CCollision& box) {
  float top = box.mCentre.y;
  for (const FVECTOR& corner : box.mWorld.box.corner) top = std::max(top, corner.y);
  return top;
}

inline int16_t YawOf(const IActor* actor) { return static_cast<int16_t>(GetEnemyYaw(actor)); }

struct Em029 : ::testing::Test {
  rigs::EnemyWorld world;
  rigs::Room room;
  CDifficult difficult;

  void SetUp() override {
    CEm029::ResetCarry();
    world.RegisterEffects({{2, 402}, {3, 327}, {3, 821}, {3, 234}, {3, 641}, {2, 353}, {3, 879}, {3, 252},
                           {3, 820}, {3, 822}, {3, 585}, {3, 796}, {3, 797}, {3, 802}, {2, 533}, {3, 735},
                           {3, 206}, {3, 207}, {3, 208}, {3, 209}, {2, 413}, {3, 467}, {2, 414}, {3, 280}});
    SetDifficulty(&difficult, 0.0f);
    room.world.mpDifficult = &difficult;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    room.world.mpDifficult = nullptr;
    gWorkMove.KillAll();
    world.Frames(2);
    CEm029::ResetCarry();
    // The bosses asked for the boss camera on themselves.
    gBossCameraRequest = BossCameraRequest{};
    gCameraHintWord = 0;
  }

  // Created and set up by its first frame (the cart sets itself up in the same pass).
  CEm029* Spawn(SEnemyCreateData record, Em029Package& package) {
    auto* boss = static_cast<CEm029*>(CEm029::Create(&record, package.data()));
    if (boss == nullptr) return nullptr;
    boss->mPackageSize = package.Size();
    world.Frames(1);
    return boss->IsGone() ? nullptr : boss;
  }
  // Frames until the condition holds (at most `limit`); the frames it took.
  template <class F>
  int Until(F done, int limit = 2000) {
    for (int f = 0; f < limit; ++f) {
      if (done()) return f;
      world.Frames(1);
    }
    return -1;
  }
  // A second-fight boss set up and run a frame; its ram and its cart's ram.
  std::array<CCollisionMgr*, 2> Rams() {
    CEm029* boss = Spawn(Record(1), package);
    if (boss == nullptr) return {};
    world.Frames(1);
    return {&boss->mRam, &boss->Cart()->mRam};
  }
  // The boss asked to go; its cart follows it in the next frame.
  void Remove(CEm029* boss) {
    boss->RequestKill();
    world.Frames(2);
  }
  // The boss at process n from its first sub-step.
  static void Force(CEm029* boss, int n) {
    boss->CWork::mStep[1] = static_cast<uint8_t>(n);
    boss->CWork::mStep[2] = 0;
    boss->mMotionNo = 255;
  }

  Em029Package package;
};


}  // namespace em029_test
