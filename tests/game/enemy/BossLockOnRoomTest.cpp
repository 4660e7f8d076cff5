// The bosses are priority lock-on targets: spawned by a set script through the game's factory from
// the package the game loader holds and run through the room frame, each of their lock-on points
// stays selectable with the main player 4000 away, beyond the 3000 within which an ordinary target
// is, and the selection takes one of them first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/camera/CCameraBoss.h"
#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/em023/CEm023.h"
#include "game/enemy/em023/CEm023Body.h"
#include "game/enemy/em025/CEm025.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em029/CEm029.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em037/CEm037.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/support/CollisionActor.h"
#include "rigs/Em023Package.h"
#include "rigs/Em025Package.h"
#include "rigs/Em028Package.h"
#include "rigs/Em029Package.h"
#include "rigs/Em035Package.h"
#include "rigs/Em037Package.h"
#include "rigs/EnemyRig.h"
#include "tests/support/EnemyRoomFrame.h"
#include "tests/support/FixedDifficult.h"
#include "rigs/LoadedEnemyGroups.h"
#include "tests/support/SystemDataGuard.h"

namespace {

constexpr float kAway = 4000.0f;

// A room of its own for each boss.
struct Arena {
  explicit Arena(int id, std::vector<uint8_t> package)
      : groups{{{CFactoryEnemy::GetLoadGroup(id), std::move(package)}}, &room} {
    room.mediator.mNoShadow = 1;
    room.player->mDamageResult.hp = 100000.0f;
    test::SetDifficulty(&difficult, 0.0f);
    room.world.mpDifficult = &difficult;
    room.event.SetLinks(nullptr, &room.enemySets, nullptr);
    EXPECT_TRUE(test::SetArenaFloor(room, -1000, 7000));
  }
  ~Arena() {
    CLockOnTarget::ResetList(PL_MAIN);
    gWorkMove.KillAll();
    world.Frames(2);
    room.world.mpDifficult = nullptr;
    CEm029::ResetCarry();
    gBossCameraRequest = BossCameraRequest{};
    gCameraHintWord = 0;
    gpCameraFinalBoss = nullptr;
  }
  // The main player's move comes first in the frame: it selects, then empties its registrations;
  // the enemies' moves register again.
  void Frame() {
    CLockOnTarget::Select(0, PL_MAIN);
    CLockOnTarget::BeginFrame(PL_MAIN);
    test::EnemyRoomFrame(room, world, player);
  }

  rigs::EnemyWorld world;
  rigs::Room room;
  CDifficult difficult;
  rigs::LoadedEnemyGroups groups;
  test::CollisionActor player{0, {{COLLISION_ENTRY_ATTACK, test::Sphere(30.0f)}}, ACTOR_KIND_PLAYER};
  std::vector<uint8_t> block;
};

template <class Boss>
Boss* Find(rigs::Room& room) {
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
    if (typeid(*e) == typeid(Boss)) return static_cast<Boss*>(e);
  }
  return nullptr;
}

std::vector<uint8_t> Em023File() {
  rigs::Em023PackageSpec spec;
  spec.bind = false;
  spec.pathEnd = 1999.0f;
  spec.pathLength = 20000.0f;
  return rigs::Em023Package(spec).bytes;
}

std::vector<uint8_t> Em035File() {
  rigs::Em035PackageSpec spec;
  spec.bind = false;
  return rigs::Em035Package(spec).bytes;
}

struct Case {
  const char* name;
  int id;
  int frames;  // the segments of the segmented boss spread out along its path as it travels
  std::function<std::vector<uint8_t>()> package;
  formats::EnemySetCommand spawn;
  // The lock-on records the boss registers, null when it is not there.
  std::function<std::vector<CLockOnTarget*>(rigs::Room&)> records;
};

TEST(BossLockOn, EveryLockOnPointOfTheBossesIsTakenFrom4000Away) {
  const Case cases[] = {
      {"segmented boss: the head and every segment", EM023_ENEMY_ID, 150, Em023File,
       formats::SetSpawn(EM023_ENEMY_ID, 0, 0, 0),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         CEm023* boss = Find<CEm023>(room);
         if (boss == nullptr) return out;
         out.push_back(&boss->mLockOn);
         for (int s = 0; s < boss->mBodyNum; ++s) {
           if (CEm023Body* segment = boss->Segment(s)) out.push_back(&segment->mLockOn);
         }
         return out;
       }},
      {"chained boss: the two body points and the three parts", EM025_ENEMY_ID, 12,
       [] { return rigs::Em025Items(rigs::Em025FightSpec()); }, formats::SetSpawn(EM025_ENEMY_ID, 0, 0, 0),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         if (CEm025* boss = Find<CEm025>(room)) {
           for (CLockOnTarget& record : boss->mLockOn) out.push_back(&record);
         }
         return out;
       }},
      {"seizing boss", EM028_ENEMY_ID, 12, [] { return rigs::Em028Package({24, 24, 15, 12}, 30.0f, {}, false).bytes; },
       formats::SetSpawn(EM028_ENEMY_ID, 0, 100, 0),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         if (CEm028* boss = Find<CEm028>(room)) out.push_back(&boss->mLockOn);
         return out;
       }},
      {"cart boss and its cart", EM029_ENEMY_ID, 12, [] { return rigs::Em029Package().bytes; },
       formats::SetSpawn(EM029_ENEMY_ID, 0, 0, 0),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         if (CEm029* boss = Find<CEm029>(room)) {
           out.push_back(&boss->mLockOn);
           if (CEm029Cart* cart = boss->Cart()) out.push_back(&cart->mLockOn);
         }
         return out;
       }},
      {"swordsman", EM035_ENEMY_ID, 12, Em035File, formats::SetCmd(1, {EM035_ENEMY_ID, 2500, 0, 2500, 0, 0, 2, 0, 0, 0}),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         if (CEm035* boss = Find<CEm035>(room)) out.push_back(&boss->mLockOn);
         return out;
       }},
      {"final boss: the point it registers", EM037_ENEMY_ID, 12, [] { return rigs::Em037Package().bytes; },
       formats::SetSpawn(EM037_ENEMY_ID, 3500, 492, 3500),
       [](rigs::Room& room) {
         std::vector<CLockOnTarget*> out;
         if (CEm037* boss = Find<CEm037>(room)) out.push_back(&boss->mLockOn[0]);
         return out;
       }},
  };
  const test::SystemDataGuard systemData;
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena(c.id, c.package());
    ASSERT_TRUE(arena.groups.Ready());
    ASSERT_TRUE(test::StartSetScript(arena.room, arena.block, {c.spawn, formats::SetEnd()}));
    std::vector<CLockOnTarget*> records;
    for (int f = 0; f < c.frames; ++f) {
      records = c.records(arena.room);
      // The player stands 4000 behind the boss's first point: every point lies beyond 3000.
      if (!records.empty()) {
        const FVECTOR& at = records[0]->mPos;
        arena.room.player->mPos = FVECTOR{at.x, 0.0f, at.z - kAway, 1.0f};
      }
      arena.Frame();
    }
    records = c.records(arena.room);
    ASSERT_FALSE(records.empty()) << "the boss came";
    CLockOnTarget::Select(0, PL_MAIN);
    // The selection lists one of two points at one distance (the cart's point lies on the boss's in
    // these models): a point left out shares its distance with a listed one.
    const auto listedOrTwin = [&records](const CLockOnTarget* point) {
      if (CLockOnTarget::Contains(PL_MAIN, point)) return true;
      return std::any_of(records.begin(), records.end(), [point](const CLockOnTarget* other) {
        return other != point && other->mDistance == point->mDistance && CLockOnTarget::Contains(PL_MAIN, other);
      });
    };
    CLockOnTarget* first = CLockOnTarget::GetCurrent(PL_MAIN, nullptr);
    EXPECT_NE(std::find(records.begin(), records.end(), first), records.end()) << "the boss is locked first";
    // Stepping through the candidates finds each point selectable.
    std::vector<CLockOnTarget*> taken;
    for (int i = 0; i < CLockOnTarget::GetNum(PL_MAIN); ++i) {
      taken.push_back(CLockOnTarget::GetCurrent(PL_MAIN, nullptr));
      CLockOnTarget::Next(PL_MAIN);
    }
    for (size_t r = 0; r < records.size(); ++r) {
      EXPECT_GT(records[r]->mDistance, 3000.0f) << "point " << r;
      EXPECT_TRUE(listedOrTwin(records[r])) << "point " << r << " registered";
      if (CLockOnTarget::Contains(PL_MAIN, records[r])) {
        EXPECT_NE(std::find(taken.begin(), taken.end(), records[r]), taken.end()) << "point " << r << " taken";
      }
    }
  }
}

}  // namespace
