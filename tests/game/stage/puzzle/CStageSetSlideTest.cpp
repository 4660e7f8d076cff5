/*
 * Checks how a sliding block turns hits into movement: a hit adds to a pending amount, later
 * frames move the block by steps of 10 at full rate, and it ends exactly at its distance with an
 * event flag set. A test usually builds one block from text with Make, runs a frame, strikes it
 * with Hit and reads back the pending amount, position, state or sounds. A test that needs several
 * blocks calls rig.Reset() before each new one.
 */
#include "game/stage/puzzle/CStageSetSlide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/event/CEventMission.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CWorkRate.h"
#include "rigs/StageSetRig.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFlag = 33;

std::vector<uint8_t> Models() { return rigs::SetModelPackage({{0, rigs::SetModel(1), {}}}); }

class CStageSetSlideTest : public ::testing::Test {
 protected:
  // The work rates are global and outlive the test, so entry 6 gets back the value saved when the
  // fixture was built.
  ~CStageSetSlideTest() override { gWorkRate.mRate[6] = rate6; }
  CStageSetSlide* Make(const std::string& keys) {
    EXPECT_TRUE(rig.Read("# GAME # SET 4 SLIDE model 0 pos 100 0 50 " + keys + " #", Models()));
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    // Only a set that stands alone is returned, so a block left over from an earlier case gives
    // nullptr here.
    auto* set = sets.size() == 1 ? dynamic_cast<CStageSetSlide*>(sets[0]) : nullptr;
    if (set != nullptr) set->SetFlagNo(kFlag);
    rig.room->player->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    return set;
  }
  void Hit(CStageSetSlide* set, float power) {
    SAttackStatus s{};
    s.damage = power;
    const FVECTOR at{90.0f, 50.0f, 50.0f, 1.0f};
    set->Damage(&s, nullptr, &at);
  }
  // Reading also empties the capture, so a call with its result dropped discards the sounds made
  // so far.
  std::vector<int> Entries() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  static float X(const CStageSetSlide* set) { return set->GetWorldMatrix().m[3][0]; }

  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
  float rate6 = gWorkRate.mRate[6];
};

TEST_F(CStageSetSlideTest, OnlyHitsFromBehindPush) {
  struct Case {
    const char* dir;
    float pending;  // after a hit of 20 with zure 1 from a player at the origin (block at x 100, z 50)
  };
  for (const Case& c : {Case{"+x", 20.0f}, Case{"-x", 0.0f}, Case{"+z", 20.0f}, Case{"-z", 0.0f}, Case{"+y", 0.0f}}) {
    rig.Reset();
    CStageSetSlide* set = Make(std::string("dist 100 dir ") + c.dir);
    rig.Frame();
    Entries();
    Hit(set, 20.0f);
    EXPECT_EQ(set->GetPending(), c.pending) << c.dir;
    // The hit sound plays for all five directions, even where nothing is added to the pending
    // amount.
    EXPECT_EQ(Entries(), std::vector<int>{147}) << c.dir;
  }
}

TEST_F(CStageSetSlideTest, ZureScalesThePowerZeroNeverMovesNegativeAddsItsSize) {
  struct Case {
    const char* zure;
    float pending;
  };
  // The hit is 40 each time: 2 doubles it to 80, while -7 adds a flat 7 whatever the power.
  for (const Case& c : {Case{"2", 80.0f}, Case{"0", 0.0f}, Case{"-7", 7.0f}}) {
    rig.Reset();
    CStageSetSlide* set = Make(std::string("dist 1000 zure ") + c.zure);
    rig.Frame();
    Hit(set, 40.0f);
    EXPECT_EQ(set->GetPending(), c.pending) << c.zure;
  }
}

TEST_F(CStageSetSlideTest, ItEndsExactlyAtItsDistanceSetsTheFlagAndIgnoresWhatIsLeft) {
  CStageSetSlide* set = Make("dist 25");
  rig.Frame();
  Hit(set, 100.0f);
  rig.Frame();
  EXPECT_EQ(X(set), 110.0f);
  rig.Frame();
  EXPECT_EQ(X(set), 120.0f);
  Entries();
  // From 120 only 5 of the 25 remain, so this step is cut from 10 to 5 although the hit of 100
  // would carry the block further.
  rig.Frame();
  EXPECT_EQ(set->GetState(), SSSLIDE_ARRIVED);
  EXPECT_EQ(X(set), 125.0f);
  EXPECT_EQ(Entries(), std::vector<int>{148});
  EXPECT_TRUE(rig.room->event.IsFlag(kFlag));
  Hit(set, 100.0f);
  rig.Frames(5);
  EXPECT_EQ(X(set), 125.0f);
  EXPECT_EQ(set->GetCollisionMgr().mListMask, 0xFD);
}

TEST_F(CStageSetSlideTest, DistanceZeroArrivesAtTheFirstCountingHit) {
  CStageSetSlide* set = Make("dist 0");
  rig.Frames(3);
  EXPECT_EQ(set->GetState(), SSSLIDE_MOVABLE);
  Hit(set, 5.0f);
  rig.Frame();
  EXPECT_EQ(set->GetState(), SSSLIDE_ARRIVED);
  EXPECT_EQ(X(set), 100.0f);
}

TEST_F(CStageSetSlideTest, SlowRateSixStepsAtThreeTenths) {
  // The distance of 1000 and the hit of 500 outlast both measured steps, so only the rate can
  // change their length.
  CStageSetSlide* set = Make("dist 1000");
  rig.Frame();
  Hit(set, 500.0f);
  gWorkRate.mRate[6] = 0.94f;
  float before = X(set);
  rig.Frame();
  EXPECT_FLOAT_EQ(X(set) - before, 10.0f * set->mSpeed * 0.3f);
  gWorkRate.mRate[6] = 0.95f;
  before = X(set);
  rig.Frame();
  EXPECT_FLOAT_EQ(X(set) - before, 10.0f * set->mSpeed);
}

TEST_F(CStageSetSlideTest, StopOneOrTheFlagFinishesAtOnce) {
  CStageSetSlide* set = Make("dist 70 dir -z");
  rig.Frame();
  // Stop(1) needs no frame: the block jumps from z 50 by its full 70 to -20.
  set->Stop(1);
  EXPECT_EQ(set->GetState(), SSSLIDE_ARRIVED);
  EXPECT_EQ(set->GetWorldMatrix().m[3][2], -20.0f);
  rig.Reset();
  set = Make("dist 70");
  rig.Frame();
  rig.room->event.SetFlag(kFlag);
  rig.Frame();
  EXPECT_EQ(set->GetState(), SSSLIDE_ARRIVED);
  EXPECT_EQ(X(set), 170.0f);
  // Stopped with another value it holds still and is not drawn.
  rig.Reset();
  set = Make("dist 70");
  rig.Frame();
  Hit(set, 30.0f);
  set->Stop(0);
  rig.Frames(3);
  EXPECT_EQ(X(set), 100.0f);
}

}  // namespace
