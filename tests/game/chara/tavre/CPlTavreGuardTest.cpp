#include <gtest/gtest.h>

#include "game/chara/tavre/CPlTavre.h"
#include "game/core/GameTables.h"
#include "game/world/SAttackStatus.h"
#include "high/work/CWorkMove.h"
#include "tests/game/chara/tavre/CPlTavreFixture.h"
#include "rigs/TempInstall.h"
#include "rigs/TestActor.h"
#include "tests/support/GuardGauge.h"

namespace fake {
namespace {

uint16_t Motion(int bank, int number) { return static_cast<uint16_t>(bank << 8 | number); }
constexpr int kEnemyList = 6;

class TavreGuardTest : public TavreTest {
 protected:
  void SetUp() override {
    TavreTest::SetUp();
    Equip({0, -1, 5});
    BindTables();
    tavre_->mPos = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(tavre_->mpReactData, tables_.Block());
  }
  void Set9(uint32_t offset, float value) { WriteF32LE(&entries_[0][offset], value); }
  // The guard gauge in his status record at guard-style level 2, its level refreshed from it.
  void GiveGauge(float gauge) {
    test::GiveGuardGauge(*tavre_, 3, 2, gauge);
    ASSERT_FLOAT_EQ(tavre_->mGuardGauge, gauge);
  }
  // A ground lead-in run for a few frames and left: its release timer stays past 0.
  void LeaveALeadIn() {
    Attack(190);
    for (int i = 0; i < 3; ++i) Frame();
    tavre_->SetActionNeutral(5);
    ASSERT_GT(tavre_->mReleaseTimer, 0.0f);
  }
  // A hit landed by his attack.
  void LandAHit() {
    const SAttackStatus landed{};
    tavre_->AttackHit(&landed, nullptr, nullptr);
    ASSERT_EQ(tavre_->mAttackHitFlag, 1);
  }
  // A gauge of the guard level: against the stage limits 10, 100 and 300, level 1 is a gauge short
  // of the first, 2 at it, 3 short of the second, 4 at it, 5 short of the third, 6 at it.
  void GiveLevel(uint8_t level) {
    static constexpr float kGauge[7] = {0.0f, 5.0f, 10.0f, 50.0f, 100.0f, 150.0f, 300.0f};
    GiveGauge(kGauge[level]);
    ASSERT_EQ(tavre_->mGuardLevel, level);
  }
  void Set11(uint32_t offset, float value) { WriteF32LE(&entries_[2][offset], value); }
  // Runs frames until the motion changes or the attack ends; the frames run.
  int UntilMotionChanges(int limit = 30) {
    const uint16_t motion = tavre_->mMainMotionId;
    int frames = 0;
    while (frames < limit && tavre_->mAction == eActAttack && tavre_->mMainMotionId == motion) {
      Frame();
      ++frames;
    }
    return frames;
  }

  rigs::TempInstall install_;
  test::GuardTables tables_{install_, 0, 10.0f, 100.0f, 300.0f};
};

// The character made by the player factory in a room after the game tables give his guard windows
// (just up to 5 frames after the press at style level 2, normal up to 15) and his gauge limits
// (100, 200 and 300).
class TavreGuardDataTest : public TavreRoom {
 protected:
  void SetUp() override { Mount(); }
  // His record in the guard style at `level` with the guard gauge `gauge`.
  static SPlayerStatus GuardStatus(int level, float gauge = 0.0f) {
    SPlayerStatus status = TavreStatus(3);
    status.styleLevel = level;
    status.guardGauge = gauge;
    return status;
  }
  // Circle let go until he stands free, then pressed and held through `frames` more frames.
  void Guard(int frames) {
    for (int i = 0; i < 20; ++i) Hold(0);
    Hold(PAD_CIRCLE);
    for (int i = 0; i < frames; ++i) Hold(PAD_CIRCLE);
  }
  void Hold(uint16_t buttons) {
    test::HoldPadButtons(pad_, buttons);
    Frame();
  }

  test::GuardTables tables_{install_, 0, 100.0f, 200.0f, 300.0f, "0 just 1 2 5\n0 normal 3 6 15\n"};
};

// The character takes its guard windows and gauge limits from the game's tables as it is made.
TEST_F(TavreGuardDataTest, TheTablesGiveTheGuardWindowsAndTheGaugeLimitsOfTheCharacter) {
  MakeTavre(GuardStatus(2));
  ASSERT_EQ(tavre_->mpReactData, tables_.Block());
  SAttackStatus hit{};
  hit.guardKind = 0;
  hit.playerReaction = 255;
  // Guard kind 0: pressed within the just window a just guard (3), within the normal one a guard
  // (4), later a late guard (0).
  for (const auto& [held, outcome] : {std::pair{5, 3}, std::pair{6, 4}, std::pair{15, 4}, std::pair{16, 0}}) {
    Guard(held);
    ASSERT_EQ(tavre_->mStyleActionRequest, 1) << "the guard is asked for";
    EXPECT_EQ(tavre_->GetGuardOutcome(&hit, nullptr, nullptr), outcome) << "held " << held;
  }
  // The gauge of his record is capped by the style level's stage limit, and its level follows the
  // limits.
  struct Case {
    int styleLevel;
    float gauge, capped;
    uint8_t level;
  } cases[] = {{0, 150.0f, 100.0f, 2}, {1, 150.0f, 150.0f, 3}, {1, 250.0f, 200.0f, 4}, {2, 250.0f, 250.0f, 5}, {2, 400.0f, 300.0f, 6}};
  for (const Case& c : cases) {
    MakeTavre(GuardStatus(c.styleLevel, c.gauge));
    EXPECT_FLOAT_EQ(tavre_->mGuardGauge, c.capped) << c.styleLevel << " " << c.gauge;
    EXPECT_EQ(tavre_->mGuardLevel, c.level) << c.styleLevel << " " << c.gauge;
  }
}

TEST_F(TavreGuardTest, TheSpeedFactorGrowsWithTheGaugeAndNeverFallsBelowOne) {
  struct Case {
    int id;
    float gauge;
    uint32_t a, b, c;  // F = (a x g + b) x c, g = 1 for an empty gauge
    float av, bv, cv;
    float factor;
  } cases[] = {
      {191, 0.0f, 0x234, 0x238, 0x23c, 2.0f, 1.0f, 0.5f, 1.5f},   // empty gauge: g = 1
      {191, 4.0f, 0x234, 0x238, 0x23c, 2.0f, 1.0f, 0.5f, 4.5f},
      {192, 3.0f, 0x240, 0x244, 0x248, 1.0f, 1.0f, 2.0f, 8.0f},
      {193, 2.0f, 0x24c, 0x250, 0x254, 0.1f, 0.1f, 1.0f, 1.0f},   // 0.3 -> 1.0
      {190, 2.0f, 0x24c, 0x250, 0x254, 1.0f, 1.0f, 1.0f, 3.0f},   // the lead-in uses 193's entries
      {195, 0.0f, 0x234, 0x238, 0x23c, 2.0f, 1.0f, 0.5f, 1.5f},
      {196, 1.0f, 0x240, 0x244, 0x248, 3.0f, 0.0f, 1.0f, 3.0f},
      {197, 5.0f, 0x24c, 0x250, 0x254, 1.0f, 0.0f, 0.5f, 2.5f},
      {194, 30.0f, 0x24c, 0x250, 0x254, 9.0f, 9.0f, 9.0f, 3.0f},  // a tenth of the raw gauge
      {194, 0.0f, 0x24c, 0x250, 0x254, 9.0f, 9.0f, 9.0f, 1.0f},   // 0 -> 1.0, not g = 1
  };
  for (const Case& c : cases) {
    Set9(c.a, c.av);
    Set9(c.b, c.bv);
    Set9(c.c, c.cv);
    LeaveALeadIn();
    GiveGauge(c.gauge);
    Attack(c.id);
    Frame();
    EXPECT_FLOAT_EQ(tavre_->mAttackSpeedFactor, c.factor) << c.id << " gauge " << c.gauge;
    EXPECT_FLOAT_EQ(tavre_->mActionSpeed, c.factor) << c.id;
    EXPECT_EQ(tavre_->mAttackSpeedId, c.id);
    EXPECT_FLOAT_EQ(tavre_->mReleaseTimer, 0.0f);
    // The motions play at the action speed while the attack runs, and at the plain rate after.
    tavre_->UpdateMotionSpeed();
    EXPECT_FLOAT_EQ(tavre_->mMotionSpeed, c.factor) << c.id;
    tavre_->SetActionNeutral(5);
    tavre_->UpdateMotionSpeed();
    EXPECT_FLOAT_EQ(tavre_->mMotionSpeed, 1.0f) << c.id;
    EXPECT_EQ(tavre_->mAttackSpeedId, 0);
  }
}

TEST_F(TavreGuardTest, TheStrikesSpendTheGaugeAtOnceTheLeadInsOnlyWhenTheyHit) {
  for (int id : {191, 192, 193, 195, 196, 197}) {
    GiveLevel(3);  // a gauge of 50
    Attack(id);
    Frame();
    EXPECT_FLOAT_EQ(tavre_->mGuardGauge, 0.0f) << id;
    EXPECT_EQ(tavre_->mGuardLevel, 0) << id;
  }
  for (int id : {190, 194}) {
    GiveGauge(50.0f);
    LandAHit();  // a hit of an earlier attack does not count
    Attack(id);
    Frame();
    EXPECT_EQ(tavre_->mAttackHitFlag, 0) << id;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(tavre_->mGuardGauge, 50.0f) << id << ": no hit yet";
    LandAHit();
    Frame();
    EXPECT_FLOAT_EQ(tavre_->mGuardGauge, 0.0f) << id << ": spent on the hit";
    tavre_->SetActionNeutral(5);
  }
}

TEST_F(TavreGuardTest, TheLeadInTurnsIntoTheStrikeOfItsGuardLevel) {
  struct Case {
    int id;
    uint8_t level;
    int leadIn;
    int strike;
  } cases[] = {{190, 0, 15, 16}, {190, 1, 15, 45}, {190, 2, 15, 46}, {190, 3, 15, 47}, {190, 6, 15, 47},
               {194, 0, 18, 19}, {194, 1, 18, 57}, {194, 5, 18, 59}};
  for (const Case& c : cases) {
    GiveLevel(c.level);
    tavre_->mPos.y = 5000.0f;  // far above any floor for the air one
    Attack(c.id);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, Motion(24, c.leadIn)) << c.id;
    UntilMotionChanges();
    EXPECT_EQ(tavre_->mMainMotionId, Motion(24, c.strike)) << c.id << " level " << int{c.level};
    EXPECT_EQ(tavre_->mActStep, 2);
    EXPECT_GT(tavre_->mReleaseTimer, 0.0f) << "the release timer runs";
    tavre_->SetActionNeutral(5);
  }
  struct Direct {
    int id;
    uint8_t level;
    int motion;
  } direct[] = {{191, 0, 17}, {191, 3, 39}, {192, 1, 41}, {193, 2, 46}, {195, 0, 20}, {196, 3, 55}, {197, 1, 57}};
  for (const Direct& d : direct) {
    GiveLevel(d.level);
    Attack(d.id);
    Frame();
    EXPECT_EQ(tavre_->mMainMotionId, Motion(24, d.motion)) << d.id << " level " << int{d.level};
    tavre_->SetActionNeutral(5);
  }
}

TEST_F(TavreGuardTest, AGroundStrikeEndsInNeutralAndAnAirStrikeInTheJump) {
  Attack(192);
  Frame();
  UntilMotionChanges();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  tavre_->mPos.y = 5000.0f;
  Attack(196);
  Frame();
  EXPECT_FLOAT_EQ(tavre_->Velocity().y, 0.0f);
  UntilMotionChanges();
  EXPECT_EQ(tavre_->mAction, eActAirborne);
}

TEST_F(TavreGuardTest, AnAirStrikeWithoutItsGravityEventStillEndsInAFallingJump) {
  // The default motions raise no event 1: the gravity cleared at the start is never restored.
  tavre_->mPos.y = 5000.0f;
  Attack(197);
  Frame();
  EXPECT_FLOAT_EQ(tavre_->Accel().y, 0.0f);
  for (int i = 0; i < 30 && tavre_->mAction == eActAttack; ++i) Frame();
  ASSERT_EQ(tavre_->mAction, eActAirborne);
  EXPECT_EQ(tavre_->mJumpType, 8);
  EXPECT_FLOAT_EQ(tavre_->Accel().y, -1.5f);
}

// ---- Gun hold shot ----

// A grabbable enemy: down (it answers the down query) while the test says so.
class HeldEnemy : public rigs::TestActor {
 public:
  explicit HeldEnemy(uint8_t type) : rigs::TestActor(ACTOR_KIND_ENEMY, type) {}
  bool CanBeGrabbed(uint8_t kind) override { return kind == 0 && down; }
  bool down = true;
};

class TavreHoldShotTest : public TavreGuardTest {
 protected:
  void SetUp() override {
    TavreGuardTest::SetUp();
    tavre_->mExtraPoint = FVECTOR{0.0f, 0.0f, 60.0f, 1.0f};
  }
  void TearDown() override {
    for (HeldEnemy* enemy : enemies_) {
      if (enemy->GetLifeState() == WORK_STATE_RUNNING) enemy->RequestKill();
    }
    gWorkMove.Move();
    gWorkMove.Move();
    TavreGuardTest::TearDown();
  }
  // A running enemy of `type` at `distance` from the held-target point.
  HeldEnemy* Hold(uint8_t type, float distance) {
    HeldEnemy* enemy = CWork::Create<HeldEnemy>(kEnemyList, 0, type);
    EXPECT_NE(enemy, nullptr);
    gWorkMove.Move();
    enemy->mPos = FVECTOR{distance, 0.0f, 60.0f, 1.0f};
    tavre_->mRideEnemy = enemy;
    enemies_.push_back(enemy);
    return enemy;
  }
  int Shots() const { return static_cast<int>(weapons_[2].launches.size()); }
  // A held enemy of type 3 close to the point, and the hold shot started into its shots' step.
  HeldEnemy* HoldAndStartShots() {
    HeldEnemy* enemy = Hold(3, 5.0f);
    Attack(136);
    Frame();
    UntilMotionChanges();
    return enemy;
  }
  std::vector<HeldEnemy*> enemies_;
};

TEST_F(TavreHoldShotTest, TheReachIs24And28ForTheLargeTypes) {
  struct Case {
    uint8_t type;
    float distance;
    bool inReach;
  } cases[] = {{3, 23.9f, true}, {3, 24.0f, false}, {11, 25.0f, false}, {12, 27.9f, true}, {15, 27.9f, true},
               {24, 27.9f, true}, {24, 28.0f, false}, {16, 25.0f, false}, {23, 25.0f, false}};
  for (const Case& c : cases) {
    HeldEnemy* enemy = Hold(c.type, c.distance);
    EXPECT_EQ(tavre_->IsHoldTargetInReach(), c.inReach) << int{c.type} << " at " << c.distance;
    EXPECT_FLOAT_EQ(enemy->mPos.x, c.inReach ? 0.0f : c.distance) << "moved onto the point when in reach";
  }
  HeldEnemy* enemy = Hold(3, 10.0f);
  enemy->down = false;
  EXPECT_FALSE(tavre_->IsHoldTargetInReach()) << "standing up";
  enemy->down = true;
  tavre_->mFightRiseLevel = 1;
  EXPECT_FALSE(tavre_->IsHoldTargetInReach()) << "a Fight rise level";
  tavre_->mFightRiseLevel = 0;
  EXPECT_TRUE(tavre_->IsHoldTargetInReach());
  tavre_->mRideEnemy = nullptr;
  EXPECT_FALSE(tavre_->IsHoldTargetInReach());
}

TEST_F(TavreHoldShotTest, TheMashTableFollowsTheRankAndTheStage) {
  struct Case {
    int rank, stage, bit;
  } cases[] = {{0, 0, 28}, {0, 1, 31}, {3, 5, 32}, {4, 1, 29}, {5, 3, 31}, {6, 2, 29}, {7, 3, 30}, {7, 5, 32}};
  for (const Case& c : cases) EXPECT_EQ(CPlTavre::HoldShotMashBit(c.rank, c.stage), c.bit) << c.rank << " " << c.stage;
}

TEST_F(TavreHoldShotTest, ShotsGoOnWhileTheMashBitComesAndStopWithoutIt) {
  Hold(3, 5.0f);
  Set11(0x1d8, 1000.0f);  // stage 0 throughout
  Set11(0x1e0, 1000.0f);  // shots only when the motion ends
  tavre_->mStylishCount.mRank = 0;
  test::MashCommand(pad_, *tavre_, PAD_SQUARE, 7, 12);  // bit 28: seven presses 12 frames apart
  tavre_->mL3Latch = 1;
  Attack(136);
  Frame();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 33));
  EXPECT_EQ(tavre_->mL3Latch, 0) << "the target switch does nothing";
  UntilMotionChanges();
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 34));
  EXPECT_EQ(Shots(), 1);
  // Kept close: 50 before the point along the yaw (the yaw faces the point).
  EXPECT_NEAR(tavre_->mPos.z, 10.0f, 1e-3f);
  // 8/34 ends: the bit is set, another shot and the motion starts again.
  for (int i = 0; i < 30 && Shots() < 2; ++i) Frame();
  EXPECT_EQ(Shots(), 2);
  EXPECT_EQ(tavre_->mActStep, 2);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 34));
  test::LapseCommands(pad_, *tavre_);
  for (int i = 0; i < 15 && tavre_->mActStep == 2; ++i) Frame();
  EXPECT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 39));
  EXPECT_EQ(Shots(), 2);
  UntilMotionChanges();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
}

TEST_F(TavreHoldShotTest, AHeldEnemyThatGoesAwayOrLeavesTheReachEndsTheShots) {
  HeldEnemy* enemy = HoldAndStartShots();
  ASSERT_EQ(tavre_->mActStep, 2);
  enemy->RequestKill();  // kind 3: the hold drops
  Frame();
  EXPECT_EQ(tavre_->mRideEnemy.GetLinked(), nullptr);
  EXPECT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 39));

  enemy = HoldAndStartShots();
  ASSERT_EQ(tavre_->mActStep, 2);
  enemy->mPos.x = 40.0f;
  Frame();
  EXPECT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mRideEnemy.GetLinked(), enemy) << "out of reach keeps the hold";
}

// The held enemy is destroyed before the next frame of the shots (an event held the player's
// list meanwhile): the hold drops as for one that ended, and nothing of it is read.
TEST_F(TavreHoldShotTest, AHeldEnemyWhoseMemoryWentIsLetGoUnread) {
  HeldEnemy* enemy = HoldAndStartShots();
  ASSERT_EQ(tavre_->mActStep, 2);
  enemy->RequestKill();
  gWorkMove.Move();
  gWorkMove.Move();
  enemies_.clear();
  Frame();
  EXPECT_TRUE(tavre_->mRideEnemy.IsEmpty());
  EXPECT_EQ(tavre_->mActStep, 4);
  EXPECT_EQ(tavre_->mMainMotionId, Motion(8, 39));
}

TEST_F(TavreHoldShotTest, OutOfReachBeforeTheFirstShotResetsTheSquareRecordsAndGoesNeutral) {
  Hold(3, 30.0f);
  // Square and Triangle pressed together, then a frame let go: every rapid record of both has
  // counted one frame since its press.
  test::MashCommand(pad_, *tavre_, PAD_SQUARE | PAD_TRIANGLE, 1, 0);
  test::CommandFrame(pad_, *tavre_, 0);
  for (int record : {16, 28, 38}) ASSERT_FLOAT_EQ(tavre_->GetCommandTime(record), 1.0f) << record;
  Attack(136);
  Frame();
  Frame();
  EXPECT_EQ(tavre_->mAction, eActNeutral);
  EXPECT_EQ(Shots(), 0);
  EXPECT_FLOAT_EQ(tavre_->GetCommandTime(28), 0.0f);
  EXPECT_FLOAT_EQ(tavre_->GetCommandTime(38), 0.0f);
  EXPECT_FLOAT_EQ(tavre_->GetCommandTime(16), 1.0f) << "Triangle's records stay";
}

}  // namespace
}  // namespace fake
