// The second character's taunts, the extra sword's glow, the volley's loops and the vitality refill.
#include "game/chara/newkesrin/CPlNewKesrin.h"

#include <gtest/gtest.h>

#include <set>

#include "high/work/CMtRandom.h"
#include "tests/game/chara/newkesrin/CPlNewKesrinFixture.h"
#include "rigs/TestEnemy.h"

namespace fake {
namespace {

// ---- Taunt ----

TEST_F(NewKesrinTest, TheSwordTauntLoopsAndChargesTheGaugeEveryIntervalNearAnEnemy) {
  WriteF32LE(&entries_[2][0x1D0], 5.0f);   // the charge interval
  WriteF32LE(&entries_[2][0x1D4], 10.0f);  // the charge
  BindTables();
  rigs::TestEnemy enemy;
  enemy.mPos = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};  // nearer than entry 9's +0x94 (148)
  rigs::SetEnemies({&enemy});
  SPlayerStatus status = SwordRecord();
  status.dtGauge = 0.0f;
  status.dtGaugeMax = 10000.0f;
  StartTaunt(status);
  kesrin_->Taunt();
  EXPECT_EQ(kesrin_->mMainMotionId, 2 * 256 + 2) << "weapon mode 0: the sword taunt";
  EXPECT_EQ(kesrin_->mActStep, 2);
  EXPECT_EQ(kesrin_->mWorkFlag[0], 1);
  for (int frame = 0; frame < 41; ++frame) {
    kesrin_->Taunt();
    ASSERT_EQ(kesrin_->mAction, eActCharacter) << "it never ends by itself";
  }
  EXPECT_EQ(kesrin_->mWorkFlag[2], 1) << "looping";
  // Rig motion 2 ends after 4 frames: the loop starts on frame 4 and charges at once, then every
  // 5 frames: frames 4, 9, ..., 39.
  EXPECT_EQ(kesrin_->mDtGauge, 80.0f);

  // Beyond the reach nothing is charged, and the flag stays down.
  enemy.mPos = FVECTOR{0.0f, 0.0f, 149.0f, 1.0f};
  const float before = kesrin_->mDtGauge;
  for (int frame = 0; frame < 20; ++frame) kesrin_->Taunt();
  EXPECT_LE(kesrin_->mDtGauge - before, 10.0f) << "at most the charge already due";
  EXPECT_EQ(kesrin_->mWorkFlag[0], 0);
  rigs::SetEnemies({});
}

// The two-motion taunts pick by the random word the same way: an odd word takes the first of the
// pair (2/3 of the transformed costume, 2/0 of the fists and the blade), an even word the second.
TEST_F(NewKesrinTest, AnOddRandomWordPicksTheFirstTauntOfEitherPair) {
  BindTables();
  const CMtRandom saved = gMtRandom;
  struct Case {
    const char* name;
    uint8_t costume;  // 3: a costume with a form of its own
    int32_t transformed;
    int32_t mode;
    int odd;
    int even;
  } cases[] = {{"transformed costume", 3, 1, 0, 3, 4}, {"fists", 0, 0, 1, 0, 1}, {"blade", 0, 0, 2, 0, 1}};
  for (const Case& c : cases) {
    // The mission's equipment record gives the costume, the transformed flag and the weapon mode.
    SPlayerStatus status = Record();
    status.costume = c.costume;
    status.transformed = c.transformed;
    status.reserved = c.mode;
    kesrin_->LoadEquipSet(&status);
    Equip();
    std::set<bool> seen;
    for (uint32_t seed = 1; seed < 64 && seen.size() < 2; ++seed) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      gMtRandom.SetSeed(seed);
      CMtRandom peek = gMtRandom;
      const bool odd = (peek.GetU32() & 1) != 0;
      seen.insert(odd);
      kesrin_->SetAction(eActCharacter);
      kesrin_->Taunt();
      EXPECT_EQ(kesrin_->mMainMotionId, 2 * 256 + (odd ? c.odd : c.even));
      EXPECT_EQ(kesrin_->mActStep, 1);
    }
    EXPECT_EQ(seen.size(), 2u) << c.name << ": both words were tried";
  }
  gMtRandom = saved;
}

TEST_F(NewKesrinTest, TheCostumeFormTransformedEndsTheSwordTauntAtItsFirstMotionEnd) {
  BindTables();
  // A costume with a form of its own, transformed when the mission stored the record.
  SPlayerStatus status = SwordRecord();
  status.costume = 3;
  status.formKind = 1;
  StartTaunt(status);
  kesrin_->Taunt();
  ASSERT_EQ(kesrin_->mActStep, 2);
  for (int frame = 0; frame < 20 && kesrin_->mAction == eActCharacter; ++frame) kesrin_->Taunt();
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}


// ---- The extra sword's glow ----

// The extra-sword combo steps on a 100-frame motion: the glow is lit exactly on the frames of its
// window.
TEST_F(NewKesrinTest, TheExtraSwordGlowsOnlyInsideItsFrameWindow) {
  rigs::DrawRig rig({formats::RootMotion(100.0f, 0.0f)});
  CModel* models[1] = {rig.draw.GetModel()};
  formats::CharTableSpec spec;
  spec.mode = 0;
  spec.groups.resize(34);
  for (auto& group : spec.groups) {
    for (int n = 0; n < 12; ++n) group.push_back(formats::CharProgram().Motion(0, 0).End(OWN, 1));
  }
  spec.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  const std::vector<uint8_t> table = formats::WriteCharTable(spec);
  kesrin_->mMotionBank[0] = rig.motionBank;
  for (int layer = 0; layer < 2; ++layer) {
    ASSERT_TRUE(kesrin_->mMainTbl[0][layer].Init(table.data(), static_cast<uint32_t>(table.size()), layer, 0,
                                                kesrin_->mMotionBank, PL_MOTION_BANK_NUM, &rig.draw, models, 1,
                                                &kesrin_->mMotionSpeed, nullptr));
  }
  Equip();
  struct Case {
    int id;
    float from;
    float to;
  };
  for (const Case& c : {Case{70, 11.0f, 18.0f}, Case{71, 35.0f, 41.0f}, Case{72, 75.0f, 95.0f}}) {
    SCOPED_TRACE(c.id);
    Attack(c.id);
    Frame();
    int lit = 0;
    for (int frame = 0; frame < 98 && kesrin_->mAction == eActAttack; ++frame) {
      kesrin_->mGlowOn = 0;  // the weapon state clears it every frame
      // The glow test comes first in the frame, before the motion advances.
      const float at = kesrin_->GetMotionFrame(1);
      Frame();
      const bool inside = at >= c.from && at <= c.to;
      if (kesrin_->mAction == eActAttack) {
        EXPECT_EQ(kesrin_->mGlowOn, inside ? 1 : 0) << "frame " << at;
      }
      lit += kesrin_->mGlowOn;
    }
    EXPECT_GT(lit, 0);
  }
}


// ---- The volley's loops ----

// Bank 7 and 8 motions 10, 11 and 20 on a 100-frame motion with events 1 to 4 on frames 26 to 32
// (one frame each), so a loop restarted from frame 24 sees them again.
TEST_F(NewKesrinTest, TheVolleyLoopsWhileTransformedAtMostItsCountOfShells) {
  rigs::DrawRig rig({formats::RootMotion(100.0f, 0.0f)});
  CModel* models[1] = {rig.draw.GetModel()};
  formats::CharProgram volley = formats::CharProgram().Motion(0, 0);
  for (uint8_t event = 1; event <= 4; ++event) {
    volley.End(static_cast<int16_t>(24 + 2 * event), 0).Triggers(0, {0, 0, static_cast<uint8_t>(0x40 | event), 0, 0});
    volley.End(static_cast<int16_t>(25 + 2 * event), 0).Triggers(0, {0, 0, 0x40, 0, 0});
  }
  volley.End(OWN, 1);
  formats::CharTableSpec spec;
  spec.mode = 0;
  spec.groups.resize(34);
  for (auto& group : spec.groups) {
    for (int n = 0; n < 21; ++n) group.push_back(formats::CharProgram().Motion(0, 0).End(OWN, 1));
  }
  for (int bank : {7, 8}) {
    for (int n : {10, 11, 20}) spec.groups[static_cast<size_t>(bank)][static_cast<size_t>(n)] = volley;
  }
  spec.motionSets = {{formats::MotionSet{{{0, 0, 1, 0}, {1, 0, 1, 0}}, {}}}};
  const std::vector<uint8_t> table = formats::WriteCharTable(spec);
  kesrin_->mMotionBank[0] = rig.motionBank;
  for (int layer = 0; layer < 2; ++layer) {
    ASSERT_TRUE(kesrin_->mMainTbl[0][layer].Init(table.data(), static_cast<uint32_t>(table.size()), layer, 0,
                                                kesrin_->mMotionBank, PL_MOTION_BANK_NUM, &rig.draw, models, 1,
                                                &kesrin_->mMotionSpeed, nullptr));
  }
  Equip();
  struct Case {
    int id;
    int form;
    float count;
    int waves;
  };
  const Case cases[] = {{77, 1, 3.0f, 3}, {96, 2, 2.0f, 2}, {77, 0, 3.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " form " << c.form);
    WriteF32LE(&entries_[2][0x214], c.count);
    shells_->waves = 0;
    kesrin_->mFormKind = c.form;
    Attack(c.id);
    for (int frame = 0; frame < 1000 && kesrin_->mAction == eActAttack; ++frame) {
      Mash(frame);
      Frame();
    }
    EXPECT_EQ(kesrin_->mAction, eActNeutral);
    EXPECT_EQ(shells_->waves, c.waves);
  }
}


// ---- The vitality refill ----

// Under the refill switch a vitality below half of the maximum starts the refill, which grows it
// by a quarter of what is missing plus 4 a frame until it is full, then stops.
TEST_F(NewKesrinTest, TheRefillSwitchFillsAVitalityBelowHalfUntilFullThenStops) {
  kesrin_->mStatusBlock.calc.hp = 1000.0f;
  kesrin_->mDamageResult.hp = 400.0f;
  gSystemData.mVitalRefill = 1;
  gSystemData.mVitalRefillRunning = 0;
  // 400 -> 400 + 150 + 4 = 554 -> 554 + 111.5 + 4 = 669.5 -> 669.5 + 82.625 + 4 = 756.125.
  const float expected[] = {554.0f, 669.5f, 756.125f};
  for (float v : expected) {
    kesrin_->RefillVitality();
    EXPECT_FLOAT_EQ(kesrin_->mDamageResult.hp, v);
    EXPECT_EQ(gSystemData.mVitalRefillRunning, 1) << "it keeps running above half";
  }
  for (int frame = 0; frame < 40 && gSystemData.mVitalRefillRunning != 0; ++frame) kesrin_->RefillVitality();
  EXPECT_EQ(kesrin_->mDamageResult.hp, 1000.0f) << "set to the maximum, never beyond";
  EXPECT_EQ(gSystemData.mVitalRefillRunning, 0);

  // A loss that leaves half or more waits for the half mark.
  for (float v : {999.0f, 500.0f}) {
    kesrin_->mDamageResult.hp = v;
    kesrin_->RefillVitality();
    EXPECT_EQ(kesrin_->mDamageResult.hp, v);
    EXPECT_EQ(gSystemData.mVitalRefillRunning, 0);
  }
  // A running refill goes on once the switch is off; with the switch off nothing starts it.
  kesrin_->mDamageResult.hp = 100.0f;
  kesrin_->RefillVitality();
  gSystemData.mVitalRefill = 0;
  kesrin_->RefillVitality();
  EXPECT_GT(kesrin_->mDamageResult.hp, 100.0f + 225.0f + 4.0f);
  for (int frame = 0; frame < 40; ++frame) kesrin_->RefillVitality();
  EXPECT_EQ(gSystemData.mVitalRefillRunning, 0);
  kesrin_->mDamageResult.hp = 100.0f;
  kesrin_->RefillVitality();
  EXPECT_EQ(kesrin_->mDamageResult.hp, 100.0f) << "switch off";
}

// A vitality that became full by other means while the refill ran ends the refill, so that a
// later small loss is not refilled.
TEST_F(NewKesrinTest, AVitalityFilledOtherwiseEndsTheRunningRefill) {
  kesrin_->mStatusBlock.calc.hp = 1000.0f;
  kesrin_->mDamageResult.hp = 1000.0f;
  gSystemData.mVitalRefill = 1;
  gSystemData.mVitalRefillRunning = 1;
  kesrin_->RefillVitality();
  EXPECT_EQ(gSystemData.mVitalRefillRunning, 0);
  kesrin_->mDamageResult.hp = 900.0f;
  kesrin_->RefillVitality();
  EXPECT_EQ(kesrin_->mDamageResult.hp, 900.0f);
}


// The restart of the sword taunt's loop (which clears the motion's trigger bytes) keeps the blade's
// pose byte and its saved copy: the sword sees no pose change through the loop.
TEST_F(NewKesrinTest, TheSwordTauntsLoopSavesTheBladePoseSoTheSwordSeesNoChange) {
  BindTables();
  StartTaunt(SwordRecord());
  kesrin_->Taunt();
  ASSERT_EQ(kesrin_->mActStep, 2);
  for (int frame = 0; frame < 20 && kesrin_->mWorkFlag[2] == 0; ++frame) {
    kesrin_->mTrigger1Value = 22;
    kesrin_->mPrevTrigger1Value = 1;
    kesrin_->Taunt();
  }
  ASSERT_EQ(kesrin_->mWorkFlag[2], 1) << "looping";
  EXPECT_EQ(kesrin_->mTrigger1Value, 22);
  EXPECT_EQ(kesrin_->mPrevTrigger1Value, 22);
}

}  // namespace
}  // namespace fake
