/*
 * Runs the orb crystal, a stage set that pays red orbs for damage, from a one-block set text. The
 * first valid hit marks the room as used, pays at once and starts a timer; later hits add to a
 * running total that is paid at intervals until the crystal vanishes. Because the mark outlives
 * the room, tests that need a new crystal after a hit go to another room, and those that enter
 * room 100 again look at the mark itself. The last fixture adds registered effects to check that
 * the crystal lets go of a glow that has ended.
 */
#include "game/stage/break/CStageSetORBreak.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/event/CEventMission.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkMove.h"
#include "tests/game/item/ItemWorks.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/EffectTakeOver.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
const std::string kBlock = "# GAME # SET 7 ORBREAK model 0 pos 0 200 0 #";

std::vector<uint8_t> Models() { return rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}}); }

// Null unless the crystal is the only set in the room, so a leftover set fails the test too.
CStageSetORBreak* Crystal() {
  const std::vector<CStageSet*> sets = StageSetRig::Sets();
  return sets.size() == 1 ? dynamic_cast<CStageSetORBreak*>(sets[0]) : nullptr;
}

SAttackStatus Hit(float damage, uint8_t type = 0) {
  SAttackStatus s{};
  s.damage = damage;
  s.hitType = type;
  return s;
}

// Filters by bank but empties the whole capture, so sounds of other banks are lost with the call.
std::vector<int> Entries(rigs::SoundCapture& sounds, int bank) {
  std::vector<int> out;
  for (const rigs::PlayedSound& p : sounds.played) {
    if (p.bank == bank) out.push_back(p.entry);
  }
  sounds.played.clear();
  return out;
}

class CStageSetORBreakTest : public ::testing::Test {
 protected:
  CEventMission& Event() { return rig.room->event; }
  // The number must match the room the rig is built with; after NextRoom this index would no
  // longer be that of the current room.
  int Stage() const { return GetStageIndex(100); }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  rigs::TestActor attacker{ACTOR_KIND_PLAYER};
  const FVECTOR at{0.0f, 200.0f, 0.0f, 1.0f};
};

// The product is cut to a whole number: 751 x 1.5 x 0.1 = 112.65 pays 112, and 375.5 at rate 2
// gives the same 751 and the same pay. 1500 still takes factor 1.5 and pays 225, while 1501 takes
// 2.0 and pays 300.
TEST_F(CStageSetORBreakTest, OrbsGrowWithTheTotalByTheFactorSteps) {
  struct Case {
    float damage;
    float rate;
    int orbs;  // total x factor x 0.1
  };
  // 750 -> 1.0, 751 -> 1.5, 4500 -> 5.0, 4501 -> 8.0 (every multiple of 750 still takes the step
  // below); the attacker's rate multiplies.
  const Case cases[] = {{750.0f, 1.0f, 75}, {751.0f, 1.0f, 112}, {375.5f, 2.0f, 112},
                        {4500.0f, 1.0f, 2250}, {4501.0f, 1.0f, 3600}, {1500.0f, 1.0f, 225}, {1501.0f, 1.0f, 300}};
  for (const Case& c : cases) {
    // The hit marks the room, and a marked room makes no crystal, so each case needs another one.
    rig.NextRoom();
    ASSERT_TRUE(rig.Read(kBlock, Models()));
    CStageSetORBreak* crystal = Crystal();
    ASSERT_NE(crystal, nullptr);
    rig.Frame();
    attacker.damageRate = c.rate;
    const SAttackStatus hit = Hit(c.damage);
    crystal->Damage(&hit, &attacker, &at);
    EXPECT_EQ(test::RedOrbsInRoom(), c.orbs) << c.damage << " x " << c.rate;
    EXPECT_EQ(crystal->GetPhase(), SSORB_COUNTING);
  }
}

TEST_F(CStageSetORBreakTest, TheFirstHitPaysThenBurstsAre30FramesApart) {
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  CStageSetORBreak* crystal = Crystal();
  rig.Frame();
  const SAttackStatus hit = Hit(100.0f);
  crystal->Damage(&hit, &attacker, &at);
  EXPECT_EQ(test::RedOrbsInRoom(), 10);
  EXPECT_EQ(Entries(sounds, kRoomBank), std::vector<int>{20});
  rig.Frames(29);
  crystal->Damage(&hit, &attacker, &at);  // 200 in all, 29 frames on: nothing paid
  EXPECT_EQ(test::RedOrbsInRoom(), 10);
  rig.Frame();
  crystal->Damage(&hit, &attacker, &at);  // 300 in all, 30 frames after the first burst
  // The second burst pays on the whole total, not on the damage since the first: 300 x 1.0 x 0.1 =
  // 30 on top of the 10 already paid. The hit at 29 frames paid nothing but still counts in that
  // total.
  EXPECT_EQ(test::RedOrbsInRoom(), 10 + 30);
  EXPECT_EQ(crystal->GetAccumulated(), 300.0f);
}

// Each of the three calls lacks one thing: a hit type that counts, an attacker, or the status
// itself. A refused hit must not start the timer or use up the room either.
TEST_F(CStageSetORBreakTest, HitsWithoutAttackerOrOfHitTypeOneDoNothing) {
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  CStageSetORBreak* crystal = Crystal();
  rig.Frame();
  const SAttackStatus typed = Hit(900.0f, 1);
  const SAttackStatus plain = Hit(900.0f);
  crystal->Damage(&typed, &attacker, &at);
  crystal->Damage(&plain, nullptr, &at);
  crystal->Damage(nullptr, &attacker, &at);
  EXPECT_EQ(crystal->GetPhase(), SSORB_WAITING);
  EXPECT_EQ(crystal->GetAccumulated(), 0.0f);
  EXPECT_EQ(test::RedOrbsInRoom(), 0);
  EXPECT_FALSE(Event().IsSpotVisited(Stage(), EVENT_SPOT_CRYSTAL));
}

TEST_F(CStageSetORBreakTest, ItVanishesAt720WithSound21AndGoesTheNextUpdate) {
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  CStageSetORBreak* crystal = Crystal();
  rig.Frame();
  const SAttackStatus hit = Hit(10.0f);
  crystal->Damage(&hit, &attacker, &at);
  // Drops the sound of the first burst, so that the silence checked over the next 719 frames is
  // the crystal's own.
  Entries(sounds, kRoomBank);
  rig.Frames(719);
  EXPECT_EQ(crystal->GetPhase(), SSORB_COUNTING);
  EXPECT_EQ(crystal->IsHidden(), 0);
  EXPECT_TRUE(Entries(sounds, kRoomBank).empty());
  rig.Frame();
  EXPECT_EQ(crystal->GetPhase(), SSORB_GONE);
  EXPECT_EQ(crystal->IsHidden(), 1);
  EXPECT_EQ(Entries(sounds, kRoomBank), std::vector<int>{21});
  // Vanishing and leaving are separate updates: at 720 it is only hidden, and the removal is asked
  // for one update later.
  EXPECT_EQ(crystal->GetLifeState(), WORK_STATE_RUNNING);
  rig.Frame();
  EXPECT_EQ(crystal->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CStageSetORBreakTest, TheFirstHitMarksTheRoomAndNoCrystalComesBack) {
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  rig.Frame();
  const SAttackStatus hit = Hit(10.0f);
  Crystal()->Damage(&hit, &attacker, &at);
  EXPECT_TRUE(Event().IsSpotVisited(Stage(), EVENT_SPOT_CRYSTAL));
  EXPECT_FALSE(Event().IsSpotVisited(Stage()));  // the visited marker is another entry
  // Entering the same room again must keep the event record, as the mark is what holds the crystal
  // back.
  rig.Reset(100);
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  EXPECT_TRUE(StageSetRig::Sets().empty());
}

TEST_F(CStageSetORBreakTest, WithFortyEightMarkersTheRoomIsNotRecorded) {
  // Distinct numbers fill the list to its end, so the mark of the first hit finds no place. The
  // crystal then comes back when the room is entered again.
  for (int i = 0; i < EVENT_SPOT_MAX; ++i) ASSERT_TRUE(Event().AddSpot(200 - i));
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  rig.Frame();
  const SAttackStatus hit = Hit(10.0f);
  Crystal()->Damage(&hit, &attacker, &at);
  EXPECT_FALSE(Event().IsSpotVisited(Stage(), EVENT_SPOT_CRYSTAL));
  rig.Reset(100);
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  EXPECT_NE(Crystal(), nullptr);
}

// The timer starts with the first hit, stands still while the set is stopped and goes on from the
// same value: ten stopped frames add 0, ten after Start add 10.
TEST_F(CStageSetORBreakTest, StoppedItDoesNotCount) {
  ASSERT_TRUE(rig.Read(kBlock, Models()));
  CStageSetORBreak* crystal = Crystal();
  rig.Frame();
  const SAttackStatus hit = Hit(10.0f);
  crystal->Damage(&hit, &attacker, &at);
  crystal->Stop(0);
  rig.Frames(10);
  EXPECT_EQ(crystal->GetTimer(), 0.0f);
  crystal->Start(0);
  rig.Frames(10);
  EXPECT_EQ(crystal->GetTimer(), 10.0f);
}

TEST_F(CStageSetORBreakTest, BlocksWithoutAModelOrWithAnotherKeyAreRefusedOrReported) {
  AssertRecorder asserts;
  ASSERT_TRUE(rig.Read("# GAME # SET 7 ORBREAK pos 0 0 0 #", Models()));
  EXPECT_TRUE(StageSetRig::Sets().empty());
  EXPECT_TRUE(asserts.Saw("false"));
  // Cleared so that the next check sees the second block's report alone. A missing model refuses
  // the crystal, while an unknown key is reported and the crystal is still made.
  asserts.Clear();
  ASSERT_TRUE(rig.Read("# GAME # SET 7 ORBREAK model 0 vital 3 #", Models()));
  EXPECT_TRUE(asserts.Said("syntax error."));
  EXPECT_NE(Crystal(), nullptr);
}


// The crystal's glow ends while the crystal is stopped (it does not look after its effects then)
// and another effect takes its memory: the crystal's end, or its next frames once started again,
// must leave that one alone.
class CStageSetORBreakEffectTest : public ::testing::Test {
 protected:
  // The crystal can only have a glow to lose if its effects are registered, which the plain
  // fixture above does not do.
  CStageSetORBreakEffectTest() { world.RegisterEffects({{3, 156}, {3, 158}}); }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
};

TEST_F(CStageSetORBreakEffectTest, AGlowWhoseMemoryAnotherTookIsNotTheCrystals) {
  // Freed blocks serve again at once, in both rounds.
  const test::ReuseAtOnce reuse;
  for (bool restart : {false, true}) {
    rig.NextRoom();
    ASSERT_TRUE(rig.Read(kBlock, Models()));
    CStageSetORBreak* crystal = Crystal();
    ASSERT_NE(crystal, nullptr);
    rig.Frame();
    CEffectBase* glow = crystal->GetEffect(0);
    ASSERT_NE(glow, nullptr);
    // Kept as a number, since the pointer must not be used once the glow is freed. The list index
    // below is read now for the same reason.
    const uintptr_t was = test::Address(glow);
    const int effects = glow->GetListIndex();
    crystal->Stop(0);
    // The frame and the pass over the effect list let the ended glow really be freed, so that its
    // memory can go to the next effect.
    CEffectBase* stranger = test::EndAndTakeOver(glow, [&] {
      rig.Frame();
      gWorkMove.MoveList(effects);
    });
    ASSERT_NE(stranger, nullptr) << "the glow was not freed";
    // Without the same address the checks below would prove nothing, as a stale pointer would not
    // lead to the stranger.
    ASSERT_EQ(test::Address(stranger), was) << "the effect heap gave the glow's blocks to the next";
    if (restart) {
      crystal->Start(0);
      rig.Frame();
      EXPECT_EQ(crystal->GetEffect(0), nullptr) << "restarted, the crystal took another effect for its glow";
    }
    crystal->RequestKill();
    EXPECT_FALSE(stranger->IsGone()) << "the crystal's end ended another effect" << (restart ? " (restarted)" : "");
    stranger->RequestKill();
    for (int i = 0; i < 2; ++i) gWorkMove.MoveList(effects);  // the next round finds the heap as this one did
  }
}

}  // namespace
