// The player's damage reception and its guard.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/game/player/PlayerFixture.h"
#include "game/chara/kesrin/CPlKesrin.h"
#include "game/chara/newkesrin/CPlNewKesrin.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/chara/vexa/CPlVexa.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/core/CSystemData.h"
#include "game/player/SPlayerReactData.h"
#include "high/work/CWorkMove.h"
#include "high/work/CWorkRate.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/GameHeaps.h"
#include "tests/support/StepRecorder.h"
#include "rigs/EffectEnv.h"
#include "rigs/TestActor.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/GuardGauge.h"

namespace {

// A guard-style player of character type 0 at the origin facing +z, with full rates, and an enemy
// 100 ahead facing it.
class CPlayerDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);  // enemies hurt the player at rate 1.0
    player_.mpReactData = &data_;
    player_.mStatusBlock.calc = SDamageCalcParam{1000.0f, 100.0f, 100.0f};
    player_.mDamageResult.hp = 1000.0f;
    player_.mDamageResult.gauge1 = player_.mDamageResult.gauge2 = 100.0f;
    for (float& rate : player_.mDamageParam.rates.classRate) rate = 100.0f;
    player_.mDamageParam.rates.typeRate[0] = player_.mDamageParam.rates.typeRate[1] = 100.0f;
    Equip(3, 2);
    player_.mStateFlags = PL_STATE_GROUND;
    enemy_.mPos = FVECTOR{0.0f, 0.0f, 100.0f, 1.0f};
    enemy_.mVector[0].y = 3.14159265f;
    hit_.damage = 30.0f;
    hit_.gauge1Damage = hit_.gauge2Damage = 1.0f;
    hit_.playerReaction = 255;
    hit_.sparkDirection = -1;
    hit_.guardKind = 255;
    data_.justWindow[2] = 5.0f;
    data_.normalWindow[2] = 15.0f;
    data_.guardStageLimit[0] = 100.0f;
    data_.guardStageLimit[1] = 200.0f;
    data_.guardStageLimit[2] = 300.0f;
    data_.guardInvulTime = 12.0f;
  }
  void TearDown() override { gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0); }

  // The style and its level as the mission hands them over: in the player's status record.
  void Equip(int style, int level) {
    SPlayerStatus record{};
    player_.CopyStatusTo(&record);
    record.style = style;
    record.styleLevel = level;
    player_.SetStatus(&record);
  }

  rigs::Room room_;
  rigs::FakePlayer& player_ = *room_.player;
  rigs::Actor enemy_;
  SAttackStatus hit_{};
  SPlayerReactData data_{};
};

// The same player entered into a room with a floor and moved by his own move, frame by frame,
// with the buttons held on a scripted pad; every guard motion ends after 4 frames. The charged
// guard lasts 30 frames (status parameter 180) and never charges far enough to latch the guard
// (parameter 182).
class CPlayerGuardTest : public CPlayerDamageTest {
 protected:
  void SetUp() override {
    CPlayerDamageTest::SetUp();
    params_.Status(180, 30.0f).Status(182, 1000.0f).Give(&player_);
    tables_.Bind(&player_, EndingTables());
    test::SettlePad(pad_);
    ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
    Frame(0);
    Frame(0);
    ASSERT_EQ(player_.mAction, eActNeutral) << "entered";
  }
  void TearDown() override {
    rigs::EffectEnv::EndAllWorks();  // the guard's effects
    CPlayerDamageTest::TearDown();
  }
  static formats::CharTableSpec EndingTables() {
    formats::CharTableSpec spec = fake::PlayerTables::Spec(25, 36);
    for (formats::CharProgram& program : spec.groups[24]) {
      program = formats::CharProgram().Motion(0, 2).End(fake::OWN, 1);
    }
    return spec;
  }

  // One frame of his move with `held` on the pad.
  void Frame(uint16_t held) {
    test::HoldPadButtons(pad_, held);
    pad_.Frame();
    player_.Move();
  }
  bool Free() const {
    return player_.mAction == eActNeutral && (player_.GetStateFlags() & PL_STATE_GUARDING) == 0;
  }
  // Circle let go until he stands free again (and longer than a just guard's invulnerability),
  // then pressed and held through `frames` more frames of his move, so that a hit now finds the
  // guard-press timer at `frames`. Charged: pressed with the lock-on button and the stick pulled
  // back, the command of the charged guard. In the air: pressed during a jump.
  void Guard(int frames, bool charged = false, bool air = false) {
    for (int i = 0; i < 150 && (i < 16 || !Free()); ++i) Frame(0);
    ASSERT_TRUE(Free());
    if (air) player_.SetActionJump(4, 0, 10.0f, -0.5f);
    if (charged) pad_.LeftStick(0, 127);
    Frame(charged ? PAD_R1 | PAD_CIRCLE : PAD_CIRCLE);
    pad_.LeftStick(0, 0);
    for (int i = 0; i < frames; ++i) Frame(PAD_CIRCLE);
    ASSERT_EQ(player_.mStyleActionRequest, 1) << "the guard is asked for";
    ASSERT_EQ(player_.mGuardKindArg, charged ? 1 : 0);
    ASSERT_EQ((player_.GetStateFlags() & PL_STATE_AIR) != 0, air);
  }

  bool heaps_ = rigs::StartGameHeaps();
  fake::PlayerData params_;
  fake::PlayerTables tables_;
  rigs::ScriptedPad pad_;
};

TEST_F(CPlayerDamageTest, AnUnguardedHitLowersTheVitalityAndCountsInTheMissionTotal) {
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 970.0f);
  EXPECT_FLOAT_EQ(room_.world.mDamageTotal, 30.0f);
  EXPECT_EQ(player_.mGuardOutcome, 6);
  // Dying (held): ignored entirely.
  player_.Die(&hit_, &enemy_);
  ASSERT_EQ(player_.mHoldFlag, 1);
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 970.0f);
  EXPECT_FLOAT_EQ(room_.world.mDamageTotal, 30.0f);
  // Revived at full vitality; not counted in the credits room.
  player_.ResetDamageState();
  ASSERT_EQ(player_.mHoldFlag, 0);
  ASSERT_FLOAT_EQ(player_.mDamageResult.hp, 1000.0f);
  room_.mediator.mStaffRollRoom = 1;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 970.0f);
  EXPECT_FLOAT_EQ(room_.world.mDamageTotal, 30.0f);
}

TEST_F(CPlayerDamageTest, AnAbsurdDamageIsReportedAndStillCounted) {
  player_.mDamageResult.hp = 2.0e7f;
  hit_.damage = 1.0e7f;
  AssertRecorder asserts;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_TRUE(asserts.Said("DamageValue Err."));
  EXPECT_TRUE(asserts.From("game/CGameMediator"));
  EXPECT_FLOAT_EQ(room_.world.mDamageTotal, 1.0e7f);
}

TEST_F(CPlayerDamageTest, TheReactionGroupFollowsTheKindOnTheGroundAndInTheAir) {
  struct Case {
    int kind;
    int ground;
    int air;
  };
  const Case cases[] = {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}, {3, 3, 3}, {4, 5, 5},
                        {5, 5, 5}, {6, 6, 6}, {7, 4, 3}, {8, 1, 3}};
  for (const Case& c : cases) {
    for (bool air : {false, true}) {
      player_.mStateFlags = air ? PL_STATE_AIR : PL_STATE_GROUND;
      player_.mAttackId = 12;
      player_.SetDamageReaction(&enemy_, &hit_, c.kind);
      EXPECT_EQ(player_.mReactionGroup, air ? c.air : c.ground) << c.kind << (air ? " air" : " ground");
      EXPECT_EQ(player_.mAction, eActDown);
      EXPECT_EQ(player_.mAttackId, 0);
    }
  }
  // Kind -1 takes the record's; no vitality left: always knocked away.
  hit_.playerReaction = 6;
  player_.mStateFlags = PL_STATE_GROUND;
  player_.SetDamageReaction(&enemy_, &hit_, -1);
  EXPECT_EQ(player_.mReactionGroup, 6);
  player_.mDamageResult.hp = 0.0f;
  player_.SetDamageReaction(&enemy_, &hit_, 1);
  EXPECT_EQ(player_.mReactionGroup, 3);
}

TEST_F(CPlayerDamageTest, AnEmptyingHitKnocksAwayAboveTheFloorAndDiesOnIt) {
  // 50 above the floor: knocked away (group 3 whatever the kind), the death follows on landing.
  player_.mFloorHeight = 0.0f;
  player_.mPos.y = 50.0f;
  player_.mDamageResult.hp = 10.0f;
  hit_.playerReaction = 1;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 0.0f);
  EXPECT_EQ(player_.mHoldFlag, 1);
  EXPECT_EQ(player_.mAction, eActDown);
  EXPECT_EQ(player_.mReactionGroup, 3);
  // Further hits are ignored; standing on the floor the death starts at once.
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(room_.world.mDamageTotal, 10.0f);
  player_.ResetDamageState();  // revived
  player_.mPos.y = 5.0f;
  player_.mDamageResult.hp = 10.0f;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_EQ(player_.mAction, eActDeath);
}

TEST_F(CPlayerDamageTest, TheHitYawFollowsTheRecordsRule) {
  player_.mAttacker = &enemy_;
  struct Case {
    uint8_t rule;
    int16_t yaw;
  };
  // The enemy 100 ahead (+z) faces the player (yaw 0x8000).
  const Case cases[] = {{0, 0}, {1, 0}, {2, static_cast<int16_t>(0x8000 + 0x4000)}};
  for (const Case& c : cases) {
    hit_.hitYaw = c.rule;
    player_.SetHitDirection(&hit_);
    EXPECT_EQ(player_.mHitYaw, c.yaw) << int(c.rule);
  }
}

TEST_F(CPlayerGuardTest, FireBurnsWithASoundAtMostEvery50) {
  hit_.element = ATTACK_ELEMENT_FIRE;
  player_.PlayHitSpark(&hit_, &enemy_, 0);
  EXPECT_FLOAT_EQ(player_.mBurnTimer, 50.0f);
  EXPECT_EQ(player_.mDrawEffect, 3);
  for (int i = 0; i < 30; ++i) Frame(0);
  ASSERT_FLOAT_EQ(player_.mBurnTimer, 20.0f);
  player_.PlayHitSpark(&hit_, &enemy_, 0);
  EXPECT_FLOAT_EQ(player_.mBurnTimer, 20.0f) << "no sound while the timer runs";
  // Fire is never guarded nor released, even with a perfect press.
  Guard(0);
  EXPECT_EQ(player_.GetGuardOutcome(&hit_, &enemy_, nullptr), 6);
  EXPECT_EQ(player_.CheckRelease(&hit_, &enemy_, nullptr), 3);
}

TEST_F(CPlayerGuardTest, TheGuardOutcomeTable) {
  // By the guard kind of the blow (rows) and the guard: late, normal, just (held 20, 10 and 0
  // frames after the press; the windows are 5 and 15) and the charged guard, which holds.
  const int expected[5][4] = {{0, 4, 3, 5}, {2, 2, 3, 5}, {2, 2, 3, 2}, {6, 6, 3, 5}, {6, 6, 3, 6}};
  const int held[3] = {20, 10, 0};
  for (int column = 0; column < 4; ++column) {
    Guard(column == 3 ? 0 : held[column], column == 3);
    for (int kind = 0; kind < 5; ++kind) {
      hit_.guardKind = static_cast<uint8_t>(kind);
      EXPECT_EQ(player_.GetGuardOutcome(&hit_, &enemy_, nullptr), expected[kind][column]) << kind << " " << column;
    }
  }
  // A late guard against a heavy reaction, a hold guard against an attacker not facing, no request.
  hit_.guardKind = 255;
  Guard(20);
  hit_.playerReaction = 5;
  EXPECT_EQ(player_.GetGuardOutcome(&hit_, &enemy_, nullptr), 1);
  Guard(0, true);
  enemy_.mVector[0].y = 0.0f;
  EXPECT_EQ(player_.GetGuardOutcome(&hit_, &enemy_, nullptr), 6);
  Frame(0);  // let go
  EXPECT_EQ(player_.GetGuardOutcome(&hit_, &enemy_, nullptr), 6);
}

TEST_F(CPlayerGuardTest, APressOnTheHitFrameIsAJustGuardWithoutDamage) {
  Guard(0);
  data_.guardRateJust = 2.0f;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_EQ(player_.mGuardOutcome, 3);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 1000.0f);
  EXPECT_FLOAT_EQ(player_.mGuardInvulTimer, 12.0f);
  EXPECT_FLOAT_EQ(player_.mGuardGauge, 60.0f);
  EXPECT_EQ(player_.mAction, eActGuardHit);
  EXPECT_NE(player_.mStateFlags & PL_STATE_GUARDING, 0u);
  // Let go: while the invulnerability runs a hit that goes through does nothing.
  Frame(0);
  ASSERT_EQ(player_.mStyleActionRequest, 0);
  ASSERT_GT(player_.mGuardInvulTimer, 0.0f);
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_EQ(player_.mGuardOutcome, 6);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 1000.0f);
  // Once it has run out the same hit goes through.
  for (int i = 0; i < 12; ++i) Frame(0);
  ASSERT_FLOAT_EQ(player_.mGuardInvulTimer, 0.0f);
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 970.0f);
}

TEST_F(CPlayerGuardTest, TheAttackerLearnsHowItsHitWasGuarded) {
  struct Case {
    const char* name;
    int held;  // frames Circle is held after the press
    int kindArg;
    uint8_t guardKind;
    bool air;
    int outcome;
    int code;  // -1: not told
  };
  const Case cases[] = {
      {"just", 0, 0, 0, false, 3, 2},   {"just in the air", 0, 0, 0, true, 3, 3},
      {"hold", 0, 1, 0, false, 5, 4},   {"normal", 10, 0, 0, false, 4, 0},
      {"normal in the air", 10, 0, 0, true, 4, 1}, {"late", 20, 0, 0, false, 0, 0},
      {"broken", 20, 0, 1, false, 2, -1},
  };
  for (const Case& c : cases) {
    player_.ResetDamageState();  // back at full vitality
    Guard(c.held, c.kindArg == 1, c.air);
    hit_.guardKind = c.guardKind;
    enemy_.guardCodes.clear();
    player_.Damage(&hit_, &enemy_, &enemy_.mPos);
    EXPECT_EQ(player_.mGuardOutcome, c.outcome) << c.name;
    if (c.code < 0) {
      EXPECT_TRUE(enemy_.guardCodes.empty()) << c.name;
    } else {
      ASSERT_EQ(enemy_.guardCodes.size(), 1u) << c.name;
      EXPECT_EQ(enemy_.guardCodes[0], c.code) << c.name;
    }
  }
  // The broken guard took the hit and staggers back.
  EXPECT_FLOAT_EQ(player_.mDamageResult.hp, 970.0f);
  EXPECT_EQ(player_.mAction, eActKnockBack);
}

TEST_F(CPlayerGuardTest, ABrokenGuardStaggersFacingTheHitThatBrokeIt) {
  // A late guard against a guard-kind-1 blow breaks the guard: the knock-back faces the source of
  // this hit, by this hit's record, whatever was hit before.
  hit_.guardKind = 1;
  enemy_.mPos = FVECTOR{100.0f, 0.0f, 0.0f, 1.0f};  // to the right, facing the player
  enemy_.mVector[0].y = -1.5707964f;
  SAttackStatus earlier = hit_;
  earlier.hitYaw = 2;  // sideways
  struct Case {
    const char* name;
    const SAttackStatus* before;  // a hit taken earlier, null for none
  };
  const Case cases[] = {{"the first hit taken", nullptr}, {"after a hit of another rule", &earlier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_.ResetDamageState();
    if (c.before != nullptr) player_.SetDamageReaction(&enemy_, c.before, 1);
    Guard(20);
    player_.mYaw = 0;
    player_.Damage(&hit_, &enemy_, &enemy_.mPos);
    ASSERT_EQ(player_.mGuardOutcome, 2);
    ASSERT_EQ(player_.mAction, eActKnockBack);
    player_.ActKnockBack();
    EXPECT_EQ(player_.mYaw, 0x4000) << "turned toward the attacker";
  }
}

// The first character, made by the player factory in a room, in the guard style at level 2 with
// the release windows 3, 6 and 9 from the game tables: his guard motions open window slot 0, so
// that a double tap of Circle while he guards starts the release lead-in (attack 190), which plays
// at the plain speed (its speed entries give a factor of 1) and counts its release timer by frames.
class CPlayerReleaseTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    const formats::CharProgram slot0 = formats::CharProgram().Motion(0, 1).Triggers(1, {0x10, 0, 0, 0, 0}).End(fake::OWN, 1);
    Mount(CPlKesrin::kEntry11Size, {{0x24c / 4, 0.0f}, {0x250 / 4, 1.0f}, {0x254 / 4, 1.0f}},
          {{{24, 0}, slot0}, {{24, 1}, slot0}});
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);  // enemies hurt the player at rate 1.0
    gWorkRate = CWorkRate();  // a frame counts 1
    hit_.damage = 30.0f;
    hit_.playerReaction = 255;
    hit_.sparkDirection = -1;
    hit_.guardKind = 255;
  }
  void TearDown() override {
    fake::TavreRoom::TearDown();
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
    gWorkRate = CWorkRate();
  }
  // A fresh player of the guard style at level 2 with the sword, on his feet.
  void MakeGuard() {
    SPlayerStatus status = TavreStatus(3);
    status.styleLevel = 2;
    SetDefaultAbilities(status.ability);
    MakeTavre(status);
    enemy_.mPos = tavre_->mPos;
    enemy_.mPos.z += 100.0f;
  }
  void Hold(uint16_t buttons) {
    test::HoldPadButtons(pad_, buttons);
    Frame();
  }
  // Circle tapped until the lead-in starts (he guards at the first tap), then `frames` frames of
  // it with nothing held.
  void LeadIn(int frames) {
    for (int i = 0; i < 20 && !(tavre_->mAction == eActAttack && static_cast<uint8_t>(tavre_->mAttackId) == 190); ++i) {
      Hold(i % 2 == 0 ? PAD_CIRCLE : 0);
    }
    ASSERT_EQ(tavre_->mAction, eActAttack);
    ASSERT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 190);
    for (int i = 0; i < frames; ++i) Hold(0);
    ASSERT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 190);
  }

  test::GuardTables tables_{install_, 0, 100.0f, 200.0f, 300.0f, "0 release 0 0 0 0 0 0 3 6 9\n"};
  rigs::Actor enemy_;
  SAttackStatus hit_{};
};

TEST_F(CPlayerReleaseTest, AHitInAReleaseWindowTurnsIntoAReleaseAttack) {
  struct Case {
    int frames;      // of the lead-in before the hit: its release timer
    int result;
    int code;        // told to the attacker, -1 none
    float hp;        // after the hit
  };
  // Result 0 takes no damage; 1 and 2 take the guard's damage first; outside the windows the hit
  // goes through.
  const Case cases[] = {{0, 0, 2, 1000.0f}, {3, 0, 2, 1000.0f}, {4, 1, 0, 970.0f}, {9, 2, 0, 970.0f}, {10, 3, -1, 970.0f}};
  for (const Case& c : cases) {
    MakeGuard();
    LeadIn(c.frames);
    ASSERT_FLOAT_EQ(tavre_->mReleaseTimer, static_cast<float>(c.frames));
    enemy_.guardCodes.clear();
    tavre_->Damage(&hit_, &enemy_, &enemy_.mPos);
    EXPECT_EQ(tavre_->mReleaseResult, c.result) << c.frames;
    EXPECT_FLOAT_EQ(tavre_->mDamageResult.hp, c.hp) << c.frames;
    if (c.code >= 0) {
      ASSERT_EQ(enemy_.guardCodes.size(), 1u) << c.frames;
      EXPECT_EQ(enemy_.guardCodes[0], c.code) << c.frames;
      EXPECT_EQ(static_cast<uint8_t>(tavre_->mAttackId), 191 + c.result) << c.frames;
    } else {
      EXPECT_TRUE(enemy_.guardCodes.empty());
      EXPECT_EQ(tavre_->mGuardOutcome, 6) << "the hit went through";
    }
  }
  // Only the release-ready attacks release: a sword attack, with the release timer still at 0.
  MakeGuard();
  Hold(PAD_TRIANGLE);
  ASSERT_EQ(tavre_->mAction, eActAttack);
  ASSERT_NE(static_cast<uint8_t>(tavre_->mAttackId), 190);
  ASSERT_FLOAT_EQ(tavre_->mReleaseTimer, 0.0f);
  EXPECT_EQ(tavre_->CheckRelease(&hit_, &enemy_, nullptr), 3);
}

TEST_F(CPlayerDamageTest, TheSeizeNotificationReachesTheCharacterUnlessImmune) {
  struct Case {
    const char* name;
    uint32_t attr;
    uint8_t hold;
    int attack;  // in the attack action; 0: neutral
    bool notified;
  };
  const Case cases[] = {{"free", 0, 0, 0, true},          {"negative attribute", 0x80000000u, 0, 0, false},
                        {"held", 0, 1, 0, false},         {"release attack", 0, 0, 193, false},
                        {"attack 41", 0, 0, 41, false},   {"attack 42", 0, 0, 42, true}};
  for (const Case& c : cases) {
    // Held by a death, or revived.
    if (c.hold != 0) {
      player_.Die(&hit_, &enemy_);
    } else {
      player_.ResetDamageState();
    }
    ASSERT_EQ(player_.mHoldFlag, c.hold) << c.name;
    player_.SetAction(c.attack != 0 ? eActAttack : eActNeutral);
    player_.mAttackId = static_cast<int8_t>(c.attack);
    player_.mActionAttr = c.attr;
    player_.mHoverRequest = 1;
    StepRecorder steps;
    player_.OnRepel(&hit_, &enemy_);
    EXPECT_EQ(steps.steps == std::vector<std::string>{"OnNotify"}, c.notified) << c.name;
    EXPECT_EQ(player_.mHoverRequest, c.notified ? 0 : 1) << c.name;
  }
}

TEST_F(CPlayerDamageTest, LandedHitsSetTheHitStopAndChargeTheGauge) {
  hit_.hitStop = 6.0f;
  hit_.gaugeValue = 150.0f;
  player_.mDtGaugeMax = 10000.0f;
  player_.SetAction(eActAttack);
  player_.AttackHit(&hit_, &enemy_, &enemy_.mPos);
  EXPECT_FLOAT_EQ(player_.mHitStop, 6.0f);
  EXPECT_EQ(player_.mAttackHitFlag, 1);
  player_.OnDamageGiven(&hit_, &enemy_);
  EXPECT_FLOAT_EQ(player_.mDtGauge, 150.0f);
  player_.mTransformedFlag = 1;
  player_.OnDamageGiven(&hit_, &enemy_);
  EXPECT_FLOAT_EQ(player_.mDtGauge, 150.0f) << "not forced: no gain while transformed";
}

TEST_F(CPlayerDamageTest, GuardStartsOnTheGroundAndIsHeldInTheAir) {
  gEfcPubStop.Clear();
  player_.SetAction(eActGuardHit);
  EXPECT_TRUE(player_.SetActionGuard(1, 0));
  EXPECT_EQ(player_.mAction, eActGuard);
  EXPECT_EQ(player_.mGuardKindArg, 1);
  EXPECT_TRUE(gEfcPubStop.IsRaised(31)) << "the charged guard's effect, from a guard hit";
  player_.LiftOff(10.0f, -1.0f);  // a jump
  player_.SetAction(eActAirborne);
  EXPECT_FALSE(player_.SetActionGuard(0, 0));
  EXPECT_EQ(player_.mAction, eActAirborne);
  EXPECT_EQ(player_.mAirGuardRequest, 1);
  gEfcPubStop.Clear();
}

TEST_F(CPlayerGuardTest, TheGuardLevelFollowsTheGaugeAndItsStageLimits) {
  // The gauge gains a just guard's damage (at rate 1), kept within the style level's stage limit.
  data_.guardRateJust = 1.0f;
  struct Case {
    int styleLevel;
    float gauge;
    int stage;
    int level;
    float kept;
  };
  const Case cases[] = {{2, 0.0f, 0, 0, 0.0f},   {2, 50.0f, 1, 1, 50.0f},   {2, 100.0f, 1, 2, 100.0f},
                        {2, 150.0f, 2, 3, 150.0f}, {2, 200.0f, 2, 4, 200.0f}, {2, 201.0f, 3, 5, 201.0f},
                        {2, 300.0f, 3, 6, 300.0f}, {2, 400.0f, 3, 6, 300.0f}, {0, 250.0f, 1, 2, 100.0f},
                        {1, 250.0f, 2, 4, 200.0f}};
  for (const Case& c : cases) {
    Equip(3, c.styleLevel);
    player_.ResetDamageState();  // the gauge emptied
    ASSERT_EQ(player_.mGuardLevel, 0);
    Guard(0);
    hit_.damage = c.gauge;
    player_.Damage(&hit_, &enemy_, &enemy_.mPos);
    ASSERT_EQ(player_.mGuardOutcome, 3) << c.styleLevel << " " << c.gauge;
    EXPECT_EQ(player_.mGuardStage, c.stage) << c.styleLevel << " " << c.gauge;
    EXPECT_EQ(player_.mGuardLevel, c.level) << c.styleLevel << " " << c.gauge;
    EXPECT_FLOAT_EQ(player_.mGuardGauge, c.kept);
  }
}

TEST_F(CPlayerDamageTest, ReleaseAttacksByResultOnTheGroundAndInTheAir) {
  for (bool air : {false, true}) {
    for (int result = 0; result < 3; ++result) {
      player_.mStateFlags = air ? PL_STATE_AIR : PL_STATE_GROUND;
      player_.StartReleaseAttack(result);
      EXPECT_EQ(static_cast<uint8_t>(player_.mAttackId), (air ? 195 : 191) + result);
      EXPECT_EQ(player_.mAction, eActAttack);
    }
  }
  AssertRecorder asserts;
  player_.StartReleaseAttack(3);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(asserts.From("game/CPlayerGuard"));
}

TEST_F(CPlayerDamageTest, ADamageAppliedDirectlyRefillsTheSecondGaugeWhateverSetTheCalculatorUp) {
  hit_.gauge1Damage = hit_.gauge2Damage = 0.0f;
  SPlayerStatus record{};
  for (uint8_t& id : record.weaponId) id = 255;
  record.hp = record.hpMax = 1000.0f;
  // The characters' own set-ups, each from a record.
  const auto loaded = [&record](std::unique_ptr<CPlayer> player) {
    player->SetStatus(&record);
    return player;
  };
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CPlayer>()> make;  // null: the room's player
    bool reset;
  };
  const Case cases[] = {
      {"a player as constructed", nullptr, false},
      {"after the recovery's reset", nullptr, true},
      {"the first character's record", [&] { return loaded(std::make_unique<CPlTavre>()); }, false},
      {"the older rival's record", [&] { return loaded(std::make_unique<CPlKesrin>()); }, false},
      {"the gunner's record", [&] { return loaded(std::make_unique<CPlVexa>()); }, false},
      {"the rival's record", [&] { return loaded(std::make_unique<CPlNewKesrin>()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPlayer> own = c.make ? c.make() : nullptr;
    CPlayer& player = own ? *own : player_;
    if (c.reset) player.ResetDamageState();
    const SDamageCalcParam& calc = player.mStatusBlock.calc;
    ASSERT_NE(calc.gauge1Max, 5.0f);
    ASSERT_NE(calc.gauge2Max, 5.0f);
    player.mDamageResult.gauge1 = player.mDamageResult.gauge2 = 5.0f;
    player.mDamage.Apply(&hit_, &enemy_);
    EXPECT_FLOAT_EQ(player.mDamageResult.gauge2, calc.gauge2Max) << "the second gauge refilled";
    EXPECT_FLOAT_EQ(player.mDamageResult.gauge1, 5.0f) << "the first left as it was";
  }
}

TEST_F(CPlayerDamageTest, TheStatusBlockComesFromTheCharactersDataKeepingTheMaximum) {
  SPlayerStatusBlock blocks[2]{};
  blocks[1].calc = SDamageCalcParam{50.0f, 7.0f, 8.0f};
  blocks[1].rates.classRate[0] = 40.0f;
  player_.mpStatusBlocks = reinterpret_cast<const uint8_t*>(blocks);
  player_.mStatusBlockCount = 2;
  player_.SetDamageParam(1);
  EXPECT_FLOAT_EQ(player_.mStatusBlock.calc.hp, 1000.0f);
  EXPECT_FLOAT_EQ(player_.mStatusBlock.calc.gauge1Max, 7.0f);
  EXPECT_FLOAT_EQ(player_.mDamageParam.rates.classRate[0], 40.0f);
  // A block the data does not hold: one report, the current block stays.
  AssertRecorder asserts;
  player_.SetDamageParam(2);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_FLOAT_EQ(player_.mStatusBlock.calc.gauge1Max, 7.0f);

  // Character 3 picks by its weapon form and extra form, whatever the index.
  SPlayerStatusBlock six[6]{};
  for (int i = 0; i < 6; ++i) six[i].calc.gauge1Max = static_cast<float>(i);
  rigs::FakePlayer kesrin(3);
  kesrin.mpStatusBlocks = reinterpret_cast<const uint8_t*>(six);
  kesrin.mStatusBlockCount = 6;
  struct Case {
    int weaponForm;
    int formKind;
    uint8_t special;
    float block;
  };
  const Case cases[] = {{0, 0, 0, 1.0f}, {1, 0, 1, 2.0f}, {2, 1, 0, 3.0f}, {0, 1, 1, 4.0f}, {1, 1, 1, 5.0f},
                        {2, 1, 1, 3.0f}, {3, 0, 0, 0.0f}};
  for (const Case& c : cases) {
    kesrin.mWeaponForm = c.weaponForm;
    kesrin.mFormKind = c.formKind;
    kesrin.mCostumeSpecial = c.special;
    kesrin.SetDamageParam(9);
    EXPECT_FLOAT_EQ(kesrin.mStatusBlock.calc.gauge1Max, c.block) << c.weaponForm << " " << c.formKind << int(c.special);
  }
}

// The damage action on the player's tables: banks 0 to 24, each entry playing a 10-frame motion
// (entries n with n % 3 == 2 a 4-frame one).
class CPlayerDamageActionTest : public CPlayerDamageTest {
 protected:
  void SetUp() override {
    CPlayerDamageTest::SetUp();
    tables_.Bind(&player_, fake::PlayerTables::Spec(25, 30));
    test::SettlePad(pad_);
    ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
    player_.mPos.y = 0.0f;
  }
  // The damage action once, after his input step with `held` on the pad.
  void Step(uint8_t landingPhase, uint16_t held = 0) {
    player_.mTrigger1Value = landingPhase;
    test::PadFrame(pad_, player_, held);
    player_.MoveDamage();
  }
  // A knock-away launched (step 0), then falling onto the floor: the landing motion running.
  void Landed() {
    player_.SetDamageReaction(&enemy_, &hit_, 3);
    Step(0);
    ASSERT_EQ(player_.mMainMotionId, 0x100 + 26) << "kind 3 launches with motion 26";
    player_.Velocity().y = -1.0f;
    Step(0);
    ASSERT_EQ(player_.mDamageStep, 2) << "the ground check found the floor";
    ASSERT_NE(player_.GetStateFlags() & PL_STATE_GROUND, 0u);
  }

  bool heaps_ = rigs::StartGameHeaps();
  fake::PlayerTables tables_;
  rigs::ScriptedPad pad_;
};

TEST_F(CPlayerDamageActionTest, AFaceButtonWhileDownShortensTheGetUp) {
  Landed();
  Step(0, PAD_CROSS);
  Step(2);
  EXPECT_EQ(player_.mReactionGroup, 3);
  Step(3);
  EXPECT_EQ(player_.mReactionGroup, 8) << "the quick recovery once landing phase 3 begins";
  EXPECT_EQ(player_.mDamageStep, 0);
  // Motion 6 to its end, then neutral with blend 4.
  for (int i = 0; i < 12 && player_.mAction == eActDown; ++i) Step(0);
  EXPECT_EQ(player_.mAction, eActNeutral);
  EXPECT_EQ(player_.mNeutralBlend, 4);

  // Without a press the player gets up at landing phase 4 (the down reaction).
  Landed();
  Step(0);
  Step(3);
  EXPECT_EQ(player_.mReactionGroup, 3);
  Step(4);
  EXPECT_EQ(player_.mReactionGroup, 7);
  Step(0);
  EXPECT_EQ(player_.mMainMotionId, 0x100 + 7) << "kind 3 leaves the down flag clear: motion 7";
  EXPECT_EQ(player_.mDamageBlend, 6);
}

TEST_F(CPlayerDamageActionTest, AKnockAwayFliesWhileRisingOrAboveTheFloor) {
  player_.SetDamageReaction(&enemy_, &hit_, 3);
  Step(0);
  player_.Velocity().y = 1.0f;
  Step(0);
  EXPECT_EQ(player_.mDamageStep, 1) << "rising";
  player_.Velocity().y = -1.0f;
  player_.mPos.y = 200.0f;
  Step(0);
  EXPECT_EQ(player_.mDamageStep, 1) << "falling, the floor out of reach";
  EXPECT_NE(player_.GetStateFlags() & PL_STATE_AIR, 0u);
  player_.mPos.y = 5.0f;
  Step(0);
  EXPECT_EQ(player_.mDamageStep, 2) << "landed";
  EXPECT_EQ(player_.mPos.y, 0.0f) << "on the floor";
}

TEST_F(CPlayerDamageActionTest, TheHolderThrowsThePlayerWhenItsTimeRunsOutAndItLandsOnTheFloor) {
  rigs::Actor holder(ACTOR_KIND_ENEMY, 43);
  rigs::SetEnemies({&holder});
  AssertRecorder asserts;
  data_.heldTime = 3.0f;
  player_.SetAction(eActDown);
  player_.SetReactionGroup(4);
  Step(0);
  EXPECT_EQ(player_.mDamageStep, 1) << "held";
  EXPECT_EQ(player_.GetStateFlags() & PL_STATE_AIR, 0u);
  for (int i = 0; i < 3; ++i) Step(0);
  EXPECT_EQ(player_.mDamageStep, 2) << "thrown once the time ran out";
  EXPECT_EQ(player_.mMainMotionId, 0x100 + 4);
  EXPECT_NE(player_.GetStateFlags() & PL_STATE_AIR, 0u);
  player_.Velocity().y = -1.0f;
  Step(0);
  EXPECT_EQ(player_.mDamageStep, 3) << "the ground check found the floor";
  EXPECT_NE(player_.GetStateFlags() & PL_STATE_GROUND, 0u);
  EXPECT_EQ(asserts.Count(), 0u) << "the holder lives";

  // Without a living holder each of its sounds is reported.
  rigs::SetEnemies({});
  player_.SetReactionGroup(4);
  for (int i = 0; i < 5; ++i) Step(0);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.From("game/CPlayerDamage"));
}

TEST_F(CPlayerDamageActionTest, ADyingPlayerDiesWhenTheLandingMotionEnds) {
  // An emptying hit 50 above the floor knocks him away dying; the launch of reaction kind 3 (row 1)
  // falls by 2 a frame, faster each frame.
  data_.launch[1].vy = -2.0f;
  data_.launch[1].gravity = -1.0f;
  player_.mPos.y = 50.0f;
  ASSERT_TRUE(player_.CheckFloorHeight());
  player_.mDamageResult.hp = 10.0f;
  player_.Damage(&hit_, &enemy_, &enemy_.mPos);
  ASSERT_EQ(player_.mHoldFlag, 1);
  ASSERT_EQ(player_.mReactionGroup, 3);
  for (int i = 0; i < 120 && player_.mDamageStep != 2; ++i) {
    test::PadFrame(pad_, player_, 0);
    player_.MoveDamage();
  }
  ASSERT_EQ(player_.mDamageStep, 2) << "landed";
  // Cross pressed again and again through the landing: his input step empties the words.
  for (int i = 0; i < 12 && player_.mAction == eActDown; ++i) {
    test::PadFrame(pad_, player_, i % 2 == 0 ? PAD_CROSS : 0);
    EXPECT_EQ(player_.mInput.mPadOn, 0) << i;
    EXPECT_EQ(player_.mInput.mPadTrg, 0) << i;
    player_.MoveDamage();
  }
  EXPECT_EQ(player_.mAction, eActDeath);
  EXPECT_EQ(player_.mStartKind, 1);
  EXPECT_EQ(player_.mReactionGroup, 3) << "no quick recovery while dying";
}

TEST_F(CPlayerDamageActionTest, TheAirGuardHoldSlowsTheFallSpeedUntilReleased) {
  player_.LiftOff(10.0f, -1.0f);  // a jump
  player_.SetAction(eActAirborne);
  EXPECT_FALSE(player_.SetActionGuard(0, 0)) << "airborne: the hold is asked for";
  // The guard asked for with Circle held, as the style button's check does every frame.
  test::PadFrame(pad_, player_, PAD_CIRCLE);
  EXPECT_FALSE(player_.CheckStyleAction());
  ASSERT_EQ(player_.mStyleActionRequest, 1);
  data_.airGuardAdjust = -3.0f;
  player_.mGroundSpeed = 7.0f;
  EXPECT_FALSE(player_.UpdateGuardHold());
  EXPECT_EQ(player_.mAirGuardState, 1);
  EXPECT_FALSE(player_.UpdateGuardHold());
  EXPECT_EQ(player_.mMainMotionId, 24 * 256 + 5);
  EXPECT_EQ(player_.mAirGuardState, 2);
  for (float speed : {4.0f, 1.0f, 0.0f, 0.0f}) {
    EXPECT_FALSE(player_.UpdateGuardHold());
    EXPECT_FLOAT_EQ(player_.mGroundSpeed, speed);
  }
  test::PadFrame(pad_, player_, 0);  // let go
  EXPECT_FALSE(player_.CheckStyleAction());
  ASSERT_EQ(player_.mStyleActionRequest, 0);
  EXPECT_FALSE(player_.UpdateGuardHold());
  EXPECT_EQ(player_.mMainMotionId, 24 * 256 + 6);
  bool ended = false;
  for (int i = 0; i < 12 && !ended; ++i) ended = player_.UpdateGuardHold();
  EXPECT_TRUE(ended);
  EXPECT_EQ(player_.mAirGuardState, 4);
  // The air counters' refill (a landing) ends the hold and its request: the next air plays no
  // guard of its own.
  player_.SetAirActionCount(0);
  EXPECT_EQ(player_.mAirGuardRequest, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(player_.UpdateGuardHold());
    EXPECT_EQ(player_.mAirGuardState, 0);
  }
  EXPECT_EQ(player_.mMainMotionId, 24 * 256 + 6) << "no new hold motion";
  // Another style: nothing, though a hold is asked for.
  Equip(2, 2);
  EXPECT_FALSE(player_.SetActionGuard(0, 0));
  ASSERT_EQ(player_.mAirGuardRequest, 1);
  EXPECT_FALSE(player_.UpdateGuardHold());
  EXPECT_EQ(player_.mAirGuardState, 0);
}

TEST_F(CPlayerDamageActionTest, AStaggerFromBehindTurnsAwayFromTheHit) {
  player_.mYaw = 0x0100;
  enemy_.mPos = FVECTOR{0.0f, 0.0f, -100.0f, 1.0f};  // behind the player
  player_.SetDamageReaction(&enemy_, &hit_, 0);
  ASSERT_EQ(player_.mReactionGroup, 1);
  Step(0);
  EXPECT_EQ(player_.mMainMotionId, 0x100 + 1);
  EXPECT_EQ(player_.mHitYaw, static_cast<int16_t>(0x8000));
  EXPECT_EQ(player_.mYaw, 0) << "facing away from the hit";
  for (int i = 0; i < 12 && player_.mAction == eActDown; ++i) Step(0);
  EXPECT_EQ(player_.mAction, eActNeutral);
  EXPECT_EQ(player_.mNeutralBlend, 8);
}

// A shot from behind hits and ends as it hits. While it is only asked to end the stagger still
// turns away from it; once its memory went (an event held the player's list meanwhile) the
// player's reaction runs without it, as for a hit with no attacker, and reads nothing of it.
TEST_F(CPlayerDamageActionTest, AnAttackerWhoseMemoryWentBeforeTheReactionRanIsNotRead) {
  constexpr int kShotList = 10;
  for (const bool freed : {false, true}) {
    player_.SetAction(eActNeutral);
    player_.mYaw = 0x0100;
    rigs::TestActor* shot = CWork::Create<rigs::TestActor>(kShotList, 0, ACTOR_KIND_ENEMY_SHELL);
    ASSERT_NE(shot, nullptr);
    gWorkMove.Move();
    shot->mPos = FVECTOR{0.0f, 0.0f, -100.0f, 1.0f};  // behind the player
    player_.SetDamageReaction(shot, &hit_, 0);
    ASSERT_EQ(player_.mReactionGroup, 1);
    shot->RequestKill();
    if (freed) {
      gWorkMove.Move();
      gWorkMove.Move();
      ASSERT_TRUE(gWorkMove.IsEmpty(kShotList));
    }
    Step(0);
    EXPECT_EQ(player_.mDamageStep, 1) << freed;
    if (freed) {
      EXPECT_NE(player_.mMainMotionId, 0x100 + 1) << "no attacker: taken as a hit from the front";
    } else {
      EXPECT_EQ(player_.mMainMotionId, 0x100 + 1) << "from behind";
      gWorkMove.Move();
      gWorkMove.Move();
    }
  }
  EXPECT_TRUE(gWorkMove.IsEmpty(kShotList));
}

}  // namespace

