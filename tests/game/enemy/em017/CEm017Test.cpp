/*
 * Drives the members of ids 35 to 40 and their controller directly, mostly one Move at a time. In
 * Group a test moves single members, so a permit comes only if the test writes mPermit itself.
 * Controller does the reverse: its members stand still with flags set by hand while the controller
 * moves. Many cases enter a process midway through ChangeRoutine or by writing the step fields,
 * then count frames until the routine or sub-step changes. The room number must be set before a
 * member is made, because its set-up reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "game/core/CDifficult.h"
#include "game/core/CSystemData.h"
#include "game/enemy/em017/CEm017.h"
#include "game/enemy/em017/CEm017Master.h"
#include "game/enemy/em017/CEm017Shl00.h"
#include "game/enemy/em017/CEm021.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "high/model/CModel.h"
#include "high/work/CView.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/SoundCapture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/GroupEnemyPackage.h"
#include "rigs/TestEnemy.h"

namespace {

using namespace test;
using namespace rigs;

SEnemyCreateData Record(int id, int32_t mode = 0, float z = 500.0f, float x = 0.0f) {
  // The depth comes before the sideways offset in the parameters, since most cases vary only the
  // distance to a player at the origin.
  SEnemyCreateData record = EnemyRecord(id, x, 0.0f, z);
  record.Param[0] = mode;
  return record;
}

// A seed whose first `count` rolls (x 100) lie below `below`.
uint32_t SeedRollingBelow(int count, float below) {
  // Seeds are tried in turn on a private generator, so the game's own random state is not touched.
  // Seeds start at 1, which leaves 0 to mean that none was found. Three rolls below 40 need 0.4 x
  // 0.4 x 0.4, about one seed in 16.
  for (uint32_t seed = 1; seed < 1000000; ++seed) {
    CMtRandom peek;
    peek.SetSeed(seed);
    bool all = true;
    for (int i = 0; i < count && all; ++i) all = peek.GetFloat() * 100.0f < below;
    if (all) return seed;
  }
  return 0;
}

// The player at the origin; members are made from the two packages and listed in the room.
struct Group : ::testing::Test {
  EnemyWorld world;
  rigs::Room room;
  std::vector<uint8_t> small = GroupEnemyFile({});
  std::vector<uint8_t> large = GroupEnemyFile({.large = true});
  // A deque, because emplace_back leaves references to its elements valid, and tests hold such
  // references while they add further packages.
  std::deque<std::vector<uint8_t>> kept;  // packages that members made in a test read until they go

  void SetUp() override {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
    room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    world.RegisterEffects({{3, 528}, {3, 494}, {3, 505}, {3, 481}, {3, 482}, {3, 483}, {3, 876}, {3, 563}});
  }
  void TearDown() override {
    // Several tests also call this between their cases, so that members of one case are not
    // counted in the next. The fixture's own call afterwards then finds less or nothing to do,
    // which the loops allow.
    for (int list : {ENEMY_WORK_LIST, EM017_SHELL_WORK_LIST}) {
      std::vector<CWork*> works;
      for (CWork* w = gWorkMove.GetHead(list); w != nullptr; w = w->GetNext()) works.push_back(w);
      for (CWork* w : works) {
        if (auto* e = dynamic_cast<CNonPlayer*>(w)) room.enemySets.RemoveEnemy(e);
        w->Kill();
      }
    }
  }
  // Created and listed as the factory does, not yet set up.
  CEm017* Created(SEnemyCreateData record, std::vector<uint8_t>* package = nullptr) {
    // The id picks both the class and the default package. A test that passes its own package
    // replaces only the bytes, not the class.
    const bool large = record.EnemyID >= 39;
    std::vector<uint8_t>& bytes = package != nullptr ? *package : (large ? this->large : small);
    CNonPlayer* made = large ? CEm021::Create(&record, bytes.data()) : CEm017::Create(&record, bytes.data());
    auto* e = static_cast<CEm017*>(made);
    if (e == nullptr) return nullptr;
    e->mPackageSize = static_cast<uint32_t>(bytes.size());
    // Written by hand because no factory runs here. The class code is the id less 18, so 35 gives
    // 17 and 40 gives 22.
    e->mId = static_cast<uint8_t>(record.EnemyID);
    e->mClass = static_cast<uint8_t>(record.EnemyID - 18);
    e->mPos = record.Pos;
    room.enemySets.AddEnemy(e);
    return e;
  }
  // Created and set up (its first frame).
  CEm017* Make(SEnemyCreateData record, std::vector<uint8_t>* package = nullptr) {
    CEm017* e = Created(record, package);
    if (e != nullptr) Frame(e);
    return e;
  }
  static void Frame(CEm017* e) {
    // Move is called directly, not through the work list: the controller and the other members do
    // not advance, and the enemies' rate set with SetRate does not come in through the list.
    e->Move();
    gWorkMove.ClearDrawRequest(ENEMY_WORK_LIST);
  }
  CEm017Master* Master() {
    for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr; e = room.enemySets.IterateNext()) {
      if (e->mId == EM017_CONTROLLER_ID) return static_cast<CEm017Master*>(e);
    }
    return nullptr;
  }
  // Waiting in routine 0, sub-step 1, with a long wait.
  static void Waiting(CEm017* e, float timer = 1000.0f) {
    // Sub-step 1 is written directly, so the routine's own start does not run and cannot replace
    // the timer given here. The think delay is cleared so that the wait is what decides.
    e->CWork::mStep[1] = 0;
    e->CWork::mStep[2] = 1;
    e->mTimer = timer;
    e->mThinkDelay = 0.0f;
  }
};

// A member's aura goes while the member does not look: ended from outside while a mission's pause
// holds the enemies (effects go on) with another effect taking its memory, or destroyed before it
// ran. The member lets it go without reading it, and its power-up's end leaves the other alone.
TEST_F(Group, AnAuraThatWentIsLetGoUnreadAndTheEffectInItsMemoryLeftAlone) {
  world.RegisterEffects({{3, 722}});
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed before it ran" : "ended while the member was held");
    CEm017* e = Make(Record(35));
    ASSERT_NE(e, nullptr);
    e->BeginPowerUp();
    auto* aura = static_cast<CEffectBase*>(e->mAura.Get());
    ASSERT_NE(aura, nullptr);
    CEffectBase* stranger = nullptr;
    if (destroyed) {
      // Here the aura is killed before it had a single frame, and another effect is created before
      // the member next moves.
      EXPECT_TRUE(aura->Kill());
      stranger = CEffectBase::Create(3, 722, nullptr, 0);
      world.Frames(1);
    } else {
      // The address is noted while the aura is alive. Comparing it later proves that the new
      // effect really sits in the old memory; otherwise the test would pass without showing
      // anything.
      const uintptr_t at = test::Address(aura);
      {
        // The pause lasts to the end of this block, so the member cannot see the aura end. Its
        // first look comes with the Frame call after the block.
        test::PauseEnemies pause;
        stranger = test::EndAndTakeOver(aura, [&] { world.Frames(1); });
      }
      ASSERT_NE(stranger, nullptr) << "the aura was not freed";
      ASSERT_EQ(test::Address(stranger), at) << "the effect heap gave the aura's blocks to the next effect";
      Frame(e);
    }
    ASSERT_NE(stranger, nullptr);
    EXPECT_TRUE(e->mAura.IsEmpty()) << "the member let its aura go";
    // Ending the power-up and killing the member are the two moments at which it would end an aura
    // it still held. Through a stale pointer that would hit the stranger.
    e->EndPowerUp();
    e->RequestKill();
    EXPECT_FALSE(stranger->IsGone()) << "the member ended another effect";
    stranger->RequestKill();
    world.Frames(3);
  }
}

TEST_F(Group, SetUpByIdTurnsTheAxisKindsToAQuarterTurnAndMakesOneController) {
  struct Case {
    int id;
    float hp;
    uint16_t yaw;
    uint8_t classCode;
  } cases[] = {{35, 700.0f, 0x5FFF, 17}, {36, 1000.0f, 0x5FFF, 18}, {37, 1000.0f, 0x4000, 19},
               {38, 1800.0f, 0x4000, 20}, {39, 1800.0f, 0x4000, 21}, {40, 2300.0f, 0x4000, 22}};
  for (const Case& c : cases) {
    SEnemyCreateData record = Record(c.id);
    record.RotY = 0x5FFF;
    CEm017* e = Make(record);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->CWork::mStep[0], 1) << c.id;
    EXPECT_FLOAT_EQ(e->Hp(), c.hp) << c.id;
    EXPECT_FLOAT_EQ(e->mHpMax, c.hp) << c.id;
    EXPECT_EQ(static_cast<uint16_t>(e->Yaw16()), c.yaw) << c.id;
    EXPECT_EQ(static_cast<uint16_t>(e->mStartYaw), c.yaw) << c.id;
    EXPECT_EQ(e->mClass, c.classCode) << c.id;
    EXPECT_EQ(e->Routine(), 0) << c.id;
  }
  EXPECT_EQ(room.enemySets.CountEnemyId(EM017_CONTROLLER_ID), 1) << "the first member made it, the others found it";
  // The controller does not carry the member mark, so the count is the six members alone.
  EXPECT_EQ(room.enemySets.CountEnemyFlag(EM017_STATUS_MEMBER), 6);
}

TEST_F(Group, RoomsOfTheGroupSlowTheThinkMakeHalfThePassiveAndForceBehaviour3) {
  for (int roomNo : {401, 441}) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, roomNo);
    // The draws: the special timer, the promotion count's spread, then the passive roll.
    for (const auto& [low, high, passive] : {std::tuple{0.0f, 50.0f, true}, std::tuple{50.0f, 100.0f, false}}) {
      uint32_t seed = 0;
      // Set-up draws three rolls and the passive one is the third, so the search discards two
      // before it looks. A draw added or removed earlier in set-up would make the seed answer for
      // the wrong roll. Below 50 the member is passive, from 50 on it is not.
      for (uint32_t s = 1; s < 100000 && seed == 0; ++s) {
        CMtRandom peek;
        peek.SetSeed(s);
        peek.GetFloat();
        peek.GetFloat();
        const float roll = peek.GetFloat() * 100.0f;
        if (roll >= low && roll < high) seed = s;
      }
      // Seeded directly before the member is made, so that nothing else draws in between.
      EnemyWorld::Seed(seed);
      CEm017* e = Make(Record(35));
      ASSERT_NE(e, nullptr);
      EXPECT_FLOAT_EQ(e->mThinkDelay, 270.0f) << "180 x 1.5";
      EXPECT_EQ(e->mBehaviour, 3);
      EXPECT_EQ((e->mFlags & EM017_FLAG_PASSIVE) != 0, passive) << roomNo;
    }
  }
  // Outside the group's rooms the same set-up leaves the think delay at 0 and takes the behaviour
  // from the record, here 1.
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
  SEnemyCreateData record = Record(36);
  record.Param[1] = 1;
  CEm017* e = Make(record);
  EXPECT_FLOAT_EQ(e->mThinkDelay, 0.0f);
  EXPECT_EQ(e->mBehaviour, 1);
}

TEST_F(Group, APromotedMemberKeepsItsVitalityAndStartYawASummonedOneIsFull) {
  struct Case {
    int32_t subMode;
    int32_t hp;
    float expected;
  } cases[] = {{0, 123, 123.0f}, {0, 0, 1.0f}, {1, 123, 1000.0f}};
  for (const Case& c : cases) {
    SEnemyCreateData record = Record(36, 4);
    record.RotY = 0x1000;
    record.Param[1] = c.subMode;
    record.Param[2] = c.hp;
    record.Param[3] = 0x2345;  // the predecessor's start yaw
    CEm017* e = Make(record);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->Hp(), c.expected) << c.subMode << " " << c.hp;
    // The record's own RotY is 0x1000, so a yaw of 0x2345 can only have come from the last
    // parameter.
    EXPECT_EQ(static_cast<uint16_t>(e->Yaw16()), 0x2345) << "the yaw at byte 52, not folded into the vitality";
    EXPECT_EQ(e->Routine(), 10) << "it drops in";
    EXPECT_EQ(e->mBehaviour, 3);
  }
}

TEST_F(Group, DamagedInputIsRefusedWithoutReadingOutsideThePackage) {
  AssertRecorder asserts;
  struct Case {
    const char* name;
    GroupEnemySpec spec;
    int id;
  } cases[] = {{"15 joints", {.joints = 15}, 35},
               {"no model", {.missing = 2}, 35},
               {"no effect package", {.missing = 1}, 38},
               {"short package", {.items = 20}, 38},
               {"large, short", {.large = true, .items = 12}, 40}};
  for (const Case& c : cases) {
    // The package must outlive the member made from it, so it goes into kept instead of a local
    // that ends with the loop pass.
    std::vector<uint8_t>& bad = kept.emplace_back(GroupEnemyFile(c.spec));
    CEm017* e = Make(Record(c.id), &bad);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_TRUE(e->IsGone()) << c.name;
  }
  // Ids outside the class: reported, removed.
  for (int id : {34, 41}) {
    SEnemyCreateData record = Record(id);
    // Made straight through CEm017::Create, because Created would choose CEm021 for id 41. What is
    // tested is how the member's own set-up treats the id.
    auto* e = static_cast<CEm017*>(CEm017::Create(&record, small.data()));
    ASSERT_NE(e, nullptr);
    e->mPackageSize = static_cast<uint32_t>(small.size());
    e->Move();
    EXPECT_TRUE(e->IsGone()) << id;
  }
  // Fuzzed records on whole or damaged packages: running or removed, never more.
  std::mt19937 random(17);
  for (int n = 0; n < 24; ++n) {
    SEnemyCreateData record{};
    auto* raw = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(record); ++i) raw[i] = static_cast<uint8_t>(random());
    // Id and position are put back to usable values after the random fill: the ids cycle through
    // 35 to 40, four times each, and the position cannot hold a NaN from random bytes.
    record.EnemyID = static_cast<int8_t>(35 + n % 6);
    record.Pos = FVECTOR{0.0f, 0.0f, 300.0f, 1.0f};
    GroupEnemySpec spec{.large = record.EnemyID >= 39};
    // Every third record gets a shortened package. With n % 3 == 1 these are the ids 36 (n = 1)
    // and 39 (n = 4), cut to 0 to 23 and 0 to 12 items.
    if (n % 3 == 1) spec.items = static_cast<int>(random() % (spec.large ? 13 : 24));
    std::vector<uint8_t>& bytes = kept.emplace_back(GroupEnemyFile(spec));
    CEm017* e = Make(record, &bytes);
    ASSERT_NE(e, nullptr);
    for (int f = 0; f < 3 && !e->IsGone(); ++f) Frame(e);
    EXPECT_TRUE(e->IsGone() || e->CWork::mStep[0] == 1) << n;
  }
  CEm017* e = Make(Record(35));
  // Bone 13 is the last index that is answered; one past it gives null instead of reading on.
  EXPECT_NE(e->GetBone(13), nullptr);
  EXPECT_EQ(e->GetBone(14), nullptr);
}

TEST_F(Group, TheWaitRunsByThePlayersDistanceAndTheLargeKindsThinkWithoutAsking) {
  CEm017* e = Make(Record(35, 0, 2000.0f));
  Waiting(e, 30.0f);
  Frame(e);
  EXPECT_FLOAT_EQ(e->mTimer, 28.5f) << "1.5 a frame 2000 away";
  e->mFlags |= EM017_FLAG_PASSIVE;
  Frame(e);
  // The passive member counts 2 x 1.5 = 3 in this frame: 28.5 - 3 = 25.5.
  EXPECT_FLOAT_EQ(e->mTimer, 25.5f) << "doubled while passive";

  for (int id : {36, 39, 40}) {
    CEm017* m = Make(Record(id, 0, 600.0f, 100.0f));  // not exactly behind it
    Waiting(m, 1.0f);
    Frame(m);
    if (id == 36) {
      EXPECT_EQ(m->Routine(), 0);
      EXPECT_EQ(m->SubStep(), 2) << "it asks the group";
      Frame(m);
      EXPECT_NE(m->mStatusFlags & EM017_STATUS_WAITING, 0u);
      // The controller does not move in this test, so the permit that the member waits for is
      // written by hand. Ids 39 and 40 skip this exchange and reach routine 2 in the same frame in
      // which their wait ends.
      m->mPermit = EM017_PERMIT_MOVE;
      Frame(m);
    }
    EXPECT_EQ(m->Routine(), 2) << id;
  }
}

TEST_F(Group, TheHitStopCountsGameFramesWhateverItsOwnSpeed) {
  EnemyWorld::SetRate(0.5f);
  CEm017* e = Make(Record(35));
  ASSERT_NE(e, nullptr);
  Waiting(e);
  SAttackStatus status{};
  status.hitStop = 3.0f;
  e->OnReaction(&status, nullptr);
  // A frame of the enemy list, which runs its works at the enemies' rate.
  world.Frames(1);
  // One whole frame is taken off: 3 - 1 = 2. Scaled by the member's rate of 0.5 it would have been
  // 2.5.
  EXPECT_FLOAT_EQ(e->mHitStop, 2.0f);
}

// The member's own strike lands on the player: neither the landing (as the collision reports it)
// nor the damage it gave (as the player's damage object reports it) pauses the member; a guard
// notification still does.
TEST_F(Group, ALandedStrikeDoesNotPauseTheMember) {
  CEm017* e = Make(Record(35));
  ASSERT_NE(e, nullptr);
  Waiting(e);
  const SAttackStatus& strike = Em017AttackTable(35)[0];
  // The strike must carry a hit stop of its own, or the zero checked below would prove nothing.
  ASSERT_FLOAT_EQ(strike.hitStop, 5.0f);
  const FVECTOR at = room.player->mPos;
  e->AttackHit(&strike, room.player.get(), &at);
  e->OnDamageGiven(&strike, room.player.get());
  EXPECT_FLOAT_EQ(e->mHitStop, 0.0f);
  Frame(e);
  EXPECT_EQ(e->CWork::mStep[1], 0);
  EXPECT_LT(e->mTimer, 1000.0f) << "the wait ran on";
  // The same strike reported as guarded does bring its full hit stop of 5, which shows that the
  // zero above came from the kind of report and not from the record.
  e->OnAttackGuarded(2, &strike, room.player.get());
  EXPECT_FLOAT_EQ(e->mHitStop, 5.0f);
}

TEST_F(Group, AHitSleeperOfMode3WakesWaits60AndAttacksUnpermitted) {
  CEm017* e = Make(Record(36, 3, 2000.0f));
  // Mode 3 from the record becomes the dormant state, and the sleeper stays in sub-step 32 of
  // routine 0 until it is hit.
  ASSERT_EQ(e->mDormant, 3);
  Frame(e);
  EXPECT_EQ(e->SubStep(), 32);
  SAttackStatus hit{};
  hit.hitType = 1;  // a shot: no knock-back
  hit.damage = 1.0f;
  e->Damage(&hit, nullptr, nullptr);
  EXPECT_EQ(e->mDormant, 0);
  int frames = 0;
  // Counts the frames from the hit until the member leaves routine 0 by itself. The limit of 200
  // ends the loop if it never wakes.
  while (e->Routine() == 0 && frames < 200) {
    Frame(e);
    ++frames;
  }
  EXPECT_EQ(e->Routine(), 3);
  EXPECT_GE(frames, 90);
  EXPECT_LE(frames, 93);
  // Routine 3 was entered with no permit given, so the woken member did not ask the group first.
  EXPECT_EQ(e->mPermit, EM017_PERMIT_NONE);
}

// The sound engine before the world: it takes the game memory first.
struct GroupSoundFirst {
  SoundCapture sounds;
};
// Base classes are built from left to right, so the sound capture exists before the world inside
// Group. Swapping the two bases would reverse that order.
struct GroupHeard : GroupSoundFirst, Group {};

// A normal hit plays the attack's sound with its second half: the system sound in the high 16
// bits of the record's sound.
TEST_F(GroupHeard, ANormalHitPlaysBothHalvesOfTheAttacksSound) {
  CEm017* e = Make(Record(36, 0, 2000.0f));
  ASSERT_NE(e, nullptr);
  Frame(e);
  SAttackStatus hit{};
  hit.hitType = 1;  // a shot: no knock-back
  hit.damage = 1.0f;
  hit.hitSound = 0x00050003;  // enemy sound 3, with system sound 5 in the high half
  const float full = e->Hp();
  // Sounds from set-up and the first frame are dropped, so that only those of the hit are
  // searched.
  sounds.played.clear();
  e->Damage(&hit, nullptr, nullptr);
  ASSERT_LT(e->Hp(), full) << "a normal hit";
  bool second = false;
  // The high half is 0x00050003 >> 16 = 5, looked for as entry 5 of bank 0. The low half, 3, is
  // not checked here.
  for (const PlayedSound& p : sounds.played) second = second || (p.bank == 0 && p.entry == 5);
  EXPECT_TRUE(second) << "system sound 5";
}

// ---- The controller ----

struct Controller : Group {
  // Running members that the controller counts, not moved themselves.
  std::vector<CEm017*> Members(std::initializer_list<int> ids) {
    std::vector<CEm017*> out;
    for (int id : ids) {
      // Created, not Make: set-up would run the member and also make a controller, and these tests
      // make their own. The flags that set-up would have raised are therefore written by hand.
      CEm017* e = Created(Record(id));
      e->mStatusFlags = EM017_STATUS_MEMBER | EM017_STATUS_RUNNING;
      out.push_back(e);
    }
    return out;
  }
  CEm017Master* MakeMaster() {
    CEm017Master* master = CEm017Master::Create();
    // The first Move is spent here; the tests call Move again before they read any permit.
    master->Move();
    return master;
  }
  static void Wait(CEm017* e, float time) {
    // This replaces the whole flag word, so marks such as busy or hurt must be added after Wait,
    // not before it.
    e->mStatusFlags = EM017_STATUS_MEMBER | EM017_STATUS_RUNNING | EM017_STATUS_WAITING;
    e->mWaitTime = time;
  }
  struct Difficulty {
    Difficulty(rigs::Room& room, float value) : room(room) {
      MissionRankRecord record{};
      record.start = value;
      difficult.Set(&record);
      room.world.mpDifficult = &difficult;
    }
    // The room's world points at the difficulty inside this object, so the pointer is cleared
    // before that object goes.
    ~Difficulty() { room.world.mpDifficult = nullptr; }
    rigs::Room& room;
    CDifficult difficult;
  };
};

TEST_F(Controller, TheActLimitFollowsTheDifficultyAndBusyMembersCount) {
  struct Case {
    float difficulty;
    int busy;
    int permits;
  } cases[] = {{699.0f, 0, 1}, {700.0f, 0, 2}, {1000.0f, 0, 3}, {1000.0f, 2, 1}, {699.0f, 1, 0}};
  for (const Case& c : cases) {
    Difficulty difficulty(room, c.difficulty);
    std::vector<CEm017*> m = Members({35, 35, 35, 35, 35, 35});
    // Waits of 10, 11, 12 and 13 make the fourth member the longest waiter. The busy ones are
    // taken from the last two, which do not wait.
    for (int i = 0; i < 4; ++i) Wait(m[i], 10.0f + i);
    for (int i = 0; i < c.busy; ++i) m[4 + i]->mStatusFlags |= EM017_STATUS_BUSY;
    CEm017Master* master = MakeMaster();
    master->Move();
    int permits = 0;
    for (CEm017* e : m) permits += e->mPermit == EM017_PERMIT_MOVE;
    EXPECT_EQ(permits, c.permits) << c.difficulty << " busy " << c.busy;
    // The longest waiters first.
    if (c.permits > 0) {
      EXPECT_EQ(m[3]->mPermit, EM017_PERMIT_MOVE);
    }
    TearDown();
  }
}

TEST_F(Controller, PermitsGoToTheLongestWaitersAndTiesKeepListOrder) {
  Difficulty difficulty(room, 1000.0f);
  std::vector<CEm017*> m = Members({35, 35, 35, 35, 35});
  Wait(m[0], 5.0f);
  Wait(m[1], 20.0f);
  Wait(m[2], 20.0f);
  Wait(m[3], 1.0f);
  Wait(m[4], 30.0f);
  CEm017Master* master = MakeMaster();
  master->Move();
  // Of the two equal waits the one met first in the enemy list goes first.
  CEm017* first = nullptr;
  // The list is asked for its order instead of assuming that members are iterated in the order in
  // which they were added.
  for (CNonPlayer* e = room.enemySets.IterateStart(); e != nullptr && first == nullptr; e = room.enemySets.IterateNext()) {
    if (e == m[1] || e == m[2]) first = static_cast<CEm017*>(e);
  }
  EXPECT_EQ(master->mpReady[0], m[4]);
  EXPECT_EQ(master->mpReady[1], first);
  EXPECT_EQ(master->mpReady[2], first == m[1] ? m[2] : m[1]);
  // The waits 30, 20, 20, 5 and 1 sort to this order. With a limit of three, the permits end after
  // the two equal waits, so the member that waited 5 is ready but gets none.
  EXPECT_EQ(master->mpReady[3], m[0]);
  EXPECT_EQ(m[3]->mPermit, EM017_PERMIT_NONE);
  EXPECT_EQ(m[0]->mPermit, EM017_PERMIT_NONE) << "three may act";
}

TEST_F(Controller, SpecialsOnlyInTheHurtFrameAndTheEightAfterAtMostTwoAFrame) {
  Difficulty difficulty(room, 1000.0f);
  std::vector<CEm017*> m = Members({36, 36, 36, 36});
  CEm017Master* master = MakeMaster();
  // Level 3 rate 40; rolls are drawn only for members whose special timer ran out.
  const auto frame = [&](bool hurt) {
    // Everything the controller may have changed is put back before each frame, so that frames
    // differ only by the hurt mark and by the controller's own memory of it.
    for (CEm017* e : m) {
      Wait(e, 10.0f);
      e->mPermit = EM017_PERMIT_NONE;
      e->mFlags |= EM017_FLAG_SPECIAL_READY;
      e->mLevel = 3;
    }
    if (hurt) m[3]->mStatusFlags |= EM017_STATUS_HURT;
    for (CEm017* e : m) e->mLevel = 3;
    // Seeded again for each frame, so the first three rolls are below the rate of 40 every time.
    // Three members would thus qualify, and what remains visible is the cap of two specials a
    // frame.
    EnemyWorld::Seed(SeedRollingBelow(3, 40.0f));
    master->Move();
    int specials = 0;
    for (CEm017* e : m) specials += e->mPermit == EM017_PERMIT_SPECIAL;
    return specials;
  };
  EXPECT_EQ(frame(false), 0) << "no hurt member yet";
  std::vector<int> counts;
  counts.push_back(frame(true));
  for (int i = 0; i < 10; ++i) counts.push_back(frame(false));
  // Index 0 is the hurt frame itself, indices 1 to 8 are the eight frames after it. From index 9
  // on the window has closed, although the rolls are the same.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(counts[i], 2) << i << ": three drew a special, two got one";
  EXPECT_EQ(counts[9], 0);
  EXPECT_EQ(counts[10], 0);
}

TEST_F(Controller, AHurtId35AloneNeitherSwapsNorAlertsIds39And40HurtSwap40With38) {
  std::vector<CEm017*> m = Members({35, 38, 39, 40});
  // The id-38 member is ready to swap from the start, so the missing permits below come from who
  // was hurt and not from a partner that was not ready.
  m[1]->mFlags |= EM017_FLAG_SWAP_READY;
  m[0]->mStatusFlags |= EM017_STATUS_HURT;
  CEm017Master* master = MakeMaster();
  master->Move();
  for (CEm017* e : m) EXPECT_EQ(e->mPermit, EM017_PERMIT_NONE) << int(e->mId);

  m[0]->mStatusFlags &= ~EM017_STATUS_HURT;
  m[2]->mStatusFlags |= EM017_STATUS_HURT;
  m[3]->mStatusFlags |= EM017_STATUS_HURT;
  m[1]->mPos = FVECTOR{100.0f, 0.0f, 0.0f, 1.0f};
  m[3]->mPos = FVECTOR{-100.0f, 0.0f, 700.0f, 1.0f};
  master->Move();
  EXPECT_EQ(m[1]->mPermit, EM017_PERMIT_SWAP);
  EXPECT_EQ(m[3]->mPermit, EM017_PERMIT_SWAP);
  // The targets are crossed: the id-38 member is sent to z 700, where the id-40 member stands, and
  // that one to x 100. The ready flag is used up by the swap.
  EXPECT_FLOAT_EQ(m[1]->mTargetPos.z, 700.0f);
  EXPECT_FLOAT_EQ(m[3]->mTargetPos.x, 100.0f);
  EXPECT_EQ(m[1]->mFlags & EM017_FLAG_SWAP_READY, 0u);
  EXPECT_EQ(m[2]->mPermit, EM017_PERMIT_ALERT);
}

TEST_F(Controller, AfterTheLastId40TheGroupDissolvesOneBy30FramesThenTheControllerGoes) {
  std::vector<CEm017*> m = Members({40, 35, 35, 35});
  CEm017Master* master = MakeMaster();
  // The controller has to count the id-40 member once before it is removed. Groups that never had
  // one, as in the permit tests, are not dissolved.
  master->Move();
  room.enemySets.RemoveEnemy(m[0]);
  m[0]->Kill();
  // All three wait, so they would be given permits if the group were still acting.
  for (int i = 1; i < 4; ++i) Wait(m[i], 50.0f);
  std::vector<int> dismissedAt;
  for (int f = 0; f < 70; ++f) {
    master->Move();
    for (int i = 1; i < 4; ++i) {
      if ((m[i]->mFlags & EM017_FLAG_DISMISSED) != 0) {
        dismissedAt.push_back(f);
        m[i]->mFlags &= ~EM017_FLAG_DISMISSED;
        // Stands in for the member's death: with its marks cleared it no longer counts, and the
        // controller picks another one 30 frames later. Clearing the dismissed flag lets each
        // dismissal be recorded once.
        m[i]->mStatusFlags = 0;  // gone from the count
      }
      EXPECT_EQ(m[i]->mPermit, EM017_PERMIT_NONE) << "no permits while dissolving";
    }
  }
  ASSERT_EQ(dismissedAt.size(), 3u);
  EXPECT_EQ(dismissedAt[0], 0);
  EXPECT_EQ(dismissedAt[1], 30);
  EXPECT_EQ(dismissedAt[2], 60);
  EXPECT_TRUE(master->IsGone()) << "none left";
}

TEST_F(Controller, AnotherEnemyWithTheMarksAndMembersPast32AreReportedNotTaken) {
  AssertRecorder asserts;
  TestEnemy impostor(35, 9);
  // The impostor carries every mark that the controller looks for, the hurt mark included, but it
  // is not of the members' class. Had it been taken for one, the hurt value would not stay 0.
  impostor.mStatusFlags = EM017_STATUS_MEMBER | EM017_STATUS_RUNNING | EM017_STATUS_HURT;
  room.enemySets.AddEnemy(&impostor);
  std::vector<int> ids(34, 35);
  std::vector<CEm017*> m;
  for (int id : ids) m.push_back(Members({id})[0]);
  CEm017Master* master = MakeMaster();
  master->Move();
  master->Move();
  // Two limits are kept apart: the table of members stops at 32, while the count by id goes on to
  // 34. Further moves with the same excess do not report it again.
  EXPECT_EQ(master->mMemberNum, 32);
  EXPECT_EQ(master->mCount[0], 34) << "every member counted";
  int reports = 0;
  for (const AssertReport& r : asserts.reports) reports += r.message.empty() && r.expr == "members <= 32";
  EXPECT_EQ(reports, 1) << "once";
  EXPECT_EQ(master->mHurtValue, 0) << "the impostor was skipped";
  // The impostor is a local that ends before TearDown runs, so the room's list must let go of it
  // here.
  room.enemySets.RemoveEnemy(&impostor);
}

// ---- Damage and death ----

TEST_F(Group, GuardInTheGroupRoomsAndTheKnockBackOfAWaitingMember) {
  SAttackStatus melee{};
  melee.damage = 1.0f;
  // Outside the rooms every hit is taken.
  CEm017* e = Make(Record(36, 0, 2000.0f));
  Frame(e);
  e->Damage(&melee, nullptr, nullptr);
  EXPECT_LT(e->Hp(), 1000.0f);

  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 401);
  CEm017* g = Make(Record(36, 0, 2000.0f));
  // The wait and the think delay are made far longer than the 200 frames below, so that the member
  // does not start an action, which would cost it the guard.
  Waiting(g, 100000.0f);
  g->mThinkDelay = 100000.0f;
  Frame(g);
  EXPECT_EQ(g->mWork.mActionCount1, 5) << "guarded from the start";
  // The guard is lost for a frame (the member acts), then comes back after 120 frames.
  g->mFlags |= EM017_FLAG_GUARD_OFF;
  Frame(g);
  EXPECT_EQ(g->mWork.mActionCount1, 0);
  g->mFlags &= ~EM017_FLAG_GUARD_OFF;
  int guarded = -1;
  // Starts at a value that the check would reject, so a guard that returned before frame 99 is
  // caught as well.
  uint8_t glowBefore = 255;
  for (int f = 1; f <= 200 && guarded < 0; ++f) {
    Frame(g);
    if (f == 99) glowBefore = g->mGlow;
    if (g->mWork.mActionCount1 == 5) guarded = f;
  }
  // The guard is absent for 120 full frames and back in the next one. Frame 99, where the glow is
  // sampled, still lies before the last 20.
  EXPECT_EQ(guarded, 121);
  EXPECT_EQ(glowBefore, 0) << "no glow until the last 20 frames";
  EXPECT_EQ(g->mGlow, 20);
  const float before = g->Hp();
  // The sleep is set by hand, so that one hit can show both results: no vitality lost, yet the
  // member wakes.
  g->mDormant = 3;
  g->Damage(&melee, nullptr, nullptr);
  EXPECT_FLOAT_EQ(g->Hp(), before) << "the guarded hit bounces off";
  EXPECT_EQ(g->mDormant, 0) << "it still wakes";
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);

  // A waiting member: hit type 3 launches, 4 and 7 knock back, others are weak for ids 35 to 37.
  struct Case {
    int id;
    uint8_t reaction;
    int routine;
  } cases[] = {{35, 3, 12}, {35, 4, 13}, {36, 7, 13}, {37, 0, 13}, {38, 5, 0}, {40, 2, 0}, {38, 4, 13}};
  for (const Case& c : cases) {
    CEm017* w = Make(Record(c.id, 0, 2000.0f));
    SAttackStatus hit{};
    hit.damage = 1.0f;
    hit.enemyReaction = c.reaction;
    w->Damage(&hit, nullptr, nullptr);
    EXPECT_EQ(w->Routine(), c.routine) << c.id << " " << int(c.reaction);
  }
}

TEST_F(Group, ExactlyAQuarterLeftIsDamageLevel2AndPartsStayHidden) {
  CEm017* e = Make(Record(38, 0, 2000.0f));  // 1800, seven parts
  SAttackStatus hit{};
  hit.hitType = 1;
  // 1800 / 4 = 450, and the hit carries no damage, so the level is judged at exactly the quarter.
  // Any damage would push the vitality below it.
  e->mDamageResult.hp = 450.0f;  // exactly a quarter; a hit of no damage
  e->Damage(&hit, nullptr, nullptr);
  ASSERT_FLOAT_EQ(e->Hp(), 450.0f);
  EXPECT_EQ(e->mDamageLevel, 2) << "not below a quarter";
  // The mask 0x0007 has bits 0 to 2 set, so parts 0 to 2 stay visible.
  CModel* model = e->mDraw.GetModel();
  // Level 2 mask 0x0007: parts 3 to 6 hidden.
  for (int part = 0; part < 7; ++part) EXPECT_EQ(model->IsPartVisible(part), part < 3) << part;
  // The level and the vitality are set back to those of an unhurt member; the next hit then works
  // out the level anew but must not show a part again.
  e->mDamageLevel = 0;
  e->mDamageResult.hp = 1800.0f;
  e->Damage(&hit, nullptr, nullptr);
  EXPECT_FALSE(model->IsPartVisible(5)) << "parts never come back";
}

TEST_F(Group, DeathBurstsAndTheRewardUnlessTheControllerDismissed) {
  world.RegisterEffects({{3, 507}, {3, 565}, {3, 524}, {3, 874}, {3, 517}});
  struct Case {
    int id;
    int floor;
    int burst;
  } cases[] = {{35, 507, 524}, {38, 507, 874}, {39, 565, 517}};
  const auto count = [](int no) {
    int n = 0;
    for (const MadeEffect& made : EnemyWorld::Effects()) n += made.no == no;
    return n;
  };
  for (const Case& c : cases) {
    CEm017* e = Make(Record(c.id, 0, 2000.0f));
    // Effects of earlier cases remain in the list, and 507 is shared by two of them, so only the
    // increase over this death is checked.
    const int floorBefore = count(c.floor);
    const int burstBefore = count(c.burst);
    e->SetAction(COM_ACT_DEATH_GROUND);
    ASSERT_EQ(e->CWork::mStep[0], 2);
    Frame(e);
    EXPECT_EQ(count(c.floor) - floorBefore, 1) << c.id;
    EXPECT_EQ(count(c.burst) - burstBefore, 1) << c.id;
  }
  CEm017* dismissed = Make(Record(35, 0, 2000.0f));
  dismissed->mFlags |= EM017_FLAG_DISMISSED;
  // This frame turns the dismissal into the death state. It is not in the count below, so the 60
  // frames are the death itself.
  Frame(dismissed);
  EXPECT_EQ(dismissed->CWork::mStep[0], 2);
  EXPECT_EQ(dismissed->mHitDir, 4);
  int frames = 0;
  while (!dismissed->IsGone() && frames < 100) {
    Frame(dismissed);
    ++frames;
    if (dismissed->SubStep() == 2) {
      // By sub-step 2 the dismissed flag must be cleared, or the member could be sent into its
      // death again.
      EXPECT_EQ(dismissed->mFlags & EM017_FLAG_DISMISSED, 0u);
    }
  }
  EXPECT_EQ(frames, 60);
}

// ---- The processes ----

// Members that the count of the group sees, made but never moved.
void ListMembers(Group& g, int count) {
  // The mark is set by hand because these members never run their set-up, which also keeps them
  // from making a controller or drawing random numbers.
  for (int i = 0; i < count; ++i) g.Created(Record(35, 0, 3000.0f))->mStatusFlags = EM017_STATUS_MEMBER;
}

TEST_F(Group, Id35PromotesOnlyWhileTheGroupIsSmall) {
  struct Case {
    int room;
    int others;
    int routine;
  } cases[] = {{100, 7, 6}, {100, 8, 2}, {401, 16, 6}, {401, 17, 2}};
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    CEm017* e = Make(Record(35, 0, 3000.0f));
    ListMembers(*this, c.others);
    e->mFlags |= EM017_FLAG_PASSIVE;  // no leap
    e->mBehaviour = 2;
    e->mPromoteCount = 1;
    // Think is called directly, without the wait before it. With the promotion refused, the count
    // of 1 is kept for a later try.
    e->Think();
    EXPECT_EQ(e->Routine(), c.routine) << c.room << " with " << c.others + 1;
    EXPECT_EQ(e->mPromoteCount, c.routine == 6 ? 0 : 1);
    TearDown();
  }
}

TEST_F(Group, Id35StrikesIntoItsQuarterTurnConeOf170AndWaitsByLevel) {
  struct Case {
    float x;
    float z;
    bool strikes;
  } cases[] = {{0.0f, 169.0f, true}, {0.0f, 171.0f, false}, {100.0f, 100.0f, true}, {120.0f, 100.0f, false}};
  for (const Case& c : cases) {
    // The member looks along -z toward the player at the origin.
    SEnemyCreateData record = Record(35, 0, c.z, c.x);
    record.RotY = 0x8000;
    CEm017* e = Make(record);
    e->mLevel = 2;
    Waiting(e);
    Frame(e);
    EXPECT_EQ(e->Routine() == 3, c.strikes) << c.x << " " << c.z;
    if (c.strikes) {
      // 120 - 20 x 2 = 80 at level 2.
      EXPECT_FLOAT_EQ(e->mReactTimer, 80.0f) << "120 - 20 x level";
    }
  }
}

TEST_F(Group, Id35LeapCirclesInOnThePlayerDownTo120AndEndsInTheStrike) {
  CEm017* e = Make(Record(35, 0, 300.0f));
  e->ChangeRoutine(7);
  std::vector<float> radius;
  for (int f = 0; f < 200 && e->Routine() == 7; ++f) {
    Frame(e);
    // During the leap the velocity's z holds the radius of the circle around the player, so it is
    // read as a distance here and not as a speed.
    if (e->SubStep() == 1) radius.push_back(e->Velocity().z);
  }
  // From 300 down to 120 at 10 a frame takes 18 steps, so more than 20 samples include some taken
  // after the radius stopped shrinking.
  ASSERT_GT(radius.size(), 20u);
  EXPECT_FLOAT_EQ(radius[0], 300.0f);
  EXPECT_FLOAT_EQ(radius[1], 290.0f);
  EXPECT_FLOAT_EQ(radius.back(), 120.0f) << "it stops shrinking at 120";
  EXPECT_EQ(e->Routine(), 3) << "the leap ends in the strike";
}

TEST_F(Group, APromotionSinks150FramesAndItsSuccessorDropsInWithTheVitality) {
  world.RegisterEffects({{3, 44}});
  CEm017* e = Make(Record(35, 0, 3000.0f));
  e->mDamageResult.hp = 321.0f;
  // The previous vitality is changed together with the current one, so that the new value is not
  // taken for a loss by a hit.
  e->mHpPrev = 321.0f;
  e->mStartYaw = 0x1234;
  e->ChangeRoutine(6);
  int frames = 0;
  while (!e->IsGone() && frames < 300) {
    Frame(e);
    ++frames;
  }
  EXPECT_EQ(frames, 150);
  // 150 frames x 3 = 450 below the floor.
  EXPECT_NEAR(e->mPos.y, -450.0f, 0.01f) << "sank 3 a frame";
  CEm017* successor = nullptr;
  for (CNonPlayer* n = room.enemySets.IterateStart(); n != nullptr; n = room.enemySets.IterateNext()) {
    if (n != e && n->mId >= 36 && n->mId <= 38) successor = static_cast<CEm017*>(n);
  }
  ASSERT_NE(successor, nullptr) << "made through the factory";
  // The successor exists after the sinking but is set up only by its first Move, which reads the
  // vitality and start yaw from its record.
  Frame(successor);
  EXPECT_EQ(successor->CWork::mStep[0], 1);
  EXPECT_FLOAT_EQ(successor->Hp(), 321.0f);
  EXPECT_EQ(successor->Routine(), 10);
  EXPECT_FLOAT_EQ(successor->mPos.z, 3000.0f);
  // Which kind follows depends on a roll. An id 36 keeps 0x1234, while 37 and 38 turn it to the
  // quarter turn 0x0000.
  EXPECT_EQ(static_cast<uint16_t>(successor->mStartYaw), successor->mId >= 37 ? 0x0000 : 0x1234);
}

TEST_F(Group, Id36LeapsAsOftenAsItsRepeatCountRisesTwentyFramesAndHangsByLevel) {
  CEm017* e = Make(Record(36, 0, 3000.0f));
  e->mRepeat2 = 3;
  e->ChangeRoutine(4);
  int leaps = 0;
  int prev = e->Routine();
  for (int f = 0; f < 600 && e->Routine() != 9; ++f) {
    Frame(e);
    // Counted on the change into routine 8, because the routine lasts several frames. Leaving the
    // loop at routine 9 keeps the recovery out of the count.
    if (e->Routine() == 8 && prev != 8) ++leaps;
    prev = e->Routine();
  }
  EXPECT_EQ(leaps, 3);
  EXPECT_EQ(e->Routine(), 9) << "then it recovers";
  EXPECT_EQ(e->mFlags & EM017_FLAG_REPEAT, 0u);

  for (const auto& [level, hang] : {std::pair{0, 30}, std::pair{3, 15}}) {
    CEm017* m = Make(Record(36, 0, 3000.0f));
    m->mLevel = static_cast<uint8_t>(level);
    m->ChangeRoutine(2);
    int rising = 0;
    int hanging = 0;
    for (int f = 0; f < 200 && m->Routine() == 2; ++f) {
      Frame(m);
      // The sub-step is read after the Move, so a frame counts for the phase in which it ended.
      rising += m->SubStep() == 1;
      hanging += m->SubStep() == 2;
    }
    if (level == 0) {
      // 60 / 3 = 20 frames of rising. The hang that follows shrinks from 30 frames at level 0 to
      // 15 at level 3.
      EXPECT_EQ(rising, 20) << "60 falling by 3 a frame";
    }
    EXPECT_EQ(hanging, hang) << level;
  }
}

TEST_F(Group, Id36SlamShakesTheViewAndTheRecoveryTurnsOnlyBetweenFrames28And58) {
  world.RegisterEffects({{3, 918}});
  CEm017* e = Make(Record(36, 0, 3000.0f));
  e->ChangeRoutine(8);
  for (int f = 0; f < 10 && e->Routine() == 8; ++f) Frame(e);
  ASSERT_EQ(e->Routine(), 9) << "landed: the recovery";
  const CView* view = CView::GetCurrent();
  EXPECT_EQ(view->GetVibAxes(), 3);
  EXPECT_EQ(view->GetVibCurrent(), 30);
  EXPECT_EQ(view->GetVibTarget(), 0) << "fading out";
  EXPECT_FLOAT_EQ(view->GetVibFrames(), 15.0f);

  // The motion is made 80 frames long so that the turning window from 28 to 58 lies wholly inside
  // it.
  std::vector<uint8_t>& slow = kept.emplace_back(GroupEnemyFile({.motionFrames = 80.0f}));
  CEm017* r = Make(Record(36, 0, 3000.0f, 3000.0f), &slow);  // the player off its facing
  r->ChangeRoutine(9);
  std::vector<int> turnedAt;
  for (int f = 0; f < 120 && r->Routine() == 9; ++f) {
    const int16_t before = r->Yaw16();
    Frame(r);
    // The motion's own frame is noted, not the loop count, since the window is measured on the
    // motion.
    if (r->Yaw16() != before) turnedAt.push_back(static_cast<int>(r->mDraw.GetFrame(0)));
  }
  ASSERT_FALSE(turnedAt.empty());
  EXPECT_GT(turnedAt.front(), 28);
  EXPECT_LT(turnedAt.back(), 58);
}

TEST_F(Group, Id37HealsTheGroupNearItIncludingItselfAndEndsTheFieldWhenHurt) {
  world.RegisterEffects({{3, 495}, {3, 496}, {3, 576}});
  // Difficulty 1 gives 3 a frame and 4 gives 0.5, so a harder game heals the group more slowly.
  for (const auto& [difficulty, gain] : {std::pair{1, 3.0f}, std::pair{4, 0.5f}}) {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, static_cast<uint8_t>(difficulty));
    CEm017* healer = Make(Record(37, 0, 3000.0f));
    CEm017* near = Make(Record(35, 0, 3700.0f));
    CEm017* far = Make(Record(35, 0, 3900.0f));
    CEm017* full = Make(Record(36, 0, 2800.0f));
    // Previous and current vitality are set alike; otherwise the healer would seem to have lost
    // vitality and would end its field at once.
    for (CEm017* m : {healer, near, far}) m->mDamageResult.hp = m->mHpPrev = 100.0f;
    full->mDamageResult.hp = full->mHpMax - 1.0f;
    full->mHpPrev = full->Hp();
    healer->ChangeRoutine(4);
    Frame(healer);
    EXPECT_FLOAT_EQ(healer->Hp(), 100.0f + gain) << difficulty;
    // This member is 700 from the healer and inside the field; the one at 900 is outside it.
    EXPECT_FLOAT_EQ(near->Hp(), 100.0f + gain);
    EXPECT_FLOAT_EQ(far->Hp(), 100.0f) << "900 away";
    // With a gain of 3 the member one point short stops at its maximum; with 0.5 it reaches the
    // maximum less 0.5 and is not capped.
    EXPECT_FLOAT_EQ(full->Hp(), std::min(full->mHpMax, full->mHpMax - 1.0f + gain)) << "up to its maximum";
    healer->mDamageResult.hp -= 10.0f;
    Frame(healer);
    EXPECT_EQ(healer->SubStep(), 3) << "hurt: the field ends";
    TearDown();
  }
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
  // Another class wearing the member mark beside the field: reported, left alone.
  AssertRecorder asserts;
  TestEnemy impostor(35, 9);
  impostor.mStatusFlags = EM017_STATUS_MEMBER;
  // Only 100 from the healer, so distance cannot be the reason why it is passed over.
  impostor.mPos = FVECTOR{0.0f, 0.0f, 3100.0f, 1.0f};
  room.enemySets.AddEnemy(&impostor);
  CEm017* healer = Make(Record(37, 0, 3000.0f));
  healer->ChangeRoutine(4);
  Frame(healer);
  int reports = 0;
  for (const AssertReport& r : asserts.reports) reports += r.file == "game/CEm019Process";
  EXPECT_EQ(reports, 1);
  room.enemySets.RemoveEnemy(&impostor);
}

TEST_F(Group, Id37GlidesFasterByLevelAndNoShotsWhileAnEnemyAttacks) {
  for (const auto& [level, speed] : {std::pair{0, 10.0f}, std::pair{3, 14.5f}}) {
    CEm017* e = Make(Record(37, 0, 3000.0f, 500.0f));
    e->mLevel = static_cast<uint8_t>(level);
    e->ChangeRoutine(2);
    while (e->SubStep() < 2) Frame(e);
    // Only the horizontal part is measured. The level adds to the speed: 10 at level 0 and 14.5 at
    // level 3.
    const float length = std::sqrt(e->Velocity().x * e->Velocity().x + e->Velocity().z * e->Velocity().z);
    EXPECT_NEAR(length, speed, 0.01f) << level;
  }
  // The player on its diagonal: a shot line, unless someone attacks.
  CEm017* e = Make(Record(37, 0, 1000.0f, 1000.0f));
  EXPECT_TRUE(e->Em37OnDiagonal());
  CEm017* attacker = Make(Record(35, 0, 3000.0f));
  // The attack mark of some other member is enough to refuse the shot line, although the positions
  // have not changed.
  attacker->mStatusFlags |= EM017_STATUS_ATTACK;
  EXPECT_FALSE(e->Em37OnDiagonal());
}

TEST_F(Group, Id38SummonsOnlyBelowItsLimitAndNeverTheLargeKinds) {
  struct Case {
    int room;
    int others;
    int routine;
  } cases[] = {{100, 6, 7}, {100, 7, 2}, {441, 12, 7}, {441, 13, 2}};
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    CEm017* e = Make(Record(38, 0, 3000.0f, 300.0f));
    ListMembers(*this, c.others);
    e->mBehaviour = 1;
    e->mSummonCount = 1;
    e->Think();
    EXPECT_EQ(e->Routine(), c.routine) << c.room << " with " << c.others + 1;
    TearDown();
  }
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 100);
  world.RegisterEffects({{3, 44}});
  // Twelve seeds with seed % 4 as the level run each level three times, so the id range is tried
  // over different rolls and levels.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    CEm017* e = Make(Record(38, 0, 3000.0f));
    e->mLevel = static_cast<uint8_t>(seed % 4);
    EnemyWorld::Seed(seed);
    e->ChangeRoutine(7);
    Frame(e);
    int summoned = 0;
    for (CNonPlayer* n = room.enemySets.IterateStart(); n != nullptr; n = room.enemySets.IterateNext()) {
      // The summoner and the controller stand in the same list; without this step they would be
      // counted as summoned.
      if (n == e || n->mId == EM017_CONTROLLER_ID) continue;
      EXPECT_GE(n->mId, 35);
      EXPECT_LE(n->mId, 38) << "seed " << seed;
      EXPECT_FLOAT_EQ(n->mPos.z, 3000.0f) << "at the summoner";
      ++summoned;
    }
    EXPECT_EQ(summoned, 1);
    TearDown();
  }
}

TEST_F(Group, Id38LungesSixAFrameAtLevel3BetweenMotionFrames90And120) {
  // A motion of 150 frames contains the whole lunge window from 90 to 120.
  std::vector<uint8_t>& slow = kept.emplace_back(GroupEnemyFile({.motionFrames = 150.0f}));
  room.player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  for (const auto& [level, step] : {std::pair{0, 0.0f}, std::pair{3, 6.0f}}) {
    CEm017* e = Make(Record(38, 0, 600.0f, 400.0f), &slow);
    e->mLevel = static_cast<uint8_t>(level);
    e->ChangeRoutine(3);
    float moved = 0.0f;
    int moving = 0;
    for (int f = 0; f < 200 && e->Routine() == 3; ++f) {
      const FVECTOR before = e->mPos;
      Frame(e);
      const float d = std::sqrt((e->mPos.x - before.x) * (e->mPos.x - before.x) +
                                (e->mPos.z - before.z) * (e->mPos.z - before.z));
      if (d > 0.0f) {
        ++moving;
        // Keeps the length of the last step that moved, which is compared with the level's step;
        // at level 0 it stays 0.
        moved = d;
      }
    }
    EXPECT_NEAR(moved, step, 0.01f) << level;
    if (level == 0) {
      EXPECT_EQ(moving, 0);
    } else {
      // Motion frames strictly between 90 and 120 are 91 to 119, so at most 29 steps; two fewer
      // are accepted at the edges.
      EXPECT_GE(moving, 27);
      EXPECT_LE(moving, 29);
    }
  }
}

TEST_F(Group, Id39AlertEndsAGlideAndAChargeDashesAtMostFourTimesAt35To50) {
  CEm017* e = Make(Record(39, 0, 3000.0f, 300.0f));
  e->ChangeRoutine(2);
  while (e->SubStep() < 2) Frame(e);
  Frame(e);
  ASSERT_EQ(e->SubStep(), 2);
  // The permit is written by hand in mid-glide, as the controller would give it.
  e->mPermit = EM017_PERMIT_ALERT;
  Frame(e);
  EXPECT_EQ(e->SubStep(), 3) << "the alert ends the glide";

  CEm017* c = Make(Record(39, 0, 3000.0f, 300.0f));
  // With 40 rolls below 75, the roll for another dash keeps succeeding and only the cap can end
  // the charge. About one seed in 100,000 qualifies, which the search limit of a million covers.
  EnemyWorld::Seed(SeedRollingBelow(40, 75.0f));
  c->ChangeRoutine(3);
  int dashes = 0;
  int prev = 0;
  float slowest = 1000.0f;
  float fastest = 0.0f;
  for (int f = 0; f < 2000 && c->Routine() == 3; ++f) {
    const FVECTOR before = c->mPos;
    Frame(c);
    if (c->SubStep() == 6 && prev != 6) ++dashes;
    // A step is measured only if the frame before was a dash as well, so the frame that enters the
    // dash does not distort the slowest speed.
    if (c->SubStep() == 6 && prev == 6) {
      const float d = std::sqrt((c->mPos.x - before.x) * (c->mPos.x - before.x) +
                                (c->mPos.z - before.z) * (c->mPos.z - before.z));
      slowest = std::min(slowest, d);
      fastest = std::max(fastest, d);
    }
    prev = c->SubStep();
  }
  EXPECT_EQ(dashes, 4) << "the first and three more";
  EXPECT_GE(slowest, 35.0f - 0.01f);
  EXPECT_LE(fastest, 50.0f + 0.01f);
  EXPECT_EQ(c->Routine(), 0);
}

TEST_F(Group, Id40AlertsOnAHitWithin500AndAfter120FramesNearInAGlide) {
  for (const auto& [distance, alert] : {std::pair{499.0f, true}, std::pair{500.0f, false}}) {
    CEm017* e = Make(Record(40, 0, distance));
    Waiting(e, 100000.0f);
    // Only the current vitality is lowered. The previous value stays, and the difference is how
    // the member notices the hit while its long wait keeps other causes away.
    e->mDamageResult.hp -= 10.0f;  // lost since the last process
    Frame(e);
    EXPECT_EQ(e->Routine() == 3, alert) << distance;
  }
  CEm017* g = Make(Record(40, 0, 400.0f));
  g->ChangeRoutine(2);
  Frame(g);  // not near yet: the wait is full
  g->mPos.z = 300.0f;
  const auto hold = [&] {
    // Undone after every frame: the glide stays in its sub-step, its timer does not run out and
    // the member does not drift, so the distance changes only where the test moves it.
    g->CWork::mStep[2] = 2;
    g->mTimer = 100000.0f;
    g->Velocity() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  };
  hold();
  int alertAt = -1;
  for (int f = 1; f <= 200 && alertAt < 0; ++f) {
    // Being near at 300 is interrupted once at 400, which refills the wait. Counting starts again
    // at frame 61, so frame 180 is the 120th; without the refill the alert would have come at
    // frame 120.
    if (f == 60) g->mPos.z = 400.0f;  // the player steps out for a frame
    if (f == 61) g->mPos.z = 300.0f;
    Frame(g);
    if (g->mPermit == EM017_PERMIT_ALERT || g->SubStep() == 3) alertAt = f;
    if (alertAt < 0) hold();
  }
  EXPECT_EQ(alertAt, 180) << "120 frames near after stepping out at frame 60";
}

TEST_F(Group, ApplyDamageShakesForARandomOfFourLengths) {
  const float lengths[4] = {17.0f, 20.0f, 22.0f, 15.0f};
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t seed = 1;
    for (;; ++seed) {
      CMtRandom peek;
      peek.SetSeed(seed);
      // The length is chosen by the low two bits of one draw, so a seed is looked up for each of
      // the four values.
      if ((peek.GetU32() & 3) == k) break;
    }
    CEm017* e = Make(Record(36, 0, 3000.0f));
    SAttackStatus hit{};
    // Seeded after the member is made, because its set-up draws random numbers too and would use
    // up the roll that was looked up.
    EnemyWorld::Seed(seed);
    e->ApplyDamage(&hit, nullptr);
    EXPECT_EQ(e->mShake.mEnable, 1);
    EXPECT_FLOAT_EQ(e->mShake.mDuration, lengths[k]) << k;
  }
}

}  // namespace
