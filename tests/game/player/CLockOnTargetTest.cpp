#include "game/player/CLockOnTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/core/CAppli.h"
#include "game/player/SPlayerReactData.h"
#include "high/work/CView.h"
#include "tests/support/AppViewCamera.h"
#include "tests/support/PlayerPad.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/FakePlayer.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"

namespace {

using rigs::LockOnEnemy;

// A room with its player at the origin facing +z, and a camera at (0, 0, -1000) looking along +z:
// points ahead of the camera near the axis are in view, points behind it are not.
class CLockOnTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera_.Start(FVECTOR{0.0f, 0.0f, -1000.0f, 1.0f}, FVECTOR{0.0f, 0.0f, 0.0f, 1.0f});
    test::SettlePad(pad_);
  }
  void TearDown() override {
    camera_.End();
  }

  CLockOnTarget* Entry(int index) { return CLockOnTarget::GetListEntry(PL_MAIN, index); }
  // A frame of the main player's pad words with `held` down: the pad read and his input step.
  void HoldButtons(uint16_t held) { test::PadFrame(pad_, *room_.player, held); }

  rigs::ScriptedPad pad_;
  rigs::Room room_;
  test::AppViewCamera camera_;
};

TEST_F(CLockOnTargetTest, RegistrationMeasuresTheDistanceAndItsBands) {
  struct Case {
    float z;
    uint16_t bits;
  };
  const Case cases[] = {{300.0f, 0xF}, {300.5f, 0xE}, {600.0f, 0xE}, {900.0f, 0xC}, {3000.0f, 0x8}, {3001.0f, 0x0}};
  for (const Case& c : cases) {
    LockOnEnemy enemy(0.0f, 0.0f, c.z);
    EXPECT_TRUE(enemy.Register());
    EXPECT_FLOAT_EQ(enemy.record.mDistance, c.z);
    EXPECT_EQ(enemy.record.mRangeBits, c.bits) << c.z;
    CLockOnTarget::BeginFrame(PL_MAIN);
  }
  // No registration while an in-game event scene plays.
  LockOnEnemy enemy(0.0f, 0.0f, 100.0f);
  room_.event.mSceneActive = 1;
  EXPECT_FALSE(enemy.Register());
}

TEST_F(CLockOnTargetTest, ATargetBeyond3000IsListedButNeverChosen) {
  LockOnEnemy far(0.0f, 0.0f, 3500.0f);
  rigs::LockOnFrame({&far});
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 1);
  EXPECT_EQ(far.record.mListed, 1);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), nullptr);
  EXPECT_EQ(CLockOnTarget::Search(PL_MAIN, nullptr, 0, 90.0f, 10000.0f), nullptr);
  EXPECT_EQ(CLockOnTarget::GetFirstFree(PL_MAIN, nullptr), nullptr);
  EXPECT_EQ(CLockOnTarget::FindInView(PL_MAIN, nullptr, 0, true), nullptr);
  // A priority target is eligible at any distance.
  far.record.mOwnerFlags = LOCKON_PRIORITY;
  rigs::LockOnFrame({&far});
  FVECTOR at;
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, &at), &far.record);
  EXPECT_FLOAT_EQ(at.z, 3500.0f);
  EXPECT_FLOAT_EQ(at.w, 1.0f);
}

TEST_F(CLockOnTargetTest, ARebuildOrdersPriorityInViewThenInViewThenOutOfViewNearestFirst) {
  // Whatever the distances: the ones out of view (far to the side) are the nearest, the priority
  // one the farthest.
  LockOnEnemy behindNear(1100.0f, 0.0f, 0.0f), behindFar(1400.0f, 0.0f, 0.0f);
  LockOnEnemy viewFar(0.0f, 0.0f, 2000.0f), viewNear(0.0f, 0.0f, 1200.0f);
  LockOnEnemy priority(0.0f, 0.0f, 2900.0f);
  priority.record.mOwnerFlags = LOCKON_PRIORITY;
  rigs::LockOnFrame({&behindFar, &viewNear, &priority, &behindNear, &viewFar});
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 5);
  const CLockOnTarget* expected[] = {&priority.record, &viewNear.record, &viewFar.record, &behindNear.record,
                                     &behindFar.record};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Entry(i), expected[i]) << i;
  EXPECT_EQ(priority.record.mInView, 1);
  EXPECT_EQ(behindNear.record.mInView, 0);
}

TEST_F(CLockOnTargetTest, EqualDistancesListOnlyOneInAPass) {
  LockOnEnemy left(-300.0f, 0.0f, 400.0f), right(300.0f, 0.0f, 400.0f), other(0.0f, 0.0f, 200.0f);
  rigs::LockOnFrame({&left, &right, &other});
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 2);
  EXPECT_NE(left.record.mListed, right.record.mListed);
}

// A room full of targets: the rebuild lists each distance of a group once, the in-view group
// nearest first, then the one out of view; a held refresh keeps that order without the first
// candidate that was not registered again and appends every other registered record.
TEST_F(CLockOnTargetTest, ManyTargetsFollowTheOrderOfARebuildAndOfARefresh) {
  constexpr int kPairs = 30;
  std::deque<LockOnEnemy> inView, aside, newcomers;
  for (int i = 0; i < 2 * kPairs; ++i) {
    const float step = 20.0f * static_cast<float>(i / 2);
    inView.emplace_back(0.0f, 0.0f, 100.0f + step);      // each distance twice
    aside.emplace_back(1500.0f + step, 0.0f, 0.0f);     // far to the side: out of view
  }
  for (int i = 0; i < 10; ++i) newcomers.emplace_back(0.0f, 0.0f, 2000.0f + 10.0f * static_cast<float>(i));
  const auto frame = [&](const LockOnEnemy* left, bool withNewcomers) {
    CLockOnTarget::BeginFrame(PL_MAIN);
    for (auto* group : {&inView, &aside}) {
      for (LockOnEnemy& enemy : *group) {
        if (&enemy != left) enemy.Register();
      }
    }
    if (withNewcomers) {
      for (LockOnEnemy& enemy : newcomers) enemy.Register();
    }
    return CLockOnTarget::Select(0, PL_MAIN);
  };
  ASSERT_TRUE(frame(nullptr, false));
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 2 * kPairs);
  std::vector<const CLockOnTarget*> rebuilt;
  for (int i = 0; i < 2 * kPairs; ++i) {
    const CLockOnTarget* entry = Entry(i);
    ASSERT_NE(entry, nullptr);
    const int pair = i % kPairs;
    EXPECT_EQ(entry->mInView, i < kPairs ? 1 : 0) << i;
    EXPECT_FLOAT_EQ(entry->mDistance, (i < kPairs ? 100.0f : 1500.0f) + 20.0f * static_cast<float>(pair)) << i;
    rebuilt.push_back(entry);
  }

  HoldButtons(PAD_R1);
  const LockOnEnemy* left = nullptr;
  for (auto* group : {&inView, &aside}) {
    for (const LockOnEnemy& enemy : *group) {
      if (&enemy.record == rebuilt.front()) left = &enemy;
    }
  }
  ASSERT_NE(left, nullptr);
  frame(left, true);
  // Kept: every candidate but the first; appended: the other of each pair and the newcomers.
  const int appended = 2 * kPairs + 10;
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 2 * kPairs - 1 + appended);
  for (int i = 1; i < 2 * kPairs; ++i) EXPECT_EQ(Entry(i - 1), rebuilt[static_cast<size_t>(i)]) << i;
  std::vector<const CLockOnTarget*> expected;
  for (auto* group : {&inView, &aside, &newcomers}) {
    for (const LockOnEnemy& enemy : *group) {
      if (std::find(rebuilt.begin(), rebuilt.end(), &enemy.record) == rebuilt.end()) expected.push_back(&enemy.record);
    }
  }
  std::vector<const CLockOnTarget*> tail;
  for (int i = 2 * kPairs - 1; i < CLockOnTarget::GetNum(PL_MAIN); ++i) tail.push_back(Entry(i));
  std::sort(expected.begin(), expected.end());
  std::sort(tail.begin(), tail.end());
  EXPECT_EQ(tail, expected);
  HoldButtons(0);
}

TEST_F(CLockOnTargetTest, HoldingTheButtonKeepsTheTargetAtTheHeadAfter300) {
  LockOnEnemy a(0.0f, 0.0f, 500.0f), b(0.0f, 0.0f, 800.0f);
  // The first frame builds the list, the second starts the hold.
  rigs::LockOnFrame({&a, &b});
  HoldButtons(PAD_R1);
  ASSERT_TRUE(rigs::LockOnFrame({&a, &b}));
  CLockOnTarget::Next(PL_MAIN);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &b.record);
  // b moves nearest and a new one comes nearer still; the refresh keeps the order, then after
  // 300 frames the list re-sorts by distance around the held target.
  b.Place(0.0f, 0.0f, 100.0f);
  LockOnEnemy c(0.0f, 0.0f, 50.0f);
  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(rigs::LockOnFrame({&a, &b, &c}));
  EXPECT_EQ(Entry(0), &a.record) << "the order of the refresh";
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &b.record);
  EXPECT_FLOAT_EQ(CLockOnTarget::GetHoldTimer(PL_MAIN), 300.0f);
  a.Place(0.0f, 0.0f, 20.0f);
  ASSERT_TRUE(rigs::LockOnFrame({&a, &b, &c}));
  EXPECT_EQ(Entry(0), &b.record) << "the held target at the head";
  EXPECT_EQ(Entry(1), &a.record) << "the others nearest first";
  EXPECT_EQ(Entry(2), &c.record);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &b.record);
  // Released: a plain rebuild, nearest first.
  HoldButtons(0);
  rigs::LockOnFrame({&a, &b, &c});
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &a.record);
}

TEST_F(CLockOnTargetTest, TheEventLockHidesEveryTargetButRegistrationGoesOn) {
  LockOnEnemy enemy(0.0f, 0.0f, 500.0f);
  CLockOnTarget::SetCurrent(PL_MAIN, &enemy.record);
  rigs::LockOnFrame({&enemy});
  CLockOnTarget::SetCurrent(PL_MAIN, &enemy.record);
  room_.mediator.mEventLock = 1;
  EXPECT_TRUE(enemy.Register());
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), nullptr);
  EXPECT_EQ(CLockOnTarget::Search(PL_MAIN, nullptr, 0, 90.0f, 3000.0f), nullptr);
  EXPECT_EQ(CLockOnTarget::GetLocked(PL_MAIN), nullptr);
  EXPECT_EQ(CLockOnTarget::GetFirstFree(PL_MAIN, nullptr), nullptr);
  EXPECT_EQ(CLockOnTarget::FindByOwner(PL_MAIN, &enemy), nullptr);
  EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, 0), nullptr);
  EXPECT_EQ(CLockOnTarget::GetLockOnActor(), nullptr);
}

TEST_F(CLockOnTargetTest, EntriesOutsideTheListAndStageObjectsAnswerNone) {
  LockOnEnemy enemy(0.0f, 0.0f, 500.0f), gimmick(0.0f, 0.0f, 200.0f, ACTOR_KIND_STAGE);
  rigs::LockOnFrame({&enemy, &gimmick});
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 2);
  EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, 0), nullptr) << "the stage object";
  EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, 1), &enemy);
  for (int index : {2, 3, 255, -1}) {
    EXPECT_EQ(CLockOnTarget::GetListEntry(PL_MAIN, index), nullptr) << index;
    EXPECT_EQ(CLockOnTarget::GetEntryActor(PL_MAIN, index), nullptr) << index;
  }
}

TEST_F(CLockOnTargetTest, StageObjectsCountOnlyInsideTheirBand) {
  LockOnEnemy gimmick(0.0f, 0.0f, 450.0f, ACTOR_KIND_STAGE);
  struct Case {
    uint16_t flags;
    bool usable;
  };
  const Case cases[] = {{LOCKON_BAND_300, false}, {LOCKON_BAND_600, true}, {LOCKON_BAND_900, true}, {0, true}};
  for (const Case& c : cases) {
    gimmick.record.mOwnerFlags = c.flags;
    rigs::LockOnFrame({&gimmick});
    EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr) != nullptr, c.usable) << c.flags;
    EXPECT_EQ(CLockOnTarget::FindInView(PL_MAIN, nullptr, 0, true) != nullptr, c.usable) << c.flags;
    // The search ignores the bands.
    EXPECT_NE(CLockOnTarget::Search(PL_MAIN, nullptr, 0, 30.0f, 3000.0f), nullptr) << c.flags;
  }
}

TEST_F(CLockOnTargetTest, SearchTakesTheNearestWithinTheConeAndRange) {
  // 45 degrees to the right at 400, straight ahead at 700, behind at 100.
  LockOnEnemy right(282.8427f, 0.0f, 282.8427f), ahead(0.0f, 0.0f, 700.0f), behind(0.0f, 0.0f, -100.0f);
  rigs::LockOnFrame({&right, &ahead, &behind});
  struct Case {
    float halfAngle;
    float range;
    const CLockOnTarget* expected;
  };
  const Case cases[] = {{30.0f, 3000.0f, &ahead.record},
                        {50.0f, 3000.0f, &right.record},
                        {50.0f, 600.0f, &right.record},
                        {30.0f, 600.0f, nullptr},
                        {180.0f, 3000.0f, &right.record}};
  for (const Case& c : cases) {
    EXPECT_EQ(CLockOnTarget::Search(PL_MAIN, nullptr, 0, c.halfAngle, c.range), c.expected) << c.halfAngle << " " << c.range;
  }
  // With an out position the found one becomes the current index.
  FVECTOR at;
  ASSERT_EQ(CLockOnTarget::Search(PL_MAIN, &at, 0, 30.0f, 3000.0f), &ahead.record);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &ahead.record);
  EXPECT_FLOAT_EQ(at.z, 700.0f);
}

TEST_F(CLockOnTargetTest, EndedOwnersAreUnlinked) {
  LockOnEnemy alive(0.0f, 0.0f, 500.0f), dead(0.0f, 0.0f, 600.0f);
  CLockOnTarget::BeginFrame(PL_MAIN);
  alive.Register();
  dead.Register();
  dead.End();
  CLockOnTarget::Select(0, PL_MAIN);
  EXPECT_EQ(dead.record.mpOwner, nullptr);
  EXPECT_EQ(alive.record.mpOwner, &alive);
}

// While an event holds the player its selection does not run, but the enemies go on registering;
// one ends and its memory goes. Its record goes with it from every list: the queries made before
// the player selects again (the camera asks for the locked actor) find only the others, and its
// multi-lock slot is free.
TEST_F(CLockOnTargetTest, ARecordWhoseOwnerWentWhileThePlayerWasHeldIsInNoList) {
  auto gone = std::make_unique<LockOnEnemy>(0.0f, 0.0f, 300.0f);
  LockOnEnemy stays(0.0f, 0.0f, 500.0f);
  rigs::LockOnFrame({gone.get(), &stays});
  ASSERT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &gone->record);
  CLockOnTarget::SetCurrent(PL_MAIN, &gone->record);
  ASSERT_TRUE(CLockOnTarget::AddMultiLock(PL_MAIN, 0));
  ASSERT_EQ(CLockOnTarget::GetLockOnActor(), static_cast<IActor*>(gone.get()));

  gone->Register();
  stays.Register();
  gone.reset();
  EXPECT_EQ(CLockOnTarget::GetLockOnActor(), nullptr);
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 1);
  EXPECT_EQ(CLockOnTarget::GetListEntry(PL_MAIN, 0), &stays.record);
  EXPECT_EQ(CLockOnTarget::CountMultiLock(PL_MAIN), 0);
  EXPECT_EQ(CLockOnTarget::GetMultiTarget(PL_MAIN, 0, nullptr), nullptr);

  // The player selects again: only the one that stayed is left.
  CLockOnTarget::Select(0, PL_MAIN);
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 1);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &stays.record);
}

TEST_F(CLockOnTargetTest, MultiLockTakesTenSlotsAndRefusesTheEleventh) {
  std::deque<LockOnEnemy> enemies;
  for (int i = 0; i < 11; ++i) enemies.emplace_back(0.0f, 0.0f, 100.0f + 50.0f * static_cast<float>(i));
  CLockOnTarget::BeginFrame(PL_MAIN);
  for (LockOnEnemy& enemy : enemies) enemy.Register();
  CLockOnTarget::Select(0, PL_MAIN);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(CLockOnTarget::AddMultiLock(PL_MAIN, 0)) << i;
  EXPECT_FALSE(CLockOnTarget::AddMultiLock(PL_MAIN, 0));
  EXPECT_EQ(CLockOnTarget::CountMultiLock(PL_MAIN), 10);
  FVECTOR at;
  EXPECT_EQ(CLockOnTarget::GetMultiTarget(PL_MAIN, 0, &at), &enemies[0].record) << "the nearest first";
  EXPECT_FLOAT_EQ(at.z, 100.0f);
  EXPECT_EQ(enemies[10].record.mMultiLocked, 0);
  CLockOnTarget::ClearMultiLock(PL_MAIN);
  EXPECT_EQ(CLockOnTarget::CountMultiLock(PL_MAIN), 0);
  // More: once one is locked, further slots go to it.
  ASSERT_TRUE(CLockOnTarget::AddMultiLockMore(PL_MAIN, 0));
  ASSERT_TRUE(CLockOnTarget::AddMultiLockMore(PL_MAIN, 0));
  EXPECT_EQ(enemies[0].record.mMultiCount, 2);
  EXPECT_EQ(CLockOnTarget::GetMultiTarget(PL_MAIN, 1, nullptr), &enemies[0].record);
  EXPECT_EQ(enemies[1].record.mMultiLocked, 0);
}

TEST_F(CLockOnTargetTest, APlayerNumberOtherThan0Or1IsReported) {
  AssertRecorder asserts;
  CLockOnTarget::ResetList(2);
  CLockOnTarget::BeginFrame(-1);
  EXPECT_FALSE(CLockOnTarget::Select(0, 2));
  ASSERT_EQ(asserts.Count(), 3u);
  EXPECT_TRUE(asserts.Saw("(PlNo >= PL_MAIN) && (PlNo < PL_GLOBALPTR_NUM)"));
  EXPECT_TRUE(asserts.From("game/CLockOnTarget"));
}

TEST_F(CLockOnTargetTest, TheLockOnButtonGivesTheYawToTheTargetAndTheStance) {
  SPlayerReactData data{};
  data.lockOn[0] = {1000.0f, 30.0f};
  data.lockOn[1] = {2000.0f, 60.0f};
  data.lockOn[2] = {3000.0f, 90.0f};
  rigs::FakePlayer& player = *room_.player;
  player.mpReactData = &data;
  player.mWeaponId[2] = 5;
  LockOnEnemy right(500.0f, 0.0f, 500.0f), left(-900.0f, 0.0f, 0.0f);
  const auto frame = [&](uint16_t pad) {
    HoldButtons(pad);
    player.mLockOnDone = 0;
    CLockOnTarget::BeginFrame(PL_MAIN);
    right.Register();
    left.Register();
    player.UpdateLockOn();
  };
  frame(0);
  EXPECT_EQ(player.mLockFlag, 1) << "the current target without the button, the nearest";
  EXPECT_EQ(player.mpLockTarget, &right.record);
  EXPECT_EQ(player.mGunStance, 0);
  frame(PAD_R1);
  EXPECT_EQ(player.mGunStance, 1);
  EXPECT_EQ(player.mStanceGunId, 5);
  EXPECT_EQ(player.mLockYaw, 0x2000) << "45 degrees to the right";
  EXPECT_EQ(player.mpLockActor, &right);
  EXPECT_EQ(right.record.mLocked, 1);
  // L3 steps to the next candidate.
  HoldButtons(PAD_R1 | PAD_L3);  // L3 pressed with R1 still held
  player.CheckLockOnChange();
  player.CheckLockOnChange();
  frame(PAD_R1);
  EXPECT_EQ(player.mpLockTarget, &left.record);
  EXPECT_EQ(player.mLockYaw, -0x4000);
  // Released with no stance time left: the stance ends.
  frame(0);
  EXPECT_EQ(player.mGunStance, 0);
  // Mode 2: no target.
  player.mMode = 2;
  frame(0);
  EXPECT_EQ(player.mLockFlag, 0);
  EXPECT_EQ(player.mLockYaw, player.mYaw);
}

// The first character in style 5 with the double he makes as the game makes it, the camera behind
// him looking along +z.
class CLockOnTargetSplitTest : public fake::TavreRoom {
 protected:
  void SetUp() override {
    Mount();
    MakeTavre(5);
    camera_.Start(FVECTOR{tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z - 1000.0f, 1.0f}, tavre_->mPos);
  }
  void TearDown() override {
    camera_.End();
    fake::TavreRoom::TearDown();
  }
  // A target `ahead` in front of the first character.
  std::unique_ptr<LockOnEnemy> Ahead(float ahead) const {
    return std::make_unique<LockOnEnemy>(tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + ahead);
  }

  test::AppViewCamera camera_;
};

TEST_F(CLockOnTargetSplitTest, TargetsEndingInOneFrameLeaveBothPlayersCandidatesInThatFrame) {
  // R1 holds the main player's refresh and the split player refreshes every frame: both keep
  // their candidates in order and drop one that was not registered again per frame.
  CPlayer* const split = tavre_->mSplitPlayer.Get();
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->mPlayerNo, 1);
  ASSERT_EQ(room_->mediator.mpPlayer[1], split);
  Pad(PAD_R1);
  auto first = Ahead(300.0f);
  auto second = Ahead(400.0f);
  LockOnEnemy survivor(tavre_->mPos.x, tavre_->mPos.y, tavre_->mPos.z + 500.0f);
  const auto frame = [&](std::initializer_list<LockOnEnemy*> targets, const std::function<void()>& beforeSelect) {
    for (int player : {PL_MAIN, 1}) CLockOnTarget::BeginFrame(player);
    for (LockOnEnemy* target : targets) target->Register();
    if (beforeSelect) beforeSelect();
    CLockOnTarget::Select(0, PL_MAIN);
    CLockOnTarget::Select(0, 1);
  };
  for (int i = 0; i < 3; ++i) frame({first.get(), second.get(), &survivor}, nullptr);
  for (int player : {PL_MAIN, 1}) ASSERT_EQ(CLockOnTarget::GetNum(player), 3) << player;
  ASSERT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &first->record);
  CLockOnTarget::Next(PL_MAIN);
  CLockOnTarget::Next(PL_MAIN);
  ASSERT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &survivor.record);

  // Both die in one frame: the first after it registered, the second before.
  second->End();
  frame({first.get(), &survivor}, [&] { first->End(); });
  for (int player : {PL_MAIN, 1}) {
    EXPECT_FALSE(CLockOnTarget::Contains(player, &first->record)) << player;
    EXPECT_FALSE(CLockOnTarget::Contains(player, &second->record)) << player;
    EXPECT_EQ(CLockOnTarget::GetNum(player), 1) << player;
  }
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &survivor.record) << "the current target keeps its place";

  // Their memory goes (two passes after the kill request); the lists no longer reach it.
  first.reset();
  second.reset();
  for (int i = 0; i < 3; ++i) frame({&survivor}, nullptr);
  EXPECT_EQ(CLockOnTarget::GetCurrent(PL_MAIN, nullptr), &survivor.record);
  EXPECT_EQ(survivor.record.mListed, 1);
}

}  // namespace

TEST(CLockOnTargetRecord, InitForgetsTheOwnerAndTheTranslationKeepsTheTargetW) {
  CLockOnTarget record;
  CActor* someone = reinterpret_cast<CActor*>(alignof(CActor));
  FMATRIX joint;
  Vu0UnitMatrix(&joint);
  joint.m[3][0] = 10.0f;
  joint.m[3][1] = 20.0f;
  joint.m[3][2] = 30.0f;
  joint.m[3][3] = 7.0f;
  record.mpOwner = someone;
  record.mpMatrix = &joint;
  record.mDistance = 5.0f;
  record.mMultiSlot[3] = 2;
  record.Init();
  EXPECT_EQ(record.mpOwner, nullptr);
  EXPECT_EQ(record.mpMatrix, nullptr);
  EXPECT_EQ(record.mDistance, 100000.0f);
  for (uint16_t slot : record.mMultiSlot) EXPECT_EQ(slot, 0xFFFF);
  EXPECT_EQ(Vu0GetMatrixTrans(&record.mPos, &joint), &record.mPos);
  EXPECT_EQ(record.mPos.x, 10.0f);
  EXPECT_EQ(record.mPos.y, 20.0f);
  EXPECT_EQ(record.mPos.z, 30.0f);
  EXPECT_EQ(record.mPos.w, 1.0f);
}
