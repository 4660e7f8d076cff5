// CPlKesrin on its own: the equipment record, the attack dispatch and the move to the first
// player, with the character's data entry written in code (every float its own byte offset).
#include "game/chara/kesrin/CPlKesrin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "high/work/CWorkRate.h"
#include "low/KernelCConfigData.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/game/player/PlayerFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/SplitPlayer.h"
#include "rigs/EffectEnv.h"
#include "rigs/FakePlayer.h"
#include "tests/support/TestBones.h"

namespace {

constexpr float kPi = 3.14159265f;

// Fixture for one character built directly and bound by hand to its data entry, tables and bones,
// so no package has to be loaded. The first-player slot starts out empty; a test that needs
// somebody there calls FirstPlayer.
class KesrinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gWorkRate = CWorkRate();
    gConfigData = CConfigData();
    gSystemData = CSystemData();
    gEfcPubStop.Clear();
    room_.mediator.mpPlayer[PL_MAIN] = nullptr;
    kesrin_ = std::make_unique<CPlKesrin>();
    // The character keeps a raw pointer into entry11_. A test may therefore rewrite a float after
    // SetUp and have it take effect, as the dive test does, but must not resize the vector.
    kesrin_->mpCharEntry[2] = entry11_.data();
    kesrin_->mCharEntrySize[2] = static_cast<uint32_t>(entry11_.size());
    data_.Move(0, {3.5f, 8.5f, 0.0f, 8.0f, 6.0f, 4.0f}, 2048);
    data_.Give(kesrin_.get());
    kesrin_->mDamageResult.hp = 100.0f;
    for (int i = 0; i < PL_FORM_BONES; ++i) kesrin_->mpBone[i] = &bones_.bones[static_cast<size_t>(i)];
    kesrin_->mpCharParam = data_.chars.data();
    BindTables();
  }
  // The tables, motion 31/6 raising event 1 from its frame 3.
  void BindTables() {
    formats::CharTableSpec spec = fake::PlayerTables::Spec(34, 56);
    // Replaces one program in the stock tables: the double slash (attack 7) leaves its first
    // motion on event 1, so that test depends on this entry.
    spec.groups[31][6] =
        formats::CharProgram().Motion(0, 0).End(3, 0).Triggers(0, {0, 0, 0x41, 0, 0}).End(fake::OWN, 1);
    tables_.Bind(kesrin_.get(), spec);
    kesrin_->mMotionBank[31] = tables_.rig.motionBank;
  }
  // The character has to go here, not in the fixture's destructor: its tables, data and bones are
  // declared after it, so they would be destroyed first and leave it with dangling pointers.
  void TearDown() override {
    room_.mediator.mpPlayer[PL_MAIN] = nullptr;
    gEfcPubStop.Clear();
    kesrin_.reset();
  }
  // The id is stored before the action is set and is narrowed to int8_t, so 200 arrives as -56
  // while 100 stays 100.
  void Attack(int id) {
    kesrin_->mAttackId = static_cast<int8_t>(id);
    kesrin_->SetActionAttack(eActAttack, -1, -1);
  }
  // Runs the attack dispatch alone, not a whole player frame; actions other than attacks have to
  // be called directly, as the taunt test does.
  void Frame() { kesrin_->AttackDispatch(1); }
  // A first player of the type, at the position with the yaw (radians).
  void FirstPlayer(int type, FVECTOR at, float yaw) {
    // On a repeated call this frees the previous fake player while the mediator still holds its
    // address, so the slot has to be repointed before the character runs again.
    first_ = std::make_unique<rigs::FakePlayer>(type);
    first_->mPos = at;
    first_->Rotation().y = yaw;
    room_.mediator.mpPlayer[PL_MAIN] = first_.get();
  }

  rigs::EffectEnv effects_;
  rigs::Room room_;
  std::unique_ptr<CPlKesrin> kesrin_;
  std::unique_ptr<rigs::FakePlayer> first_;
  std::vector<uint8_t> entry11_ = fake::OffsetFloats(CPlKesrin::kEntry11Size);
  fake::PlayerData data_;
  fake::PlayerTables tables_;
  test::TestBones<PL_FORM_BONES> bones_;
};

// A saved record whose weapon ids, levels, style, costume and abilities all differ from the values
// the character forces on himself (3 against 14, style 4 against 2, and so on), so a field copied
// by mistake shows up.
SPlayerStatus Record() {
  SPlayerStatus status{};
  for (uint8_t& id : status.weaponId) id = 3;
  for (int32_t& level : status.weaponLevel) level = 2;
  status.meleeSlot = 1;
  status.gunSlot = 3;
  status.mode = 1;
  status.style = 4;
  status.styleLevel = 2;
  status.costume = 2;
  for (uint32_t& word : status.ability) word = 0x1234;
  status.hp = 80.0f;
  status.hpMax = 100.0f;
  return status;
}

// Loads the same record as player 0 and as player 1. The two differ in the gun slot alone: 3 is
// kept for player 0 and becomes 2 for player 1.
TEST_F(KesrinTest, TheRecordGivesHimHisOwnSwordEveryAbilityAndTheSplitSlotsForPlayerOne) {
  struct Case {
    int playerNo;
    int melee;
    int gun;
  } cases[] = {{0, 0, 3}, {1, 0, 2}};  // the record's melee slot 1 holds nothing of his: slot 0
  // Player one is his partner as the first character makes him, through the player factory.
  test::SecondPlayer made(1);
  // The pointer borrows from `made`, which has to stay in scope; the cast also proves that the
  // factory builds this class for type 1.
  auto* partner = dynamic_cast<CPlKesrin*>(made.get());
  ASSERT_NE(partner, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerNo);
    CPlKesrin& kesrin = c.playerNo == 0 ? *kesrin_ : *partner;
    ASSERT_EQ(kesrin.mPlayerNo, c.playerNo);
    const SPlayerStatus record = Record();
    kesrin.LoadEquipSet(&record);
    EXPECT_EQ(kesrin.mWeaponId[0], 14);
    for (int slot = 1; slot < PL_WEAPON_SLOTS; ++slot) EXPECT_EQ(kesrin.mWeaponId[slot], -1) << slot;
    for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) EXPECT_EQ(kesrin.mWeaponLevel[slot], 0) << slot;
    EXPECT_EQ(kesrin.mMeleeSlot, c.melee);
    EXPECT_EQ(kesrin.mGunSlot, c.gun);
    EXPECT_EQ(kesrin.mStyle, 2);
    EXPECT_EQ(kesrin.mStyleLevel, 0);
    EXPECT_EQ(kesrin.mCostume, 0);
    EXPECT_EQ(kesrin.mMode, 1);
    for (uint32_t word : kesrin.mAbility) EXPECT_EQ(word, 0xFFFFFFFFu);
    // The fixture started him at 100, so 80 can have come from nowhere but the record.
    EXPECT_EQ(kesrin.mDamageResult.hp, 80.0f);

    // Starting from a copy of the record shows which fields the store leaves alone: weapon id 3,
    // level 2 and costume 2 survive, while the melee slot, style and abilities are overwritten
    // with his own.
    SPlayerStatus out = record;
    kesrin.StoreEquipSet(&out);
    for (uint32_t word : out.ability) EXPECT_EQ(word, 0xFFFFFFFFu) << "written back as all ones";
    EXPECT_EQ(out.weaponId[0], 3) << "weapon ids are not written";
    EXPECT_EQ(out.weaponLevel[0], 2);
    EXPECT_EQ(out.costume, 2);
    EXPECT_EQ(out.meleeSlot, c.melee);
    EXPECT_EQ(out.style, 2);
  }
}

// Three bad fields give one report, not three. Melee 7 is clamped to 1 and then falls to 0 because
// slot 1 is empty, gun -2 rises to 2, and mode 9 drops to 2.
TEST_F(KesrinTest, ASavedRecordOutOfRangeIsClampedAndReported) {
  SPlayerStatus record = Record();
  record.meleeSlot = 7;
  record.gunSlot = -2;
  record.mode = 9;
  AssertRecorder asserts;
  kesrin_->LoadEquipSet(&record);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(kesrin_->mMeleeSlot, 0) << "clamped to 1, which holds nothing of his: his sword's slot 0";
  EXPECT_EQ(kesrin_->mGunSlot, 2);
  EXPECT_EQ(kesrin_->mMode, 2);
  asserts.Clear();
  // The valid record must load without a report, which shows that the melee fallback from slot 1
  // to slot 0 is normal behaviour and not an error.
  record = Record();
  kesrin_->LoadEquipSet(&record);
  EXPECT_EQ(asserts.Count(), 0u);
}

// An id outside the range leaves the attack action standing at step 0 without a report. Ids 13 and
// 14 go back to neutral when bank 7 is empty.
TEST_F(KesrinTest, IdsOutsideOneToFourteenRunNothingAndTheFistsNeedTheirBank) {
  for (int id : {0, 15, 100, 200}) {
    SCOPED_TRACE(id);
    AssertRecorder asserts;
    Attack(id);
    Frame();
    EXPECT_EQ(kesrin_->mAction, eActAttack);
    EXPECT_EQ(kesrin_->mActStep, 0);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  struct Case {
    int id;
    bool bank;
    bool neutral;
  } cases[] = {{13, false, true}, {14, false, true}, {13, true, false}, {14, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.bank ? " with bank 7" : " without bank 7"));
    // Set for each case because the character is shared: the bank filled for one case would
    // otherwise still be there for a later one.
    kesrin_->mMotionBank[7] = c.bank ? tables_.rig.motionBank : SMotionBank{};
    Attack(c.id);
    Frame();
    EXPECT_EQ(kesrin_->mAction == eActNeutral, c.neutral);
    if (!c.neutral) {
      // A motion id is the bank times 256 plus the index, so id 13 plays 7 * 256 + 3 = 1795 and id
      // 14 plays 1796.
      EXPECT_EQ(kesrin_->mMainMotionId, 7 * 256 + (c.id == 13 ? 3 : 4));
    }
  }
}

// Ids 10, 11 and 12 open with the same motions as 1, 2 and 3. The frame limits in the loops turn
// an attack that never finishes into a failed check instead of a hang.
TEST_F(KesrinTest, TheCombosAndSheathesPlayTheirSwordMotionsAndEffects) {
  struct Case {
    int id;
    int motion;
  } cases[] = {{1, 3}, {10, 3}, {2, 4}, {11, 4}, {3, 5}, {12, 5}, {4, 6}, {5, 7}, {6, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Attack(c.id);
    Frame();
    EXPECT_EQ(kesrin_->mMainMotionId, 31 * 256 + c.motion);
    for (int i = 0; i < 80 && kesrin_->mAction == eActAttack; ++i) Frame();
    EXPECT_EQ(kesrin_->mAction, eActNeutral);
  }
  // The sheathe ends its slash effect as it moves on (effect 78 of id 3).
  gEfcPubStop.Clear();
  // Id 3 already ran in the loop above and may have raised effect 78, hence the clear just before.
  // It opens on motion 5 and reaches motion 8 at step 2.
  Attack(3);
  for (int i = 0; i < 12 && kesrin_->mActStep < 2; ++i) Frame();
  EXPECT_EQ(kesrin_->mMainMotionId, 31 * 256 + 8);
  EXPECT_TRUE(gEfcPubStop.IsRaised(78));
  // The double slash moves on at event 1 of its first motion, ending effect 79.
  gEfcPubStop.Clear();
  Attack(7);
  Frame();
  EXPECT_EQ(kesrin_->mMainMotionId, 31 * 256 + 6);
  for (int i = 0; i < 12 && kesrin_->mActStep < 2; ++i) Frame();
  EXPECT_EQ(kesrin_->mMainMotionId, 31 * 256 + 7);
  EXPECT_TRUE(gEfcPubStop.IsRaised(79));
  for (int i = 0; i < 80 && kesrin_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}

// Cutting the fraction off would give 2366. One unit changes the fall speed by about 0.09 at speed
// 1000, far more than the float comparison allows, so the rounding really is tested.
TEST_F(KesrinTest, TheDiveAngleIsRoundedToTheNearestUnit) {
  // 13 degrees are 2366.58 units: the dive leaves at 2367.
  formats::CharTableSpec spec = fake::PlayerTables::Spec(34, 56);
  // The spec is built afresh, so binding it drops the fixture's own motion 31/6 program; the
  // motion bank is then assigned again from the newly bound rig.
  spec.groups[31][44] =
      formats::CharProgram().Motion(0, 0).End(2, 0).Triggers(0, {0, 0, 0x41, 0, 0}).End(fake::OWN, 1);
  tables_.Bind(kesrin_.get(), spec);
  kesrin_->mMotionBank[31] = tables_.rig.motionBank;
  // Offset 0x554 holds the dive angle in degrees and 0x558 its speed; both are read through the
  // pointer bound in SetUp.
  WriteF32LE(&entry11_[0x554], 13.0f);
  WriteF32LE(&entry11_[0x558], 1000.0f);
  kesrin_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  Attack(8);
  for (int i = 0; i < 10 && kesrin_->mActStep < 2; ++i) Frame();
  ASSERT_EQ(kesrin_->mActStep, 2);
  EXPECT_FLOAT_EQ(kesrin_->mGroundSpeed, Vu0CosAngle16(2367) * 1000.0f);
  // Negative because the dive goes down: about -225 here, beside a ground speed of about 974.
  EXPECT_FLOAT_EQ(kesrin_->Velocity().y, -Vu0SinAngle16(2367) * 1000.0f);
}

// Player 0 arrives 50 ahead of the first player and ignores the angle. Player 1 arrives 200 away
// in the direction yaw + angle - 90 degrees: yaw 0 with angle 0x4000 gives +z, so z = 100 + 200 =
// 300. The yaw of 3.5 turns is 229376 units, beyond 16 bits, and has to wrap to half a turn.
TEST_F(KesrinTest, TheArrivalPointLiesAheadOfTheFirstPlayerOrToItsSideByTheAngle) {
  const FVECTOR at{100.0f, 20.0f, 100.0f, 1.0f};
  struct Case {
    int playerNo;
    float yaw;      // radians
    int16_t angle;
    float x, z;
  } cases[] = {
      {0, 0.0f, 0, 100.0f, 150.0f},             {0, kPi / 2, 0x2000, 150.0f, 100.0f},
      {1, 0.0f, 0, -100.0f, 100.0f},            {1, 0.0f, 0x4000, 100.0f, 300.0f},
      {1, kPi / 2, 0, 100.0f, 300.0f},          {1, 7.0f * kPi, 0, 300.0f, 100.0f},  // 3.5 turns
  };
  test::SecondPlayer made(1);
  auto* partner = dynamic_cast<CPlKesrin*>(made.get());
  ASSERT_NE(partner, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playerNo << " yaw " << c.yaw << " angle " << c.angle);
    FirstPlayer(0, at, c.yaw);
    const CPlKesrin& kesrin = c.playerNo == 0 ? *kesrin_ : *partner;
    ASSERT_EQ(kesrin.mPlayerNo, c.playerNo);
    FVECTOR arrival{};
    ASSERT_TRUE(kesrin.PartnerArrival(c.angle, &arrival));
    EXPECT_NEAR(arrival.x, c.x, 0.05f);
    EXPECT_NEAR(arrival.z, c.z, 0.05f);
    EXPECT_EQ(arrival.y, 20.0f);
  }
}

// The move ends on whichever comes first, reaching the point or running out of time. The count
// starts at 1 because the loop body counts the calls that return false, and the last call returns
// true.
TEST_F(KesrinTest, TheMoveToTheFirstPlayerHidesHimAndEndsOnArrivalOrAfterSixtyFrames) {
  FirstPlayer(0, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
  kesrin_->mDrawMode = 1;
  // 200 short of the arrival point (0, 0, 50): four steps of 50.
  kesrin_->mPos = FVECTOR{0.0f, 0.0f, 250.0f, 1.0f};
  kesrin_->mWarpTime = 60.0f;
  int calls = 1;
  while (!kesrin_->MoveToPartner(50.0f, 0) && calls < 100) ++calls;
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(kesrin_->mDrawMode, 0);
  // Far away, it arrives by time: below 0 after 60 frames of time.
  kesrin_->mPos = FVECTOR{0.0f, 0.0f, 100000.0f, 1.0f};
  // At 50 a step the distance would take 1999 calls, so time decides: the 60th call brings it to
  // exactly 0, which still goes on, and the 61st takes it below.
  kesrin_->mWarpTime = 60.0f;
  calls = 1;
  while (!kesrin_->MoveToPartner(50.0f, 0) && calls < 100) ++calls;
  EXPECT_EQ(calls, 61);
}

// SetUp leaves the first-player slot null, so the attack has nobody to move to and must give up on
// its first frame.
TEST_F(KesrinTest, AttackNineWithoutAFirstPlayerIsReportedAndEndsNeutral) {
  AssertRecorder asserts;
  Attack(9);
  Frame();
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
  EXPECT_TRUE(asserts.Saw("pPlayer"));
}

// Either motion is accepted because the choice is not fixed by the test. Action and step are set
// by hand, since Taunt is called without a dispatcher: the first call starts the motion at step 0,
// later calls wait at step 1 until it ends.
TEST_F(KesrinTest, TheTauntPlaysOneOfItsTwoMotionsAndEndsNeutral) {
  kesrin_->mAction = eActCharacter;
  kesrin_->mActStep = 0;
  kesrin_->Taunt();
  const int motion = kesrin_->mMainMotionId;
  EXPECT_TRUE(motion == 2 * 256 || motion == 2 * 256 + 1) << motion;
  for (int i = 0; i < 30 && kesrin_->mActStep == 1 && kesrin_->mAction == eActCharacter; ++i) kesrin_->Taunt();
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}

}  // namespace
