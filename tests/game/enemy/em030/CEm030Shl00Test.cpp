// The boss's homing shells: volleys, the set-up delay, release, burst and the boss's removal.
#include "game/enemy/em030/CEm030Shl00.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "game/effect/CAfterImage.h"
#include "game/enemy/em030/CEm030.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "rigs/Em030Package.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"
#include "rigs/SoundCapture.h"
#include "mw/MSE/MseGrm.h"

namespace {

using namespace test;
using namespace rigs;
using namespace formats;

// The result is a snapshot in list order, so a caller may ask for the removal of its shells while
// going through it. Shells already gone are left out.
std::vector<CEm030Shl00*> Shells() {
  std::vector<CEm030Shl00*> out;
  for (CWork* w = gWorkMove.GetHead(EM030_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (auto* s = dynamic_cast<CEm030Shl00*>(w); s != nullptr && !w->IsGone()) out.push_back(s);
  }
  return out;
}

// The members are destroyed in reverse order, the package before the room and the world, and all
// of them after TearDown, whose frames therefore still run with the package in place.
struct Em030Shells : ::testing::Test {
  void SetUp() override {
    room.mediator.mNoShadow = 1;
    world.RegisterEffects({{3, 856}, {3, 190}, {3, 322}, {3, 442}});
    room.player->mPos = FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f};
  }
  void TearDown() override {
    // A test that removes the boss itself sets this pointer to null, so that it is not used here
    // after its removal.
    if (boss != nullptr) boss->RequestKill();
    for (CEm030Shl00* s : Shells()) s->RequestKill();
    world.Frames(2);
  }
  // The boss in its burst; the first volley leaves at the motion's frame 2, the second at 4.
  void Burst(int level) {
    Em030PackageSpec spec;
    // The stretches of the program meet at frames 2 and 4, where the volleys leave. The tests
    // count on both being out within six moves, so a later End here would break their counts.
    spec.programs[{3, 3}] = CharProgram()
                                .Motion(0, 0)
                                .Triggers(0, {10, 0, 0, 0, 0})
                                .End(2, 0)
                                .Triggers(0, {10, 1, 0, 0, 0})
                                .End(4, 0)
                                .Triggers(0, {10, 1, 0, 0, 0})
                                .End(CHARTBL_FRAME_OWN, CHARTBL_END_STOP);
    package = std::make_unique<Em030Package>(spec);
    SEnemyCreateData record = EnemyRecord(EM030_ENEMY_ID, 0.0f, 0.0f, 0.0f);
    // The boss is built on the package's bytes. Burst replaces the package when it is called
    // again, so the boss before must be removed, and frames run, ahead of the next call.
    boss = static_cast<CEm030*>(CEm030::Create(&record, package->bytes.data()));
    ASSERT_NE(boss, nullptr);
    boss->mPackageSize = package->Size();
    // The boss goes through its first Move before the level and the action are set; the level
    // comes before the action, as the volleys depend on it.
    boss->Move();
    boss->mLevel = level;
    boss->ChangeAction(EM030_ACT_BURST);
  }

  // The first shell of a level-0 volley, set up and in its drift (null when it is not).
  CEm030Shl00* FirstInFlight() {
    // Only the boss moves until the volley of 7 is out, so the shells are still at their start.
    // Index 0 has no delay and needs two moves of its own to reach its flight.
    Burst(0);
    while (Shells().size() < 7) boss->Move();
    CEm030Shl00* first = Shells().front();
    first->Move();
    first->Move();
    return first->Step() == EM030_SHELL_FLIGHT ? first : nullptr;
  }

  EnemyWorld world;
  rigs::Room room;
  std::unique_ptr<Em030Package> package;
  CEm030* boss = nullptr;
};

TEST_F(Em030Shells, VolleysByLevel) {
  struct Case {
    int level;
    size_t first;
    size_t second;
  } cases[] = {{0, 7, 3}, {3, 12, 4}};
  for (const Case& c : cases) {
    Burst(c.level);
    // Only the boss moves here, never a shell, so the counts show what it fired. The largest of
    // the first three is the first volley, and the sixth is both together: 7 + 3 = 10 at level 0,
    // 12 + 4 = 16 at level 3.
    size_t after[6] = {};
    for (size_t& n : after) {
      boss->mAttackDesire = 0.0f;
      boss->Move();
      n = Shells().size();
    }
    EXPECT_EQ(*std::max_element(std::begin(after), std::begin(after) + 3), c.first) << c.level;
    EXPECT_EQ(after[5], c.first + c.second) << c.level;
    boss->RequestKill();
    boss = nullptr;
    for (CEm030Shl00* s : Shells()) s->RequestKill();
    world.Frames(2);
  }
}

// Three bursts in a row at level 3 put 48 shells out at once; each of them knows its boss and
// sets itself up for its flight (none is let go at its start for want of room).
TEST_F(Em030Shells, EveryShellOfOverlappingBurstsSetsUp) {
  Burst(3);
  for (int burst = 0; burst < 3; ++burst) {
    // Burst has already started the first one. Six moves let out both volleys, 16 shells, before
    // the next restart, so three rounds give 48.
    if (burst > 0) boss->ChangeAction(EM030_ACT_BURST);
    for (int f = 0; f < 6; ++f) {
      boss->mAttackDesire = 0.0f;
      boss->Move();
    }
  }
  ASSERT_EQ(Shells().size(), 48u);
  // Shells reach their flight at different frames, and the set counts each once however long it
  // stays there. Shell 11 waits 33 frames, so 60 rounds leave room to spare.
  std::set<CEm030Shl00*> setUp;
  for (int f = 0; f < 60; ++f) {
    for (CEm030Shl00* shell : Shells()) {
      shell->Move();
      if (shell->Step() == EM030_SHELL_FLIGHT) setUp.insert(shell);
    }
  }
  EXPECT_EQ(setUp.size(), 48u);
}

TEST_F(Em030Shells, ShellElevenSetsUpAfter33FramesAndBurstsOnContact) {
  // Level 3 is needed for an index of 11: its first volley has 12 shells, while that of level 0
  // has only 7.
  Burst(3);
  while (Shells().empty()) boss->Move();
  CEm030Shl00* eleventh = nullptr;
  for (CEm030Shl00* s : Shells()) {
    if (s->mIndex == 11) eleventh = s;
  }
  ASSERT_NE(eleventh, nullptr);
  // The delay is three frames for each index, 3 * 11 = 33; the two moves after it are those that
  // index 0 needs as well.
  for (int f = 0; f < 33; ++f) eleventh->Move();
  EXPECT_EQ(eleventh->Step(), EM030_SHELL_WAIT);
  eleventh->Move();
  eleventh->Move();
  EXPECT_EQ(eleventh->Step(), EM030_SHELL_FLIGHT);
  eleventh->Move();
  CCollision* volume = eleventh->mCollision.GetVolume(0);
  ASSERT_NE(volume, nullptr);
  // No collision pass runs in this test, so the contact is written into the volume by hand, and
  // the shell reads it in its next move.
  volume->mResult = 0x400;
  eleventh->Move();
  EXPECT_EQ(eleventh->Step(), EM030_SHELL_BURST);
}

TEST_F(Em030Shells, TheBossGoneHoldingShellsAreReleasedWaitingOnesRemoved) {
  Burst(0);
  while (Shells().size() < 7) boss->Move();
  std::vector<CEm030Shl00*> shells = Shells();
  CEm030Shl00* first = shells.front();
  // Only the first shell is moved; the other six stay in their wait, so both cases are there when
  // the boss goes.
  first->Move();
  first->Move();
  ASSERT_EQ(first->Step(), EM030_SHELL_FLIGHT);
  first->Move();
  EXPECT_EQ(first->SubStep(), 0) << "held while the boss charges";
  boss->RequestKill();
  boss = nullptr;
  // The link is empty as soon as the removal is asked for, before any frame has run.
  EXPECT_EQ(first->mBoss.Get(), nullptr);
  first->Move();
  EXPECT_EQ(first->SubStep(), 1) << "released";
  first->Move();
  EXPECT_EQ(first->SubStep(), 2) << "index 0: no delay";
  world.Frames(3);
  for (CEm030Shl00* s : Shells()) EXPECT_NE(s->Step(), EM030_SHELL_WAIT);
  // The six waiting shells are gone, and the bound leaves open whether the released one is still
  // flying.
  EXPECT_LE(Shells().size(), 1u);
}

TEST_F(Em030Shells, TheReleasedShellTrailsAnAfterImageUntilItEnds) {
  CEm030Shl00* first = FirstInFlight();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->mAfterImage.IsEmpty()) << "no trail while it drifts";
  boss->RequestKill();  // the charge ends: released, index 0 at once
  boss = nullptr;
  first->Move();
  first->Move();
  ASSERT_EQ(first->SubStep(), 2);
  auto* trail = static_cast<CAfterImage*>(first->mAfterImage.Get());
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->mRecord, 10);
  // The trail holds the address of the shell's own matrix, not a copy, so it must not go on
  // reading it after the shell.
  EXPECT_EQ(trail->mpMatrix, &first->mMatrix) << "it follows the shell";
  for (int f = 0; f < 12; ++f) {
    world.Frames(1);
    if (first->IsGone()) break;
    // From its first run on it is kept alive every frame.
    if (f > 0) {
      EXPECT_EQ(trail->mAlive, 1) << f;
    }
  }
  ASSERT_FALSE(first->IsGone());
  first->RequestKill();
  EXPECT_TRUE(trail->IsGone() || trail->GetLifeState() != WORK_STATE_RUNNING) << "it ends with the shell";
  EXPECT_TRUE(first->mAfterImage.IsEmpty());
}

// The trail ends while an event holds the shells and another trail takes its memory: the shell
// must neither keep that one alive nor end it.
TEST_F(Em030Shells, AnEndedTrailsMemoryTakenByAnotherTrailIsLeftAloneByTheShell) {
  CEm030Shl00* first = FirstInFlight();
  ASSERT_NE(first, nullptr);
  boss->RequestKill();  // released, index 0 at once
  boss = nullptr;
  first->Move();
  first->Move();
  ASSERT_EQ(first->SubStep(), 2);
  CWork* trail = first->mAfterImage.Get();
  ASSERT_NE(trail, nullptr);
  const uintptr_t at = test::Address(trail);
  // Static, because a trail keeps the pointer to its matrix and may still run after the test's
  // body has ended.
  static const FMATRIX elsewhere = [] {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    return m;
  }();
  CAfterImage* stranger = nullptr;
  {
    // The shell must not run here, or it would keep its trail alive and the memory would never
    // come free. The pause ends with this block, before the shell moves again.
    test::PauseEnemies pause;
    stranger = test::EndAndReplace(trail, [&] { world.Frames(1); }, [] { return CAfterImage::Create(10, &elsewhere); });
    ASSERT_NE(stranger, nullptr) << "the trail was not freed";
    // Without the same address a stale pointer in the shell would not lead to the new trail, and
    // the checks below would prove nothing.
    ASSERT_EQ(test::Address(stranger), at) << "the next trail took the shell's trail's memory";
    world.Frames(1);  // it starts and, never restarted, fades
  }
  ASSERT_EQ(stranger->mAlive, 0);
  first->Move();
  EXPECT_EQ(stranger->mAlive, 0) << "the shell keeps another trail alive";
  first->RequestKill();
  EXPECT_FALSE(stranger->IsGone()) << "the shell's end ended another trail";
  stranger->RequestKill();
}

struct SoundFirst {
  SoundCapture sounds;
};
// Base classes are built in the order listed, so the sound capture is there before the world and
// the room and outlasts them.
struct Em030ShellSounds : SoundFirst, Em030Shells {
  int Count(int entry) const {
    return static_cast<int>(std::count_if(sounds.played.begin(), sounds.played.end(),
                                          [&](const PlayedSound& p) { return p.entry == entry; }));
  }
};

TEST_F(Em030ShellSounds, TheFlightSoundStartsOnceTheCameraIsWithin1000) {
  // The sound is played once directly to learn which entry the capture records for it; the list is
  // cleared before the shell is watched.
  gMseGrm.PlayEnemySe3d(49, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 30, 0);
  ASSERT_FALSE(sounds.played.empty());
  const int flight = sounds.played.back().entry;
  CEm030Shl00* first = FirstInFlight();
  ASSERT_NE(first, nullptr);
  FVECTOR& eye = world.view.camera.mEye;
  sounds.played.clear();
  // The count is not reset between the distances: 0 at 1100 and 1050, 1 at 900, and still 1 at
  // 800, which shows that the sound is not started again.
  for (float away : {1100.0f, 1050.0f, 900.0f, 800.0f}) {
    // The eye is placed anew from the shell's present position, since the shell drifts with each
    // move.
    eye = FVECTOR{first->mPos.x, first->mPos.y, first->mPos.z - away, 1.0f};
    first->Move();
    EXPECT_EQ(Count(flight), away < 1000.0f ? 1 : 0) << away;
  }
}

}  // namespace
