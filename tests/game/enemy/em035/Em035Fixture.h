#pragma once
// The swordsman boss's test fixture: a room with its mediator, a package, a difficulty that fixes
// the level rank, and the bosses made (killed at the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CDifficult.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/player/PlayerDefs.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em035Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "tests/support/FixedDifficult.h"

namespace test {

// A difficulty that gives each level rank 0..4.
constexpr float kEm035RankDifficulty[5] = {0.0f, 350.0f, 750.0f, 900.0f, 1200.0f};

inline int CountWorks(int list) {
  int n = 0;
  for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) n += w->IsGone() ? 0 : 1;
  return n;
}

struct Em035 : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    room.world.mpDifficult = &difficult;
  }
  void TearDown() override {
    for (CEm035* e : made) {
      if (!e->IsGone()) e->RequestKill();
    }
    world.Frames(2);
    room.mediator.mpPlayer[PL_MAIN] = room.player.get();
    room.world.mpDifficult = nullptr;
    gAppli.mpGameW = nullptr;
  }
  // A create record of id 58 with its fight number, no-coat word and death mode.
  static SEnemyCreateData Record(int fight, int noCoat = 0, int id = EM035_ENEMY_ID) {
    SEnemyCreateData record = rigs::EnemyRecord(id, 0.0f, 0.0f, 0.0f);
    record.Param[0] = fight;
    record.Param[1] = noCoat;
    return record;
  }
  // Created and set up (one step-0 frame); null when the create failed.
  CEm035* Make(rigs::Em035Package& package, SEnemyCreateData record) {
    auto* e = static_cast<CEm035*>(CEm035::CreateSized(&record, package.bytes.data(), package.Size()));
    if (e == nullptr) return nullptr;
    made.push_back(e);
    e->Move();
    return e;
  }
  CEm035* Make(int fight, int noCoat = 0) { return Make(package, Record(fight, noCoat)); }
  // Frames of the world until `done` holds, at most `most`; whether it held.
  template <class Done>
  bool FramesUntil(Done done, int most) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      world.Frames(1);
    }
    return done();
  }
  // A boss of the fight at level rank `rank`, set up, at the origin facing +Z with the player at
  // `player`, no desire to attack and one frame step a frame.
  CEm035* MakeStill(int fight, int rank, FVECTOR player) {
    difficult.value = kEm035RankDifficulty[rank];
    CEm035* e = Make(fight);
    if (e == nullptr) return nullptr;
    room.player->mPos = player;
    room.player->Rotation().y = 0.0f;
    e->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    SetEnemyYaw(e, 0);
    e->mSpeed = 1.0f;
    e->mAttackDesire = 0.0f;
    e->SetTargetPlayer();
    e->CalcTargetDist();
    return e;
  }
  // A boss that removes itself: not killed again at the end.
  void Forget(CEm035* e) { made.erase(std::remove(made.begin(), made.end(), e), made.end()); }
  // The coat's chains that were read from its cloth text (a read chain keeps its bones).
  static int CoatChainsRead(const CEm035* e) {
    return static_cast<int>(std::count_if(std::begin(e->mCoatChain), std::end(e->mCoatChain),
                                          [](const CCnsChain& chain) { return chain.mppBones != nullptr; }));
  }
  // Whether think row `row` (0 near, 1 middle, 2 far) holds the lists of think-table group
  // `group` for every level rank.
  static bool RowIs(const CEm035* e, int row, int group) {
    for (int column = 0; column < EM035_RANKS; ++column) {
      const SComRow list = Em035ThinkList(group, column);
      const SComRow& held = e->mComRows[row][column];
      if (held.data() != list.data() || held.size() != list.size()) return false;
    }
    return true;
  }
  static bool RowsAre(const CEm035* e, std::array<int, 3> groups) {
    for (int row = 0; row < 3; ++row) {
      if (!RowIs(e, row, groups[static_cast<size_t>(row)])) return false;
    }
    return true;
  }
  bool Drawn(CEm035* e, int draw) {
    int set[EM035_DRAWS];
    const int n = e->DrawnSet(set);
    return std::find(set, set + n, draw) != set + n;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::Em035Package package;
  FixedDifficult difficult;
  std::vector<CEm035*> made;
};

}  // namespace test
