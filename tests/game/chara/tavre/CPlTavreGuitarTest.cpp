/*
 * Runs the player's Guitar attacks on scripted motion tables and checks the state they leave
 * behind. A typical test binds the tables, overwrites float parameters by byte offset, starts a
 * move by number with Attack, steps it with Frame, then reads motion ids, steps, yaws and speeds.
 * The first orb tests instead call StartGuitarOrbs and UpdateGuitarOrbs directly and watch the
 * orbs through the global work list and their static flags. That list, the flags and the effect
 * end requests outlive a test object, so they are cleared between uses, and parameters are written
 * before the code that reads them runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/chara/shell/CPl000Shl0d.h"
#include "game/chara/shell/CPl000Shl0e.h"
#include "game/chara/shell/CPl000Shl0f.h"
#include "game/chara/tavre/CPlTavre.h"
#include "game/core/CSystemData.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/player/CLockOnTarget.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "tests/support/AssertRecorder.h"

namespace fake {
namespace {

// Weapon id that SetUp puts in slot 1, the slot mMeleeSlot then points at. Several moves end at
// once when that slot holds another weapon.
constexpr int kGuitar = 3;

// The shell types share one work list, so the wanted ones are picked out by dynamic_cast. The
// pointers are borrowed from the list and must not be used after EndAllWorks.
template <class T>
std::vector<T*> LiveShells() {
  std::vector<T*> out;
  for (CWork* w = gWorkMove.GetHead(PL000_SHELL_WORK_LIST); w != nullptr; w = w->GetNext()) {
    if (T* shell = dynamic_cast<T*>(w)) out.push_back(shell);
  }
  return out;
}

// Sorted so that the expected orders can be written ascending, whatever order the list links the
// orbs in.
std::vector<int> OrbOrders() {
  std::vector<int> orders;
  for (CPl000Shl0e* orb : LiveShells<CPl000Shl0e>()) orders.push_back(orb->mOrder);
  std::sort(orders.begin(), orders.end());
  return orders;
}

// Packs the bank into the high byte and the number into the low one, as mMainMotionId holds them:
// Motion(6, 4) is 0x0604. The shift binds tighter than the bitwise or, so no inner parentheses are
// needed.
uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank << 8 | number); }

// Fixture for a player with the Guitar as his current melee weapon. It clears the orbs' static
// flags on both sides of a test, so a row raised by one test cannot release the orbs of the next.
class TavreGuitarTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    CPl000Shl0e::ResetFlags();
    // Slot 1 gets the Guitar. Slot 0 keeps weapon 0, the Sword, which the rest pose test later
    // switches to.
    Equip({0, kGuitar, 5, 6, -1});
    tavre_->mMeleeSlot = 1;
  }
  void TearDown() override {
    // The works are ended while the player still exists, before the base fixture takes its own
    // state down.
    rigs::EffectEnv::EndAllWorks();
    CPl000Shl0e::ResetFlags();
    TavreTest::TearDown();
  }
  // Writes straight into the bytes of parameter entry 2 at a byte offset, so it has to run before
  // the move reads that parameter.
  void Set(uint32_t offset, float value) { WriteF32LE(&entries_[2][offset], value); }
  void HoldAttack(bool on) { HoldButtons(on ? PAD_TRIANGLE : 0); }
  // Asks whether the whole row for the main player has the given state. AllFlags(false) is not the
  // opposite of AllFlags(true): with a partly raised row both return false.
  bool AllFlags(bool raised) const {
    for (int order = 0; order < PL000_ORB_ORDERS; ++order) {
      if (CPl000Shl0e::IsFlagRaised(PL_MAIN, order) != raised) return false;
    }
    return true;
  }
};

// ---- Orb volley ----

TEST_F(TavreGuitarTest, TheVolleyTakesItsCountAndIntervalByKindAndTheLearnedAbility) {
  // Kinds 0 to 3 have blocks 0x10 apart starting at 0x5c8, kind 5 has its own at 0x654, and the
  // learned pair lies 8 bytes after the plain one. Kind 2 learned is thus 0x5c8 + 0x20 + 8 =
  // 0x5f0. Kind 4 shares the block of kind 0.
  struct Case {
    const char* name;
    uint8_t kind;
    bool learned;
    uint32_t countAt;
    uint32_t intervalAt;
  } cases[] = {
      {"kind 0", 0, false, 0x5c8, 0x5cc}, {"kind 0 learned", 0, true, 0x5d0, 0x5d4},
      {"kind 1", 1, false, 0x5d8, 0x5dc}, {"kind 2 learned", 2, true, 0x5f0, 0x5f4},
      {"kind 3", 3, false, 0x5f8, 0x5fc}, {"kind 4 as kind 0", 4, true, 0x5d0, 0x5d4},
      {"kind 5", 5, false, 0x654, 0x658}, {"kind 5 learned", 5, true, 0x65c, 0x660},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fraction .9 tells cutting from rounding, which would give 4.
    Set(c.countAt, 3.9f);  // cut to 3
    Set(c.intervalAt, 2.0f);
    // Bit 1 of this ability word selects the learned pair of count and interval.
    tavre_->mAbility[3] = c.learned ? 0x2u : 0x0u;
    tavre_->mOrbKind = c.kind;
    tavre_->StartGuitarOrbs();
    EXPECT_EQ(tavre_->mOrbCount, 3);
    EXPECT_FLOAT_EQ(tavre_->mOrbInterval, 2.0f);
    // The start itself creates the first orb, so one is already counted before any update.
    EXPECT_EQ(tavre_->mOrbSent, 1);
    rigs::EffectEnv::EndAllWorks();
  }
}

TEST_F(TavreGuitarTest, HeldOrbsQueueEveryIntervalAndAllLeaveWhenTheButtonIsLetGo) {
  Set(0x5c8, 3.0f);
  Set(0x5cc, 2.0f);
  // Raises the row beforehand, otherwise the clearing done by the start could not be seen.
  CPl000Shl0e::SetAllFlags(PL_MAIN, 1);
  tavre_->mOrbKind = 0;
  tavre_->StartGuitarOrbs();
  EXPECT_TRUE(AllFlags(false)) << "the start clears the player's row";
  EXPECT_EQ(OrbOrders(), (std::vector<int>{1})) << "numbered from 1";
  HoldAttack(true);
  // With interval 2 the first update adds nothing and the second adds orb 2.
  EXPECT_TRUE(tavre_->UpdateGuitarOrbs());
  EXPECT_EQ(OrbOrders().size(), 1u);
  EXPECT_TRUE(tavre_->UpdateGuitarOrbs());
  EXPECT_EQ(OrbOrders(), (std::vector<int>{1, 2})) << "two frames of interval 2";
  // Four more updates: the first two bring orb 3, the last two show that the count of 3 stops the
  // volley from growing.
  tavre_->UpdateGuitarOrbs();
  tavre_->UpdateGuitarOrbs();
  tavre_->UpdateGuitarOrbs();
  tavre_->UpdateGuitarOrbs();
  EXPECT_EQ(OrbOrders(), (std::vector<int>{1, 2, 3})) << "no more than the count";
  EXPECT_TRUE(AllFlags(false)) << "held: the orbs wait";
  HoldAttack(false);
  // False tells the caller that the volley is over. The same call raises the whole row, which is
  // what lets the waiting orbs go.
  EXPECT_FALSE(tavre_->UpdateGuitarOrbs());
  EXPECT_TRUE(AllFlags(true));
}

TEST_F(TavreGuitarTest, AKindFiveVolleySendsEachOrbOffAsItIsCreatedUntilTheCountIsReached) {
  // Count 2 and interval 1: the start makes orb 1, and the first update makes orb 2 and so
  // finishes the volley.
  Set(0x654, 2.0f);
  Set(0x658, 1.0f);
  tavre_->mOrbKind = 5;
  HoldAttack(true);
  tavre_->StartGuitarOrbs();
  EXPECT_FALSE(tavre_->UpdateGuitarOrbs()) << "the second orb made the count";
  EXPECT_TRUE(AllFlags(true)) << "even with the button held";
  EXPECT_EQ(OrbOrders(), (std::vector<int>{1, 2}));
}

TEST_F(TavreGuitarTest, OrdersAboveNineAreNotMadeAndAnUnknownKindKeepsTheLastValues) {
  // Twelve orbs are asked for, but only orders 1 to 9 become works. The sent counter still runs on
  // to 12, so the volley can reach its count and end.
  Set(0x5c8, 12.0f);
  Set(0x5cc, 1.0f);
  tavre_->mOrbKind = 0;
  HoldAttack(true);
  AssertRecorder asserts;
  tavre_->StartGuitarOrbs();
  // Eleven updates at interval 1 take the counter from 1 to 12. The spare four show that it stops
  // there.
  for (int i = 0; i < 15; ++i) tavre_->UpdateGuitarOrbs();
  EXPECT_EQ(tavre_->mOrbSent, 12);
  EXPECT_EQ(OrbOrders(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_GE(asserts.Count(), 1u);
  rigs::EffectEnv::EndAllWorks();

  // Drops the asserts of the orders above nine, so the check below can only be met by the unknown
  // kind.
  asserts.Clear();
  tavre_->mOrbKind = 6;
  tavre_->StartGuitarOrbs();
  EXPECT_TRUE(asserts.From("game/CPlTavre"));
  EXPECT_EQ(tavre_->mOrbCount, 12) << "count and interval stay as they were";
  EXPECT_FLOAT_EQ(tavre_->mOrbInterval, 1.0f);
}

TEST_F(TavreGuitarTest, ARunningVolleyIsReleasedWhenThePlayerLeavesTheVolleyAttacks) {
  BindTables();
  Set(0x5c8, 5.0f);
  Set(0x5cc, 1.0f);
  HoldAttack(true);
  Attack(84);
  // The request is picked up by UpdateWeaponState, which starts the volley and moves the state to
  // 2. Later calls keep it running while the attack is one that continues it.
  tavre_->RequestOrbs(0);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mOrbState, 2);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mOrbState, 2) << "84 continues it";
  EXPECT_TRUE(AllFlags(false));
  // Attack 86 does not continue a volley, so the next update releases the orbs and returns the
  // state to 0 although the button is still held.
  Attack(86);
  tavre_->UpdateWeaponState();
  EXPECT_EQ(tavre_->mOrbState, 0);
  EXPECT_TRUE(AllFlags(true));
}

// ---- Moves ----

TEST_F(TavreGuitarTest, TheStrumRunsAsEightyOneAndReplaysItsRandomMotionWhileHeld) {
  BindTables();
  Set(0x5a8, 50.0f);  // loops while held
  Set(0x5ac, 0.0f);
  HoldAttack(true);
  Attack(82);
  // The first frame turns 82 into 81 and keeps 82 as the previous id.
  Frame();
  EXPECT_EQ(tavre_->mAttackId, 81);
  EXPECT_EQ(tavre_->mPrevAttackId, 82);
  // The motion is a random pick from 6/5 to 6/8, so the test takes whichever came up and compares
  // the later frames with it. A fresh roll at a restart would show as a change.
  const uint16_t picked = tavre_->mMainMotionId;
  ASSERT_GE(picked, Motion(6, 5));
  ASSERT_LE(picked, Motion(6, 8));
  Frame();
  EXPECT_EQ(tavre_->mOrbState, 1);
  EXPECT_EQ(tavre_->mOrbKind, 0);
  for (int i = 0; i < 40; ++i) {
    Frame();
    ASSERT_EQ(tavre_->mMainMotionId, picked) << "the same motion again at frame " << i;
  }
  HoldAttack(false);
  // The frame limit keeps a move that fails to leave its loop from hanging the test, and the check
  // after the loop then reports it.
  for (int i = 0; i < 40 && tavre_->mActStep != 4; ++i) Frame();
  EXPECT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mOrbState, 3);
  const uint16_t closing = tavre_->mMainMotionId;
  EXPECT_TRUE(closing == Motion(6, 9) || closing == Motion(6, 10)) << closing;
  for (int i = 0; i < 40 && tavre_->mAttackId != 99; ++i) Frame();
  EXPECT_EQ(tavre_->mAttackId, 99) << "ends in the rest pose";
  EXPECT_EQ(tavre_->mMainMotionId, Motion(6, 4));
}

TEST_F(TavreGuitarTest, TheRestPoseEndsAfterItsTimeOrAtOnceWithoutTheGuitar) {
  BindTables();
  Set(0x63c, 5.0f);
  Attack(99);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(6, 4));
  // The first frame has already run and set the motion, so the count covers the frames after it: a
  // time of 5.0 gives 5.
  int frames = 0;
  while (tavre_->mAction == eActAttack && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(tavre_->mAction, eActNeutral);

  // With the Sword in the melee slot the pose ends on its first frame, whatever rest time is set.
  tavre_->mMeleeSlot = 0;  // the Sword
  Attack(99);
  Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
}

TEST_F(TavreGuitarTest, OnlyTheSecondDashSlashStartsAKindFiveVolleyWhenItsDashEnds) {
  BindTables();
  for (const int id : {86, 87}) {
    SCOPED_TRACE(id);
    Set(0x408, 2.0f);
    Set(0x4b4, 2.0f);
    // Reset by hand, so that a request seen below belongs to this attack.
    tavre_->mOrbState = 0;
    Attack(id);
    for (int i = 0; i < 40 && tavre_->mActStep < 3; ++i) {
      Frame();
      // Checked again after Frame because the frame that reaches step 3 is also the one that may
      // raise the request.
      if (tavre_->mActStep < 3) {
        EXPECT_EQ(tavre_->mOrbState, 0);
      }
    }
    ASSERT_EQ(tavre_->mActStep, 3);
    EXPECT_EQ(tavre_->mMainMotionId, Motion(6, 20));
    EXPECT_EQ(tavre_->mOrbState, id == 87 ? 1 : 0);
    if (id == 87) {
      EXPECT_EQ(tavre_->mOrbKind, 5);
    }
  }
}

TEST_F(TavreGuitarTest, TheStyleStrikeFromTheRestPoseSkipsItsFirstMotion) {
  BindTables();
  // The choice depends on the motion playing when the attack starts. From 6/4 it begins with 16/1
  // at step 2; from another motion, here 6/3, it begins with 16/0 at step 1.
  tavre_->SetMotion(6, 4);
  Attack(89);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(16, 1));
  for (int i = 0; i < 40 && tavre_->mActStep == 2; ++i) Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(16, 20));

  tavre_->SetMotion(6, 3);
  Attack(89);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(16, 0));
  EXPECT_EQ(tavre_->mActStep, 1);
}

TEST_F(TavreGuitarTest, AChargeWaveLetGoEarlySendsALevelZeroBurst) {
  BindTables();
  Set(0x4e0, 0.0f);
  Set(0x4e4, 100.0f);
  Set(0x4e8, 200.0f);
  Attack(94);
  Frame();
  for (int i = 0; i < 60 && tavre_->mActStep != 2; ++i) Frame();
  ASSERT_EQ(tavre_->mActStep, 2) << "the button (Circle) was never held";
  EXPECT_EQ(tavre_->mWorkCount[0], 0);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(16, 10));
  Frame();
  // Two frames are run after step 2 is reached, since the burst waits out a delay of one frame
  // first.
  Frame();
  EXPECT_EQ(tavre_->mActSubStep, 1) << "the burst went off once the 1-frame delay ran out";
  EXPECT_FALSE(LiveShells<CPl000Shl0d>().empty());
  for (CPl000Shl0d* burst : LiveShells<CPl000Shl0d>()) EXPECT_EQ(burst->mLevel, 0);
}

TEST_F(TavreGuitarTest, TheLineStrikeGoesTwoThousandAheadAndDownOrToTheTarget) {
  tavre_->mYaw = 0x4000;  // along +x
  CPl000Shl0f* line = dynamic_cast<CPl000Shl0f*>(tavre_->FireGuitarLine(1));
  ASSERT_NE(line, nullptr);
  // The forward part is the full 2000 and the drop is 2000 times the sine of 60 degrees, 0.866025,
  // which gives 1732.05.
  const FVECTOR start = line->mStart;
  EXPECT_NEAR(line->mEnd.x - start.x, 2000.0f, 0.5f);
  EXPECT_NEAR(line->mEnd.y - start.y, -1732.05f, 0.5f);
  EXPECT_NEAR(line->mEnd.z - start.z, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(line->mEnd.w, 1.0f);

  tavre_->mLockFlag = 1;
  // The target's w is 0 on purpose: the end point must still come out with w 1, so w is not simply
  // taken over from the target.
  tavre_->mLockOnPos = FVECTOR{5.0f, 6.0f, 7.0f, 0.0f};
  line = dynamic_cast<CPl000Shl0f*>(tavre_->FireGuitarLine(0));
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->mEnd.x, 5.0f);
  EXPECT_FLOAT_EQ(line->mEnd.z, 7.0f);
  EXPECT_FLOAT_EQ(line->mEnd.w, 1.0f);
}

TEST_F(TavreGuitarTest, TheAirShotFacesTheLockedTargetAndSteersByTheStick) {
  BindTables();
  // High enough that no landing cuts the air move short.
  tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  tavre_->mCameraYaw = 0;
  // Stick angles are half a turn away from world yaws when the camera yaw is 0, so 0x4000 -
  // 0x8000, stored as 0xC000, pushes toward +x.
  tavre_->mInput.mStickAngle[1] = static_cast<uint16_t>(0x4000 - 0x8000);  // toward +x
  tavre_->mInput.mStickPower[1] = 80;                                     // a walk
  tavre_->mLockFlag = 1;
  tavre_->mLockOnPos = FVECTOR{0.0f, 5000.0f, -500.0f, 1.0f};  // behind: yaw 0x8000
  tavre_->mWorkYaw[0] = 0x4000;
  Attack(96);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(6, 23));
  EXPECT_EQ(tavre_->mWeaponIdInHand, kGuitar) << "the melee slot's weapon in hand";
  // mYaw is compared unsigned because as a signed 16-bit value 0x8000 reads -32768.
  EXPECT_EQ(static_cast<uint16_t>(tavre_->mYaw), 0x8000u) << "faces the target";
  EXPECT_EQ(tavre_->mGunStance, 1);
  EXPECT_NEAR(tavre_->mPos.x, 3.5f, 1e-3f) << "walks along the stick, not the yaw";
  tavre_->mInput.mStickPower[1] = 0;
  Frame();
  // From its second frame the shot adds its motion's root step (1 along the motion's x, which his
  // yaw 0x8000 turns to -x); the stick in its dead zone adds nothing to it.
  EXPECT_NEAR(tavre_->mPos.x, 3.5f - 1.0f, 1e-3f) << "the dead zone leaves the player to his motion";
  for (int i = 0; i < 10 && tavre_->mAction == eActAttack; ++i) Frame();
  EXPECT_EQ(tavre_->mAction, eActAirborne) << "out of the Guitar stance: the jump of type 7";
}

TEST_F(TavreGuitarTest, TheStyleAirStrikesTakeTheirOwnMotionAndRiseAndEndInTheJump) {
  BindTables();
  Set(0x488, 1.0f);
  Set(0x49c, 1.0f);
  Set(0x494, 6.0f);
  Set(0x498, -0.25f);
  Set(0x4a8, 8.0f);
  Set(0x4ac, -0.75f);
  struct Case {
    int id;
    // The two ids read different offsets, 90 the pair 0x494 and 0x498, 91 the pair 0x4a8 and
    // 0x4ac. Different numbers in them would expose a mix-up.
    int motion;
    float rise, accel;
  } cases[] = {{90, 7, 6.0f, -0.25f}, {91, 8, 8.0f, -0.75f}};
  for (const Case& c : cases) {
    tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
    // Starts with horizontal speed so that the zeros checked below prove the strike cancels it.
    tavre_->mGroundSpeed = 5.0f;
    tavre_->Velocity() = FVECTOR{3.0f, 0.0f, 3.0f, 0.0f};
    Attack(c.id);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, Motion(16, c.motion)) << c.id;
    EXPECT_FLOAT_EQ(tavre_->Velocity().y, c.rise) << c.id;
    EXPECT_FLOAT_EQ(tavre_->Accel().y, c.accel) << c.id;
    EXPECT_FLOAT_EQ(tavre_->Velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(tavre_->Velocity().z, 0.0f);
    EXPECT_FLOAT_EQ(tavre_->mGroundSpeed, 0.0f);
    Frame();
    EXPECT_GT(tavre_->mPos.y, 5000.0f) << "rising";
    for (int i = 0; i < 20 && tavre_->mAction == eActAttack; ++i) Frame();
    EXPECT_EQ(tavre_->mAction, eActAirborne) << c.id;
  }
}

TEST_F(TavreGuitarTest, TheRepeatLoopsBeforeItsCloseAndTheSlamGoesToRest) {
  BindTables();
  Attack(92);
  std::vector<uint16_t> motions;
  for (int i = 0; i < 80 && tavre_->mAttackId == 92 && tavre_->mAction == eActAttack; ++i) {
    Frame();
    // Records changes only, so a motion that lasts several frames is entered once, but a return to
    // an earlier motion is entered again.
    if (motions.empty() || motions.back() != tavre_->mMainMotionId) motions.push_back(tavre_->mMainMotionId);
  }
  EXPECT_EQ(tavre_->mAttackId, 99) << "ends in the rest pose";
  const std::vector<uint16_t> expected = {Motion(16, 3), Motion(16, 21), Motion(16, 4), Motion(6, 4)};
  // Keeps the first appearance of each motion, so the result does not depend on how often the
  // repeat went round.
  std::vector<uint16_t> distinct;
  for (uint16_t m : motions) {
    if (std::find(distinct.begin(), distinct.end(), m) == distinct.end()) distinct.push_back(m);
  }
  EXPECT_EQ(distinct, expected);

  // The first part ends in attack 99, so the player is put back to neutral before the slam starts.
  tavre_->SetActionNeutral(5);
  Attack(93);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(16, 5));
  for (int i = 0; i < 20 && tavre_->mAttackId == 93; ++i) Frame();
  EXPECT_EQ(tavre_->mAttackId, 99);
}

// ---- Fixes ----

// The effects whose end requests are raised, without the guard charge's (every action change
// asks for its end).
std::vector<int> RaisedEnds() {
  std::vector<int> raised;
  for (int number = 0; number < EFC_PUB_REQUEST_NUMBERS; ++number) {
    if (number != 31 && number != 113 && gEfcPubStop.IsRaised(number)) raised.push_back(number);
  }
  return raised;
}

using TavreGuitarOfEachPlayerTest = OnEachPlayer<TavreGuitarTest>;

TEST_P(TavreGuitarOfEachPlayerTest, EachMoveAsksTheEffectItStartedToEndTheSplitCopyItsOwn) {
  // Motions that end: the rush's 6/16 and the dive's 6/25 (otherwise loops) after 10 frames.
  const formats::CharProgram tenFrames = formats::CharProgram().Motion(0, 0).End(OWN, 1);
  BindTables({{{6, 16}, tenFrames}, {{6, 25}, tenFrames}});
  Set(0x608, 0.0f);  // the hold combo's window is lost at once
  Set(0x408, 2.0f);  // a short dash
  Set(0x41c, 1.0f);  // a short dive
  Set(0x4e0, 0.0f);  // the charge wave lets go at once
  tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  struct Case {
    int id;
    int effect;  // the one the move started (also the bit of the request sets)
  };
  // The main player's effects, then his double's.
  const std::vector<Case> cases[2] = {{{83, 85}, {84, 54}, {86, 53}, {95, 49}, {94, 58}},
                                      {{83, 125}, {84, 121}, {86, 120}, {95, 117}, {94, 58}}};  // one wave effect
  for (const Case& c : cases[GetParam()]) {
    SCOPED_TRACE(::testing::Message() << "id " << c.id);
    // The requests stay raised until cleared, so each move starts from an empty set.
    gEfcPubStop.Clear();
    Attack(c.id);
    for (int i = 0; i < 40 && tavre_->mAction == eActAttack; ++i) Frame();
    // Compares the whole list, so an end request for another effect fails the test as well as a
    // missing one.
    EXPECT_EQ(RaisedEnds(), (std::vector<int>{c.effect}));
  }
}

// The values also index the two rows of cases, so they have to stay 0 and 1.
INSTANTIATE_TEST_SUITE_P(Players, TavreGuitarOfEachPlayerTest, ::testing::Values(0, 1));

TEST_F(TavreGuitarTest, TheStyleAirStrikesEndInAJumpOfTypeEightThatFalls) {
  BindTables();
  for (const int id : {90, 91}) {
    SCOPED_TRACE(id);
    tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
    Attack(id);
    for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
    ASSERT_EQ(tavre_->mAction, eActAirborne);
    EXPECT_EQ(tavre_->mJumpType, 8);
    EXPECT_EQ(tavre_->mMainMotionId, Motion(0, 36)) << "not the double jump's 0/37";
    EXPECT_FLOAT_EQ(tavre_->Accel().y, -1.5f);
  }
}

TEST_F(TavreGuitarTest, TheStyleAirStrikeLandsAsSoonAsItsFallReachesTheFloor) {
  BindTables();
  ASSERT_TRUE(room_.SetScenery(fake::FloorGrid(0.0f)));
  Set(0x494, -10.0f);  // falling 10 a frame
  Set(0x498, 0.0f);
  tavre_->mPos = FVECTOR{500.0f, 15.0f, 500.0f, 1.0f};
  Attack(90);
  Frame();
  EXPECT_EQ(tavre_->mAction, eActAttack);
  Frame();
  EXPECT_EQ(tavre_->mAction, eActLand) << "15 above the floor, falling 10: within the floor's 10";
  // Falls of 10 from a height of 15 give 5 or -5. Exactly 0 therefore shows that landing puts the
  // player on the floor.
  EXPECT_FLOAT_EQ(tavre_->mPos.y, 0.0f);
}

TEST_F(TavreGuitarTest, TheStyleAirStrikeTurnsToTheCurrentTargetWithTheStickHeld) {
  BindTables();
  tavre_->mPos = FVECTOR{0.0f, 5000.0f, 0.0f, 1.0f};
  rigs::LockOnEnemy enemy(1000.0f, 5000.0f, 0.0f);  // toward +x: yaw 0x4000
  ASSERT_TRUE(rigs::LockOnFrame({&enemy}));
  ASSERT_NE(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), nullptr);
  tavre_->mInput.mStickAngle[1] = 0x8000;  // pushed away from the camera: ahead
  tavre_->mInput.mStickPower[1] = 80;
  // Starts from a different yaw, so 0x4000 has to come from the target found by the attack.
  tavre_->mLockYaw = 0;
  Attack(90);
  Frame();
  EXPECT_EQ(static_cast<uint16_t>(tavre_->mTargetYaw), 0x4000u);
  EXPECT_EQ(tavre_->mLockFlag, 1);
  // The enemy is a local of this test, so the list is emptied while it still exists.
  CLockOnTarget::ResetList(PL_MAIN);
}

TEST_F(TavreGuitarTest, TheAutomaticRouteChoosesTheStrumVariantOverTheStick) {
  BindTables();
  // In automatic mode a request of 2 to 4 gives the variant one lower and wins over the stick,
  // while 1 leaves the choice to the stick. Without that mode the request is ignored: 4 with the
  // stick to the side still gives variant 2.
  struct Case {
    const char* name;
    uint8_t automatic;
    int32_t requested;
    bool stickToTheSide;  // stick class 1 picks variant 2
    uint8_t step;         // the variant's step
  } cases[] = {
      {"the stick without the automatic mode", 0, 4, true, 2},
      {"2 asks for variant 1 over the stick", 1, 2, true, 1},
      {"3 asks for variant 2", 1, 3, false, 2},
      {"4 asks for variant 3", 1, 4, false, 3},
      {"1 leaves the stick's", 1, 1, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, c.automatic);
    tavre_->mAutoStepParam = c.requested;
    tavre_->mYaw = 0;
    tavre_->mCameraYaw = 0;
    tavre_->mInput.mStickAngle[1] = static_cast<uint16_t>(0x4000 - 0x8000);  // toward +x
    // The stick is left centred where variant 2 is requested, since a push to the side would give
    // the same step and prove nothing.
    tavre_->mInput.mStickPower[1] = c.stickToTheSide ? 80 : 0;
    Attack(81);
    Frame();
    EXPECT_EQ(tavre_->mActStep, c.step);
    rigs::EffectEnv::EndAllWorks();
  }
  // The setting is global. The checks in the loop are EXPECTs, which do not leave the test, so
  // this line is reached after a failed case too.
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
}

TEST_F(TavreGuitarTest, TheHoldCombosLoopStandsFromItsFirstRestart) {
  BindTables();
  Set(0x608, 1000.0f);  // the window's delay: held throughout
  Set(0x60c, 2000.0f);
  Attack(83);
  Frame();
  EXPECT_TRUE(MovedByMotion(*tavre_, [this] { Frame(); })) << "6/11 moves";
  bool restarted = false;
  for (int i = 0; i < 10 && !restarted; ++i) {
    // The move and the motion id come from the same frame, so the frame that switches to 6/41 is
    // itself tested for standing still.
    const bool moved = MovedByMotion(*tavre_, [this] { Frame(); });
    restarted = tavre_->mMainMotionId == Motion(6, 41);
    if (restarted) {
      EXPECT_FALSE(moved) << "the restart";
    }
  }
  ASSERT_TRUE(restarted);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(MovedByMotion(*tavre_, [this] { Frame(); })) << "frame " << i << " of the loop";
  }
  // Still in the hold step: the standing comes from the loop, not from the closing part of the
  // combo.
  EXPECT_EQ(tavre_->mActStep, 1);
}

TEST_F(TavreGuitarTest, TheChargeWavesRestartAndTheFrameAfterItStandStill) {
  // The loop motion 16/22 restarts from its frame 51: one of 80 frames.
  PlayerTables longTables(80.0f);
  formats::CharTableSpec spec = PlayerTables::Spec(34, 64);
  spec.groups[16][22] = formats::CharProgram().Motion(0, 3).End(OWN, 1);
  longTables.Bind(tavre_, spec, /*onForm=*/true);
  Set(0x4e0, 1000.0f);  // still held
  Attack(94);
  Frame();
  EXPECT_TRUE(MovedByMotion(*tavre_, [this] { Frame(); })) << "16/9 moves";
  bool restarted = false;
  std::vector<bool> moved;
  // Collects four results starting with the restart frame itself. Once restarted is set it stays
  // set, so the frames after it are taken too.
  for (int i = 0; i < 20 && moved.size() < 4; ++i) {
    const bool move = MovedByMotion(*tavre_, [this] { Frame(); });
    restarted = restarted || tavre_->mMainMotionId == Motion(16, 22);
    if (restarted) moved.push_back(move);
  }
  EXPECT_EQ(moved, (std::vector<bool>{false, false, true, true})) << "the restart, the frame after, then moving";
  BindTables();  // off the local tables before they go
}

}  // namespace
}  // namespace fake
