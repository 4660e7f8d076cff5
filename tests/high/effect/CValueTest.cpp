/*
 * Checks CValue, a group that spawns child effects from the entries of a registered record, and
 * gValueMgr, which holds such records. A test registers a record, creates the group and steps env
 * frame by frame: the group spawns an entry once its start frame is passed, tracks the child in
 * the slot of the same index and asks to be killed when the slots are done. Groups and effects sit
 * in separate work lists, and the tests reach the children through the effect list. Later tests
 * cover kills, pauses and the loss of a followed parent matrix.
 */
#include "high/effect/CValue.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "high/effect/CEffect.h"
#include "high/effect/CEffectMgr.h"
#include "high/effect/CValueMgr.h"
#include "high/work/CWorkMove.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/EffectEnv.h"
#include "formats/EffectRecordWriter.h"
#include "tests/support/ExactBytes.h"

namespace {

class CValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      // Looping effects with life 0 keep running until a test kills them, so a child does not end
      // by itself and upset the checks. Their data numbers 0 to 2 are what an entry's no refers
      // to.
      children[i].Loop(true).Life(0);
      ASSERT_TRUE(gEffectMgr.Register(children[i].bytes.data(), 532, static_cast<int16_t>(i)));
    }
  }

  int16_t Register(const std::vector<formats::ValueEntry>& entries, std::optional<int16_t> countField = std::nullopt) {
    std::vector<uint8_t>& record = records.emplace_back(formats::WriteValue(entries, countField));
    // Numbers run from 1 in the order of registration, which leaves 50, 51 and 99 free for the
    // tests of refused and unknown numbers.
    const auto no = static_cast<int16_t>(records.size());
    EXPECT_TRUE(gValueMgr.Register(record.data(), static_cast<uint32_t>(record.size()), no));
    return no;
  }
  CValue* Spawn(const std::vector<formats::ValueEntry>& entries) {
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    return CValue::Create(&identity, nullptr, Register(entries), nullptr);
  }
  // The data numbers of the effects in list order.
  static std::vector<int> Effects() {
    std::vector<int> numbers;
    for (CWork* work = gWorkMove.GetHead(EFFECT_LIST_EFFECT); work != nullptr; work = work->GetNext()) {
      numbers.push_back(static_cast<CEffect*>(work)->mDataNo);
    }
    return numbers;
  }

  formats::EffectRecord children[3];
  std::deque<std::vector<uint8_t>> records;
  // Declared last, so it is destroyed first, while the records that the managers were given still
  // exist.
  rigs::EffectEnv env;
};

formats::ValueEntry Entry(uint16_t no, int16_t start, float x = 0.0f) {
  formats::ValueEntry e;
  e.no = no;
  e.start = start;
  e.position[0] = x;
  return e;
}

TEST_F(CValueTest, EntriesSpawnOnceTheElapsedTimeExceedsTheirStartFrameInRecordOrder) {
  Spawn({Entry(2, 5), Entry(0, 0), Entry(1, 5)});
  env.Frame();
  EXPECT_EQ(Effects(), (std::vector<int>{0}));
  // Frames 2 to 5 bring the elapsed time to 5, which does not yet exceed a start of 5; frame 6
  // does. Data number 2 then comes before 1 because its entry is first in the record.
  env.Frames(4);
  EXPECT_EQ(Effects(), (std::vector<int>{0}));
  env.Frame();
  EXPECT_EQ(Effects(), (std::vector<int>{0, 2, 1}));
}

TEST_F(CValueTest, ChildrenArePlacedInTheGroupsSpaceAndInheritTheGroup) {
  formats::ValueEntry e = Entry(0, 0, 10.0f);
  // The turn takes the x axis (1, 0, 0) to (0, 0, -1) and the scale makes it (0, 0, -2), which is
  // why m[0][2] is compared with -2 below.
  e.rotation[1] = 90.0f;
  e.scale[0] = 2.0f;
  FMATRIX placed;
  Vu0UnitMatrix(&placed);
  placed.m[3][2] = 100.0f;
  FMATRIX parent;
  Vu0UnitMatrix(&parent);
  CValue* value = CValue::CreateEx(&placed, nullptr, Register({e}), &parent, EFFECT_LINK_POSITION, 3.0f, 1);
  // Set before the first frame, since the child takes these values over when it is spawned.
  value->mOwnRate = 0.5f;
  value->mOverrideMode = 1;
  env.Frame();
  auto* child = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  ASSERT_NE(child, nullptr);
  EXPECT_FLOAT_EQ(child->mMatrix.m[3][0], 10.0f);
  EXPECT_FLOAT_EQ(child->mMatrix.m[3][2], 100.0f);
  // Turned by 90 degrees about Y and scaled by 2 along its own x.
  EXPECT_NEAR(child->mMatrix.m[0][2], -2.0f, 1e-5f);
  EXPECT_EQ(child->mpParentMatrix, &parent);
  EXPECT_EQ(child->mLinkMode, EFFECT_LINK_POSITION);
  EXPECT_EQ(child->mpParentWork.GetLinked(), value);
  EXPECT_EQ(child->mEndFlag, 1);
  EXPECT_GT(child->mHiddenTime, 0.0f);
  EXPECT_EQ(child->mOwnRate, 0.5f);
  EXPECT_EQ(child->mOverrideMode, 1);
}

TEST_F(CValueTest, TheGroupEndsWhenEveryChildIsDoneOrWaitsWithTheLingerFlag) {
  // An empty group has no slot to wait for, so its first frame already ends it; mLinger keeps the
  // next one running in step 2 instead.
  CValue* empty = Spawn({});
  env.Frame();
  EXPECT_EQ(empty->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  CValue* lingering = Spawn({});
  lingering->mLinger = 1;
  env.Frame();
  EXPECT_EQ(lingering->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(lingering->mStep[0], 2);

  CValue* group = Spawn({Entry(0, 0), Entry(1, 0)});
  env.Frames(3);
  EXPECT_EQ(group->GetLifeState(), WORK_STATE_RUNNING);
  // The first child ends alone: slot 0 becomes done and lets go of its pointer, while the open
  // slot 1 keeps the group running.
  gWorkMove.GetHead(EFFECT_LIST_EFFECT)->RequestKill();
  env.Frames(2);
  EXPECT_EQ(group->GetLifeState(), WORK_STATE_RUNNING);
  EXPECT_EQ(group->mDone[0], 1);
  EXPECT_TRUE(group->mpChild[0].IsEmpty());
  gWorkMove.GetTail(EFFECT_LIST_EFFECT)->RequestKill();
  env.Frame();
  EXPECT_EQ(group->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

// While the group's list is paused its child can end and be destroyed unseen; the group's next
// frame counts the slot done without reading the freed child, and the group ends.
TEST_F(CValueTest, AChildDestroyedWhileTheGroupWasPausedCountsAsDone) {
  CValue* group = Spawn({Entry(0, 0)});
  env.Frame();
  CWork* child = gWorkMove.GetHead(EFFECT_LIST_EFFECT);
  ASSERT_NE(child, nullptr);
  gWorkMove.SetPause(EFFECT_LIST_VALUE, false);
  child->RequestKill();
  env.Frames(2);
  ASSERT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_EFFECT), 0);
  gWorkMove.ClearPause(EFFECT_LIST_VALUE);
  env.Frame();
  EXPECT_EQ(group->mDone[0], 1);
  EXPECT_TRUE(group->mpChild[0].IsEmpty());
  EXPECT_EQ(group->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CValueTest, ChildrenThatCannotBeMadeCountAsDone) {
  formats::ValueEntry badKind = Entry(0, 0);
  badKind.kind = 4;
  // Two ways to fail: an entry of kind 4, and data number 77, which is not registered. A slot left
  // open here would keep the group waiting for a child that never comes.
  CValue* value = Spawn({badKind, Entry(77, 0)});
  AssertRecorder asserts;
  env.Frame();
  EXPECT_EQ(value->mDone[0], 1);
  EXPECT_EQ(value->mDone[1], 1);
  env.Frame();
  EXPECT_EQ(value->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CValueTest, TheHideFlagReachesTheRunningChildrenEveryFrame) {
  CValue* value = Spawn({Entry(0, 0)});
  env.Frame();
  auto* child = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  value->mHide = 1;
  env.Frame();
  EXPECT_EQ(child->mHide, 1);
  value->mHide = 0;
  env.Frame();
  EXPECT_EQ(child->mHide, 0);
}

// Slot 0 is empty while slot 1 holds a child, so a kill that stopped at the first empty slot, or
// walked only as many slots as there are children, would miss it.
TEST_F(CValueTest, AKillWithTheEndFlagEndsEverySpawnedChildWhateverOrderTheySpawnedIn) {
  // Entry 1 spawns first; entry 0 waits.
  CValue* value = Spawn({Entry(0, 50), Entry(1, 0)});
  value->mEndFlag = 1;
  env.Frame();
  auto* child = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  ASSERT_NE(child, nullptr);
  value->RequestKill();
  EXPECT_EQ(value->mEndState, EFFECT_KILLED_ENDING);
  EXPECT_EQ(child->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(value->mDone[1], 1);
}

TEST_F(CValueTest, AKillWithoutTheEndFlagLeavesTheChildrenRunning) {
  CValue* value = Spawn({Entry(0, 0)});
  env.Frame();
  auto* child = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  value->RequestKill();
  EXPECT_EQ(value->mEndState, EFFECT_KILLED);
  env.Frame();
  EXPECT_EQ(child->GetLifeState(), WORK_STATE_RUNNING);
  // The child outlives the kill of its group, so its link back has to be empty.
  EXPECT_TRUE(child->mpParentWork.IsEmpty());
}

// An owner (a shell, an arrow) that goes while the children of its group still run: once it
// detaches its followers, the group and its children never read its matrix again (the owner
// lives on the system heap, so a read after it is freed fails under the address sanitizer),
// and they go on from where it last was.
TEST_F(CValueTest, ChildrenOfAnOwnerThatGoesFinishFromItsLastMatrix) {
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  auto owner = std::make_unique<FMATRIX>(identity);
  owner->m[3][0] = 100.0f;
  owner->m[3][2] = 50.0f;
  // Entry 0 at once, entry 1 after the owner has gone.
  CValue* value = CValue::CreateEx(&identity, nullptr, Register({Entry(0, 0, 10.0f), Entry(1, 5, 20.0f)}),
                                   owner.get(), EFFECT_LINK_WHOLE, 0.0f, 0);
  ASSERT_NE(value, nullptr);
  env.Frame();
  auto* first = static_cast<CEffect*>(gWorkMove.GetHead(EFFECT_LIST_EFFECT));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->mpParentMatrix, owner.get()) << "the child follows the owner's matrix";
  owner->m[3][0] = 300.0f;  // its last move

  // Detaching works the owner's current matrix into the followers' own, so it must come before the
  // owner is freed; here that means x = 300, not the 100 in force when the child was spawned.
  EXPECT_EQ(CEffectBase::DetachFollowers(owner.get()), 2) << "the group and its child";
  owner.reset();
  EXPECT_FALSE(value->IsLinked());
  EXPECT_FALSE(first->IsLinked());
  // With the earlier frame this makes seven, so entry 1 with start 5 spawns after the owner is
  // gone.
  env.Frames(6);
  ASSERT_EQ(first->GetLifeState(), WORK_STATE_RUNNING);
  FMATRIX world;
  first->GetWorldMatrix(&world);
  EXPECT_FLOAT_EQ(world.m[3][0], 310.0f);
  EXPECT_FLOAT_EQ(world.m[3][2], 50.0f);
  // The later child starts from the last matrix too.
  auto* second = static_cast<CEffect*>(gWorkMove.GetTail(EFFECT_LIST_EFFECT));
  ASSERT_NE(second, first);
  EXPECT_FALSE(second->IsLinked());
  second->GetWorldMatrix(&world);
  EXPECT_FLOAT_EQ(world.m[3][0], 320.0f);
  EXPECT_FLOAT_EQ(world.m[3][2], 50.0f);
}

// Only the works that follow a matrix inside the range are touched; a start parent inside it
// is applied at once.
TEST_F(CValueTest, DetachingReachesOnlyTheFollowersOfTheRange) {
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  struct Owner {
    FMATRIX a;
    FMATRIX b;
  };
  auto owner = std::make_unique<Owner>(Owner{identity, identity});
  owner->b.m[3][1] = 7.0f;
  FMATRIX elsewhere = identity;
  elsewhere.m[3][1] = 1000.0f;
  CValue* outside = CValue::CreateEx(&identity, nullptr, Register({}), &elsewhere, EFFECT_LINK_WHOLE, 0.0f, 0);
  CValue* started = CValue::CreateEx(&identity, nullptr, Register({}), nullptr, EFFECT_LINK_WHOLE, 0.0f, 0);
  started->mpStartParentMatrix = &owner->b;
  // The range spans both matrices, so b is found although it is not at the start address;
  // elsewhere lies outside and is not counted.
  EXPECT_EQ(CEffectBase::DetachFollowers(owner.get(), sizeof(Owner)), 1);
  owner.reset();
  EXPECT_EQ(outside->mpParentMatrix, &elsewhere);
  EXPECT_EQ(started->mpStartParentMatrix, nullptr);
  // Read after the owner is freed and without a frame in between: the 7 was worked into mMatrix
  // during the detach.
  EXPECT_FLOAT_EQ(started->mMatrix.m[3][1], 7.0f);
}

TEST_F(CValueTest, LengthsFollowTheLatestStartFrame) {
  EXPECT_EQ(gValueMgr.GetLength(Register({Entry(0, 0), Entry(0, 0)})), 11.0f);
  // The latest start counts, not the last entry: 30 + 10 = 40. A latest start of 0 gives 11, the
  // same as an empty record.
  EXPECT_EQ(gValueMgr.GetLength(Register({Entry(0, 30), Entry(0, 12)})), 40.0f);
  EXPECT_EQ(gValueMgr.GetLength(Register({})), 11.0f);
  EXPECT_EQ(gValueMgr.GetLength(99), -1.0f);
  CValue* value = Spawn({Entry(0, 30), Entry(0, 12)});
  EXPECT_EQ(value->GetLength(), 40.0f);
}

TEST_F(CValueTest, RecordsThatDoNotFitAreRefused) {
  AssertRecorder asserts;
  const std::vector<uint8_t> two = formats::WriteValue({Entry(0, 0), Entry(0, 0)});
  const test::ExactBytes shortRecord(std::vector<uint8_t>(two.begin(), two.end() - 1));
  EXPECT_FALSE(gValueMgr.Register(shortRecord.data(), shortRecord.size(), 50));
  // No entries and a count of -1, which a check for too many entries alone would let through.
  const test::ExactBytes negative(formats::WriteValue({}, int16_t{-1}));
  EXPECT_FALSE(gValueMgr.Register(negative.data(), negative.size(), 51));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(gValueMgr.Find(50), nullptr);

  // Nine entries fit the record but not the group's eight slots.
  std::vector<formats::ValueEntry> nine(9, Entry(0, 0));
  asserts.Clear();
  // Register passes and Create is the one to refuse: the slot limit applies there, and no
  // half-made group stays in the list.
  CValue* value = CValue::Create(nullptr, nullptr, Register(nine), nullptr);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(rigs::EffectEnv::Count(EFFECT_LIST_VALUE), 0);
  asserts.Clear();
  EXPECT_EQ(CValue::Create(nullptr, nullptr, 99, nullptr), nullptr);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.reports[0].line, 145);
}

}  // namespace
