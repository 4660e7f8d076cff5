/*
 * Checks how a player changes form. SetFormRequest turns the character, weapon and costume into a
 * requested form and a transform kind, and ApplyForm, called directly or reached through
 * ReapplyActionMotion, makes that request the current form. The transformed flag has to be set
 * before a request to turn on is made, and cleared before one to turn off, or the request has no
 * effect. Further tests cover what goes with a form: status block, collision scale, damage rate,
 * effect bits and hover steering. Most tests write the player's fields directly, while the split
 * and costume tests drive a player set up by their own fixtures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CPlayer.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"
#include "tests/support/StepRecorder.h"

namespace {

class CPlayerFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These two bit sets are global, so they are cleared before and after each test to keep raised
    // numbers from leaking into the next one.
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
    data_.Give(&player_);
    player_.mStatusBlock.calc = SDamageCalcParam{1000.0f, 500.0f, 300.0f};
    // The character's status blocks: every one with the gauge maxima 500 and 300.
    for (SPlayerStatusBlock& b : blocks_) b.calc = SDamageCalcParam{0.0f, 500.0f, 300.0f};
    // The player reads the fixture's own array through this pointer, so a test can edit blocks_
    // later and the next ApplyForm sees the new maxima.
    player_.mpStatusBlocks = reinterpret_cast<const uint8_t*>(blocks_);
    player_.mStatusBlockCount = 20;
    player_.mDamageResult.gauge1 = 10.0f;
    player_.mDamageResult.gauge2 = 20.0f;
    player_.mWeaponId[0] = 2;
    player_.mWeaponId[1] = 4;
  }
  void TearDown() override {
    gEfcPubStop.Clear();
    gEfcPubRemoval.Clear();
  }

  // The room must stay declared before player_, because members are initialised in declaration
  // order and the reference is bound to the room's player.
  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  fake::PlayerData data_;
  SPlayerStatusBlock blocks_[20]{};
};

// For characters 0 and 1 the form is the melee slot plus 1 and the kind is the weapon held there:
// slot 1 with weapon 4 gives form 2, kind 4. A special costume overrides both, and character 3
// goes by its weapon form instead of the slot.
TEST_F(CPlayerFormTest, TheFormRequestFollowsTheCharacterSlotAndCostume) {
  struct Case {
    const char* name;
    int type;
    int slot;
    int weaponForm;
    uint8_t special;
    uint8_t split;
    int form;
    int kind;
  } cases[] = {
      {"type 0, slot 0 holds weapon 2", 0, 0, 0, 0, 0, 1, 2},
      {"type 0, slot 1 holds weapon 4", 0, 1, 0, 0, 0, 2, 4},
      {"type 0 in a special costume: its one form", 0, 1, 0, 1, 0, 1, 5},
      {"the split player takes form 1", 0, 1, 0, 0, 1, 1, 4},
      {"type 1 by its weapon: 4", 1, 1, 0, 0, 0, 2, 4},
      {"type 3, weapon set 0", 3, 0, 0, 0, 0, 1, 0},
      {"type 3, weapon set 1", 3, 0, 1, 0, 0, 2, 4},
      {"type 3, weapon set 2", 3, 0, 2, 0, 0, 1, 0},
      {"type 3 in the special costume", 3, 0, 1, 1, 0, 1, 6},
  };
  // The split rows ask the first character's double, as the player factory makes it.
  test::SplitPlayer split;
  ASSERT_NE(split.get(), nullptr);
  // He takes the room's equipment record, as the room's set-up gives a second player: weapon 4
  // in melee slot 1.
  SPlayerStatus equipment{};
  std::fill(std::begin(equipment.weaponId), std::end(equipment.weaponId), uint8_t{255});
  equipment.weaponId[0] = 2;
  equipment.weaponId[1] = 4;
  split.get()->SetStatus(&equipment);
  // Confirms that the weapon arrived, so a wrong kind in the split row can be blamed on the
  // request and not on the set-up.
  ASSERT_EQ(split.get()->mWeaponId[1], 4);
  for (const Case& c : cases) {
    CPlayer& player = c.split != 0 ? *split.get() : player_;
    ASSERT_EQ(player.IsSplitPlayer(), c.split != 0) << c.name;
    player.mId = static_cast<uint8_t>(c.type);
    player.mMeleeSlot = c.slot;
    player.mWeaponForm = c.weaponForm;
    player.mCostumeSpecial = c.special;
    player.mTransformedFlag = 1;
    // Starts at 1 so that the 0 expected below proves the request cleared it.
    player.mHoverRequest = 1;
    // Cleared for each row, since neighbouring rows can expect the same form and a leftover value
    // would pass. The kind is not cleared, but successive rows on player_ expect different kinds.
    player.mFormKind = player.mReqForm = 0;
    EXPECT_EQ(player.SetFormRequest(1), 1) << c.name;
    EXPECT_EQ(player.mFormKind, c.form) << c.name;
    EXPECT_EQ(player.mReqForm, c.form) << c.name;
    EXPECT_EQ(player.mTransformKind, c.kind) << c.name;
    EXPECT_EQ(player.mHoverRequest, 0) << c.name;
  }

  // Off clears the request only when nothing holds the form.
  player_.mId = 0;
  player_.mTransformedFlag = 0;
  player_.SetFormRequest(0);
  EXPECT_EQ(player_.mFormKind, 0);
  EXPECT_EQ(player_.mReqForm, 0);
  player_.SetFormRequest(1);
  EXPECT_EQ(player_.mFormKind, 0) << "nothing to transform into";

  // A weapon that cannot transform, and a character without forms, are reported.
  AssertRecorder asserts;
  player_.mTransformedFlag = 1;
  // A marker value that neither failing request should overwrite.
  player_.mTransformKind = 3;
  player_.mWeaponId[0] = 7;
  player_.mMeleeSlot = 0;
  // The last table row left the special costume on, which would pick kind 5 for character 0
  // without looking at weapon 7.
  player_.mCostumeSpecial = 0;
  player_.SetFormRequest(1);
  player_.mId = 2;
  player_.SetFormRequest(1);
  ASSERT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(asserts.reports[0].line, 5438);
  EXPECT_EQ(asserts.reports[1].line, 5462);
  EXPECT_EQ(asserts.reports[1].file, "game/CPlayerMove");
  EXPECT_EQ(player_.mTransformKind, 3) << "the kind is kept";
}

// Adds nothing to its base, but gives the split test a suite name of its own.
class CPlayerSplitFormTest : public fake::SplittingTavreRoom {};

TEST_F(CPlayerSplitFormTest, TheSplitHoldsItsFormAgainstARequestOff) {
  ASSERT_EQ(tavre_->mFormKind, 0);
  StartSplit();
  // With the flag clear, the transformed state cannot be what holds the form, so the refusal below
  // comes from the split itself.
  ASSERT_EQ(tavre_->mTransformedFlag, 0);
  EXPECT_EQ(tavre_->mFormKind, 1) << "the split's start requests the form of melee slot 0";
  tavre_->SetFormRequest(0);
  EXPECT_EQ(tavre_->mFormKind, 1) << "the split keeps the form";
  EXPECT_EQ(tavre_->mReqForm, 1);
  tavre_->EndSplit(0);
  EXPECT_EQ(tavre_->mFormKind, 0);
  EXPECT_EQ(tavre_->mReqForm, 0);
}

// The first character in a costume with a form of its own, made by the player factory with two
// melee weapons and the second in hand.
class CPlayerCostumeFormTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    Mount();
    SPlayerStatus status = TavreStatus();
    status.weaponId[1] = 2;
    // Slot 1 would normally lead to form 2, so a result of form 1 can come only from the costume.
    status.meleeSlot = 1;
    status.costume = 3;
    status.costumeExtra = 1;
    status.dtGauge = status.dtGaugeMax = 10000.0f;
    MakeTavre(status);
  }
};

TEST_F(CPlayerCostumeFormTest, TheCostumeTransformsIntoItsOneFormWhicheverSlotIsInHand) {
  ASSERT_EQ(tavre_->mMeleeSlot, 1);
  ASSERT_EQ(tavre_->mFormWeaponKind[1], 5) << "the costume form is built as form 1";
  // The check answers false while L1 is down and true on the call after it is released, so both
  // calls are needed, in this order.
  Pad(PAD_L1);
  EXPECT_FALSE(tavre_->CheckDreadfire());
  Pad(0);
  ASSERT_TRUE(tavre_->CheckDreadfire());
  EXPECT_EQ(tavre_->mTransformedFlag, 1);
  EXPECT_EQ(tavre_->mTransformKind, 5);
  EXPECT_EQ(tavre_->mFormKind, 1);
  EXPECT_EQ(tavre_->mCurForm, 1);
  EXPECT_EQ(tavre_->GetFormWeaponKind(), 5);
}

// ApplyForm returns 1 when the form changes and 0 when it stays. Entering form 1 lifts the gauges
// from 10 and 20 to the block's maxima of 500 and 300.
TEST_F(CPlayerFormTest, ASwitchFillsBothDamageGaugesAndAReturnOnlyClampsThem) {
  player_.mTransformedFlag = 1;
  player_.SetFormRequest(1);
  StepRecorder steps;
  EXPECT_EQ(player_.ApplyForm(0, 0, 0), 1);
  EXPECT_EQ(player_.mCurForm, 1);
  EXPECT_EQ(player_.mFormChanged, 1);
  EXPECT_EQ(player_.mDamageResult.gauge1, 500.0f);
  EXPECT_EQ(player_.mDamageResult.gauge2, 300.0f);
  EXPECT_EQ(player_.mStatusIndex, 3) << "transformed form kind 2, plus 1";
  EXPECT_FLOAT_EQ(player_.mCollision.mScale, 1.03f);
  EXPECT_NE(std::find(steps.steps.begin(), steps.steps.end(), "UpdateAttachments"), steps.steps.end());

  // Requesting the current form again changes nothing.
  steps.steps.clear();
  player_.mFormChanged = 0;
  // Set low so that an unwanted refill to 500 would show.
  player_.mDamageResult.gauge1 = 1.0f;
  EXPECT_EQ(player_.ApplyForm(0, 0, 0), 0);
  EXPECT_EQ(player_.mDamageResult.gauge1, 1.0f);
  EXPECT_EQ(player_.mFormChanged, 0);
  EXPECT_TRUE(steps.steps.empty());

  // Back to form 0 with lower maxima: clamped, never raised.
  player_.mDamageResult.gauge1 = 500.0f;
  player_.mDamageResult.gauge2 = 20.0f;
  // Block 0 serves form 0. Gauge 1 at 500 is over the new maximum and drops to 100, while gauge 2
  // at 20 is under 300 and stays.
  blocks_[0].calc.gauge1Max = 100.0f;
  player_.mTransformedFlag = 0;
  player_.SetFormRequest(0);
  player_.ApplyForm(0, 0, 0);
  EXPECT_EQ(player_.mCurForm, 0);
  EXPECT_EQ(player_.mDamageResult.gauge1, 100.0f);
  EXPECT_EQ(player_.mDamageResult.gauge2, 20.0f);
  EXPECT_EQ(player_.mStatusIndex, 0);
  EXPECT_FLOAT_EQ(player_.mCollision.mScale, 1.0f);

  // Character 0 in motion (6, 25) or (6, 26) keeps its form; character 3's special costume is larger.
  player_.mTransformedFlag = 1;
  // The motion id carries the first number in its high byte, so (6, 25) is 6 * 256 + 25 = 1561.
  for (const uint16_t motion : {6 << 8 | 25, 6 << 8 | 26}) {
    player_.mMainMotionId = motion;
    player_.SetFormRequest(1);
    EXPECT_EQ(player_.ApplyForm(0, 0, 0), 0);
    EXPECT_EQ(player_.mCurForm, 0) << motion;
  }
  // The motion is still (6, 26) here, so the switch below also shows that this hold does not apply
  // to character 3.
  player_.mId = 3;
  player_.mCostumeSpecial = 1;
  player_.SetFormRequest(1);
  EXPECT_EQ(player_.ApplyForm(0, 0, 0), 1);
  EXPECT_FLOAT_EQ(player_.mCollision.mScale, 1.08f);
}

TEST_F(CPlayerFormTest, TransformationEndsRaiseStopBitsAndTheRemovalRaisesRemovalBits) {
  struct Case {
    int type;
    std::vector<int> numbers;
  } cases[] = {{0, {32, 33, 34, 35, 36, 66, 67, 68, 69, 70}}, {1, {38, 72, 169, 170}}, {3, {38, 72, 169, 170}}};
  for (const Case& c : cases) {
    player_.mId = static_cast<uint8_t>(c.type);
    for (const int kind : {0, 2, 4}) {
      // Kinds 0 and 2 raise the same numbers, so bits left from one would hide a number missing
      // from the other.
      gEfcPubStop.Clear();
      gEfcPubRemoval.Clear();
      player_.TransformEffect(kind);
      const SEfcPubRequest& raised = kind == 4 ? gEfcPubRemoval : gEfcPubStop;
      const SEfcPubRequest& other = kind == 4 ? gEfcPubStop : gEfcPubRemoval;
      int count = 0;
      // The total together with the per-number checks pins the exact set: an extra bit below 180
      // breaks the count, a missing one breaks its own check.
      for (int n = 0; n < 180; ++n) count += raised.IsRaised(n);
      EXPECT_EQ(count, static_cast<int>(c.numbers.size())) << c.type << " " << kind;
      for (const int n : c.numbers) {
        EXPECT_TRUE(raised.IsRaised(n)) << c.type << " " << kind << " " << n;
        EXPECT_FALSE(other.IsRaised(n));
      }
    }
  }
  AssertRecorder asserts;
  // Character 1 with transform kind 2 is reported for effects 1 and 3, and character 2 for effect
  // 2, in the order of the calls.
  player_.mId = 1;
  player_.mTransformKind = 2;
  player_.TransformEffect(1);
  player_.TransformEffect(3);
  player_.mId = 2;
  player_.TransformEffect(2);
  ASSERT_EQ(asserts.Count(), 3u);
  EXPECT_EQ(asserts.reports[0].line, 5066);
  EXPECT_EQ(asserts.reports[1].line, 5151);
  EXPECT_EQ(asserts.reports[2].line, 5108);
}

TEST_F(CPlayerFormTest, TheDamageRateFollowsTheTransformedFormKind) {
  const float rates[7] = {1.1f, 1.05f, 1.1f, 1.05f, 1.2f, 1.1f, 1.0f};
  player_.mTransformedFlag = 1;
  for (int kind = 0; kind < 7; ++kind) {
    player_.mTransformKind = kind;
    EXPECT_FLOAT_EQ(player_.CalcDamageRate(), rates[kind]) << kind;
    EXPECT_FLOAT_EQ(player_.mDamageRate, rates[kind]);
  }
  // The loop left the stored kind at 6, whose rate is 1.0, yet 1.2 is expected in the ordinary
  // costume: character 3's rate follows the costume, whatever the weapon form.
  player_.mId = 3;
  for (int set = 0; set < 3; ++set) {
    player_.mWeaponForm = set;
    player_.mCostumeSpecial = 0;
    EXPECT_FLOAT_EQ(player_.CalcDamageRate(), 1.2f) << set;
    player_.mCostumeSpecial = 1;
    EXPECT_FLOAT_EQ(player_.CalcDamageRate(), 1.0f) << set;
  }
  // Whatever the form, 1.0 when the transformed flag is clear.
  player_.mTransformedFlag = 0;
  player_.mCurForm = 2;
  // In the ordinary costume a set flag would give 1.2, so the 1.0 below can be due only to the
  // cleared flag.
  player_.mCostumeSpecial = 0;
  EXPECT_FLOAT_EQ(player_.CalcDamageRate(), 1.0f);
}

TEST_F(CPlayerFormTest, AFormChangeRestartsTheActionOrPosesTheTransformation) {
  player_.mTransformedFlag = 1;
  player_.SetFormRequest(1);
  player_.SetAction(eActJump);
  EXPECT_FALSE(player_.ReapplyActionMotion(false)) << "only some actions follow a form change";
  EXPECT_EQ(player_.mCurForm, 0);

  player_.mStateFlags = PL_STATE_GROUND;
  player_.SetAction(eActNeutral);
  // Written again after SetAction, so the player counts as grounded whatever starting the action
  // did to the flags. The form request refused during the jump is still pending and is taken up
  // now.
  player_.mStateFlags = PL_STATE_GROUND;
  EXPECT_TRUE(player_.ReapplyActionMotion(false));
  EXPECT_EQ(player_.mCurForm, 1);
  EXPECT_EQ(player_.mAction, eActTransform) << "standing: the transformation pose";

  player_.mTransformedFlag = 0;
  player_.SetFormRequest(0);
  player_.SetAction(eActNeutral);
  EXPECT_TRUE(player_.ReapplyActionMotion(true));
  EXPECT_EQ(player_.mCurForm, 0);
  EXPECT_EQ(player_.mAction, eActNeutral) << "with the flag the motion restarts in place";
}

// HoverSteer answers 0 while nothing changes, 1 on the call that enters fast travel and 2 on the
// call that leaves it.
TEST_F(CPlayerFormTest, HoverSteeringEntersFastTravelAfterTheRunUpAndLeavesItOnAWalkTilt) {
  // The movement row while a form kind is requested: walk 4, run 12, acceleration time 4, run-up 3.
  data_.Move(1, {4.0f, 12.0f, 0.0f, 0.0f, 4.0f, 3.0f}, 0).Give(&player_);
  player_.mFormKind = 1;
  player_.mYaw = 0;
  player_.mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  player_.mCameraYaw = 0;
  player_.mInput.mStickPower[1] = 0;
  EXPECT_EQ(player_.HoverSteer(2), 0) << "no stick, no steering";

  player_.mInput.mStickAngle[1] = 0x8000;  // toward yaw 0
  player_.mInput.mStickPower[1] = 127;
  // Equal to the row's run-up of 3, so two full-tilt calls answer 0 and the third answers 1. The
  // acceleration is then (12 - 4) / 4 = 2.
  player_.mHoverTimer = 3.0f;
  std::vector<int> answers;
  for (int frame = 0; frame < 3; ++frame) answers.push_back(player_.HoverSteer(2));
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(player_.mHoverFast, 1);
  EXPECT_FLOAT_EQ(player_.mGroundAccel, 2.0f) << "(run - walk) over the acceleration time";
  EXPECT_EQ(player_.Velocity().y, 0.0f);
  EXPECT_GT(player_.mPos.z, 0.0f) << "moved along the stick";

  player_.mInput.mStickPower[1] = 80;  // a walk tilt
  EXPECT_EQ(player_.HoverSteer(2), 2);
  EXPECT_EQ(player_.mHoverFast, 0);
  // Speed drops straight to the row's walk value in the same call.
  EXPECT_EQ(player_.mGroundSpeed, 4.0f);
}

}  // namespace
