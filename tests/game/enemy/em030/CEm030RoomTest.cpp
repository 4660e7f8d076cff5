// The pendulum-weight boss in room 217: spawned by a set script through the game's factory from
// the load group's package that the game loader holds, then run through the room frame by a
// scripted player: its phase rises through the phase change into the weight summoning, whose walk
// crosses the room; a weight drops, a strong blow sends it into the boss's body, and a knock-down
// leads into the summoning again. The boss removed under its weights leaves them standing safely.
// The boss's body and head volumes come from its character tables, as in the game's data: a
// volume switched on from outside would be released by the next program's start, and a weight
// would fly through the place where the body was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/core/CSystemData.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em030/CEm030.h"
#include "game/enemy/em030/CEm030Shl01.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "formats/CollisionWriter.h"
#include "rigs/Em030Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/LoadedEnemyGroups.h"

namespace {

// The boss's package as its file holds it, with the body and head volumes its tables switch on and
// the walk's travel.
std::vector<uint8_t> RoomPackage() {
  rigs::Em030PackageSpec spec;
  spec.bind = false;
  spec.fighting = true;
  return rigs::Em030Package(spec).bytes;
}

struct PendulumRoomTest : ::testing::Test {
  void SetUp() override {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, EM030_ROOM_A);
    room.mediator.mNoShadow = 1;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
    room.player->mDamageResult.hp = 10000.0f;
    // The arena: a floor from -1000 to 7000 (the summoning walks to (3500, 3600)).
    ASSERT_TRUE(test::SetArenaFloor(room, -1000, 7000));
    world.RegisterEffects({{3, 856}, {3, 363}, {2, 329}, {3, 732}, {3, 324}, {3, 793}, {3, 792}, {3, 379}, {3, 28},
                           {3, 190}, {3, 322}, {3, 442}});
  }
  void TearDown() override {
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (dynamic_cast<CEm030Shl01*>(w) != nullptr && !w->IsGone()) w->RequestKill();
    }
    Frame(2);
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 0);
  }
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) test::EnemyRoomFrame(room, world, collisionPlayer);
  }
  CEm030* Spawn() {
    return test::SpawnBySet<CEm030>(room, block, EM030_ENEMY_ID, 2900, 1800, [this](int n) { Frame(n); });
  }
  static std::vector<CEm030Shl01*> Weights() {
    std::vector<CEm030Shl01*> out;
    for (CWork* w = gWorkMove.GetHead(EM030_WEIGHT_WORK_LIST); w != nullptr; w = w->GetNext()) {
      if (auto* weight = dynamic_cast<CEm030Shl01*>(w); weight != nullptr && !w->IsGone()) out.push_back(weight);
    }
    return out;
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  rigs::LoadedEnemyGroups groups{{{CFactoryEnemy::GetLoadGroup(EM030_ENEMY_ID), RoomPackage()}}, &room};
  test::CollisionActor collisionPlayer{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

// A scripted fight of up to 1200 frames. The player keeps 250 in front of the boss and strikes its
// body every 15 frames until the phase changes; the change leads into the summoning (a slot is
// free in room 217), whose walk carries the boss to the far side of the room, where it stamps and
// drops a weight. Once the weight stands the player strikes it from the side away from the boss:
// it flies at the boss, meets its body and breaks, and the boss takes the blow. Then the player
// strikes the head until the boss is knocked down, which leads into the summoning again. At the end
// the boss is removed under a standing weight, which stays, letting go of it.
TEST_F(PendulumRoomTest, AFightRaisesThePhaseAWeightStruckIntoTheBossAndAKnockDownLeadsToTheSummoning) {
  ASSERT_TRUE(groups.Ready());
  CEm030* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  ASSERT_EQ(boss->CWork::mStep[0], 1) << "set up from the loader's package";
  rigs::EnemyWorld::Seed(5);
  CPlayer* player = room.player.get();
  std::vector<int> actions;
  const FVECTOR start = boss->mPos;
  float farthest = 0.0f;
  CEm030Shl01* launched = nullptr;
  float hpBeforeHit = 0.0f;
  float hpAfterHit = -1.0f;
  bool brokeInFlight = false;
  auto seen = [&](int action) { return std::find(actions.begin(), actions.end(), action) != actions.end(); };
  auto knockedDownIntoSummon = [&] {
    const auto down = std::find(actions.begin(), actions.end(), EM030_ACT_KNOCK_DOWN);
    return down != actions.end() && down + 1 != actions.end() && *(down + 1) == EM030_ACT_SUMMON;
  };
  auto strike = [&](uint8_t part, float value, float height) {
    const SAttackStatus blow = rigs::Em030Blow(0, value, 0.0f);
    const FVECTOR at{boss->mPos.x, boss->mPos.y + height, boss->mPos.z, 1.0f};
    boss->DamagePart(&blow, player, &at, part);
  };
  int frame = 0;
  for (; frame < 1200 && !knockedDownIntoSummon(); ++frame) {
    const int action = boss->Action();
    const bool reacting = action >= EM030_ACT_STAGGER && action <= EM030_ACT_HEAD_FLINCH;
    const float yaw = static_cast<float>(boss->mFacing) * (6.2831855f / 65536.0f);
    if (!seen(EM030_ACT_PHASE)) {
      player->mPos =
          FVECTOR{boss->mPos.x + std::sin(yaw) * 250.0f, 0.0f, boss->mPos.z + std::cos(yaw) * 250.0f, 1.0f};
      if (frame % 15 == 0 && !reacting) strike(0, 300.0f, 150.0f);
    } else if (hpAfterHit < 0.0f) {
      for (CEm030Shl01* weight : Weights()) {
        if (launched != nullptr || weight->State() != EM030_WEIGHT_STAND) continue;
        // From the side away from the boss, so that the boss lies beyond the weight.
        FVECTOR away{weight->mPos.x - boss->mPos.x, 0.0f, weight->mPos.z - boss->mPos.z, 0.0f};
        const float d = std::sqrt(away.x * away.x + away.z * away.z);
        ASSERT_GT(d, 1.0f);
        player->mPos = FVECTOR{weight->mPos.x + away.x / d * 200.0f, 0.0f, weight->mPos.z + away.z / d * 200.0f, 1.0f};
        const SAttackStatus strong = rigs::Em030Blow(0, 10.0f, 60.0f);
        weight->Damage(&strong, player, &weight->mPos);
        ASSERT_EQ(weight->State(), EM030_WEIGHT_FLY);
        launched = weight;
        hpBeforeHit = boss->mDamageResult.hp;
      }
      if (launched != nullptr && launched->State() == EM030_WEIGHT_BREAK) {
        brokeInFlight = true;
        hpAfterHit = boss->mDamageResult.hp;
      }
    } else if (action != EM030_ACT_SUMMON) {
      // The standing weights broken (150 breaks one), so that a summon slot is free; then the
      // head, until the boss is knocked down.
      const SAttackStatus weak = rigs::Em030Blow(0, 150.0f, 0.0f);
      for (CEm030Shl01* weight : Weights()) {
        if (weight->State() == EM030_WEIGHT_STAND) weight->Damage(&weak, player, &weight->mPos);
      }
      player->mPos =
          FVECTOR{boss->mPos.x + std::sin(yaw) * 250.0f, 0.0f, boss->mPos.z + std::cos(yaw) * 250.0f, 1.0f};
      // Only where a stagger may cut in (standing, walking up), so the blows build up to it.
      const bool open = action == EM030_ACT_STAND || action == EM030_ACT_WALK || action == EM030_ACT_APPROACH;
      if (frame % 3 == 0 && open) strike(rigs::EM030_FIXTURE_HEAD_JOINT, 100.0f, 330.0f);
    }
    Frame();
    ASSERT_FALSE(boss->IsGone()) << "removed at frame " << frame;
    ASSERT_NE(boss->Action(), EM030_ACT_DEATH) << "the script never kills it";
    if (boss->Action() == EM030_ACT_SUMMON && hpAfterHit < 0.0f) {
      farthest = std::max(farthest, std::hypot(boss->mPos.x - start.x, boss->mPos.z - start.z));
    }
    if (actions.empty() || actions.back() != boss->Action()) actions.push_back(boss->Action());
  }
  std::string trace;
  for (int a : actions) trace += std::to_string(a) + " ";
  SCOPED_TRACE("actions " + trace + "after " + std::to_string(frame) + " frames");
  const auto phase = std::find(actions.begin(), actions.end(), EM030_ACT_PHASE);
  ASSERT_NE(phase, actions.end()) << "phase 0 to 1 through the phase change";
  ASSERT_NE(phase + 1, actions.end());
  EXPECT_EQ(*(phase + 1), EM030_ACT_SUMMON) << "with a free slot in room 217 the change leads into the summoning";
  EXPECT_GT(farthest, 1000.0f) << "the summoning's walk carried the boss across the room";
  ASSERT_NE(launched, nullptr) << "the boss's stamps dropped a weight that stood";
  EXPECT_TRUE(brokeInFlight) << "the flying weight met the boss's body and broke";
  EXPECT_LT(hpAfterHit, hpBeforeHit) << "the boss took the weight's blow";
  EXPECT_TRUE(knockedDownIntoSummon()) << "head blows knock the boss down, and the knock-down leads into the summoning";
  EXPECT_GE(boss->mPhase, 1);

  // The boss removed under a standing weight: the weight stays, without its link.
  CEm030Shl01* standing = nullptr;
  for (int f = 0; f < 200 && standing == nullptr; ++f) {
    if (f == 0 && boss->CountFreeWeightSlots() != 0) boss->SummonWeight(0);
    Frame();
    for (CEm030Shl01* w : Weights()) {
      if (w->State() == EM030_WEIGHT_STAND) standing = w;
    }
  }
  ASSERT_NE(standing, nullptr);
  boss->RequestKill();
  Frame(30);
  ASSERT_FALSE(standing->IsGone());
  EXPECT_TRUE(standing->mBoss.IsEmpty()) << "the weight let go of its boss";
  EXPECT_EQ(standing->State(), EM030_WEIGHT_STAND);
}

// The boss's damage block is also the rate table of its hit marks. A blow of attack kind 6, which
// the block takes at 120 (above 100), leaves the material marks of kind 6: value effect 537 and
// generator 450. A blow of kind 4, taken at 80, leaves none of kind 4 (value 536, generator 425).
TEST_F(PendulumRoomTest, ABlowOfKindSixLeavesItsMaterialMarks) {
  ASSERT_TRUE(groups.Ready());
  world.RegisterEffects({{3, 357}, {3, 537}, {2, 450}, {3, 536}, {2, 425}});
  CEm030* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  const auto made = [](int kind, int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  };
  struct Case {
    uint8_t kind;
    bool marks;
    std::pair<int, int> first, second;
  } cases[] = {{6, true, {3, 537}, {2, 450}}, {4, false, {3, 536}, {2, 425}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attack kind " << int{c.kind});
    const int firstBefore = made(c.first.first, c.first.second);
    const int secondBefore = made(c.second.first, c.second.second);
    // A close slash (attack type 0) on the body in the collision frame.
    collisionPlayer.status = rigs::Em030Blow(0, 10.0f, 0.0f);
    collisionPlayer.status.attackClass = c.kind;
    collisionPlayer.status.sparkDirection = 0;
    collisionPlayer.Place(0, boss->mPos.x, boss->mPos.y + 150.0f, boss->mPos.z);
    collisionPlayer.manager.NewAttackNo();
    ASSERT_NE(collisionPlayer.Activate(0, 0), nullptr);
    const float hp = boss->mDamageResult.hp;
    Frame();
    ASSERT_LT(boss->mDamageResult.hp, hp) << "the blow landed";
    EXPECT_EQ(made(c.first.first, c.first.second) - firstBefore, c.marks ? 1 : 0);
    EXPECT_EQ(made(c.second.first, c.second.second) - secondBefore, c.marks ? 1 : 0);
    Frame(2);
  }
}

// The killing blow asks for the death, which the boss takes once the blow's hit stop has run out.
// A weight flying into it meanwhile in its long walk (a big shell) asks for a flinch without the
// cut-in test: it must not take the death's place, or the boss would live on at no vitality and
// never die again. The boss dies, fades out and leaves, and the room's set runs to its end.
TEST_F(PendulumRoomTest, ABigShellInTheKillingBlowsHitStopLeavesTheDeathToEndTheFight) {
  ASSERT_TRUE(groups.Ready());
  CEm030* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->ChangeAction(EM030_ACT_LONG_WALK);
  Frame();
  ASSERT_EQ(boss->Action(), EM030_ACT_LONG_WALK);
  const FVECTOR at{boss->mPos.x, boss->mPos.y + 150.0f, boss->mPos.z, 1.0f};
  SAttackStatus killing = rigs::Em030Blow(0, 100000.0f, 0.0f);
  killing.hitStop = 10.0f;
  boss->DamagePart(&killing, room.player.get(), &at, 0);
  ASSERT_EQ(boss->CCom::mState, COM_STATE_FINAL);
  Frame();
  rigs::LiveActor weight(ACTOR_KIND_ENEMY_SHELL);
  const SAttackStatus bigShell = rigs::Em030Blow(1, 700.0f, 0.0f);
  boss->DamagePart(&bigShell, &weight, &at, 0);
  bool died = false;
  for (int f = 0; f < 600 && !boss->IsGone(); ++f) {
    Frame();
    if (!boss->IsGone()) died = died || boss->Action() == EM030_ACT_DEATH;
    ASSERT_TRUE(boss->IsGone() || boss->Action() != EM030_ACT_FLINCH) << "flinching with no vitality at frame " << f;
  }
  EXPECT_TRUE(died);
  EXPECT_TRUE(boss->IsGone());
  EXPECT_EQ(room.enemySets.GetLiveCount(), 0);
  EXPECT_FALSE(room.enemySets.IsBattleActive(0)) << "the set ran to its end";
}

// The collision test kind of the boss's body: 11, and 12 from the summoning's stamps, once it has
// walked to its far point, to the summoning's end. Its tables switch its volumes on as each action
// starts, and each volume takes the kind of that moment.
TEST_F(PendulumRoomTest, TheSummoningsStampsHoldTheBodyFirmerToTheirEnd) {
  ASSERT_TRUE(groups.Ready());
  CEm030* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  const auto kinds = [&] {
    std::set<int> seen;
    for (int slot = 0; slot < COLLISION_MGR_SLOTS; ++slot) {
      if (const CCollision* v = boss->mCollision.GetVolume(slot)) seen.insert(v->mPushWeight);
    }
    return seen;
  };
  EXPECT_EQ(kinds(), std::set<int>{11});
  boss->ChangeAction(EM030_ACT_SUMMON);
  bool stamped = false;
  bool firm = true;
  int frame = 0;
  for (; frame < 3000 && boss->Action() == EM030_ACT_SUMMON; ++frame) {
    Frame();
    if (boss->Action() != EM030_ACT_SUMMON) break;
    if (boss->CWork::mStep[1] >= 2) {
      stamped = true;
      firm = firm && kinds() == std::set<int>{12};
    }
  }
  ASSERT_TRUE(stamped) << "the walk reached its far point";
  EXPECT_TRUE(firm) << "12 from the stamps on";
  ASSERT_NE(boss->Action(), EM030_ACT_SUMMON) << "the summoning ended after " << frame << " frames";
  EXPECT_EQ(kinds(), std::set<int>{11}) << "the rest that follows";
}

}  // namespace
