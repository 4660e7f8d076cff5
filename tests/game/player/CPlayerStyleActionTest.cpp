#include <gtest/gtest.h>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDataIndex.h"
#include "low/CriAdx.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/PlayerPad.h"
#include "rigs/EffectEnv.h"
#include "rigs/GameHeaps.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/StatusRecord.h"

namespace {

class CPlayerStyleActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEfcPubStop.Clear();
    // Charge display: 400 a frame up to 4000, then 100 a frame.
    data_.Status(PL_PARAM_CHARGE_RATE_A, 10.0f).Status(PL_PARAM_CHARGE_RATE_B, 10.0f);
    data_.Status(PL_PARAM_TRANSFORM_COOLDOWN, 120.0f).Status(PL_PARAM_SWITCH_COOLDOWN, 15.0f);
    data_.Status(PL_PARAM_FORM_SWITCH_COOLDOWN, 12.0f).Status(PL_PARAM_SPLIT_COOLDOWN, 90.0f);
    data_.Status(PL_PARAM_TIME_CONTROL_COOLDOWN, 80.0f);
    data_.Give(&player_);
    player_.mCostumeExtra = 1;
    player_.mWeaponId[0] = 0;
    player_.mWeaponId[1] = 2;
    player_.mAction = eActNeutral;
    test::SettlePad(pad_);
  }
  void TearDown() override {
    gEfcPubStop.Clear();
    // The works a test made (the effects, and the shells a transformation starts) end with it.
    rigs::EffectEnv::EndAllWorks();
  }

  // One frame of pad words: the buttons held, the pad read and the player's input step.
  void Pad(uint16_t held) { test::PadFrame(pad_, player_, held); }

  rigs::ScriptedPad pad_;
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
};

TEST_F(CPlayerStyleActionTest, ReleasingL1TransformsFromThreeUnitsAndPaysTheCommittedOnes) {
  struct Case {
    const char* name;
    float gauge;
    int heldFrames;
    bool transforms;
    float gaugeAfter;
  } cases[] = {
      {"2999 is not enough", 2999.0f, 1, false, 2999.0f},
      {"a tap at 3000 costs nothing", 3000.0f, 1, true, 3000.0f},
      {"a long hold at 5000 commits two units", 5000.0f, 40, true, 3000.0f},
  };
  for (const Case& c : cases) {
    player_.mTransformedFlag = 0;
    player_.mTransformCooldown = 0.0f;
    player_.mDtGauge = c.gauge;
    player_.mFormKind = 0;
    Pad(0);
    for (int i = 0; i < c.heldFrames; ++i) {
      Pad(PAD_L1);
      EXPECT_FALSE(player_.CheckDreadfire()) << c.name;
    }
    Pad(0);
    EXPECT_EQ(player_.CheckDreadfire(), c.transforms) << c.name;
    EXPECT_EQ(player_.mTransformedFlag, c.transforms ? 1 : 0) << c.name;
    EXPECT_EQ(player_.mDtGauge, c.gaugeAfter) << c.name;
    EXPECT_EQ(player_.mDtChargeDisplay, 0.0f) << c.name;
    if (c.transforms) {
      EXPECT_EQ(player_.mTransformCooldown, 120.0f);
      EXPECT_NE(player_.mFormKind, 0) << "the form is requested";
      EXPECT_EQ(player_.mTransformToggled, 1);
    }
  }

  // Released again: the transformation ends, its auras are asked to stop, the cooldown runs.
  player_.mTransformCooldown = 0.0f;
  Pad(PAD_L1);
  player_.CheckDreadfire();
  Pad(0);
  EXPECT_TRUE(player_.CheckDreadfire());
  EXPECT_EQ(player_.mTransformedFlag, 0);
  EXPECT_EQ(player_.mFormKind, 0);
  EXPECT_TRUE(gEfcPubStop.IsRaised(32));
  EXPECT_EQ(player_.mTransformCooldown, 120.0f);

  // Nothing while the cooldown runs, without the may-transform byte, or for character 2.
  player_.mDtGauge = 9000.0f;
  Pad(PAD_L1);
  player_.CheckDreadfire();
  Pad(0);
  EXPECT_FALSE(player_.CheckDreadfire());
  player_.mTransformCooldown = 0.0f;
  player_.mCostumeExtra = 0;
  Pad(PAD_L1);
  player_.CheckDreadfire();
  Pad(0);
  EXPECT_FALSE(player_.CheckDreadfire());
  EXPECT_EQ(player_.mTransformedFlag, 0);
}

TEST_F(CPlayerStyleActionTest, TheChargeDisplayStepsThroughItsStatesAndCommitsUnits) {
  player_.mDtGauge = 5000.0f;
  std::vector<int> states;
  std::vector<int> units;
  for (int i = 0; i < 20; ++i) {
    Pad(PAD_L1);
    player_.CheckDreadfire();
    states.push_back(player_.mDtChargeState);
    units.push_back(player_.mDtChargeUnits);
  }
  // 400 a frame: state 1 once above 4000 (frame 11); then 100 a frame: state 2 once above the
  // gauge (frame 21 would be 5000 exactly, so the 20th frame is still state 1).
  EXPECT_EQ(states[9], 0);
  EXPECT_EQ(states[10], 1);
  EXPECT_EQ(units[10], 1) << "4400: one unit over three";
  EXPECT_LE(player_.mDtChargeDisplay, 5000.0f);
  for (int i = 0; i < 3; ++i) {
    Pad(PAD_L1);
    player_.CheckDreadfire();
  }
  EXPECT_EQ(player_.mDtChargeState, 2);
  EXPECT_EQ(player_.mDtChargeDisplay, 5000.0f) << "never above the gauge";
  EXPECT_EQ(player_.mDtChargeUnits, 2);
}

// The first character in the splitting style with a full gauge, who may transform; his charge
// display runs 400 a frame up to 4000.
class CPlayerSplitChargeTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    Mount(CPlKesrin::kEntry11Size, {{PL_PARAM_CHARGE_RATE_A, 10.0f}, {PL_PARAM_CHARGE_RATE_B, 10.0f}});
    SPlayerStatus status = SplittingStatus();
    status.costumeExtra = 1;
    MakeTavre(status);
  }
};

TEST_F(CPlayerSplitChargeTest, WhileTheSplitIsActiveNothingIsCommittedAndNothingToggles) {
  for (int i = 0; i < 12; ++i) {
    Pad(PAD_L1);
    tavre_->CheckDreadfire();
  }
  ASSERT_EQ(tavre_->mDtChargeUnits, 1) << "4500 after eleven frames to 4400 and one of 100: one unit over three";
  StartSplit(PAD_L1);
  Pad(PAD_L1);
  EXPECT_FALSE(tavre_->CheckDreadfire());
  EXPECT_EQ(tavre_->mDtChargeUnits, 0);
  Pad(0);
  EXPECT_FALSE(tavre_->CheckDreadfire()) << "the release toggles nothing";
  EXPECT_EQ(tavre_->mDtChargeUnits, 0);
  EXPECT_EQ(tavre_->mTransformedFlag, 0);
  EXPECT_EQ(tavre_->mDtGauge, 10000.0f);
}

TEST_F(CPlayerStyleActionTest, MeleeAndGunSwitching) {
  struct Case {
    const char* name;
    int8_t weapons[5];
    int melee;
    int gun;
    uint16_t press;
    int meleeAfter;
    int gunAfter;
  } cases[] = {
      {"R2: the other melee slot", {0, 2, 5, 6, -1}, 0, 2, PAD_R2, 1, 2},
      {"R2: an empty other slot", {0, -1, 5, 6, -1}, 0, 2, PAD_R2, 0, 2},
      {"R2: the same weapon twice", {3, 3, 5, 6, -1}, 0, 2, PAD_R2, 0, 2},
      {"L2: slot 3 after 2", {0, 2, 5, 6, -1}, 0, 2, PAD_L2, 0, 3},
      {"L2: slot 2 after 3", {0, 2, 5, 6, -1}, 0, 3, PAD_L2, 0, 2},
      {"L2: one gun in slots 2 and 3", {0, 2, 5, -1, 7}, 0, 2, PAD_L2, 0, 2},
      {"L2: slot 4 is never chosen", {0, 2, -1, 6, 7}, 0, 3, PAD_L2, 0, 3},
  };
  for (const Case& c : cases) {
    std::copy(c.weapons, c.weapons + 5, player_.mWeaponId);
    player_.mMeleeSlot = c.melee;
    player_.mGunSlot = c.gun;
    player_.mSwitchCooldown[0] = player_.mSwitchCooldown[1] = 0.0f;
    Pad(0);
    Pad(c.press);
    player_.CheckWeaponChange();
    EXPECT_EQ(player_.mMeleeSlot, c.meleeAfter) << c.name;
    EXPECT_EQ(player_.mGunSlot, c.gunAfter) << c.name;
    EXPECT_EQ(player_.mSwitchCooldown[c.press == PAD_R2 ? 0 : 1], 15.0f) << c.name;
  }
  // The cooldown blocks a second press; a transformed player takes the new weapon's form.
  player_.mWeaponId[0] = 0;
  player_.mWeaponId[1] = 2;
  player_.mMeleeSlot = 0;
  player_.mSwitchCooldown[0] = 3.0f;
  Pad(0);
  Pad(PAD_R2);
  player_.CheckWeaponChange();
  EXPECT_EQ(player_.mMeleeSlot, 0);
  player_.mSwitchCooldown[0] = 0.0f;
  player_.mTransformedFlag = 1;
  player_.CheckWeaponChange();
  EXPECT_EQ(player_.mMeleeSlot, 1);
  EXPECT_EQ(player_.mFormKind, 2);
  EXPECT_EQ(player_.mTransformKind, 2);

  // Character 3 turns its weapon form.
  struct FormCase {
    int form;
    uint16_t press;
    uint8_t special;
    int after;
  } forms[] = {{0, PAD_R2, 0, 1}, {1, PAD_R2, 0, 2}, {1, PAD_R2, 1, 0}, {2, PAD_R2, 0, 0},
               {0, PAD_L2, 0, 2}, {0, PAD_L2, 1, 1}, {1, PAD_L2, 0, 0}, {2, PAD_L2, 0, 1}};
  player_.mId = 3;
  player_.mTransformedFlag = 0;
  player_.mFormKind = 1;
  for (const FormCase& f : forms) {
    player_.mWeaponForm = player_.mWeaponFormPending = f.form;
    player_.mWeaponFormChanged = 0;
    player_.mCostumeSpecial = f.special;
    player_.mSwitchCooldown[0] = player_.mSwitchCooldown[1] = 0.0f;
    Pad(0);
    Pad(f.press);
    EXPECT_TRUE(player_.CheckWeaponChangeType3());
    EXPECT_EQ(player_.mWeaponForm, f.after) << f.form << " " << f.press << " " << int(f.special);
    EXPECT_EQ(player_.mWeaponFormPending, f.after) << "the switch's choice is kept";
    EXPECT_EQ(player_.mWeaponFormChanged, 1) << "the player's own choice";
    EXPECT_EQ(player_.mSwitchCooldown[0], 12.0f);
    EXPECT_EQ(player_.mSwitchCooldown[1], 12.0f);
  }
  // While a thrown blade has moved the requested mode on (to the sword) and the blade is still
  // the mode in effect, the button steps on from the requested one.
  player_.mWeaponForm = 2;
  player_.mWeaponFormPending = 0;
  player_.mCostumeSpecial = 0;
  player_.mSwitchCooldown[0] = player_.mSwitchCooldown[1] = 0.0f;
  Pad(0);
  Pad(PAD_R2);
  EXPECT_TRUE(player_.CheckWeaponChangeType3());
  EXPECT_EQ(player_.mWeaponFormPending, 1);
}

// The first character in the splitting style, his double made by his set-up. His data: a split
// cooldown of 90, a transformation timer of 20 frames and a transformed form that costs no gauge.
class CPlayerSplitStyleTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    Mount(CPlKesrin::kEntry11Size, {{PL_PARAM_SPLIT_COOLDOWN, 90.0f}, {PL_PARAM_TRANSFORM_COOLDOWN, 20.0f}, {94, 0.0f}});
  }
};

TEST_F(CPlayerSplitStyleTest, TheDoubleStyleSplitsOffAPlayerButNotOnTheToggleFrame) {
  // A second melee weapon (id 2) in slot 1, in hand; he may transform.
  SPlayerStatus status = TavreStatus(5);
  status.weaponId[1] = 2;
  status.meleeSlot = 1;
  status.costumeExtra = 1;
  MakeTavre(status);
  CPlayer* const split = tavre_->mSplitPlayer.Get();
  ASSERT_NE(split, nullptr);
  tavre_->mDtGauge = 5000.0f;
  // He runs: a change of form keeps the run going.
  pad_.LeftStick(0, -127);
  for (int i = 0; i < 30 && tavre_->mAction != eActRun; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActRun);

  // The frame the transformation toggled refuses the split.
  Pad(PAD_L1 | PAD_R1);
  tavre_->CheckDreadfire();
  Pad(PAD_R1 | PAD_CIRCLE);
  ASSERT_TRUE(tavre_->CheckDreadfire());
  EXPECT_FALSE(tavre_->CheckStyleAction());
  EXPECT_EQ(tavre_->mStyleReady, 0);
  EXPECT_EQ(tavre_->mSplitHold, 0);

  // The next frames (buttons let go) clear the toggle and run the transformation timer down; then
  // the split starts.
  Pad(0);
  for (int i = 0; i < 60 && tavre_->mTransformCooldown > 0.0f; ++i) Frame();
  ASSERT_EQ(tavre_->mTransformCooldown, 0.0f);
  ASSERT_EQ(tavre_->mAction, eActRun);
  ASSERT_EQ(tavre_->mTransformedFlag, 1);
  tavre_->mYaw = 0x4000;  // facing +x
  const FVECTOR at = tavre_->mPos;
  Pad(PAD_R1);
  Pad(PAD_R1 | PAD_CIRCLE);
  AssertRecorder asserts;
  EXPECT_TRUE(tavre_->CheckStyleAction());
  EXPECT_FALSE(asserts.Saw("mIsStarted == true")) << "the set-up started the key buffer";
  EXPECT_EQ(tavre_->mSplitHold, 1);
  EXPECT_EQ(split->mSplitHold, 1);
  EXPECT_EQ(tavre_->mStyleState, 1);
  EXPECT_EQ(tavre_->mStyleActionRequest, 3);
  EXPECT_EQ(tavre_->mStyleCooldown, 90.0f);
  EXPECT_EQ(split->mAction, eActSplit);
  EXPECT_NEAR(split->mPos.x, at.x - 30.0f, 1e-3f) << "30 behind the main player";
  EXPECT_NEAR(split->mPos.z, at.z, 1e-3f);
  EXPECT_EQ(split->mYaw, 0x4000);
  EXPECT_EQ(split->mMeleeSlot, 1);
  EXPECT_EQ(tavre_->mTransformedFlag, 0) << "the split ends the transformation";
  EXPECT_EQ(tavre_->mFormKind, 2) << "but keeps the form";

  // Key delay: L1 steps 0 -> 1 -> 2 -> 0; the split player does not.
  std::vector<int> levels;
  for (int i = 0; i < 3; ++i) {
    Pad(0);
    Pad(PAD_L1);
    tavre_->CheckKeyDelay();
    levels.push_back(tavre_->mKeyDelayLevel);
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 0}));
  // The split player gets the main player's L1 press only by replay, a frame later.
  Pad(0);
  Pad(PAD_L1);
  tavre_->SplitInputStep(false);
  Pad(0);
  tavre_->SplitInputStep(false);
  ASSERT_EQ(split->mInput.mPadTrg, PAD_L1);
  split->CheckKeyDelay();
  EXPECT_EQ(split->mKeyDelayLevel, 0);

  // Circle again recalls the split player; the recall ends the split.
  tavre_->mStyleCooldown = 0.0f;
  tavre_->mTransformCooldown = 0.0f;
  Pad(PAD_R1);
  Pad(PAD_R1 | PAD_CIRCLE);
  EXPECT_TRUE(tavre_->CheckStyleAction());
  EXPECT_EQ(tavre_->mStyleState, 2);
  tavre_->EndSplit(0);
  EXPECT_EQ(tavre_->mSplitHold, 0);
  EXPECT_EQ(split->mSplitHold, 0);
  EXPECT_EQ(split->mDrawMode, 0);
  EXPECT_EQ(tavre_->mFormKind, 0);
}

TEST_F(CPlayerStyleActionTest, TheTimeStyleFadesBothMusicStreamsOutAndBackIn) {
  test::ChangeStatus(player_, [](SPlayerStatus& record) {
    record.style = 4;
    record.dtGauge = 3000.0f;
  });
  Pad(PAD_CIRCLE);
  EXPECT_FALSE(player_.CheckStyleAction()) << "needs the lock-on button";
  EXPECT_EQ(player_.mStyleReady, 1);
  Pad(PAD_R1);
  Pad(PAD_R1 | PAD_CIRCLE);
  ASSERT_TRUE(player_.CheckStyleAction());
  EXPECT_EQ(player_.mTimeControlHold, 1);
  EXPECT_EQ(player_.mStyleActionRequest, 2);
  EXPECT_EQ(player_.mDrawMode, 2);
  EXPECT_EQ(player_.mAction, eActTimeControl) << "started standing";
  EXPECT_EQ(player_.mStyleCooldown, 80.0f);
  for (int channel = 0; channel < 2; ++channel) {
    CCriAdxFader fader = gCriAdx.GetStream(channel).GetFader(3);
    for (int frame = 0; frame < 5; ++frame) fader.Step();
    EXPECT_EQ(fader.GetCurrent(), 0) << "silent after 5 frames";
    EXPECT_TRUE(fader.IsDone());
  }
  // A second press (outside action 25) ends it: the music comes back over 5 frames.
  player_.mAction = eActNeutral;
  player_.mStyleCooldown = 0.0f;
  Pad(PAD_R1);
  Pad(PAD_R1 | PAD_CIRCLE);
  EXPECT_TRUE(player_.CheckStyleAction());
  EXPECT_EQ(player_.mTimeControlHold, 0);
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(3).GetMode(), CCriAdxFader::MODE_FADE_IN);
  // The ready byte follows the gauge.
  player_.mStyleCooldown = 0.0f;
  player_.CheckStyleAction();
  EXPECT_EQ(player_.mStyleReady, 1);
  player_.mDtGauge = 2999.0f;
  player_.CheckStyleAction();
  EXPECT_EQ(player_.mStyleReady, 0) << "cleared once the gauge is short";
  gCriAdx.GetStream(0).GetFader(3).Reset();
  gCriAdx.GetStream(1).GetFader(3).Reset();
}

TEST_F(CPlayerStyleActionTest, TheGuardStyleRequestsAGuardByLevel) {
  // In an attack (its attribute word does not open the guard) the guard waits for window slot 6,
  // which the attack motion's table opens: motion (3, 0) opens it, (3, 1) does not.
  ASSERT_TRUE(rigs::StartGameHeaps());
  formats::CharTableSpec spec = fake::PlayerTables::Spec(4, 2);
  spec.groups[3][0] = formats::CharProgram().Motion(0, 1).Triggers(1, {0x16, 0, 0, 0, 0}).End(fake::OWN, 1);
  fake::PlayerTables tables;
  tables.Bind(&player_, spec);
  struct Case {
    const char* name;
    int level;
    bool air;
    bool slot6;
    uint16_t held;
    int request;
  } cases[] = {
      {"level 0 on the ground, slot 6 open", 0, false, true, PAD_CIRCLE, 1},
      {"level 0 in the air", 0, true, true, PAD_CIRCLE, 0},
      {"level 1 in the air", 1, true, true, PAD_CIRCLE, 1},
      {"slot 6 closed", 1, false, false, PAD_CIRCLE, 0},
      {"Circle not held", 2, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    // The guard style at the case's level, as the status record hands it over.
    SPlayerStatus record{};
    player_.CopyStatusTo(&record);
    record.style = 3;
    record.styleLevel = c.level;
    player_.SetStatus(&record);
    if (c.air) {
      player_.SetActionJump(4, 0, 10.0f, -1.0f);
    } else {
      player_.SetActionNeutral(0);
    }
    player_.SetActionAttack(eActAttack, 0, 0);
    player_.SetMotion(3, c.slot6 ? 0 : 1);
    player_.UpdateMotion();
    ASSERT_EQ(player_.mSlotState[6], c.slot6 ? 2 : 0) << c.name;
    Pad(0);
    Pad(c.held);
    player_.CheckStyleAction();
    EXPECT_EQ(player_.mStyleActionRequest, c.request) << c.name;
    EXPECT_EQ(player_.mGuardPressTimer, c.held != 0 ? 0.0f : 99.0f) << c.name;
  }
}

}  // namespace
