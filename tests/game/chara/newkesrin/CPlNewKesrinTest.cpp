/*
 * Drives CPlNewKesrin through the NewKesrinTest fixture: a test sets the player's fields, calls
 * one method or runs whole frames, then reads back the fields and what the fixture's fakes
 * recorded. The frame tests bind motion programs with BindTables, call Equip, start a move with
 * Attack(id) and step it with Frame(), so that motion events move mActStep on. The ring tests
 * follow the blades from SummonShellRing through ReleaseShellRing to UpdateShellRing, which share
 * mRing, mRingOn and the release timer. The fixture's parameter table mostly reads back its own
 * byte offset as a float (+0xC4 reads 196), so a wrong offset shows up as a wrong number. System
 * data, effect requests, enemies and lock-on entries are global, so tests set or clear them around
 * the calls they check.
 */
#include "game/chara/newkesrin/CPlNewKesrin.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "tests/game/chara/newkesrin/CPlNewKesrinFixture.h"
#include "rigs/FakeRoom.h"
#include "rigs/TestEnemy.h"
#include "tests/support/AssertRecorder.h"

namespace {

using fake::NewKesrinTest;

// ---- Equipment ----

TEST_F(NewKesrinTest, AnyRecordGivesTheThreeFixedWeaponsAndStyleTwo) {
  SPlayerStatus in = Record();
  // Slot 3 and the style get values that differ from the expected result, so a load that merely
  // copied the record would fail on both.
  in.weaponId[3] = 5;
  in.style = 4;
  kesrin_->LoadEquipSet(&in);
  const int8_t expected[PL_WEAPON_SLOTS] = {11, 12, 13, -1, -1};
  for (int slot = 0; slot < PL_WEAPON_SLOTS; ++slot) EXPECT_EQ(kesrin_->mWeaponId[slot], expected[slot]) << slot;
  EXPECT_EQ(kesrin_->mStyle, 2);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 1) << "the requested weapon mode comes from the final word";
  SPlayerStatus out{};
  kesrin_->StoreEquipSet(&out);
  EXPECT_EQ(out.weaponId[0], 11);
  // Slot 3 holds -1 in the player but an unsigned byte in the record, so it reads back as 255.
  EXPECT_EQ(out.weaponId[3], 255);
  // The record keeps the requested weapon mode in its reserved field: the 1 checked in
  // mWeaponFormPending above goes back out here.
  EXPECT_EQ(out.reserved, 1);
}

TEST_F(NewKesrinTest, RoomFourHundredThreePlaysOnTheWallUntransformedAndCostumesThreeAndFourAreTheForm) {
  struct Case {
    const char* name;
    int room;
    uint8_t costume;
    int mode;
    int form;
    uint8_t special;
  };
  // The record is the same in every row except for the costume: mode 1, form 2, transformed. In
  // room 403 the mode therefore has to change from 1 to 2 and the form from 2 to 0, while the
  // other rows must return what the record said.
  const Case cases[] = {
      {"room 403", 403, 0, 2, 0, 0},
      {"another room keeps the record", 100, 3, 1, 2, 1},
      {"costume 4 is the costume form", 100, 4, 1, 2, 1},
      {"costume 5 is not, for this character", 100, 5, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The room number is global state that the load depends on, so it has to be in place before
    // LoadEquipSet runs.
    gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, c.room);
    SPlayerStatus in = Record();
    in.mode = 1;
    in.formKind = 2;
    in.transformed = 1;
    in.costume = c.costume;
    kesrin_->LoadEquipSet(&in);
    EXPECT_EQ(kesrin_->mMode, c.mode);
    EXPECT_EQ(kesrin_->mFormKind, c.form);
    // The flag must agree with the form: the record's 1 survives with form 2, but falls to 0 when
    // room 403 takes the form away.
    EXPECT_EQ(kesrin_->mTransformedFlag, c.form != 0 ? 1 : 0);
    EXPECT_EQ(kesrin_->mCostumeSpecial, c.special);
  }
}

TEST_F(NewKesrinTest, ASavedRecordOutOfRangeIsClampedAndReported) {
  SPlayerStatus in = Record();
  // Each value lies outside its range and must come back as the nearest legal one: level 9 becomes
  // 2 and -1 becomes 0, melee slot 3 falls to 1, gun slot 0 rises to 2, and weapon mode 7 and
  // style level 9 both become 2.
  in.weaponLevel[0] = 9;
  in.weaponLevel[2] = -1;
  in.meleeSlot = 3;
  in.gunSlot = 0;
  in.reserved = 7;
  in.styleLevel = 9;
  // The recorder is set up before the load so that the reports raised during it are captured.
  AssertRecorder asserts;
  kesrin_->LoadEquipSet(&in);
  EXPECT_TRUE(asserts.From("game/CPlNewKesrin"));
  EXPECT_EQ(kesrin_->mWeaponLevel[0], 2);
  EXPECT_EQ(kesrin_->mWeaponLevel[2], 0);
  EXPECT_EQ(kesrin_->mMeleeSlot, 1);
  EXPECT_EQ(kesrin_->mGunSlot, 2);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 2);
  EXPECT_EQ(kesrin_->mStyleLevel, 2);

  asserts.Clear();
  SPlayerStatus good = Record();
  // Melee slot 1, gun slot 4 and weapon mode 2 are legal values, so a record holding them must
  // load without a single report. This guards against a range check that is one too strict.
  good.meleeSlot = 1;
  good.gunSlot = 4;
  good.reserved = 2;
  kesrin_->LoadEquipSet(&good);
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(NewKesrinTest, StyleAbilitiesOnlyDropSupersededBits) {
  struct Case {
    uint32_t before[2];
    uint32_t after[2];
  };
  // In each pair the higher bit replaces the lower one: 0x20 | 0x10 becomes 0x20. The row with
  // three bits checks the chain, where 0x100000 must remove both 0x80000 and 0x40000. In the last
  // row the lower bits stand alone, so they stay and their higher partners are not added.
  const Case cases[] = {
      {{0x20 | 0x10, 0}, {0x20, 0}},
      {{0x400 | 0x200, 0}, {0x400, 0}},
      {{0x1000000 | 0x800000, 0}, {0x1000000, 0}},
      {{0x8000000 | 0x4000000, 0}, {0x8000000, 0}},
      {{0, 0x8 | 0x4}, {0, 0x8}},
      {{0, 0x80 | 0x40}, {0, 0x80}},
      {{0, 0x80000 | 0x40000}, {0, 0x80000}},
      {{0, 0x100000 | 0x80000}, {0, 0x100000}},
      {{0, 0x100000 | 0x80000 | 0x40000}, {0, 0x100000}},
      {{0x10, 0x4}, {0x10, 0x4}},
  };
  for (const Case& c : cases) {
    kesrin_->mAbility[0] = c.before[0];
    kesrin_->mAbility[1] = c.before[1];
    // 2 is the highest style level the load lets through, so abilities granted by level would show
    // up here.
    kesrin_->mStyleLevel = 2;
    kesrin_->UpdateStyleAbility();
    EXPECT_EQ(kesrin_->mAbility[0], c.after[0]);
    EXPECT_EQ(kesrin_->mAbility[1], c.after[1]);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(kesrin_->mAbility[i], 0u) << "nothing is granted";
  }
}

// ---- Dispatcher ----

TEST_F(NewKesrinTest, TheDispatcherRunsTheListedIdsOnPhaseOneAndRefusesTheOthersOnPhaseZero) {
  BindTables();
  Equip();
  // The five ranges hold 47 ids. Id 0, the gaps between the ranges and everything from 97 up must
  // be refused, so a move added to the dispatcher has to be added here as well.
  std::set<int> listed;
  for (int id = 1; id <= 12; ++id) listed.insert(id);
  for (int id = 20; id <= 27; ++id) listed.insert(id);
  for (int id = 30; id <= 41; ++id) listed.insert(id);
  for (int id = 70; id <= 77; ++id) listed.insert(id);
  for (int id = 90; id <= 96; ++id) listed.insert(id);
  kesrin_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  for (int id = 0; id < 256; ++id) {
    SCOPED_TRACE(id);
    Attack(id);
    // Created after Attack() and anew for every id, so the messages it holds come from the
    // dispatcher calls for this id alone.
    AssertRecorder asserts;
    kesrin_->AttackDispatch(0);
    if (listed.count(id) == 0) {
      EXPECT_TRUE(asserts.Said("AtckId=0")) << "refused on the phase-0 call already";
      // A refused id does not leave the player stuck in an attack without a routine: the
      // dispatcher itself returns him to neutral, blending over 10 frames.
      EXPECT_EQ(kesrin_->mAction, eActNeutral);
      EXPECT_EQ(kesrin_->mNeutralBlend, 10);
      continue;
    }
    EXPECT_EQ(kesrin_->mActStep, 0) << "phase 0 runs nothing";
    kesrin_->AttackDispatch(1);
    EXPECT_FALSE(asserts.Said("AtckId=0"));
    EXPECT_EQ(kesrin_->mActStep, 1) << "step 0 ran once";
  }
}

TEST_F(NewKesrinTest, WeaponMovesKeepTheModelFormInBothPhasesTheExtraMovesNever) {
  BindTables();
  Equip();
  kesrin_->mCostumeSpecial = 1;
  kesrin_->mFormKind = 1;
  kesrin_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  // The sample takes weapon moves up to 41, the last of them, and extra moves from 70 on. That
  // split is what the expectation below tests with id <= 41.
  for (int id : {1, 9, 27, 41, 70, 77, 96}) {
    SCOPED_TRACE(id);
    Attack(id);
    // Armed again for each id, so a flag cleared by an earlier move cannot pass for one cleared by
    // this move.
    kesrin_->mBlendAllowed = 1;
    kesrin_->AttackDispatch(0);
    EXPECT_EQ(kesrin_->mBlendAllowed, id <= 41 ? 0 : 1);
  }
  kesrin_->mFormKind = 0;
  // Id 1 had its flag cleared in the loop above with form 1. Only the form differs now, so the
  // form is what decides.
  Attack(1);
  kesrin_->mBlendAllowed = 1;
  kesrin_->AttackDispatch(0);
  EXPECT_EQ(kesrin_->mBlendAllowed, 1) << "untransformed, the flag stays";
}

// ---- Shell commands ----

TEST_F(NewKesrinTest, ASingleShotWaitsOutTheCooldownAndSetsTheCommandsOwn) {
  kesrin_->mShotWait = 10.0f;  // as Init leaves it
  EXPECT_FALSE(kesrin_->FireShell('2'));
  EXPECT_TRUE(shells_->blades.empty());
  // Each update takes 1 off the wait, so ten calls bring 10.0 down to exactly 0.
  for (int i = 0; i < 10; ++i) kesrin_->UpdateShellRing();
  EXPECT_EQ(kesrin_->mShotWait, 0.0f);
  struct Case {
    char command;
    float wait;
  };
  // The three waits are the values the parameter table gives at the offsets named below: 0xC4 is
  // 196, 0xC8 is 200 and 0xCC is 204. A command that read its neighbour's entry would be off by 4.
  for (const Case& c : {Case{'2', 196.0f}, Case{'3', 200.0f}, Case{'4', 204.0f}}) {
    // The previous command left a wait of about 200 behind, which would make the next shot refuse,
    // so it is cleared by hand.
    kesrin_->mShotWait = 0.0f;
    kesrin_->mResumeFlag = 0;
    EXPECT_TRUE(kesrin_->FireShell(c.command));
    EXPECT_EQ(kesrin_->mShotWait, c.wait) << "+0xC4, +0xC8, +0xCC";
    EXPECT_EQ(kesrin_->mResumeFlag, 1) << "the shot pose is asked";
    EXPECT_TRUE(CPlNewKesrin::HasSummonedSword(kesrin_.get()));
  }
  ASSERT_EQ(shells_->blades.size(), 3u);
  // Single shots are kind 0, where the blades of the ring are kind 1. The index counts the shots
  // from 0, so the third one carries 2.
  EXPECT_EQ(shells_->blades[2].kind, 0);
  EXPECT_EQ(shells_->blades[2].index, 2);
  EXPECT_EQ(shells_->blades[2].command, '4');

  // The shot index wraps at six; a command of another character is reported and sets no wait.
  kesrin_->mShotIndex = 5;
  kesrin_->mShotWait = 0.0f;
  AssertRecorder asserts;
  // The unknown command still counts as a shot: the call returns true and the index moves on from
  // 5 to 0. With the wait left at 0, the next shot is not held back.
  EXPECT_TRUE(kesrin_->FireShell('9'));
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(kesrin_->mShotWait, 0.0f);
  EXPECT_EQ(kesrin_->mShotIndex, 0);
  // The wait is still 0 here, so the refusal below can only come from the ring.
  kesrin_->mRingOn = 1;
  EXPECT_FALSE(kesrin_->FireShell('2')) << "no single shots while the ring is up";
}

TEST_F(NewKesrinTest, TheFrameworkCommandsFiftyToFiftyTwoAreTheCharactersTwoToFour) {
  kesrin_->mShotWait = 0.0f;
  // The framework passes the command as a number that is the character code itself: 52 is '4',
  // which brings the blade command and the wait of 204 with it.
  EXPECT_TRUE(CPlNewKesrin::FireShell(kesrin_.get(), 52));
  ASSERT_EQ(shells_->blades.size(), 1u);
  EXPECT_EQ(shells_->blades[0].command, '4');
  EXPECT_EQ(kesrin_->mShotWait, 204.0f);
}

TEST_F(NewKesrinTest, TheRingCostsTwoThousandAndCountsItsBladesByTheAbilityBits) {
  struct Case {
    uint32_t word1;
    int count;
    char command;
  };
  // With neither bit the ring has 4 blades, with 0x80000 it has 5 and with 0x100000 it has 6.
  // These are the two bits of which UpdateStyleAbility keeps the higher, so a player normally
  // holds one of them at most.
  for (const Case& c : {Case{0, 4, '2'}, Case{0x80000, 5, '3'}, Case{0x100000, 6, '4'}}) {
    SCOPED_TRACE(c.count);
    // The log, the ring positions and the ring flag are all reset, so each row is a fresh summon.
    // Otherwise the call would count as a refill of the previous row's ring and create too few
    // blades.
    shells_->blades.clear();
    for (CWorkRef& blade : kesrin_->mRing) blade.Clear();
    kesrin_->mRingOn = 0;
    kesrin_->mAbility[1] = c.word1;
    // One point short is refused, while exactly 2000 is accepted, so the check on the gauge
    // includes the price itself.
    kesrin_->mDtGauge = 1999.0f;
    EXPECT_FALSE(kesrin_->SummonShellRing());
    kesrin_->mDtGauge = 2000.0f;
    EXPECT_TRUE(kesrin_->SummonShellRing());
    EXPECT_EQ(kesrin_->mDtGauge, 0.0f) << "exactly 2000 leaves 0";
    EXPECT_EQ(kesrin_->mRingOn, 1);
    EXPECT_EQ(kesrin_->mRingCount, c.count);
    ASSERT_EQ(static_cast<int>(shells_->blades.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(shells_->blades[static_cast<size_t>(i)].kind, 1);
      EXPECT_EQ(shells_->blades[static_cast<size_t>(i)].index, i);
      EXPECT_EQ(shells_->blades[static_cast<size_t>(i)].command, c.command);
    }
    EXPECT_EQ(FilledRing(), c.count);
  }
  // Clearing the ring positions above let go of the blades without ending them, so they are ended
  // here through the work list. The next work is read before Kill(), because the killed one can no
  // longer be asked for it.
  for (CWork* w = gWorkMove.GetHead(8); w != nullptr;) {
    CWork* next = w->GetNext();
    w->Kill();
    w = next;
  }
}

TEST_F(NewKesrinTest, ASummonWhileTheRingIsUpRefillsOnlyTheEmptyPositions) {
  kesrin_->mAbility[1] = 0x100000;
  kesrin_->mDtGauge = 5000.0f;
  ASSERT_TRUE(kesrin_->SummonShellRing());
  kesrin_->mRing[1].Get()->Kill();
  kesrin_->mRing[4].Get()->Kill();
  shells_->blades.clear();
  // 7 is a marker that no release sets in these tests: a summon treated as a new start would
  // overwrite it.
  kesrin_->mReleaseMode = 7;
  EXPECT_TRUE(kesrin_->SummonShellRing());
  ASSERT_EQ(shells_->blades.size(), 2u);
  // The new blades take the positions that were empty, 1 and 4, rather than being numbered from 0
  // again.
  EXPECT_EQ(shells_->blades[0].index, 1);
  EXPECT_EQ(shells_->blades[1].index, 4);
  // 5000 - 2000 - 2000 = 1000: a refill pays the full price although only two of the six blades
  // were missing.
  EXPECT_EQ(kesrin_->mDtGauge, 1000.0f) << "the refill costs the gauge again";
  EXPECT_EQ(kesrin_->mReleaseMode, 7) << "the ring was on: no new start";

  // A blade that cannot be made leaves its position empty; the summon still pays.
  for (CWorkRef& blade : kesrin_->mRing) blade.Clear();
  kesrin_->mRingOn = 0;
  kesrin_->mDtGauge = 2000.0f;
  shells_->failBlades = true;
  EXPECT_TRUE(kesrin_->SummonShellRing());
  EXPECT_EQ(kesrin_->mDtGauge, 0.0f);
  EXPECT_EQ(FilledRing(), 0);
}

TEST_F(NewKesrinTest, SingleReleasesEmptyTheRingInItsOrder) {
  struct Case {
    uint32_t word1;
    std::vector<int> order;
  };
  // The order depends on how many blades the ring was summoned with: six, five or four. Each list
  // names the positions in the sequence in which repeated single releases must empty them.
  const Case cases[] = {
      {0x100000, {5, 2, 4, 1, 3, 0}},
      {0x80000, {4, 1, 3, 2, 0}},
      {0, {3, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order.size());
    kesrin_->mAbility[1] = c.word1;
    kesrin_->mDtGauge = 2000.0f;
    kesrin_->mRingOn = 0;
    ASSERT_TRUE(kesrin_->SummonShellRing());
    for (size_t k = 0; k < c.order.size(); ++k) {
      EXPECT_EQ(kesrin_->mRingOn, 1);
      kesrin_->ReleaseShellRing(0);
      // mRingShot holds the position plus one. A ring of six therefore reports 6, 3, 5, 2, 4, 1
      // for the positions 5, 2, 4, 1, 3, 0.
      EXPECT_EQ(kesrin_->mRingShot, c.order[k] + 1);
      EXPECT_TRUE(kesrin_->mRing[c.order[k]].IsEmpty());
    }
    EXPECT_EQ(kesrin_->mRingOn, 0) << "the last blade ends the ring";
    // 99 is a marker: a release without a ring must return before it writes the shot number.
    kesrin_->mRingShot = 99;
    kesrin_->ReleaseShellRing(0);
    EXPECT_EQ(kesrin_->mRingShot, 99) << "no ring: nothing";
  }
}

TEST_F(NewKesrinTest, ASingleReleaseWhosePositionWasEmptiedTakesTheFirstFilledOne) {
  // With six blades the order is 5, 2, 4, 1, 3, 0, and the entry is chosen by how many blades are
  // gone, not by how many were released. One blade that ended on its own already moves the first
  // release on to the second entry: 6 - 5 = 1, which is position 2.
  kesrin_->mAbility[1] = 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  ASSERT_TRUE(kesrin_->SummonShellRing());
  kesrin_->mRing[2].Get()->Kill();  // ended on its own
  // Five live: the order's second position (2) is empty, so the first filled one (0) goes.
  kesrin_->ReleaseShellRing(0);
  EXPECT_EQ(kesrin_->mRingShot, 1);
  EXPECT_TRUE(kesrin_->mRing[0].IsEmpty());
  // Four live (1, 3, 4, 5): the order's third position, 4.
  kesrin_->ReleaseShellRing(0);
  EXPECT_EQ(kesrin_->mRingShot, 5);
}

TEST_F(NewKesrinTest, ReleasingAllNumbersTheBladesByPositionAndTheThirdKindTellsThemNothing) {
  kesrin_->mAbility[1] = 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  ASSERT_TRUE(kesrin_->SummonShellRing());
  kesrin_->mRing[0].Clear();
  kesrin_->mRing[3].Clear();
  std::vector<CWork*> kept;
  // The pointers are collected before the release because it empties the ring. Positions 1, 2, 4
  // and 5 must then receive the numbers 0, 1, 2 and 3, without gaps for the two cleared ones.
  for (int i : {1, 2, 4, 5}) kept.push_back(kesrin_->mRing[i].Get());
  kesrin_->ReleaseShellRing(1);
  ASSERT_EQ(shells_->orders.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(shells_->orders[k].first, kept[k]);
    EXPECT_EQ(shells_->orders[k].second, static_cast<int>(k));
  }
  EXPECT_EQ(kesrin_->mReleaseMode, 1);
  EXPECT_EQ(kesrin_->mReleaseTime, 264.0f) << "+0x108";
  // The count drops from the six summoned to the four blades that were actually released.
  EXPECT_EQ(kesrin_->mRingCount, 4);
  EXPECT_EQ(kesrin_->mTargetIndex, 255) << "no lock-on";
  EXPECT_EQ(kesrin_->mRingOn, 0);
  EXPECT_EQ(FilledRing(), 0);

  // The first summon used up the whole gauge. Since the release has ended the ring, this is a new
  // summon of six and needs the full price again.
  kesrin_->mDtGauge = 2000.0f;
  ASSERT_TRUE(kesrin_->SummonShellRing());
  // The orders of the first release are dropped, so an empty list afterwards proves that kind 2
  // sent none.
  shells_->orders.clear();
  kesrin_->ReleaseShellRing(2);
  EXPECT_TRUE(shells_->orders.empty());
  EXPECT_EQ(kesrin_->mReleaseMode, 2);
  EXPECT_EQ(kesrin_->mReleaseTime, 268.0f) << "+0x10C";
  EXPECT_EQ(kesrin_->mRingOn, 0);
  EXPECT_EQ(FilledRing(), 0);
}

TEST_F(NewKesrinTest, TheReleaseTimerEndsTheRingFlagOnlyWhenItStandsAtZero) {
  kesrin_->mRingOn = 1;
  kesrin_->mReleaseMode = 1;
  kesrin_->mReleaseTime = 2.0f;
  // The time goes from 2 to 1 on this call and to 0 on the next, which also drops the flag. No
  // blade is in the ring here, yet the first call must keep the flag: after a release the timer
  // decides, not the number of blades.
  kesrin_->UpdateShellRing();
  EXPECT_EQ(kesrin_->mRingOn, 1);
  kesrin_->UpdateShellRing();
  EXPECT_EQ(kesrin_->mRingOn, 0);
  // A held ring with blades stays; with no blade left it ends.
  kesrin_->mDtGauge = 2000.0f;
  // The new summon must also replace release mode 1. Otherwise the timer, already at 0, would end
  // the fresh ring on the next update.
  ASSERT_TRUE(kesrin_->SummonShellRing());
  kesrin_->UpdateShellRing();
  EXPECT_EQ(kesrin_->mRingOn, 1);
  for (CWorkRef& blade : kesrin_->mRing) {
    // Without an ability bit only four positions are filled, so the others give no work and have
    // to be skipped.
    if (CWork* w = blade.Get()) w->Kill();
  }
  kesrin_->UpdateShellRing();
  EXPECT_EQ(kesrin_->mRingOn, 0);
}

TEST_F(NewKesrinTest, TheTargetListIsARingOfFourAndUnlockedGivesTwoHundredFiftyFive) {
  CLockOnTarget records[5];
  // Without a lock-on nothing is stored and the slot counter does not move. 255 is the same "no
  // target" value that a release leaves in mTargetIndex.
  EXPECT_EQ(kesrin_->PushShellTarget(), 255);
  EXPECT_EQ(kesrin_->mTargetSel, 0) << "unchanged";
  kesrin_->mLockFlag = 1;
  std::vector<uint8_t> got;
  for (CLockOnTarget& record : records) {
    record.mpOwner = nullptr;
    kesrin_->mpLockTarget = &record;
    got.push_back(kesrin_->PushShellTarget());
  }
  // The counter is advanced before the target is stored, so the first push from 0 lands in slot 1.
  // The fourth wraps to 0, and the fifth comes back to 1, where it replaces the first record.
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 0, 1}));
  EXPECT_EQ(kesrin_->mTarget[1], &records[4]);
  FVECTOR pos{};
  EXPECT_FALSE(kesrin_->GetShellTargetPos(1, &pos)) << "a target without a live work answers nothing";
  // 255 is what an unlocked push returns and a blade may carry, so it must be refused here instead
  // of being used as an index into the four slots. A negative index is refused as well.
  EXPECT_FALSE(kesrin_->GetShellTargetPos(255, &pos));
  EXPECT_FALSE(kesrin_->GetShellTargetPos(-1, &pos));
}

TEST_F(NewKesrinTest, PruningDropsEndedWorksWithoutReadingDestroyedOnes) {
  kesrin_->mAbility[1] = 0x100000;
  kesrin_->mDtGauge = 2000.0f;
  ASSERT_TRUE(kesrin_->SummonShellRing());
  // Life states: 1 kept; 3 (asked to end) dropped; destroyed (0) dropped.
  kesrin_->mRing[0].Get()->RequestKill();
  kesrin_->mRing[1].GetLinked()->Kill();
  kesrin_->PruneShellRefs();
  EXPECT_TRUE(kesrin_->mRing[0].IsEmpty());
  EXPECT_TRUE(kesrin_->mRing[1].IsEmpty());
  EXPECT_EQ(FilledRing(), 4);
  // A later work in the freed memory is not the one the ring held.
  CWorkRef old = kesrin_->mRing[2];
  // The bare address is kept for comparison only. After Kill() it must not be read through until
  // the pool has given the same block to a new work.
  CWork* memory = old.Get();
  memory->Kill();
  std::vector<CWork*> others;
  // Works are created until one lands on the old address, at most eight. Without that match the
  // null checks below would prove little, because the hard case is a live work at the address the
  // old reference remembers.
  while (others.size() < 8 && (others.empty() || others.back() != memory)) {
    others.push_back(shells_->pool.Create(&shells_->log, "other", 8));
  }
  ASSERT_EQ(others.back(), memory) << "the pool hands the freed block out again";
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(old.GetLinked(), nullptr);
  for (CWork* other : others) other->Kill();
  for (CWorkRef& blade : kesrin_->mRing) {
    if (CWork* w = blade.GetLinked()) w->Kill();
  }
}

// ---- 64-bit angles ----

TEST_F(NewKesrinTest, RingAngleStepsGoThroughThirtyTwoBitsAndWrapOnTheCircle) {
  struct Case {
    float degrees;
    float rate;
    int16_t step;
  };
  // A turn is 65536 units. The expected values follow from adding a half, cutting to a 32-bit
  // integer and keeping the low 16 bits: 400 degrees is 72817.8, plus 0.5 gives 72818, less 65536
  // gives 7282. For -90 degrees, -16384 + 0.5 is cut toward zero to -16383. Converting straight to
  // 16 bits would leave values above 32767 undefined.
  const Case cases[] = {
      {5.0f, 1.0f, 910},                   // 5 x 65536 / 360 = 910.2
      {90.0f, 1.0f, 16384},
      {180.0f, 1.0f, -32768},
      {270.0f, 1.0f, -16384},
      {360.0f, 1.0f, 0},
      {400.0f, 1.0f, 7282},                // 72817.8 wraps by a turn
      {400.0f, 2.0f, 14564},               // 145635.6
      {-90.0f, 1.0f, -16383},              // -16383.5 cut toward zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPlNewKesrin::RingAngleStep(c.degrees, c.rate), c.step) << c.degrees << " x " << c.rate;
  }
}

// ---- Routines ----

TEST_F(NewKesrinTest, TheRangedCutRepeatsOnlyForIdTenAndOnlyAsOftenAsItsLimit) {
  // Bank 3 motion 14: event 1 from frame 2 (the cut), event 2 from frame 5 (the window opens).
  formats::CharProgram cut = formats::CharProgram()
                              .Motion(0, 0)
                              .End(2, 0)
                              .Triggers(0, {0, 0, 0x41, 0, 0})
                              .End(5, 0)
                              .Triggers(0, {0, 0, 0x42, 0, 0})
                              .End(fake::OWN, 1);
  BindTables({{{3, 14}, cut}});
  Equip();
  for (int id : {9, 10}) {
    SCOPED_TRACE(id);
    // Both ids run in the same test, so the cuts of id 9 must not be counted for id 10.
    shells_->cutIds.clear();
    Attack(id);
    // The limit of 200 frames matters for id 10: with 392 repeats allowed, it may still be
    // attacking when the loop ends. The check below therefore asks only for more than one cut and
    // does not expect a return to neutral.
    for (int frame = 0; frame < 200 && kesrin_->mAction == eActAttack; ++frame) {
      Mash(frame);
      Frame();
    }
    // +0x188 reads 392: id 10 repeats as long as the button comes again, and every repeat cuts.
    if (id == 9) {
      EXPECT_EQ(shells_->cutIds.size(), 1u) << "id 9 cuts once";
    } else {
      EXPECT_GT(shells_->cutIds.size(), 1u);
    }
    for (uint8_t got : shells_->cutIds) EXPECT_EQ(got, id);
  }
}

TEST_F(NewKesrinTest, AGlowOnlyInItsFrameWindowAndClearedEveryFrame) {
  BindTables();
  Equip();
  Attack(70);
  Frame();
  kesrin_->mGlowOn = 0;
  for (int i = 0; i < 3; ++i) Frame();
  // The rig's motions are 10 frames long: frames 11..18 never come.
  EXPECT_EQ(kesrin_->mGlowOn, 0);
  EXPECT_EQ(CPlNewKesrin::GetSwordEffect(kesrin_.get()), 0);
  kesrin_->mGlowOn = 1;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mGlowOn, 0) << "the weapon state clears it every frame";
}

TEST_F(NewKesrinTest, TheVolleyFiresOneShellPerEventTwoAndNeverLoopsUntransformed) {
  // Bank 7 motion 10: events 1, 2, 3 and 4 on one frame each.
  formats::CharProgram volley = formats::CharProgram().Motion(0, 0);
  for (uint8_t event = 1; event <= 4; ++event) {
    // The low bits of the trigger byte give the event number, and 0x40 alone means no event. Event
    // n starts at frame 2n - 1 and is withdrawn at frame 2n, so event 2 stands on frame 3 only and
    // the events do not run into each other.
    volley.End(static_cast<int16_t>(2 * event - 1), 0).Triggers(0, {0, 0, static_cast<uint8_t>(0x40 | event), 0, 0});
    volley.End(static_cast<int16_t>(2 * event), 0).Triggers(0, {0, 0, 0x40, 0, 0});
  }
  volley.End(fake::OWN, 1);
  BindTables({{{7, 10}, volley}, {{7, 11}, volley}});
  Equip();
  kesrin_->mFormKind = 0;
  Attack(77);
  for (int frame = 0; frame < 100 && kesrin_->mAction == eActAttack; ++frame) {
    // The button comes again and again during the volley, so a missing loop is due to the form and
    // not to missing input.
    Mash(frame);
    Frame();
  }
  EXPECT_EQ(shells_->waves, 1) << "one shell for the one event 2; no loop at transformation 0";
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}

TEST_F(NewKesrinTest, TheWeaponStateTakesTheBladeBackOnlyAtZeroWithItsSlotInHand) {
  Equip();
  kesrin_->mBladeReturn = 1;
  // The two timers run out at different calls: the return time goes 1.5, 0.5, 0, stopping at zero
  // instead of going negative, while the slot timer goes 3, 2, 1, 0. The blade is taken back only
  // on the third call, when both conditions hold.
  kesrin_->mBladeReturnTime = 1.5f;
  kesrin_->mWeaponState[2] = 1;
  kesrin_->mWeaponTimer[2] = 3.0f;
  kesrin_->mWeaponFormPending = 0;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mBladeReturn, 1);
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mBladeReturnTime, 0.0f);
  EXPECT_EQ(kesrin_->mBladeReturn, 1) << "the slot is still away";
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mWeaponState[2], 0);
  EXPECT_EQ(kesrin_->mBladeReturn, 0);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 2) << "the blade is back in the hand";

  // Changed mode during the flight: it returns to the back.
  kesrin_->mBladeReturn = 1;
  kesrin_->mWeaponFormPending = 1;
  // The return time is still 0 and the slot is in hand, so one update is enough. The changed mark
  // is what keeps the requested mode at 1 instead of setting it to 2, as happened above.
  kesrin_->mWeaponFormChanged = 1;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mBladeReturn, 0);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 1);
}

// The blade aims at the lock-on entry of the actor it struck, which the weapon state looks up
// once a frame. The entry lives in that actor: once the actor has ended, or the blade has struck
// another one, the blade is handed no entry of it, also before the next look-up (the player's
// list held by an event while the blade's list runs on) and after the actor's memory has gone.
TEST_F(NewKesrinTest, TheBladeIsHandedNoLockOnEntryOfAnActorThatHasEnded) {
  BindTables({{{5, 12}, NewKesrinTest::EventAt(2, 0x41)}});
  SPlayerStatus blade = Record();
  blade.reserved = 2;  // the mission's stored weapon mode: the blade
  kesrin_->LoadEquipSet(&blade);
  Equip();
  Attack(40);
  // Runs until event 1 of the motion throws the blade, because the look-up of its target is tested
  // while the blade is out.
  for (int frame = 0; frame < 12 && shells_->thrown.empty(); ++frame) Frame();
  ASSERT_EQ(kesrin_->mBladeReturn, 1) << "thrown";
  IPl021ShellOwner* const owner = kesrin_.get();
  // Held by pointer so that the test can end the actor first and free its memory later. The second
  // enemy lives until the end of the test.
  auto first = std::make_unique<rigs::LockOnEnemy>(0.0f, 0.0f, 300.0f);
  rigs::LockOnEnemy second(100.0f, 0.0f, 300.0f);
  const auto lookUp = [&](std::initializer_list<rigs::LockOnEnemy*> listed) {
    // The lock-on list is rebuilt first, because UpdateWeaponState searches it for the entry of
    // the actor the blade struck. In the other order it would find the state of the frame before.
    rigs::LockOnFrame(listed);
    kesrin_->UpdateWeaponState();
  };

  // Ended before the next look-up, then gone.
  owner->SetBladeTarget(first.get());  // the blade's attack landed on it
  lookUp({first.get(), &second});
  ASSERT_EQ(owner->GetBladeTargetLock(), &first->record);
  first->End();
  // No look-up has run since the actor ended, so the getter itself must notice that the actor is
  // gone and cannot simply return the entry it remembered.
  EXPECT_EQ(owner->GetBladeTargetLock(), nullptr) << "ended";
  first.reset();
  EXPECT_EQ(owner->GetBladeTargetLock(), nullptr) << "gone";

  // Another actor struck: the entry of the first is not handed out for it, even after the first
  // has gone; the next look-up finds the entry of the second.
  first = std::make_unique<rigs::LockOnEnemy>(0.0f, 0.0f, 300.0f);
  owner->SetBladeTarget(first.get());
  lookUp({first.get(), &second});
  ASSERT_EQ(owner->GetBladeTargetLock(), &first->record);
  owner->SetBladeTarget(&second);
  first.reset();
  EXPECT_EQ(owner->GetBladeTargetLock(), nullptr) << "the first's entry went with it";
  lookUp({&second});
  EXPECT_EQ(owner->GetBladeTargetLock(), &second.record);
  // The same actor struck again keeps its entry.
  owner->SetBladeTarget(&second);
  EXPECT_EQ(owner->GetBladeTargetLock(), &second.record);
  // The lock-on list outlives this test, while the second enemy and its entry go out of scope
  // here.
  CLockOnTarget::ResetList(PL_MAIN);
}

TEST_F(NewKesrinTest, IdleChargesRaiseTheirStopRequestsEveryFrameExceptOnTheWall) {
  Equip();
  kesrin_->mDrawMode = 1;
  for (int frame = 0; frame < 2; ++frame) {
    // Cleared in every round, so the requests seen afterwards were raised by this one call and are
    // not left over from the previous frame.
    gEfcPubRemoval.Clear();
    kesrin_->UpdateWeaponState();
    for (int n : {175, 176, 177}) EXPECT_TRUE(gEfcPubRemoval.IsRaised(n)) << n;
  }
  gEfcPubRemoval.Clear();
  // Mode 2 is the one the load sets for room 403, where the player is on the wall.
  kesrin_->mMode = 2;
  kesrin_->UpdateWeaponState();
  for (int n : {175, 176, 177}) EXPECT_FALSE(gEfcPubRemoval.IsRaised(n)) << "play mode 2 starts nothing, stops nothing";
}

TEST_F(NewKesrinTest, TheDashStopsWhenTheWallPushesBackMoreThanItsLimit) {
  BindTables();
  Equip();
  Attack(4);
  Frame();
  // Step 1 is left when its motion ends. The bound keeps a stuck step from hanging the test, and
  // the assertion after the loop then reports it.
  for (int i = 0; i < 12 && kesrin_->mActStep == 1; ++i) Frame();
  ASSERT_EQ(kesrin_->mActStep, 2);
  EXPECT_FLOAT_EQ(kesrin_->mWorkTimer[0], 16.0f) << "+0x10 for id 4";
  EXPECT_FLOAT_EQ(kesrin_->mGroundSpeed, 20.0f / 16.0f) << "+0x14 / +0x10";
  // A push-back of 24 (the limit, +0x18) keeps it dashing; one above stops it.
  kesrin_->mCollision.mCorrection[0].m[3][0] = 24.0f;
  Frame();
  EXPECT_EQ(kesrin_->mActStep, 2);
  // Neither component exceeds 24, but together they are sqrt(400 + 196) = 24.4 long. The dash must
  // therefore compare the length over x and z and not each axis by itself.
  kesrin_->mCollision.mCorrection[0].m[3][0] = 20.0f;
  kesrin_->mCollision.mCorrection[0].m[3][2] = 14.0f;
  Frame();
  EXPECT_EQ(kesrin_->mActStep, 3);
  EXPECT_TRUE(gEfcPubStop.IsRaised(145)) << "the dash effect ends";
}

TEST_F(NewKesrinTest, TheDashFallTakesOverAtTheEdgeAndKeepsThePreviousId) {
  BindTables({{{3, 8}, EventAt(3, 0x41)}});
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  data_.Status(70, 100.0f).Status(71, 50.0f);  // the drop ahead: 100 along, deeper than 50
  // The player stands 200 above the floor grid at height 0, so the drop is well over the 50 that
  // the check asks for.
  kesrin_->mPos = FVECTOR{500.0f, 200.0f, 500.0f, 1.0f};
  kesrin_->mLockFlag = 1;
  kesrin_->mLockOnPos = kesrin_->mPos;
  Equip();
  Attack(4);
  // Two frames stay short of event 1 at frame 3, which is what opens the edge check.
  Frame();
  Frame();
  EXPECT_EQ(kesrin_->mAttackId, 4) << "no edge check before the event";
  for (int frame = 0; frame < 10 && kesrin_->mAttackId == 4; ++frame) Frame();
  EXPECT_EQ(kesrin_->mAttackId, 6);
  EXPECT_EQ(kesrin_->mPrevAttackId, 4);
  EXPECT_EQ(kesrin_->mActStep, 1) << "the fall's step 0 ran in the same frame";
}

}  // namespace

namespace {

using fake::NewKesrinTest;

TEST_F(NewKesrinTest, TheDiveKickEndsAfterOneHundredTwentyFramesWithoutAFloor) {
  BindTables({{{4, 6}, NewKesrinTest::EventAt(1, 0x41)}});
  Equip();
  // So high that the dive cannot reach a floor, which leaves the frame limit as the only way out
  // of step 2.
  kesrin_->mPos = FVECTOR{0.0f, 100000.0f, 0.0f, 1.0f};
  Attack(23);
  Frame();
  for (int frame = 0; frame < 20 && kesrin_->mActStep == 1; ++frame) Frame();
  ASSERT_EQ(kesrin_->mActStep, 2);
  int frames = 0;
  // The bound of 200 lies well above the expected 120, so a dive without a time limit fails the
  // check below instead of looping forever.
  while (kesrin_->mActStep == 2 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 120);
  EXPECT_LE(frames, 121);
  EXPECT_TRUE(gEfcPubStop.IsRaised(157)) << "id 23 ends its own effect 157";
}

TEST_F(NewKesrinTest, TheDiveOfNinetyThreeEndsItsOwnEffectOnLanding) {
  BindTables({{{8, 6}, NewKesrinTest::EventAt(1, 0x41)}});
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  Equip();
  // Only 300 above the floor, so this dive ends by landing, unlike the dive of attack 23 above,
  // which runs into its time limit.
  kesrin_->mPos = FVECTOR{500.0f, 300.0f, 500.0f, 1.0f};
  Attack(93);
  for (int frame = 0; frame < 300 && kesrin_->mActStep < 3; ++frame) Frame();
  ASSERT_EQ(kesrin_->mActStep, 3);
  EXPECT_TRUE(gEfcPubStop.IsRaised(158));
  EXPECT_FALSE(gEfcPubStop.IsRaised(157)) << "not attack 23's effect";
}

TEST_F(NewKesrinTest, TheDivePitchStaysInsideItsBand) {
  kesrin_->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  kesrin_->mLockFlag = 1;
  struct Case {
    float height;
    float distance;
  };
  // +0x60 reads 96 degrees, +0x64 100 degrees (both above 90, so every steep or flat aim is
  // lifted into the band); unlocked, +0x54 (84 degrees).
  for (const Case& c : {Case{0.0f, 1000.0f}, Case{1000.0f, 1.0f}, Case{-500.0f, 500.0f}}) {
    kesrin_->mLockOnPos = FVECTOR{0.0f, c.height, c.distance, 1.0f};
    // The arguments are offsets into the parameter table, not angles: they read 84, 96 and 100
    // degrees. The result is taken as unsigned to compare it on the scale of 65536 units a turn,
    // where the band is roughly 17476 to 18204.
    const int pitch = static_cast<uint16_t>(kesrin_->DivePitch(0x54, 0x60, 0x64));
    EXPECT_GE(pitch, CPlNewKesrin::AngleUnits(96.0f));
    EXPECT_LE(pitch, CPlNewKesrin::AngleUnits(100.0f));
  }
  kesrin_->mLockFlag = 0;
  // 84 degrees lies below the band of 96 to 100, so the unlocked pitch must be returned as it is,
  // without being lifted into it.
  EXPECT_EQ(kesrin_->DivePitch(0x54, 0x60, 0x64), CPlNewKesrin::AngleUnits(84.0f));
}

}  // namespace

namespace {

using fake::NewKesrinTest;

// ---- The ranged cut's geometry ----

TEST_F(NewKesrinTest, TheCutLandsAtTheTargetInsideItsWindowsOtherwiseStraightAhead) {
  // Bone 1 stands 50 up; the player at the origin looks along +z.
  bones_.worlds[1].m[3][1] = 50.0f;
  kesrin_->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  kesrin_->mYaw = 0;
  kesrin_->mAttackId = 9;
  struct Case {
    const char* name;
    uint8_t locked;
    FVECTOR target;
    float forward;  // expected z of the cut
  };
  // +0x144 reads 324 (the default length), +0x140 320 (the longest), +0x148 328 (height window).
  const Case cases[] = {
      {"unlocked: the default length", 0, {0.0f, 0.0f, 200.0f, 1.0f}, 324.0f},
      {"locked ahead: the target's distance", 1, {0.0f, 50.0f, 200.0f, 1.0f}, 200.0f},
      {"locked far: no longer than +0x140", 1, {0.0f, 50.0f, 1000.0f, 1.0f}, 320.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shells_->cuts.clear();
    kesrin_->mLockFlag = c.locked;
    kesrin_->mLockOnPos = c.target;
    kesrin_->CreateCut();
    // One cut is recorded as two vectors, first its position and then its direction.
    ASSERT_EQ(shells_->cuts.size(), 2u);
    const FVECTOR p = shells_->cuts[0];
    const FVECTOR d = shells_->cuts[1];
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 50.0f, 0.01f) << "at the height of bone 1, the target level with it";
    // In the last row a target 1000 away is cut down to 320. The unlocked default of 324 is longer
    // than that limit and still comes through unchanged, so the limit applies to the locked
    // distance only.
    EXPECT_NEAR(p.z, c.forward, 0.01f);
    EXPECT_NEAR(d.z, p.z, 0.01f) << "the direction runs from the player to the cut";
    // w is 0 because this is a direction; the positions in these tests carry 1.
    EXPECT_EQ(d.w, 0.0f);
    EXPECT_TRUE(gEfcPubRemoval.IsRaised(176)) << "the sword charge stops";
  }
  // Outside the height window the cut keeps its default length, pitched up toward the target by
  // no more than +0x14C (332 degrees: (s16) -5100, a limit of 5100 units either way).
  shells_->cuts.clear();
  kesrin_->mLockFlag = 1;
  // The target is 950 above bone 1, far outside the window of 328. Aiming straight at it would
  // take about 72 degrees, but 5100 units are about 28, so the cut ends near 152 up and 286 ahead.
  kesrin_->mLockOnPos = FVECTOR{0.0f, 1000.0f, 300.0f, 1.0f};
  kesrin_->CreateCut();
  ASSERT_EQ(shells_->cuts.size(), 2u);
  const FVECTOR p = shells_->cuts[0];
  const float limit = 5100.0f * 6.2831855f / 65536.0f;
  EXPECT_NEAR(p.y - 50.0f, 324.0f * std::sin(limit), 0.5f) << "pitched up toward the target, limited";
  EXPECT_NEAR(p.z, 324.0f * std::cos(limit), 0.5f);
}

TEST_F(NewKesrinTest, IdTenRepeatsTheCutAtMostItsLimitTimes) {
  // Replaces the 392 that the table would read here by 2, so that the limit is reached within the
  // test and the number of cuts can be checked exactly.
  WriteF32LE(&entries_[2][0x188], 2.0f);
  formats::CharProgram cut = formats::CharProgram()
                              .Motion(0, 0)
                              .End(2, 0)
                              .Triggers(0, {0, 0, 0x41, 0, 0})
                              .End(5, 0)
                              .Triggers(0, {0, 0, 0x42, 0, 0})
                              .End(fake::OWN, 1);
  BindTables({{{3, 14}, cut}});
  Equip();
  Attack(10);
  for (int frame = 0; frame < 300 && kesrin_->mAction == eActAttack; ++frame) {
    // The button keeps coming after the last repeat too, so it is the limit that ends the attack.
    Mash(frame);
    Frame();
  }
  EXPECT_EQ(shells_->cutIds.size(), 3u) << "the first cut and two repeats";
  EXPECT_EQ(kesrin_->mAction, eActNeutral);
}

// ---- The weapon poses ----

// Every thrown-blade move and the extra sword's aerial and rising moves hand the sword its poses as
// they start: the pose bytes stand at the move's values once its first frame has run, whatever the
// motion that started with it carries. The parameter: the move and its pose; each starts from a
// fresh player, whose pose bytes are 0.
class NewKesrinPoseTest : public NewKesrinTest, public ::testing::WithParamInterface<std::pair<int, uint8_t>> {};

TEST_P(NewKesrinPoseTest, TheBladeAndExtraSwordMovesStartWithTheirPoses) {
  const auto [id, pose] = GetParam();
  BindTables();
  Equip();
  kesrin_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  Attack(id);
  // A single frame runs step 0 only, so the poses must come from the start of the move and not
  // from a later step.
  Frame();
  ASSERT_EQ(kesrin_->mActStep, 1);
  EXPECT_EQ(kesrin_->mTrigger1Value, pose) << "the blade's pose";
  EXPECT_EQ(kesrin_->mTrigger0, pose) << "the sheath's pose";
}

// The thrown-blade moves 30 to 41 take pose 1, and the extra sword's moves 73 to 75 take pose 4.
INSTANTIATE_TEST_SUITE_P(Moves, NewKesrinPoseTest,
                         ::testing::Values(std::pair<int, uint8_t>{30, 1}, std::pair<int, uint8_t>{31, 1},
                                           std::pair<int, uint8_t>{32, 1}, std::pair<int, uint8_t>{33, 1},
                                           std::pair<int, uint8_t>{34, 1}, std::pair<int, uint8_t>{35, 1},
                                           std::pair<int, uint8_t>{36, 1}, std::pair<int, uint8_t>{37, 1},
                                           std::pair<int, uint8_t>{38, 1}, std::pair<int, uint8_t>{39, 1},
                                           std::pair<int, uint8_t>{40, 1}, std::pair<int, uint8_t>{41, 1},
                                           std::pair<int, uint8_t>{73, 4}, std::pair<int, uint8_t>{74, 4},
                                           std::pair<int, uint8_t>{75, 4}));

// ---- The throw ----

TEST_F(NewKesrinTest, TheThrowSendsTheBladeOnTheFirstEventTheWeaponAgreesTo) {
  BindTables({{{5, 12}, NewKesrinTest::EventAt(2, 0x41)}});
  Equip();

  // A weapon that refuses, with the blade in the hand: the motion plays without a throw.
  weapons_[2].agree = false;
  kesrin_->mWeaponFormPending = 1;
  Attack(40);
  for (int frame = 0; frame < 30 && kesrin_->mAction == eActAttack; ++frame) Frame();
  // The weapon was asked and refused. An empty list of throws therefore means that its answer was
  // respected, not that the event never came.
  EXPECT_FALSE(weapons_[2].launches.empty());
  EXPECT_TRUE(shells_->thrown.empty());
  EXPECT_EQ(kesrin_->mWeaponState[2], 0) << "still in the hand";
  EXPECT_EQ(kesrin_->mWeaponFormChanged, 0);

  // A weapon that agrees: the blade is thrown on the first event it agrees to.
  weapons_[2].agree = true;
  // The refused requests are dropped, so the count of one below belongs to the second attempt
  // alone.
  weapons_[2].launches.clear();
  kesrin_->mWeaponFormPending = 2;
  Attack(40);
  for (int frame = 0; frame < 12 && kesrin_->mAction == eActAttack && shells_->thrown.empty(); ++frame) Frame();
  // A throw is recorded as two vectors, the second of which is the velocity, so two entries are
  // one throw.
  ASSERT_EQ(shells_->thrown.size(), 2u);
  EXPECT_EQ(weapons_[2].launches.size(), 1u);
  EXPECT_EQ(kesrin_->mWeaponState[2], 1) << "thrown";
  EXPECT_EQ(kesrin_->mWeaponTimer[2], 172.0f) << "+0xAC";
  EXPECT_EQ(kesrin_->mBladeReturn, 1);
  // The slot's timer of 172 runs out before the return time of 176, so here the return time
  // decides when UpdateWeaponState takes the blade back.
  EXPECT_EQ(kesrin_->mBladeReturnTime, 176.0f) << "+0xB0";
  EXPECT_EQ(kesrin_->mWeaponFormPending, 0) << "thrown from the hand: the mode leaves 2";
  EXPECT_EQ(kesrin_->mWeaponFormChanged, 0);
  const FVECTOR velocity = shells_->thrown[1];
  EXPECT_NEAR(velocity.z, 180.0f, 0.01f) << "+0xB4 along the yaw";
  EXPECT_EQ(velocity.w, 1.0f);
  EXPECT_TRUE(gEfcPubRemoval.IsRaised(177));
}

// The costume form holds no blade: the change into it moves a requested blade to the sword and
// marks the mode as changed; the mode in effect follows with the next action.
TEST_F(NewKesrinTest, TheChangeIntoTheCostumeFormMovesARequestedBladeToTheSword) {
  BindTables();
  Equip();
  kesrin_->mCostumeSpecial = 1;
  kesrin_->mTransformedFlag = 1;
  kesrin_->mWeaponFormPending = kesrin_->mWeaponForm = 2;
  kesrin_->SetFormRequest(1);
  // ApplyForm acts on the form that the request has set, so the request must have taken effect
  // before it is called.
  ASSERT_NE(kesrin_->mFormKind, 0);
  EXPECT_EQ(kesrin_->ApplyForm(0, 0, 0), 1);
  EXPECT_EQ(kesrin_->mWeaponFormPending, 0);
  EXPECT_EQ(kesrin_->mWeaponFormChanged, 1);
  EXPECT_EQ(kesrin_->mWeaponForm, 2) << "until the action changes";
  kesrin_->SetActionNeutral(0);
  EXPECT_EQ(kesrin_->mWeaponForm, 0);
}

// ---- The spin ----

TEST_F(NewKesrinTest, TheSecondSpinGrowsItsEffectByATenthALoop) {
  // Sets the number of loops to 2 instead of the 380 that the offset would read, so the expected
  // factor stays a short product.
  WriteF32LE(&entries_[2][0x17C], 2.0f);
  BindTables();
  Equip();
  // The height keeps the spin from being ended by a landing before its loops are done.
  kesrin_->mPos = FVECTOR{0.0f, 100000.0f, 0.0f, 1.0f};
  Attack(27);
  for (int frame = 0; frame < 200 && kesrin_->mActStep < 3; ++frame) Frame();
  ASSERT_EQ(kesrin_->mActStep, 3);
  EXPECT_NEAR(kesrin_->mWorkTimer[0], 1.21f, 1e-5f) << "two loop ends: 1.0 x 1.1 x 1.1";
  EXPECT_EQ(kesrin_->mMotionSpeedFactor, 1.25f);
}

// ---- Charge effects ----

TEST_F(NewKesrinTest, TheSwordAndBladeChargesNeedTheirAbilityBits) {
  Equip();
  kesrin_->mDrawMode = 1;
  test::ChargeCommand(pad_, *kesrin_, PAD_TRIANGLE, 60);  // held more than 50 frames
  kesrin_->mWeaponFormPending = 0;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[1], 0) << "no bit of 0x600 in word 0";
  // Either bit of 0x600 is enough. That matters because UpdateStyleAbility removes 0x200 once
  // 0x400 is there, so a check for 0x200 alone would lose the charge on the higher ability.
  kesrin_->mAbility[0] = 0x200;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[1], 1);
  test::LapseCommands(pad_, *kesrin_);
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[1], 0) << "let go: it ends";

  test::ChargeCommand(pad_, *kesrin_, PAD_TRIANGLE, 60);
  // The requested mode selects which charge the held button feeds: 0 the sword in entry 1, 2 the
  // blade in entry 2.
  kesrin_->mWeaponFormPending = 2;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[2], 0) << "no bit 0x100 in word 1";
  kesrin_->mAbility[1] = 0x100;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[2], 1);
  // The button is still held and the ability still set, so only the slot's state can end this
  // charge.
  kesrin_->mWeaponState[2] = 1;
  kesrin_->UpdateWeaponState();
  EXPECT_EQ(kesrin_->mCharge[2], 0) << "the blade left the hand";
}

// ---- Style bonus ----

// The sheathe that ends the sword combo (attack 3) pays its style bonus at event 2 of the sheathe
// motion when the nearest enemy stands nearer than +0x228: the style counter books key 318 with
// memory time +0x1A0 and points +0x1A4, and the gauge gains +0x1A8. Farther away nothing is paid.
TEST_F(NewKesrinTest, TheComboSheathePaysItsStyleBonusOnlyNearAnEnemy) {
  WriteF32LE(&entries_[2][0x1A0], 40.0f);  // memory time
  WriteF32LE(&entries_[2][0x1A4], 50.0f);  // points
  WriteF32LE(&entries_[2][0x1A8], 30.0f);  // gauge
  const formats::CharProgram sheathe = formats::CharProgram()
                                           .Motion(0, 0)
                                           .End(2, 0)
                                           .Triggers(0, {0, 0, 0x42, 0, 0})
                                           .End(3, 0)
                                           .Triggers(0, {0, 0, 0x40, 0, 0})
                                           .End(fake::OWN, 1);
  BindTables({{{3, 16}, sheathe}});
  Equip();
  rigs::TestEnemy enemy;
  // The enemy list refers to this local object, which is why it is emptied again at the end of the
  // test.
  rigs::SetEnemies({&enemy});
  struct Case {
    const char* name;
    float distance;  // +0x228 reads 552
    float points;
    float gauge;
  };
  // The reach is exclusive: 551 pays and 552 does not. The attack earns 300 points by itself in
  // both rows, so the bonus is the 50 on top, together with 30 for the gauge.
  for (const Case& c : {Case{"near", 551.0f, 350.0f, 30.0f}, Case{"at the reach", 552.0f, 300.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    // The counter and the gauge start from nothing in each row. Otherwise the key booked in the
    // first row would no longer be fresh in the second.
    kesrin_->mStylishCount.Reset();
    kesrin_->mDtGauge = 0.0f;
    kesrin_->mDtGaugeMax = 10000.0f;
    enemy.mPos = FVECTOR{0.0f, 0.0f, c.distance, 1.0f};
    Attack(3);
    for (int frame = 0; frame < 100 && kesrin_->mAction == eActAttack; ++frame) Frame();
    EXPECT_EQ(kesrin_->mAction, eActNeutral);
    EXPECT_FLOAT_EQ(kesrin_->mStylishCount.mPoints, c.points);
    EXPECT_FLOAT_EQ(kesrin_->mDtGauge, c.gauge);
    EXPECT_EQ(kesrin_->mStylishCount.IsFreshAction(318), c.gauge == 0.0f);
  }
  rigs::SetEnemies({});
}

// ---- Action changes ----

TEST_F(NewKesrinTest, LeavingTheCutStopsTheSwordChargeAndLeavingTheThrowTheBladeCharge) {
  BindTables();
  Equip();
  // In form 0 the form charge always ends; the sword and blade charges end by the attack left.
  struct Case {
    int id;
    uint8_t sword;
    uint8_t blade;
  };
  // Both charges are set before each change, so a row shows which of them the attack being left
  // takes down: 9 and 10 the sword's, 40 the blade's, 1 neither.
  for (const Case& c : {Case{9, 0, 1}, Case{10, 0, 1}, Case{40, 1, 0}, Case{1, 1, 1}}) {
    SCOPED_TRACE(c.id);
    Attack(c.id);
    kesrin_->mCharge[1] = kesrin_->mCharge[2] = 1;
    kesrin_->SetActionNeutral(10);
    EXPECT_EQ(kesrin_->mCharge[1], c.sword);
    EXPECT_EQ(kesrin_->mCharge[2], c.blade);
  }
  // In the costume form the form charge ends only on leaving the volley.
  kesrin_->mCostumeSpecial = 1;
  kesrin_->mCurForm = 1;
  // Here the sword column holds the expected form charge, entry 0, and the blade column is not
  // used.
  for (const Case& c : {Case{77, 0, 0}, Case{96, 0, 0}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.id);
    // As the neutral action leaves it (its motion would switch the test's form back to 0).
    kesrin_->mPrevAction = eActAttack;
    kesrin_->mAction = eActNeutral;
    kesrin_->mAttackId = 0;
    kesrin_->mPrevAttackId = static_cast<int8_t>(c.id);
    kesrin_->mCharge[0] = 1;
    // Called directly on the fields set above: it judges by mPrevAttackId, since the current
    // attack id is already 0 when the action has changed.
    kesrin_->OnActionChange();
    EXPECT_EQ(kesrin_->mCharge[0], c.sword);
  }
}

}  // namespace
