/*
 * Summons the six swords of one pattern around a held boss and steps single swords by hand through
 * their formations, launch, hits and end. Conditions are reached with MoveUntil, whose count of
 * Moves is itself the measured delay. Collision results and blows are mostly fed in directly; the
 * gimmick test runs a whole room frame instead, and the test of the boss's end runs the work list.
 * Sounds are told apart by their entry in the shared capture.
 */
#include "game/enemy/em035/CEm035Shl02.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/enemy/em035/CEm035.h"
#include "high/collision/CCollision.h"
#include "mw/MSE/MseGrm.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "tests/support/EnemyRoomFrame.h"
#include "rigs/SoundCapture.h"

namespace {

using namespace test;
using namespace rigs;

struct SoundFirst {
  SoundCapture sounds;
};

struct Em035Ring : SoundFirst, Em035 {
  // A fight-2 boss held still and the six swords of one pattern, set up.
  std::vector<CEm035Shl02*> Summon(int pattern) {
    boss = Make(2);
    std::vector<CEm035Shl02*> swords;
    if (boss == nullptr) return swords;
    boss->mHitStop = 1e9f;
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1500.0f, 1.0f};
    // Each sword gets one Move here, which sets it up. If a sword can't be created the list comes
    // back empty, so the callers' size check stops the test before a null is used.
    for (int i = 0; i < EM035_RING_SWORDS; ++i) {
      CEm035Shl02* sword = CEm035Shl02::Create(boss, pattern, i);
      if (sword == nullptr) return {};
      sword->Move();
      swords.push_back(sword);
    }
    return swords;
  }
  // Moves the sword until `done` holds; the frames it took (at most `most`).
  template <class Done>
  static int MoveUntil(CEm035Shl02* sword, Done done, int most = 1000) {
    // The condition is tested before each Move: 0 means it already held. Reaching the limit
    // returns `most`, so a sword that gets stuck fails the check on the count instead of hanging
    // the test.
    int frames = 0;
    while (!done() && frames < most) {
      sword->Move();
      ++frames;
    }
    return frames;
  }
  int EntryOf(int number) {
    // This empties the capture before and after its own sound, so call it before the action whose
    // sounds are to be counted.
    sounds.played.clear();
    gMseGrm.PlayEnemySe3d(number, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 35, 0);
    const int entry = sounds.played.empty() ? -2 : sounds.played.back().entry;
    sounds.played.clear();
    return entry;
  }
  int Count(int entry) const {
    return static_cast<int>(std::count_if(sounds.played.begin(), sounds.played.end(),
                                          [&](const PlayedSound& p) { return p.entry == entry; }));
  }
  CEm035* boss = nullptr;
};

TEST_F(Em035Ring, TheFanLaunchesItsSwordsThirteenFramesApart) {
  std::vector<CEm035Shl02*> swords = Summon(0);
  ASSERT_EQ(swords.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    CEm035Shl02* s = swords[static_cast<size_t>(i)];
    MoveUntil(s, [&] { return s->mFormation == EM035_RING_FAN && s->mVisible != 0; });
    ASSERT_EQ(s->mSubStep, 2) << i;
    const int held = MoveUntil(s, [&] { return s->mSubStep == 3; });
    // Only sword i is moved here, so its delay is counted from its own appearance: 60 Moves for
    // sword 0, 73 for sword 1 and 125 for sword 5.
    EXPECT_EQ(held, 60 + 13 * i) << i;
    EXPECT_FLOAT_EQ(s->mMove.speed, 40.0f);
    s->Move();
    EXPECT_FLOAT_EQ(s->mMove.speed, 45.0f);
  }
}

TEST_F(Em035Ring, TheHighRingStopsFollowingThePlayerTwentyFramesBeforeTheLaunch) {
  std::vector<CEm035Shl02*> swords = Summon(2);
  ASSERT_EQ(swords.size(), 6u);
  CEm035Shl02* s = swords[3];
  MoveUntil(s, [&] { return s->mFormation == EM035_RING_HIGH && s->mSubStep == 3; });
  int still = 0;
  while (s->mSubStep == 3) {
    // The player shifts by 1 before each Move, so a centre that still follows has to change. Any
    // change resets the count to 0, which leaves the length of the last unbroken standstill,
    // including the Move that enters sub-step 4.
    room.player->mPos.x += 1.0f;
    const float centre = s->mCentre.x;
    s->Move();
    still = s->mCentre.x == centre ? still + 1 : 0;
  }
  EXPECT_EQ(s->mSubStep, 4);
  EXPECT_EQ(still, 20);
}

TEST_F(Em035Ring, FourBlowsEndASwordAndALandedHitRearmsAfterSixtyFrames) {
  std::vector<CEm035Shl02*> swords = Summon(1);
  ASSERT_EQ(swords.size(), 6u);
  CEm035Shl02* s = swords[0];
  MoveUntil(s, [&] { return s->mSubStep == 2; });  // visible around the boss
  CCollision* attack = s->mCollision.GetVolume(0);
  ASSERT_NE(attack, nullptr);
  // The hit is written straight into the volume and cleared after one Move; left in place, it
  // would be read as a new hit on each later Move.
  attack->mResult = 0x40;
  s->Move();
  attack->mResult = 0;
  ASSERT_EQ(s->mRearm, 1);
  const int16_t number = s->mCollision.GetAttackNo();
  // The frame of the hit counts as the first of the 60.
  const int frames = MoveUntil(s, [&] { return s->mCollision.GetAttackNo() != number; });
  // The Move that saw the hit came before the loop, so the loop itself counts 59.
  EXPECT_EQ(frames + 1, 60);

  // Three blows must leave the sword in step 1 after a Move; the fourth takes it to step 2. The
  // Move after the blows is what acts on them.
  for (int blow = 0; blow < 3; ++blow) s->Damage(nullptr, nullptr, nullptr);
  s->Move();
  EXPECT_EQ(s->mStep[0], 1);
  s->Damage(nullptr, nullptr, nullptr);
  s->Move();
  EXPECT_EQ(s->mStep[0], 2);
  MoveUntil(s, [&] { return s->IsGone(); }, 20);
  EXPECT_TRUE(s->IsGone());
}

// A flying sword ends on meeting a gimmick's body, which it only touches: nothing is shoved.
TEST_F(Em035Ring, AFlyingSwordEndsOnAGimmickWithoutShovingIt) {
  std::vector<CEm035Shl02*> swords = Summon(0);
  ASSERT_EQ(swords.size(), 6u);
  CEm035Shl02* s = swords[0];
  MoveUntil(s, [&] { return s->mSubStep == 3 && s->mMove.speed > 0.0f; });  // launched
  const CCollision* edge = s->mCollision.GetVolume(0);
  ASSERT_NE(edge, nullptr);
  const FVECTOR at = edge->mCentre;
  CollisionActor gimmick{4, {{COLLISION_ENTRY_PUSH, Sphere(250.0f)}}, ACTOR_KIND_STAGE};
  // An offset of 100 in both x and z puts the gimmick about 141 from the edge's centre, inside its
  // 250 sphere but not concentric, so a shove would have a direction to show up in.
  gimmick.Place(0, at.x + 100.0f, at.y, at.z + 100.0f);
  ASSERT_NE(gimmick.Activate(0), nullptr);
  uint32_t met = 0;
  EnemyRoomFrame(room, world, {&gimmick}, [&] { met = s->mCollision.GetVolume(0)->mResult; });
  EXPECT_NE(met & 0x10000u, 0u) << "the gimmick's body is met";
  const FVECTOR moved = gimmick.Moved();
  EXPECT_EQ(std::fabs(moved.x) + std::fabs(moved.y) + std::fabs(moved.z), 0.0f) << "and not shoved";
  s->Move();
  EXPECT_EQ(s->mStep[0], 2) << "and the flight ends";
}

TEST_F(Em035Ring, WhileTheBossHasVanishedSwordsFollowingItFreezeAndFlashOnEachChange) {
  std::vector<CEm035Shl02*> swords = Summon(0);
  ASSERT_EQ(swords.size(), 6u);
  CEm035Shl02* s = swords[0];
  MoveUntil(s, [&] { return s->mSubStep == 2; });
  const int flash = EntryOf(112);
  // One flash marks the change to hidden. The five Moves that follow keep position, timer and
  // flash count, and showing the body again gives the second flash and lets the timer run down.
  boss->mShowBody = 0;
  s->Move();
  EXPECT_EQ(Count(flash), 1);
  const FVECTOR at = s->mPos;
  const float timer = s->mTimer;
  for (int i = 0; i < 5; ++i) s->Move();
  EXPECT_FLOAT_EQ(s->mPos.x, at.x);
  EXPECT_FLOAT_EQ(s->mTimer, timer);
  EXPECT_EQ(Count(flash), 1);
  boss->mShowBody = 1;
  s->Move();
  EXPECT_EQ(Count(flash), 2);
  EXPECT_LT(s->mTimer, timer);
}

TEST_F(Em035Ring, TheBossesEndEndsItsSwords) {
  std::vector<CEm035Shl02*> swords = Summon(1);
  ASSERT_EQ(swords.size(), 6u);
  EXPECT_EQ(CountWorks(9), 6);
  // The linked reference reads null once the boss is gone, so its end can be checked without
  // touching the dead pointer.
  const TWorkRef<CEm035> held = boss;
  boss->RequestKill();
  Forget(boss);
  world.Frames(2);
  EXPECT_EQ(held.GetLinked(), nullptr) << "the boss's memory went back";
  EXPECT_EQ(CountWorks(9), 6) << "the swords run on without it";
  world.Frames(13);
  EXPECT_EQ(CountWorks(9), 0);
}

TEST_F(Em035Ring, AModelOfMoreThanOneJointRefusesTheSword) {
  // Item 58 is given two joints here, and Create must answer with null.
  Em035Package wide({.joints = {{58, 2}}, .cloth = {}, .missing = {}, .overrides = {}});
  CEm035* e = Make(wide, Record(2));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(CEm035Shl02::Create(e, 0, 0), nullptr);
}

}  // namespace
