/*
 * Steps the boss's shells by hand, one Move call a frame, and checks when they arm, strike, switch
 * the stage set and end. The tests do not move the boss themselves: they set what the shells read
 * from it, its action through StartAction and its flash memory directly. That action has to be in
 * place before a shell's first Move, since several shells end or change step when it is another
 * one. Three tests free a stage set, an effect or the boss while shells still refer to it, put a
 * new object in the game, and check that the new one is left alone.
 */
#include "game/enemy/em028/CEm028Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "game/enemy/em028/CEm028Shl01.h"
#include "game/enemy/em028/CEm028Shl02.h"
#include "game/enemy/em028/CEm028Shl03.h"
#include "game/enemy/em028/CEm028Shl04.h"
#include "game/enemy/em028/CEm028Shl06.h"
#include "game/enemy/em028/CEm028Shl07.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "tests/game/enemy/em028/Em028Fixture.h"
#include "tests/support/EffectTakeOver.h"

namespace {

using namespace test;

struct Shells : Boss {
  // Frames until the shell is gone (at most `limit`).
  static int Life(CWork* shell, int limit) {
    // A result equal to `limit` can mean that the shell still runs. Tests use this to run a shell
    // for a set time, as in Life(hit, 3), and pass a limit above the expected life where the count
    // matters, such as 400 for 362. A shell already gone gives 0 and is not moved.
    int frames = 0;
    while (!shell->IsGone() && frames < limit) {
      shell->Move();
      ++frames;
    }
    return frames;
  }
  FVECTOR At(float x, float y, float z) { return FVECTOR{x, y, z, 1.0f}; }
  // A homing orb made at the origin while the player stands far off.
  CEm028Shl02* FarOrb(CEm028* boss) {
    // At this distance the orb cannot reach the player, so its flight time is what ends it.
    PlacePlayer(0.0f, 1000000.0f);
    const FVECTOR start = At(0.0f, 0.0f, 0.0f);
    return CEm028Shl02::Create(boss, &start, 0.0f);
  }
};

TEST_F(Shells, HomingOrbFliesItsLifeOrEndsTheFrameAfterAHit) {
  CEm028* boss = Make();
  CEm028Shl02* orb = FarOrb(boss);
  ASSERT_NE(orb, nullptr);
  EXPECT_EQ(Life(orb, 400), 362) << "the set-up frame, 360 frames of flight, the end";

  CEm028Shl02* hit = FarOrb(boss);
  // Three frames take the orb past its set-up frame, so that its volume exists, and leave it well
  // short of its 362.
  Life(hit, 3);
  ASSERT_FALSE(hit->IsGone());
  CCollision* volume = hit->mCollision.GetVolume(0);
  ASSERT_NE(volume, nullptr);
  // No collision pass runs here, so the result bit of a hit is set by hand. The orb reads it in
  // its next Move.
  volume->mResult |= 0x20000u;
  hit->Move();
  EXPECT_TRUE(hit->IsGone());
}

TEST_F(Shells, BlastsReArmThirtyFramesAfterAHit) {
  CEm028* boss = Make();
  // The blast lives in action 30 alone, as the end of the test shows; in another action it would
  // be gone before the hit.
  boss->StartAction(30);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  CEm028Shl03* blast = CEm028Shl03::Create(boss, &at);
  blast->Move();
  // Read after the first Move, so that setting up the blast is not taken for the re-arm. A changed
  // number is the sign of it.
  const int16_t first = blast->mCollision.GetAttackNo();
  SAttackStatus s{};
  blast->AttackHit(&s, room.player.get(), nullptr);
  int frames = 0;
  while (blast->mCollision.GetAttackNo() == first && frames < 40) {
    blast->Move();
    ++frames;
  }
  // Thirty frames of waiting, then the one that takes the new number. A blast that never re-armed
  // would leave the loop at 40 and fail here.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(blast->mHitFlag, 0);
  boss->StartAction(0);
  blast->Move();
  EXPECT_TRUE(blast->IsGone()) << "only while the boss is in action 30";
}

TEST_F(Shells, PillarsStrikeThirtyFramesApartFortyAfterTheirMarker) {
  CEm028* boss = Make();
  boss->StartAction(24);
  // The last argument is the delay in frames before the marker; 9 is the boss's bone.
  CEm028Shl06* pillar[2] = {CEm028Shl06::Create(boss, 9, 0.0f), CEm028Shl06::Create(boss, 9, 30.0f)};
  int marked[2] = {-1, -1};
  int struck[2] = {-1, -1};
  for (int frame = 1; frame <= 90; ++frame) {
    for (int p = 0; p < 2; ++p) {
      // The first pillar ends within the 90 frames while the second still runs, and a shell that
      // is gone must not be moved again.
      if (pillar[p]->IsGone()) continue;
      pillar[p]->Move();
      // Keeps the first frame of each step: -1 means not reached yet, and later frames in the same
      // step do not overwrite it.
      if (marked[p] < 0 && pillar[p]->mStep[1] == 1) marked[p] = frame;
      if (struck[p] < 0 && pillar[p]->mStep[1] == 2) struck[p] = frame;
    }
  }
  EXPECT_EQ(marked[1] - marked[0], 30);
  // With the first marker in frame m, the first strike falls in m + 41, the second marker in m +
  // 30 and the second strike in m + 71. The delay shifts the whole course of a pillar, not its
  // marker alone.
  EXPECT_EQ(struck[0] - marked[0], 41);
  EXPECT_EQ(struck[1] - struck[0], 30);
  EXPECT_TRUE(pillar[0]->IsGone());
}

TEST_F(Shells, ShockwaveSwitchesStageSet150) {
  // The set has to exist before Make, because the boss already stops it while it is being made.
  SwitchRecordingSet* set = AddSet(EM028_STAGE_SET);
  CEm028* boss = Make();
  // Drops the boss's own stop, so that the calls counted from here are the shockwave's. The next
  // test keeps it and therefore expects two.
  set->calls.clear();
  boss->StartAction(29);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  CEm028Shl01* wave = CEm028Shl01::Create(boss, &at, boss->GetStageSet());
  wave->Move();
  ASSERT_EQ(set->calls.size(), 1u);
  EXPECT_EQ(set->calls[0].name, "Stop");
  int frames = 0;
  while (set->calls.size() < 2 && frames < 200) {
    wave->Move();
    ++frames;
  }
  ASSERT_EQ(set->calls.size(), 2u);
  EXPECT_EQ(set->calls[1].name, "Start");
  EXPECT_EQ(wave->mStep[1], 2) << "at its second wave";
  // Counted anew from the Start call, so that the 31 below is 30 frames with the set running and
  // the frame that stops it.
  frames = 0;
  while (set->calls.size() < 3 && frames < 100) {
    wave->Move();
    ++frames;
  }
  ASSERT_EQ(set->calls.size(), 3u);
  EXPECT_EQ(set->calls[2].name, "Stop");
  EXPECT_EQ(frames, 31) << "30 frames at level class 0";
  wave->Kill();
  EXPECT_EQ(set->calls.back().name, "Stop");

  CEm028Shl01* none = CEm028Shl01::Create(boss, &at, nullptr);
  // Reaching the limit of 150 means that it is still running, hence the Kill after it.
  EXPECT_EQ(Life(none, 150), 150) << "runs without a stage set";
  none->Kill();
}

// Stage set 150 ends by itself (a one-shot sound set does once started) and another set takes its
// memory: neither the boss's next shockwave nor the running one may switch that one.
TEST_F(Shells, AStageSetWhoseMemoryAnotherTookIsNotSwitched) {
  SwitchRecordingSet* set = AddSet(EM028_STAGE_SET);
  CEm028* boss = Make();
  boss->StartAction(29);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  CEm028Shl01* wave = CEm028Shl01::Create(boss, &at, boss->GetStageSet());
  wave->Move();
  ASSERT_EQ(set->calls.size(), 2u) << "the boss's and the wave's stops";
  // Kept as a number, since the set is freed in the next step and its pointer may not be used
  // after that.
  const uintptr_t was = test::Address(set);
  SwitchRecordingSet* stranger = test::EndAndReplace(set, [] { gWorkMove.MoveList(STAGE_SET_WORK_LIST); },
                                                     [&] { return AddSet(EM028_STAGE_SET + 1); });
  ASSERT_NE(stranger, nullptr) << "the set was not freed";
  // Without the same address the test would prove nothing: a stale pointer would not lead to the
  // new set.
  ASSERT_EQ(test::Address(stranger), was) << "the next set took the set's memory";
  EXPECT_EQ(boss->GetStageSet(), nullptr) << "the boss keeps another set as its own";
  CEm028Shl01* next = CEm028Shl01::Create(boss, &at, boss->GetStageSet());
  next->Move();
  // Step 3 lies past both waves, so the wave has gone through the points where it would start and
  // stop its set.
  for (int frame = 0; frame < 200 && wave->mStep[1] < 3; ++frame) wave->Move();
  EXPECT_EQ(wave->mStep[1], 3) << "the wave ran through both its waves";
  // Both are killed before the last check, so that a switch made on the way out would be caught
  // too.
  wave->Kill();
  next->Kill();
  EXPECT_TRUE(stranger->calls.empty()) << "another set was switched (" << stranger->calls.size() << " calls)";
}

TEST_F(Shells, WaveBeamsWaitForTheFlashAndSweepAtMost300Frames) {
  CEm028* boss = Make();
  boss->StartAction(25);
  PlacePlayer(0.0f, 1000000.0f);
  CEm028Shl07* beam = CEm028Shl07::Create(boss, nullptr, 0, 0, 0, 0.0f);
  CEm028Shl07* bar = CEm028Shl07::Create(boss, nullptr, 1, 1, 0, 0.0f);
  Life(beam, 200);
  Life(bar, 1);
  EXPECT_EQ(beam->mStep[1], 0) << "waiting at its start point";
  EXPECT_EQ(bar->mCollision.GetActiveCount(), 0) << "form 1 entry 1 carries no volume";
  // A flash memory above zero releases the beam, which has waited 200 frames without it.
  boss->mFlashMemory = 3.0f;
  beam->Move();
  EXPECT_EQ(beam->mStep[1], 1);
  beam->mEnd.z = 1.0e7f;  // out of reach: the sweep times out
  EXPECT_EQ(Life(beam, 400), 301) << "the delay frame, then 300 frames of sweep";

  CEm028Shl07* late = CEm028Shl07::Create(boss, nullptr, 0, 1, 0, 0.0f);
  late->Move();
  boss->StartAction(0);
  // With the flash memory back at zero, leaving action 25 is the one thing left that can release
  // this beam. Its first Move came before, while the action still held it.
  boss->mFlashMemory = 0.0f;
  late->Move();
  EXPECT_EQ(late->mStep[1], 1) << "the boss leaving action 25 starts the sweep";
  bar->Kill();
  late->Kill();
}

// A wave beam is drawn where it strikes: a pillar (form 0) upright, a bar (form 1) lying across
// its sweep, rolled onto its side as its volume lies. Its sweep ends 400 (a pillar) or its row's
// height (a bar) above the player's ground, whether he stands on it or jumps.
TEST_F(Shells, WaveBeamsAreDrawnAsTheyStrikeAndSweepAboveThePlayersGround) {
  CEm028* boss = Make();
  boss->StartAction(25);
  PlacePlayer(0.0f, 2000.0f, 300.0f);  // in the air above his ground
  // His ground is at 0 while he is at 300, which tells the two apart: a pillar's sweep must end at
  // 400, where measuring from his position would give 700.
  room.player->mFloorHeight = 0.0f;
  struct Case {
    int form;
    int entry;
    int selector;
    bool lying;
    float endHeight;
  } cases[] = {{0, 0, 0, false, 400.0f}, {1, 0, 1, true, 300.0f}, {1, 1, 3, true, 200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form * 10 + c.entry);
    CEm028Shl07* beam = CEm028Shl07::Create(boss, nullptr, c.form, c.entry, c.selector, 0.0f);
    ASSERT_NE(beam, nullptr);
    beam->Move();
    ASSERT_EQ(beam->mStep[0], 1);
    EXPECT_FLOAT_EQ(beam->mEnd.y, c.endHeight);
    const CEffectBase* drawn = beam->mBeam.Get();
    ASSERT_NE(drawn, nullptr);
    FMATRIX world;
    drawn->GetWorldMatrix(&world);
    // Row 1 of the world matrix is the drawn model's up axis.
    const FVECTOR up{world.m[1][0], world.m[1][1], world.m[1][2], 0.0f};
    const FVECTOR sweep{beam->mEnd.x - beam->mStart.x, 0.0f, beam->mEnd.z - beam->mStart.z, 0.0f};
    const float length = std::hypot(sweep.x, sweep.z);
    // The length divides the dot product below, which makes it a cosine: the tolerance then does
    // not depend on how far the beam sweeps.
    ASSERT_GT(length, 0.0f);
    if (c.lying) {
      EXPECT_NEAR(up.y, 0.0f, 1e-4f) << "lying down";
      EXPECT_NEAR((up.x * sweep.x + up.z * sweep.z) / length, 0.0f, 1e-4f) << "across the sweep";
    } else {
      EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "upright";
    }
    beam->Kill();
  }
}

TEST_F(Shells, ABossReactionRemovesTheAttackShells) {
  CEm028* boss = Make();
  boss->StartAction(32);
  FMATRIX at;
  Vu0UnitMatrix(&at);
  const FVECTOR p = At(0.0f, 0.0f, 0.0f);
  CWork* shells[] = {CEm028Shl02::Create(boss, &p, 0.0f), CEm028Shl04::Create(boss, &p),
                     CEm028Shl06::Create(boss, 9, 0.0f), CEm028Shl07::Create(boss, nullptr, 0, 0, 0, 0.0f)};
  for (CWork* s : shells) s->Move();
  // The blast comes last because it needs action 30, while the other four have had their first
  // frame in action 32.
  boss->StartAction(30);
  CWork* blast = CEm028Shl03::Create(boss, &at);
  blast->Move();
  for (CWork* s : shells) ASSERT_FALSE(s->IsGone());
  boss->StartAction(10);
  // Each shell gets a single Move after the reaction starts, so it has to end in its very next
  // frame.
  for (CWork* s : shells) s->Move();
  blast->Move();
  for (CWork* s : shells) EXPECT_TRUE(s->IsGone());
  EXPECT_TRUE(blast->IsGone());
}

// An orb lives while its effect runs. The effect ends while an event holds the enemies and another
// effect takes its memory: the orb must still end, and leave that effect alone.
TEST_F(Shells, AnOrbEndsWithItsEffectThoughAnotherEffectTookItsMemory) {
  CEm028Shl02* orb = FarOrb(Make());
  ASSERT_NE(orb, nullptr);
  Life(orb, 3);
  CEffectBase* glow = orb->mEffect[0].Get();
  ASSERT_NE(glow, nullptr);
  const uintptr_t at = test::Address(glow);
  CEffectBase* stranger = nullptr;
  {
    // With the enemies paused, the orb gets no frame between the end of its effect and the
    // takeover, so it cannot notice the end in time.
    test::PauseEnemies pause;
    stranger = test::EndAndTakeOver(glow, [&] { world.Frames(1); });
  }
  ASSERT_NE(stranger, nullptr) << "the orb's effect was not freed";
  ASSERT_EQ(test::Address(stranger), at) << "the effect heap gave the orb's blocks to the next effect";
  orb->Move();
  EXPECT_TRUE(orb->IsGone()) << "the orb waits on another effect";
  EXPECT_FALSE(stranger->IsGone()) << "the orb's end killed the effect in its memory";
  stranger->RequestKill();
}

// A boss destroyed before its shells and a satellite ran again (and a new boss made after it): each
// lets it go without reading its memory and ends, as a shell whose boss went does; the new boss is
// left alone.
TEST_F(Shells, ShellsAndASatelliteWhoseBossWasDestroyedEndWithoutReadingIt) {
  CEm028* boss = Make();
  boss->StartAction(30);  // the blast's action
  FMATRIX at;
  Vu0UnitMatrix(&at);
  const FVECTOR p = At(0.0f, 0.0f, 0.0f);
  struct Kind {
    const char* name;
    // One signature for all kinds, each using the arguments it needs. The lambdas name CWork* as
    // their return type because a function pointer needs the exact type.
    CWork* (*make)(CEm028* boss, const FVECTOR& p, const FMATRIX& at);
  };
  const Kind kinds[] = {
      {"homing orb", [](CEm028* b, const FVECTOR& q, const FMATRIX&) -> CWork* { return CEm028Shl02::Create(b, &q, 0.0f); }},
      {"blast", [](CEm028* b, const FVECTOR&, const FMATRIX& m) -> CWork* { return CEm028Shl03::Create(b, &m); }},
      {"pillar", [](CEm028* b, const FVECTOR& q, const FMATRIX&) -> CWork* { return CEm028Shl04::Create(b, &q); }},
      {"wave beam", [](CEm028* b, const FVECTOR&, const FMATRIX&) -> CWork* { return CEm028Shl07::Create(b, nullptr, 0, 0, 0, 0.0f); }},
      {"satellite", [](CEm028* b, const FVECTOR& q, const FMATRIX&) -> CWork* { return CEm028Shl00::Create(b, &q, false); }},
  };
  std::vector<CWork*> shells;
  for (const Kind& k : kinds) {
    CWork* shell = k.make(boss, p, at);
    ASSERT_NE(shell, nullptr) << k.name;
    // The first Move sets the shell up while its boss still exists; the next one comes after the
    // boss is gone.
    shell->Move();
    ASSERT_FALSE(shell->IsGone()) << k.name;
    shells.push_back(shell);
  }
  // From here on `boss` must not be used, and neither may the shells use it.
  EXPECT_TRUE(boss->Kill()) << "destroyed before it ran";
  CEm028* stranger = Make();
  ASSERT_NE(stranger, nullptr);
  // Taken before the shells run again: a satellite reporting its loss to the new boss would change
  // this count.
  const int live = stranger->mLiveSatellites;
  for (size_t i = 0; i < shells.size(); ++i) {
    SCOPED_TRACE(kinds[i].name);
    shells[i]->Move();
    EXPECT_TRUE(shells[i]->IsGone()) << "a shell whose boss went ends";
  }
  EXPECT_FALSE(stranger->IsGone());
  EXPECT_EQ(stranger->mLiveSatellites, live) << "the new boss is told of no satellite of the old one";
}

}  // namespace
