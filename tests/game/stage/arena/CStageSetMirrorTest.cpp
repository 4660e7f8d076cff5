/*
 * Runs the mirror set against eight recording sets, one lockable enemy and a scripted attacker.
 * The set-up frame stops the linked sets; Start then lets one mirror at a time be lit, and a timer
 * moves the light on. A strike only changes the lit mirror's vitality, and the following frame
 * carries the result to the enemy, the linked set and the mode. The tests therefore step a frame
 * between a blow and most of its checks.
 */
#include "game/stage/arena/CStageSetMirror.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/world/SAttackStatus.h"
#include "high/effect/CEffect.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EnemyRig.h"
#include "rigs/SoundCapture.h"
#include "rigs/TestActor.h"

namespace {

using rigs::StageSetRig;

class CStageSetMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The effect is registered and the linked sets are made before the block is read, so both are
    // there when the set-up frame looks for them.
    world.RegisterEffects({{1, 736}});
    for (int i = 0; i < SSMIRROR_NUM; ++i) linked.push_back(std::make_unique<rigs::RecordingSet>(445 + i));
    ASSERT_TRUE(rig.Read("# GAME # SET 9 MIRROR any words here #"));
    for (CStageSet* set : StageSetRig::Sets()) {
      if (auto* m = dynamic_cast<CStageSetMirror*>(set)) mirror = m;
    }
    ASSERT_NE(mirror, nullptr);
    rigs::LockOnFrame({&enemy});
  }
  // The recording sets leave the list themselves before the rig ends the works.
  void TearDown() override { linked.clear(); }
  // Running, the first switch made.
  void Run() {
    // Set-up needs a frame of its own before Start. Of the two frames after it, the first lights a
    // mirror and the second shows the timer at its full value.
    rig.Frame();  // set-up
    mirror->Start(1);
    rig.Frames(2);
  }
  // Only hands over the blow and runs no frame, so a test can look at the vitality before the
  // enemy has been told.
  void Strike(float damage, uint8_t nonLethal = 0) {
    SAttackStatus s{};
    s.damage = damage;
    s.nonLethal = nonLethal;
    const FVECTOR at{0.0f, 100.0f, 0.0f, 1.0f};
    mirror->Damage(&s, &attacker, &at);
  }
  // Takes the calls recorded by one linked set and empties its record, so each check sees only
  // what happened since the last one.
  std::vector<std::pair<int, int>> Calls(int i) {
    std::vector<std::pair<int, int>> out = linked[static_cast<size_t>(i)]->calls;
    linked[static_cast<size_t>(i)]->calls.clear();
    return out;
  }

  rigs::SoundCapture sounds;
  rigs::EnemyWorld world;
  StageSetRig rig{100, false};
  std::vector<std::unique_ptr<rigs::RecordingSet>> linked;
  CStageSetMirror* mirror = nullptr;
  rigs::LockOnEnemy enemy{0.0f, 0.0f, 100.0f};
  rigs::TestActor attacker{ACTOR_KIND_PLAYER};
};

TEST_F(CStageSetMirrorTest, TheSetUpStopsTheLinkedSetsAndTheFirstSwitchComesOnTheFirstRunningFrame) {
  rig.Frame();
  // The pair holds the kind of call and its value: 2 is a Stop and 1 a Start, so {2, 0} is
  // Stop(0).
  for (int i = 0; i < SSMIRROR_NUM; ++i) EXPECT_EQ(Calls(i), (std::vector<std::pair<int, int>>{{2, 0}})) << i;
  EXPECT_EQ(mirror->GetMode(), SSMIRROR_WAITING);
  mirror->Start(1);
  rig.Frame();
  EXPECT_EQ(mirror->GetMode(), SSMIRROR_RUNNING);
  EXPECT_EQ(mirror->GetLook(mirror->GetLit()), SSMIRROR_LIT);
  rig.Frame();
  EXPECT_EQ(mirror->GetTimer(), SSMIRROR_SWITCH);
  EXPECT_EQ(mirror->GetLook(mirror->GetLit()), SSMIRROR_LIT);
  int lit = 0;
  for (int i = 0; i < SSMIRROR_NUM; ++i) lit += mirror->GetLook(i) == SSMIRROR_LIT ? 1 : 0;
  EXPECT_EQ(lit, 1);
  // 420 frames bring the timer from its full value to 0; the frame after that makes the switch and
  // refills it.
  rig.Frames(420);
  EXPECT_EQ(mirror->GetTimer(), 0.0f);
  rig.Frame();
  EXPECT_EQ(mirror->GetTimer(), SSMIRROR_SWITCH) << "every 420 frames";
  // Only one mirror can be struck at a time, so a single collision is active.
  EXPECT_EQ(mirror->GetCollisionMgr().GetActiveCount(), 1);
}

// The three looks of a mirror's effect: calm and lit draw the model's special texture effect
// without its flag bit, the dim mirrors with it; calm and dim share their grey. Each look starts
// the effect anew (its pending byte).
TEST_F(CStageSetMirrorTest, TheDimLookIsTheHighlightedGreyTheCalmOneIsNot) {
  struct Look {
    uint8_t bit;
    uint8_t colour[3];
  };
  const auto look = [this](int i) {
    auto* effect = dynamic_cast<CEffect*>(mirror->Effect(i));
    EXPECT_NE(effect, nullptr) << i;
    // A fatal assertion cannot be used in a lambda that returns a value, so a missing effect is
    // reported above and an empty look is returned instead of reading through null.
    if (effect == nullptr) return Look{};
    EXPECT_EQ(effect->mStxPending, 1) << i;
    EXPECT_EQ(effect->mOverrideMode, 2) << i;
    return Look{effect->mStxBit, {effect->mOverrideColour[0], effect->mOverrideColour[1], effect->mOverrideColour[2]}};
  };
  rig.Frame();  // set-up: every mirror calm
  for (int i = 0; i < SSMIRROR_NUM; ++i) {
    const Look calm = look(i);
    EXPECT_EQ(calm.bit, 0) << i;
    EXPECT_EQ(calm.colour[0], 128) << i;
  }
  mirror->Start(1);
  rig.Frames(2);
  for (int i = 0; i < SSMIRROR_NUM; ++i) {
    const Look now = look(i);
    if (i == mirror->GetLit()) {
      EXPECT_EQ(now.bit, 0) << i;
      EXPECT_EQ(now.colour[0], 175) << i;
      EXPECT_EQ(now.colour[1], 255) << i;
      EXPECT_EQ(now.colour[2], 223) << i;
    } else {
      EXPECT_EQ(mirror->GetLook(i), SSMIRROR_DIM) << i;
      EXPECT_EQ(now.bit, 1) << i;
      EXPECT_EQ(now.colour[0], 128) << i;
    }
  }
}

TEST_F(CStageSetMirrorTest, AStrikeMakesEveryCandidateReelTheNextFrameAndANonLethalOneLeavesOne) {
  Run();
  attacker.damageRate = 2.0f;
  Strike(100.0f);
  const int lit = mirror->GetLit();
  // The attacker's rate doubles the blow: 1000 - 100 * 2 = 800.
  EXPECT_EQ(mirror->GetVitality(lit), 800.0f);
  // The enemy has felt nothing yet; the strike reaches it on the next frame.
  EXPECT_EQ(enemy.lightHits, 0);
  EXPECT_EQ(attacker.Names(), (std::vector<std::string>{"HitFeedback", "OnDamageGiven"}));
  rig.Frame();
  EXPECT_EQ(enemy.lightHits, 1);
  EXPECT_EQ(enemy.lastHitKind, 2);
  Strike(5000.0f, 1);
  // The blow is far larger than the 800 left, but a non-lethal one stops at 1, so the mirror stays
  // whole and the enemy reels instead of dying.
  EXPECT_EQ(mirror->GetVitality(lit), 1.0f);
  rig.Frame();
  EXPECT_EQ(enemy.lightHits, 2);
  EXPECT_EQ(enemy.deaths, 0);
}

TEST_F(CStageSetMirrorTest, AShatterKillsStartsItsSetRestoresTheOthersAndTheSecondFinishes) {
  Run();
  const int first = mirror->GetLit();
  Strike(300.0f);
  rig.Frame();
  // Drops the stops recorded at set-up, so that the shatter's own start is the only call found
  // below.
  for (int i = 0; i < SSMIRROR_NUM; ++i) Calls(i);
  Strike(1000.0f);
  // A blow larger than the vitality left stores -1, not the overshoot.
  EXPECT_EQ(mirror->GetVitality(first), -1.0f);
  rig.Frame();
  EXPECT_TRUE(mirror->IsBroken(first));
  EXPECT_EQ(enemy.deaths, 1);
  EXPECT_EQ(Calls(first), (std::vector<std::pair<int, int>>{{1, 0}}));
  EXPECT_EQ(mirror->GetShatterCount(), 1);
  // Struck again while it is still the lit one: nothing.
  Strike(100.0f);
  rig.Frame();
  EXPECT_EQ(enemy.lightHits, 1);
  // Long enough to pass the next switch, which must choose a mirror that is not broken and give it
  // full vitality.
  rig.Frames(420);  // the next switch
  const int second = mirror->GetLit();
  ASSERT_NE(second, first);
  EXPECT_EQ(mirror->GetVitality(second), SSMIRROR_VITALITY);
  Strike(2000.0f);
  rig.Frame();
  EXPECT_EQ(mirror->GetMode(), SSMIRROR_FINISHED);
  EXPECT_EQ(enemy.deaths, 2);
  // Finished: every lockable enemy dies each frame.
  rig.Frames(3);
  // Two deaths came from the two shatters, and three finished frames add one each: 2 + 3 = 5.
  EXPECT_EQ(enemy.deaths, 5);
  for (int i = 0; i < SSMIRROR_NUM; ++i) {
    if (!mirror->IsBroken(i)) {
      EXPECT_EQ(mirror->GetLook(i), SSMIRROR_CALM) << i;
    }
  }
}

TEST_F(CStageSetMirrorTest, StopTwoShattersAllEightAndUnknownValuesAreRefused) {
  Run();
  mirror->Stop(2);
  rig.Frame();
  for (int i = 0; i < SSMIRROR_NUM; ++i) {
    EXPECT_TRUE(mirror->IsBroken(i)) << i;
    EXPECT_FALSE(Calls(i).empty());
  }
  EXPECT_EQ(mirror->GetMode(), SSMIRROR_FINISHED);
  AssertRecorder asserts;
  mirror->Start(7);
  mirror->Stop(9);
  // Each refused value gives one report: one from Start and one from Stop.
  EXPECT_EQ(asserts.Count(), 2u);
}

}  // namespace
