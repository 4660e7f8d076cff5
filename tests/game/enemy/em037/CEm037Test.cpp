#include "game/enemy/em037/CEm037.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/camera/CCameraBoss.h"
#include "game/core/CDifficult.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkMove.h"
#include "rigs/FakeRoom.h"
#include "tests/game/enemy/em037/Em037Fixture.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/Em037Package.h"
#include "rigs/EnemyRig.h"
#include "rigs/FakePlayer.h"

namespace {

using em037::Em037;
using em037::Horizontal;
using em037::Record;
using em037::SetDifficulty;
using rigs::Em037Package;
using rigs::Em037PackageSpec;

// ---- Creation and set-up ----

TEST_F(Em037, CreatesItsBonesFromTheModelsAndRefusesDamagedPackages) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mBodyBoneNum, 36);
  EXPECT_EQ(boss->mSecondBoneNum, 17);
  for (int i = 0; i < 36; ++i) EXPECT_NE(boss->GetJointWork(i), nullptr) << i;
  EXPECT_EQ(boss->GetJointWork(36), nullptr);
  EXPECT_EQ(boss->GetJointWork(-1), nullptr);
  for (CBone* b : boss->mpSecond) EXPECT_NE(b, nullptr);
  EXPECT_EQ(boss->GetListIndex(), ENEMY_WORK_LIST);
  EXPECT_EQ(CEm037::GetFinalBoss(), boss);
  EXPECT_EQ(gpCameraFinalBoss, boss);
  boss->RequestKill();
  world.Frames(1);
  EXPECT_EQ(CEm037::GetFinalBoss(), nullptr);
  EXPECT_EQ(gpCameraFinalBoss, nullptr);

  struct Case {
    const char* what;
    Em037PackageSpec spec;
  };
  const auto with = [](auto edit) {
    Em037PackageSpec s;
    edit(s);
    return s;
  };
  const Case cases[] = {
      {"37-joint body", with([](Em037PackageSpec& s) { s.bodyJoints = 37; })},
      {"54 bones (second model of 18)", with([](Em037PackageSpec& s) { s.secondJoints = 18; })},
      {"body lacking bone 11", with([](Em037PackageSpec& s) { s.bodyJoints = 11; })},
      {"no item 1", with([](Em037PackageSpec& s) { s.missing = 1; })},
      {"no item 7", with([](Em037PackageSpec& s) { s.missing = 7; })},
  };
  for (const Case& c : cases) {
    AssertRecorder asserts;
    Em037Package bad(c.spec);
    const int before = rigs::EnemyWorld::EnemyWorks();
    SEnemyCreateData record = Record();
    EXPECT_EQ(CEm037::CreateSized(&record, bad.data(), bad.Size()), nullptr) << c.what;
    EXPECT_EQ(rigs::EnemyWorld::EnemyWorks(), before) << c.what << ": nothing stays linked";
    EXPECT_TRUE(asserts.Saw("FALSE") || asserts.Count() > 0) << c.what;
    EXPECT_EQ(CEm037::GetFinalBoss(), nullptr) << c.what;
  }
}

TEST_F(Em037, SetUpTakesTheFightTheLevelAndTheFirstThink) {
  struct Fight {
    uint8_t byte;
    float maximum;
    float secondHalf;
  } fights[] = {{0, 5000.0f, -1000.0f}, {1, 6500.0f, 2500.0f}, {2, 10000.0f, 4500.0f}, {7, 10000.0f, 4500.0f}};
  for (const Fight& f : fights) {
    AssertRecorder asserts;
    CEm037* boss = Spawn(Record(f.byte, 0));
    ASSERT_NE(boss, nullptr);
    float hp = 0.0f;
    boss->GetHpMax(&hp);
    EXPECT_FLOAT_EQ(hp, f.maximum) << int{f.byte};
    boss->GetHp(&hp);
    EXPECT_FLOAT_EQ(hp, f.maximum);
    EXPECT_FLOAT_EQ(kEm037Fight[boss->FightNo()].secondHalfBelow, f.secondHalf);
    EXPECT_EQ(boss->mCollision.mPushWeight, 9) << "its body's test kind: the player's body cannot shove it";
    EXPECT_EQ(asserts.Saw("fight <= 2"), f.byte > 2) << "a fight byte beyond the tables is reported";
    EXPECT_EQ(boss->mThinkNo, 101) << "word 34 of 0: the opening";
    EXPECT_EQ(gBossCameraRequest.mode, 14);
    EXPECT_EQ(boss->mClass, EM037_CLASS_CODE);
    gWorkMove.KillAll();
    world.Frames(1);
  }
  CEm037* boss = Spawn(Record(0, 5));
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mThinkNo, 100);
  const FVECTOR& p = boss->BodyPos();
  EXPECT_FLOAT_EQ(p.x, 3500.0f);
  EXPECT_FLOAT_EQ(p.y, 492.0f);
  EXPECT_FLOAT_EQ(p.z, 3500.0f);
  gWorkMove.KillAll();
  world.Frames(1);

  struct Level {
    float value;
    int rank;
  } levels[] = {{0.0f, 0}, {289.9f, 0}, {290.0f, 1}, {469.0f, 1}, {470.0f, 2}, {700.0f, 3}, {1000.0f, 3}};
  for (const Level& l : levels) {
    SetDifficulty(&difficult, l.value);
    CEm037* b = Spawn();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mLevelRank, l.rank) << l.value;
    gWorkMove.KillAll();
    world.Frames(1);
  }
  EXPECT_EQ(Em037LevelRank(-1.0f), 3);
  EXPECT_EQ(Em037LevelRank(289.9f), 0);
}

TEST_F(Em037, TablesKeepTheirWordsAndBytes) {
  // 0x40001 in the last word: hit yaw 1, guard kind 4; 0x20000: element 2; 0x10000 in the first: hit type 1.
  EXPECT_EQ(kEm037AttackStatus[3].hitYaw, 1);
  EXPECT_EQ(kEm037AttackStatus[3].guardKind, 4);
  EXPECT_EQ(kEm037AttackStatus[3].hitType, 1);
  EXPECT_FLOAT_EQ(kEm037AttackStatus[3].damage, 1200.0f);
  EXPECT_EQ(kEm037AttackStatus[3].playerReaction, 3);
  EXPECT_EQ(kEm037AttackStatus[4].guardKind, 2);
  EXPECT_EQ(kEm037AttackStatus[4].element, 0);
  EXPECT_EQ(kEm037AttackStatus[6].hitType, 0);
  EXPECT_EQ(kEm037AttackStatus[8].sparkDirection, 8);
  EXPECT_EQ(kEm037AttackStatus[8].hitSound, 2u);
  uint32_t word = 0;
  std::memcpy(&word, &kEm037HitMarks[0], 4);
  EXPECT_EQ(word, (969u << 16) | 3u);
  std::memcpy(&word, &kEm037HitMarks[8], 4);
  EXPECT_EQ(word, (970u << 16) | 3u);
  EXPECT_FLOAT_EQ(kEm037Damage[4].calc.gauge2Max, 10000.0f);
  EXPECT_FLOAT_EQ(kEm037Damage[6].rates.typeRate[1], 100.0f);
  EXPECT_FLOAT_EQ(kEm037Damage[0].styleExp, 5000.0f);
  // Motion numbers: 0..2 group 0, 3..20 group 1, 21..29 group 2, 30..33 group 3.
  struct M {
    int n, group, number;
  } motions[] = {{2, 0, 2}, {3, 1, 0}, {20, 1, 17}, {21, 2, 0}, {29, 2, 8}, {30, 3, 0}, {33, 3, 3}};
  for (const M& m : motions) {
    EXPECT_EQ(Em037Motion(m.n).group, m.group) << m.n;
    EXPECT_EQ(Em037Motion(m.n).number, m.number) << m.n;
  }
}

// ---- Requests, pickers, the attack choice ----

TEST_F(Em037, RequestsAreDroppedUnderTheLockAndInTheFinalState) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkLock = 1;
  boss->SetAction(109);
  EXPECT_NE(boss->mThinkNo, 109);
  boss->mThinkLock = 0;
  boss->mState = COM_STATE_FINAL;
  boss->SetAction(109);
  EXPECT_NE(boss->mThinkNo, 109);
  boss->mState = COM_STATE_ACTIVE;
  boss->SetAction(109);
  EXPECT_EQ(boss->mThinkNo, 109);
  EXPECT_EQ(boss->mThinkReq, 1);
}

TEST_F(Em037, PickersNeverRepeatTheirLastPick) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  rigs::EnemyWorld::Seed(7);
  int last = boss->PickAttack3();
  for (int i = 0; i < 200; ++i) {
    const int pick = i % 2 == 0 ? boss->PickAttack3() : boss->PickAttack5();
    EXPECT_NE(pick, last);
    EXPECT_GE(pick, 0);
    EXPECT_LT(pick, i % 2 == 0 ? 3 : 5);
    last = pick;
  }
  int extra = boss->PickExtra();
  for (int i = 0; i < 50; ++i) {
    const int pick = boss->PickExtra();
    EXPECT_NE(pick, extra);
    EXPECT_EQ(boss->mExtraKind, pick);
    extra = pick;
  }
}

TEST_F(Em037, TheWaitOfTheLevelLeadsToAShellAttack) {
  struct Case {
    float level;
    int wait;
  } cases[] = {{0.0f, 500}, {470.0f, 450}, {700.0f, 400}};
  for (const Case& c : cases) {
    SetDifficulty(&difficult, c.level);
    CEm037* boss = Spawn();
    ASSERT_NE(boss, nullptr);
    const int frames = Until([&] { return boss->mThinkNo >= 117 && boss->mThinkNo <= 119; }, 700);
    // The choice waits for the neutral think: a strike running at the wait ends first.
    EXPECT_GE(frames, c.wait - 1) << c.level;
    EXPECT_LE(frames, c.wait + 12) << c.level;
    EXPECT_FLOAT_EQ(boss->mAttackDesire, 0.0f) << "the wait counter starts again";
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037, AChosenAttackFiresOnTheNextFrame) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  for (int think : {100, 103, 106}) {
    boss->mThinkNo = think;
    boss->mNextAttack = 1;
    world.Frames(1);
    EXPECT_EQ(boss->mThinkNo, 118) << think;
    EXPECT_EQ(boss->mNextAttack, -1);
    boss->SetAction(100);
    world.Frames(1);
  }
  // In the down time nothing is chosen.
  boss->mThinkNo = 100;
  boss->mDownTime = 1;
  boss->mDownTimer = 100.0f;
  boss->mNextAttack = 2;
  world.Frames(1);
  EXPECT_NE(boss->mThinkNo, 119);
}

TEST_F(Em037, FatigueByRankLeadsToTheDownTime) {
  struct Case {
    float level;
    float perPoint;
    float perWarp;
  } cases[] = {{0.0f, 1.75f, 50.0f}, {300.0f, 1.0f, 50.0f}, {500.0f, 0.7f, 45.0f}, {800.0f, 0.35f, 40.0f}};
  for (const Case& c : cases) {
    SetDifficulty(&difficult, c.level);
    CEm037* boss = Spawn();
    ASSERT_NE(boss, nullptr);
    boss->mLastDamage = 100.0f;
    boss->AddFatigue(true);
    EXPECT_FLOAT_EQ(boss->mFatigue, 100.0f * c.perPoint) << c.level;
    boss->mFatigue = 0.0f;
    boss->AddFatigue(false);
    EXPECT_FLOAT_EQ(boss->mFatigue, c.perWarp) << c.level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mFatigue = 249.0f;
  boss->CheckFatigue();
  EXPECT_EQ(boss->mFatigueFull, 0) << "the limit is exceeded only above 249";
  boss->mFatigue = 249.5f;
  boss->CheckFatigue();
  EXPECT_EQ(boss->mFatigueFull, 1);
  boss->SetAction(100);
  world.Frames(1);
  EXPECT_EQ(boss->mThinkNo, 107);
  EXPECT_EQ(boss->mActionNo, 10);
  EXPECT_EQ(boss->mDownTime, 1);
  EXPECT_FLOAT_EQ(boss->mFatigue, 0.0f);
  const float start = boss->mDownTimer;
  EXPECT_NEAR(start, 500.0f, 1.0f);
  world.Frames(10);
  EXPECT_NEAR(boss->mDownTimer, start - 10.0f, 0.01f);
  // The player's time style slows the count.
  ASSERT_TRUE(rigs::StartTimeStyle(room.player.get()));
  world.Frames(10);
  EXPECT_NEAR(boss->mDownTimer, start - 15.0f, 0.01f) << "the player's slow time halves the count";
  boss->mOwnRate = 0.0f;
  world.Frames(4);
  EXPECT_NEAR(boss->mDownTimer, start - 15.0f, 0.01f) << "a stopped boss does not count in slow time";
  boss->mOwnRate = 1.0f;
  rigs::EndTimeStyle(room.player.get());
  world.Frames(2);
  EXPECT_NEAR(boss->mDownTimer, start - 17.0f, 0.01f) << "the full count once the time style ends";
  // A counter in the down time ends back in think 107 without restarting the timer.
  boss->SetAction(3);
  world.Frames(1);
  EXPECT_GE(boss->mActionNo, 15);
  EXPECT_LE(boss->mActionNo, 17);
  Until([&] { return boss->mActionNo == 10; }, 40);
  EXPECT_LT(boss->mDownTimer, start - 15.0f);
  EXPECT_GT(boss->mDownTimer, start - 60.0f);
  boss->mDownTimer = 0.5f;
  world.Frames(3);
  EXPECT_EQ(boss->mDownTime, 0);
  EXPECT_TRUE(boss->mThinkNo >= 117 && boss->mThinkNo <= 119) << "the end of the down time fires a chosen attack";
}

// ---- Positions ----

TEST_F(Em037, TheClampSinksToTheFloorAndKeepsTheArena) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mThinkNo = 100;
  boss->BodyPos() = FVECTOR{3500.0f, 700.0f, 3500.0f, 1.0f};
  boss->ArenaClamp();
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 650.0f);
  EXPECT_EQ(boss->mClampedY, 0);
  for (int i = 0; i < 4; ++i) boss->ArenaClamp();
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 492.0f);
  EXPECT_EQ(boss->mClampedY, 1);
  boss->mThinkNo = 110;
  boss->BodyPos().y = 900.0f;
  boss->ArenaClamp();
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 900.0f) << "a leap is not pulled down";
  boss->BodyPos() = FVECTOR{3500.0f + 1200.0f, 900.0f, 3500.0f + 900.0f, 1.0f};
  boss->ArenaClamp();
  EXPECT_NEAR(Horizontal(boss->BodyPos()), 1000.0f, 0.01f);
  EXPECT_NEAR(boss->BodyPos().x, 3500.0f + 800.0f, 0.01f);
  EXPECT_EQ(boss->mClampedXZ, 1);
}

TEST_F(Em037, RingPointsStayInTheArenaOrTakeTheLastTry) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  rigs::EnemyWorld::Seed(3);
  room.player->mPos = FVECTOR{3500.0f, 492.0f, 3300.0f, 1.0f};
  for (int i = 0; i < 50; ++i) {
    const FVECTOR p = boss->PickRingPoint(1);
    EXPECT_LT(Horizontal(p), 1000.0f);
    const float r = std::hypot(p.x - 3500.0f, p.z - 3300.0f);
    EXPECT_GE(r, 500.0f - 0.01f);
    EXPECT_LE(r, 550.0f + 0.01f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.w, 1.0f);
  }
  // A player far outside: no point of the ring lies inside; the 36th try (start + 350 degrees) is used.
  room.player->mPos = FVECTOR{9500.0f, 492.0f, 3500.0f, 1.0f};
  uint32_t state[624];
  (void)state;
  rigs::EnemyWorld::Seed(11);
  const float r0 = gMtRandom.GetFloat();
  const float a0 = gMtRandom.GetFloat();
  rigs::EnemyWorld::Seed(11);
  const FVECTOR p = boss->PickRingPoint(2);
  const float r = 1000.0f + r0 * 200.0f;
  const float a = a0 * 2.0f * 3.1415925f + 35.0f * 10.0f * 3.1415925f / 180.0f;
  EXPECT_NEAR(p.x, 9500.0f + r * std::sin(a), 0.5f);
  EXPECT_NEAR(p.z, 3500.0f + r * std::cos(a), 0.5f);
}

// ---- Actions ----

TEST_F(Em037, TheOpeningRisesUnderTheEventHold) {
  CEm037* boss = Spawn(Record(0, 0));
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 2);
  EXPECT_EQ(boss->mEventHold, 1);
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 292.0f);
  const int rise = Until([&] { return boss->mActionNo == 3; }, 100);
  EXPECT_NEAR(rise, 40, 2);
  const int top = Until([&] { return boss->mActionNo == 4; }, 200);
  EXPECT_NEAR(top, 120, 2);
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 492.0f);
  EXPECT_EQ(boss->mEventHold, 1);
  Until([&] { return boss->mThinkNo == 100; }, 40);
  EXPECT_EQ(boss->mEventHold, 0);
}

TEST_F(Em037, TheLeapFliesSixtyFramesUnderItsGravity) {
  world.RegisterEffects({{3, 971}});  // the landing dust
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mLeapRing = 0;
  boss->SetAction(110);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 13);
  EXPECT_FLOAT_EQ(boss->mGravity, -1.7777778f);
  EXPECT_EQ(boss->mLeapRing, 1);
  EXPECT_EQ(boss->mWork.mAir, 1);
  const int land = Until([&] { return boss->mActionNo != 13; }, 100);
  EXPECT_NEAR(land, 60, 2);
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 492.0f);
  int dust = 0;
  for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) dust += e.no == 971 ? 1 : 0;
  EXPECT_EQ(dust, 1) << "one landing effect";
}

// The two lunging strikes (picks 3 and 4) carry the body by their root turned into the body's
// frame; the other three stay put. The ground death adds its root unturned.
// The actor's yaw, which the AI's hit reactions and a player struck by the body read, follows the
// way the body faces: here a strike on the ground turned to the player.
TEST_F(Em037, TheActorsYawFollowsTheBodysFacing) {
  struct Case {
    float x, z;
    int yaw;  // 65536 a turn, measured from +Z towards +X
  } cases[] = {{4100.0f, 3500.0f, 0x4000}, {3500.0f, 2900.0f, 0x8000}, {2900.0f, 3500.0f, 0xC000}};
  for (const Case& c : cases) {
    room.player->mPos = FVECTOR{c.x, 492.0f, c.z, 1.0f};
    CEm037* boss = Spawn();
    ASSERT_NE(boss, nullptr);
    boss->mFloat = 0;  // on the ground the strike faces the player
    boss->SetAction(102);
    world.Frames(1);
    ASSERT_EQ(boss->mActionNo, 5);
    const int yaw = GetEnemyYaw(boss);
    EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<uint16_t>(yaw - c.yaw))), 1) << c.x << ", " << c.z << ": " << yaw;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037, LungingStrikesAndTheGroundDeathMoveWithTheirRoot) {
  Em037PackageSpec spec;
  for (int m : {21, 23, 24, 27, 28}) {
    spec.frames[m] = 20.0f;
    spec.rootX[m] = 200.0f;
  }
  spec.frames[16] = 20.0f;
  spec.rootX[16] = 300.0f;
  Em037Package moving(spec);
  gMtRandom.SetSeed(7);
  bool seen[2] = {};
  CEm037* boss = nullptr;
  for (int attempt = 0; attempt < 12 && !(seen[0] && seen[1]); ++attempt) {
    // A fresh boss each time, so that every strike starts from the still neutral pose.
    gWorkMove.KillAll();
    world.Frames(1);
    boss = Spawn(Record(), moving);
    ASSERT_NE(boss, nullptr);
    boss->mFloat = 0;  // on the ground the strike faces the player
    boss->SetAction(102);
    world.Frames(1);
    ASSERT_EQ(boss->mActionNo, 5);
    const int pick = boss->mPickStrike;
    const FVECTOR start = boss->BodyPos();
    const FVECTOR side{boss->mBodyMatrix.m[0][0], 0.0f, boss->mBodyMatrix.m[0][2], 0.0f};
    ASSERT_GE(Until([&] { return boss->mActionNo != 5; }, 60), 0);
    const float dx = boss->BodyPos().x - start.x;
    const float dz = boss->BodyPos().z - start.z;
    const bool lunge = pick == 3 || pick == 4;
    seen[lunge ? 1 : 0] = true;
    if (lunge) {
      // Along the body's X axis, which turns a little as the body keeps facing the player.
      EXPECT_NEAR(std::hypot(dx, dz), 200.0f, 5.0f) << "pick " << pick;
      EXPECT_GT(dx * side.x + dz * side.z, 150.0f) << "pick " << pick;
    } else {
      EXPECT_NEAR(std::hypot(dx, dz), 0.0f, 0.01f) << "pick " << pick;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);

  boss->mFloat = 0;
  boss->SetAction(20);
  world.Frames(1);
  ASSERT_EQ(boss->mActionNo, 45);
  ASSERT_GE(Until([&] { return boss->mActionNo != 45; }, 60), 0);
  EXPECT_NEAR(boss->BodyPos().x, 3800.0f, 1.0f) << "the death's root is added unturned";
  EXPECT_NEAR(boss->BodyPos().z, 3500.0f, 0.01f);
}

TEST_F(Em037, SecondHalfWaitsForANeutralThinkThenRaisesSignalZero) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  boss->mDamageResult.hp = 4000.0f;
  boss->SetAction(117);
  world.Frames(2);
  EXPECT_EQ(boss->mSecondHalfReq, 1);
  EXPECT_NE(boss->mThinkNo, 121) << "a shell attack is not interrupted";
  boss->SetAction(100);
  world.Frames(1);
  EXPECT_EQ(boss->mThinkNo, 121);
  EXPECT_EQ(boss->mActionNo, 50);
  EXPECT_EQ(boss->mSecondHalf, 1);
  room.event.TakeSignal(0);
  const int wait = Until([&] { return boss->mActionNo == 51; }, 100);
  EXPECT_NEAR(wait, 60, 2);
  EXPECT_TRUE(room.event.TakeSignal(0));
  EXPECT_FLOAT_EQ(boss->BodyPos().y, -220.0f);
  world.Frames(5);
  EXPECT_FLOAT_EQ(boss->BodyPos().y, -220.0f + 30.0f) << "6 a frame";

  // Fight 0 never has a second half.
  gWorkMove.KillAll();
  world.Frames(1);
  CEm037* first = Spawn(Record(0));
  ASSERT_NE(first, nullptr);
  first->mDamageResult.hp = 1.0f;
  world.Frames(2);
  EXPECT_EQ(first->mSecondHalfReq, 0);
}

// ---- Damage and death ----

TEST_F(Em037, DamageRowsFollowHitAndAttackKinds) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  SAttackStatus hit{};
  struct Case {
    uint8_t hitType;
    int attackKind;
    int row;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 3, 3}, {1, 3, 2}, {0, 4, 5}, {1, 4, 4}, {2, 0, 4}};
  for (const Case& c : cases) {
    hit.hitType = c.hitType;
    boss->mWork.mPosture = c.attackKind;
    boss->SelectDamageRow(&hit);
    EXPECT_EQ(boss->mDamageRow, c.row) << int{c.hitType} << "/" << c.attackKind;
    EXPECT_FLOAT_EQ(boss->mDamageParam.calc.hp, 5000.0f);
  }
}

TEST_F(Em037, HitsInTheHeldThinksChangeNothingAndKindOneSetsTheStepTimer) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  SAttackStatus hit{};
  hit.damage = 100.0f;
  for (int think : {101, 121, 122, 125}) {
    boss->mThinkNo = think;
    boss->mActionNo = 1;
    boss->mThinkReq = 0;
    hit.hitType = 0;
    const float before = boss->Hp();
    boss->Damage(&hit, nullptr, &boss->mPos);
    EXPECT_EQ(boss->mThinkReq, 0) << think;
    EXPECT_FLOAT_EQ(boss->Hp(), before) << think;
  }
  boss->mThinkNo = 117;
  boss->mActionNo = 26;
  boss->mStepTimer = 0.0f;
  hit.hitType = 1;
  boss->Damage(&hit, nullptr, &boss->mPos);
  EXPECT_FLOAT_EQ(boss->mStepTimer, 30.0f) << "every kind-1 hit";
  EXPECT_EQ(boss->mThinkReq, 0) << "no request during a shell attack";
  // In the neutral wait: a kind-0 hit in the first half warps away.
  boss->SetAction(100);
  world.Frames(1);
  hit.hitType = 0;
  boss->Damage(&hit, nullptr, &boss->mPos);
  EXPECT_EQ(boss->mThinkNo, 109);
}

// A hit reaction of the AI base outside the down time starts nothing: the action under way keeps
// its timer. A stagger (the second gauge broken, on the first hit of a jump or roll) in a shell
// attack's recovery, which leaves once its timer reaches 880 - 53 (attack 117, rank 0, first
// half), and a blow (the first gauge broken) in the rolling charge's run of 300 frames (rank 0).
TEST_F(Em037, HitReactionsOutsideTheDownTimeLeaveTheActionsTimerRunning) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mFloat = 0;  // on the ground: the attack hides, reappears and fires where it shows
  boss->SetAction(117);
  ASSERT_GE(Until([&] { return boss->mActionNo == 27; }, 200), 0);
  world.Frames(100);
  SAttackStatus stagger{};
  stagger.enemyReaction = 6;
  stagger.gauge2Damage = 100.0f;
  boss->Damage(&stagger, nullptr, &boss->mPos);
  ASSERT_EQ(boss->mThinkNo, COM_ACT_HIT_KIND6) << "the AI base reacted to the stagger";
  EXPECT_NEAR(Until([&] { return boss->mActionNo == 28; }), 827 - 100, 1);

  gWorkMove.KillAll();
  world.Frames(1);
  boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  boss->mSecondHalf = 1;
  boss->mFloat = 1;
  boss->SetAction(127);
  ASSERT_GE(Until([&] { return boss->mActionNo == 63; }, 200), 0);
  world.Frames(10);
  SAttackStatus blow{};
  blow.enemyReaction = 3;
  blow.gauge1Damage = 3000.0f;
  boss->Damage(&blow, nullptr, &boss->mPos);
  ASSERT_EQ(boss->mThinkNo, COM_ACT_LAUNCH) << "the AI base reacted to the blow";
  EXPECT_NEAR(Until([&] { return boss->mActionNo == 64; }, 400), 300 - 10, 2);
}

// The hit marks read the material's rate from the boss's damage parameters, which take every
// attack class but the last at 100: a slash of class 1 or 2 makes the spark and no material mark
// (value 535 and generator 426, value 534 and 707).
TEST_F(Em037, ASlashLeavesNoMaterialMarkOfAClassTakenAt100) {
  world.RegisterEffects({{3, 28}, {3, 535}, {2, 426}, {3, 534}, {3, 707}});
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  const auto made = [](int kind, int no) {
    int n = 0;
    for (const rigs::MadeEffect& e : rigs::EnemyWorld::Effects()) n += e.kind == kind && e.no == no ? 1 : 0;
    return n;
  };
  for (const uint8_t attackClass : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "attack class " << int{attackClass});
    // A shell attack: the hit is taken without a think request.
    boss->mThinkNo = 117;
    boss->mActionNo = 26;
    SAttackStatus hit{};
    hit.damage = 10.0f;
    hit.hitType = 0;
    hit.attackClass = attackClass;
    hit.sparkDirection = 0;  // a slash
    const int sparks = made(3, 28);
    const int materials = made(3, 535) + made(2, 426) + made(3, 534) + made(3, 707);
    const float before = boss->Hp();
    boss->Damage(&hit, room.player.get(), &boss->mPos);
    ASSERT_LT(boss->Hp(), before) << "the hit was taken";
    EXPECT_EQ(made(3, 28) - sparks, 1);
    EXPECT_EQ(made(3, 535) + made(2, 426) + made(3, 534) + made(3, 707) - materials, 0);
  }
}

TEST_F(Em037, DeathRaisesTheSignalOfItsPlaceAndLeavesTheRewards) {
  for (int hover = 0; hover < 2; ++hover) {
    CEm037* boss = Spawn(Record(1));
    ASSERT_NE(boss, nullptr);
    boss->mFloat = static_cast<uint8_t>(hover);
    room.event.TakeSignal(1);
    room.event.TakeSignal(2);
    room.event.mRewardOrb = 0;
    boss->SetAction(20 + hover);
    world.Frames(1);
    EXPECT_EQ(boss->mActionNo, hover != 0 ? 46 : 45);
    EXPECT_EQ(room.event.TakeSignal(1), hover == 0);
    EXPECT_EQ(room.event.TakeSignal(2), hover != 0);
    EXPECT_GT(room.event.mRewardOrb, 0);
    EXPECT_FLOAT_EQ(room.event.mRewardStyle, 5000.0f);
    EXPECT_EQ(boss->mThinkLock, 1);
    boss->SetAction(100);
    EXPECT_NE(boss->mThinkNo, 100) << "no request after the death";
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037, EventOperationsResumeResetAndEnd) {
  CEm037* boss = Spawn(Record(0, 0));
  ASSERT_NE(boss, nullptr);
  world.Frames(3);
  EXPECT_EQ(boss->mEventHold, 1);
  boss->EventResume();
  world.Frames(1);
  EXPECT_EQ(boss->mEventHold, 0);
  EXPECT_EQ(boss->mThinkNo == 100 || boss->mThinkNo == 102, true);
  boss->BodyPos() = FVECTOR{3900.0f, 492.0f, 3100.0f, 1.0f};
  boss->mDownTime = 1;
  boss->mEventHold = 1;
  boss->EventReset();
  EXPECT_FLOAT_EQ(boss->BodyPos().x, 3500.0f);
  EXPECT_FLOAT_EQ(boss->BodyPos().z, 3500.0f);
  EXPECT_EQ(boss->mDownTime, 0);
  EXPECT_EQ(boss->mEventHold, 0);
  EXPECT_NE(boss->mNextAttack, -1) << "the fight resumes with a chosen attack";
  world.Frames(1);
  EXPECT_TRUE(boss->mThinkNo >= 117 && boss->mThinkNo <= 119);
  boss->EventEnd();
  world.Frames(1);
  EXPECT_EQ(CEm037::GetFinalBoss(), nullptr);
}

}  // namespace

namespace {

using em037::Em037;
using em037::Record;
using rigs::Em037Package;
using rigs::Em037PackageSpec;

TEST_F(Em037, ClothCountsAreClampedToTheChainsHeld) {
  Em037PackageSpec spec;
  spec.bodyCloth = "ClothNum 40";
  spec.secondCloth = "ClothNum 18";
  Em037Package cloth(spec);
  AssertRecorder asserts;
  CEm037* boss = Spawn(Record(), cloth);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mChainNum[0], 36);
  EXPECT_EQ(boss->mChainNum[1], 17);
  EXPECT_TRUE(asserts.Saw("cloth <= chains")) << "reported";
  gWorkMove.KillAll();
  world.Frames(1);
  spec.bodyCloth = "ClothNum 2";
  spec.secondCloth = "";
  Em037Package fewer(spec);
  boss = Spawn(Record(), fewer);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->mChainNum[0], 2);
  EXPECT_EQ(boss->mChainNum[1], 0);
}

TEST_F(Em037, BouncesAreAimedAtThePlayerWithinTheReach) {
  struct Case {
    float level;
    float frames;
    float reach;
    int bounces;
  } cases[] = {{0.0f, 45.0f, 500.0f, 5}, {300.0f, 45.0f, 600.0f, 8}, {500.0f, 40.0f, 650.0f, 12},
               {800.0f, 35.0f, 700.0f, 15}};
  for (const Case& c : cases) {
    em037::SetDifficulty(&difficult, c.level);
    CEm037* boss = Spawn(Record(2));
    ASSERT_NE(boss, nullptr);
    room.player->mPos = FVECTOR{3500.0f, 492.0f, 3500.0f - 2000.0f, 1.0f};
    boss->AimBounce();
    EXPECT_FLOAT_EQ(boss->mVelocity.y, 4.0f * 500.0f / c.frames) << c.level;
    EXPECT_FLOAT_EQ(boss->mGravity, -8.0f * 500.0f / (c.frames * c.frames)) << c.level;
    EXPECT_NEAR(std::hypot(boss->mVelocity.x, boss->mVelocity.z) * c.frames, c.reach, 0.01f) << "short by the rest";
    room.player->mPos = FVECTOR{3500.0f, 492.0f, 3500.0f - 300.0f, 1.0f};
    boss->AimBounce();
    EXPECT_NEAR(boss->mVelocity.z * c.frames, -300.0f, 0.01f);
    // The bouncing attack counts the level's bounces.
    boss->mSecondHalf = 1;
    boss->mFloat = 1;
    boss->SetAction(128);
    world.Frames(1);
    EXPECT_EQ(boss->mActionNo, 65);
    EXPECT_EQ(boss->mCameraCode, 9);
    Until([&] { return boss->mActionNo == 66; }, 200);
    EXPECT_EQ(boss->mBounceCount, c.bounces) << c.level;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

TEST_F(Em037, TheRollingChargeRunsAtTheLevelSpeedAndTurnsBackAtTheEdge) {
  const float speeds[] = {45.0f, 45.0f, 50.0f, 55.0f};
  const float levels[] = {0.0f, 300.0f, 500.0f, 800.0f};
  for (int r = 0; r < 4; ++r) {
    em037::SetDifficulty(&difficult, levels[r]);
    CEm037* boss = Spawn(Record(2));
    ASSERT_NE(boss, nullptr);
    boss->mSecondHalf = 1;
    boss->mFloat = 1;
    boss->SetAction(127);
    world.Frames(1);
    EXPECT_EQ(boss->mActionNo, 62);
    EXPECT_EQ(boss->mInRoll, 1);
    const int aim = Until([&] { return boss->mActionNo == 63; }, 200);
    EXPECT_NEAR(aim, 120, 2);
    EXPECT_NEAR(std::hypot(boss->mVelocity.x, boss->mVelocity.z), speeds[r], 0.01f);
    // At the edge the run turns back towards the centre, within the level's spread.
    rigs::EnemyWorld::Seed(5);
    bool turned = false;
    for (int i = 0; i < 60 && boss->mActionNo == 63; ++i) {
      world.Frames(1);
      if (boss->mClampedXZ != 0) {
        world.Frames(1);
        const FVECTOR& p = boss->BodyPos();
        const float inward = -((p.x - 3500.0f) * boss->mVelocity.x + (p.z - 3500.0f) * boss->mVelocity.z) /
                             (std::hypot(p.x - 3500.0f, p.z - 3500.0f) * speeds[r]);
        EXPECT_GT(inward, std::cos(45.0f * 3.1415925f / 180.0f) - 0.05f) << r;
        turned = true;
        break;
      }
    }
    EXPECT_TRUE(turned) << r;
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

}  // namespace

namespace {

using em037::Em037;

TEST_F(Em037, TheAuraRunsItsFourStates) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->AuraStart();
  EXPECT_EQ(boss->mAuraState, 1);
  boss->AuraEnd();
  EXPECT_EQ(boss->mAuraState, 1) << "ends only from the loop";
  for (int i = 0; i < 53; ++i) boss->AuraStep();
  EXPECT_EQ(boss->mAuraState, 1);
  boss->AuraStep();
  EXPECT_EQ(boss->mAuraState, 2);
  boss->AuraStart();
  EXPECT_EQ(boss->mAuraState, 2) << "starts only from rest";
  boss->AuraEnd();
  EXPECT_EQ(boss->mAuraState, 3);
  for (int i = 0; i < 11; ++i) boss->AuraStep();
  EXPECT_EQ(boss->mAuraState, 0);
  boss->AuraStart();
  boss->AuraKill();
  EXPECT_EQ(boss->mAuraState, 0);
}

}  // namespace

namespace {

TEST_F(Em037, ShellAttacksLeapOrFireInPlaceAndAnUnknownLeapTargetTakesRingOne) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  boss->mFloat = 1;
  boss->mAppear[0] = -1;
  boss->SetAction(117);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 24) << "hovering: the leap";
  EXPECT_EQ(boss->mCameraCode, 3);
  EXPECT_NEAR(boss->mVelocity.y, 88.888885f - 1.9753087f, 1e-3f) << "one frame of the flight done";
  EXPECT_FLOAT_EQ(boss->mGravity, -1.9753087f);
  const int land = Until([&] { return boss->mActionNo != 24; }, 200);
  EXPECT_NEAR(land, 90, 2);
  // Chosen at the end of a down time: the boss is in place and fires at once.
  boss->mAppear[1] = 1;
  boss->SetAction(118);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 34) << "firing in the first frame, without the leap";
  // On the ground the attack hides first.
  boss->mFloat = 0;
  boss->mAppear[2] = -1;
  boss->SetAction(119);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 38);
  EXPECT_EQ(boss->mActive, 0);
  EXPECT_EQ(boss->mCameraCode, 6);

  // A leap target outside -1..2 is reported and the ring about the player is used.
  AssertRecorder asserts;
  room.player->mPos = FVECTOR{3500.0f, 492.0f, 3300.0f, 1.0f};
  boss->mSecondHalf = 1;
  boss->mLeapTarget = 7;
  boss->SetAction(123);
  world.Frames(1);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(boss->mActionNo, 53);
  EXPECT_FLOAT_EQ(boss->BodyPos().y, 2492.0f);
  const FVECTOR from = boss->BodyPos();
  const FVECTOR target{from.x + boss->mVelocity.x * 60.0f, 0.0f, from.z + boss->mVelocity.z * 60.0f, 1.0f};
  const float r = std::hypot(target.x - 3500.0f, target.z - 3300.0f);
  EXPECT_GE(r, 500.0f - 1.0f);
  EXPECT_LE(r, 550.0f + 1.0f);
}

// The recovery of a shell attack lasts up to 53 frames before the first field of its controller's
// record for the level and half (attack length 880 at rank 0 for attack 117, and so on).
TEST_F(Em037, AShellAttacksRecoveryLeavesFiftyThreeFramesBeforeItsControllersAttackLength) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  struct Case {
    int attack;  // 0..2: thinks 117..119
    int rank;
    uint8_t secondHalf;
    float length;
  } cases[] = {{0, 0, 0, 880.0f}, {0, 3, 1, 1180.0f}, {1, 1, 0, 540.0f}, {1, 3, 1, 650.0f}, {2, 2, 1, 1350.0f}};
  for (const Case& c : cases) {
    boss->mLevelRank = c.rank;
    boss->mSecondHalf = c.secondHalf;
    const int recover = 27 + 8 * c.attack;
    for (const float short_ : {1.5f, 0.5f}) {
      boss->mThinkReq = 0;  // no request pending: the recovery runs on its own
      boss->mThinkNo = 117 + c.attack;
      boss->ChangeAction(recover);
      boss->mTimer = c.length - 53.0f - short_;
      world.Frames(1);
      EXPECT_EQ(boss->mActionNo, short_ > 1.0f ? recover : recover + 1)
          << "attack " << c.attack << " rank " << c.rank << " half " << int{c.secondHalf};
    }
  }
}

// ---- Effects, shudder and looks ----

CEffectBase* EffectAt(CEm037* boss, int slot) { return boss->mSlotEffect[slot].Get(); }

// The opening, the rise of the second half and the two ends keep their value effects; the event
// operations end them: resume the opening's, reset the rise's, end both ends.
TEST_F(Em037, KeepsItsEffectWorksAndTheEventOperationsEndThem) {
  world.RegisterEffects({{3, 1019}, {3, 1011}, {3, 1027}, {3, 1021}});
  CEm037* boss = Spawn(Record(1, 0));
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  CEffectBase* opening = EffectAt(boss, EM037_EFFECT_OPENING);
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(opening->mDataNo, 1019);
  EXPECT_EQ(opening->mEndFlag, 1);
  EXPECT_FLOAT_EQ(opening->mMatrix.m[3][1], 492.0f) << "at the floor, under a body 200 below it";
  boss->EventResume();
  EXPECT_TRUE(boss->mSlotEffect[EM037_EFFECT_OPENING].IsEmpty());
  EXPECT_TRUE(opening->IsGone());
  world.Frames(1);  // the resume's request runs

  boss->mDamageResult.hp = 2000.0f;  // below fight 1's second half
  boss->SetAction(100);
  ASSERT_GE(Until([&] { return boss->mActionNo == 51; }, 100), 0);
  CEffectBase* rise = EffectAt(boss, EM037_EFFECT_RISE);
  ASSERT_NE(rise, nullptr);
  EXPECT_EQ(rise->mDataNo, 1011);
  EXPECT_EQ(rise->mEndFlag, 1);
  EXPECT_FLOAT_EQ(rise->mMatrix.m[3][1], 500.0f);
  boss->EventReset();
  EXPECT_TRUE(rise->IsGone());

  // The death on the orb: the collapse after 220 frames, the last fall when its motion ends.
  boss->mFloat = 1;
  boss->SetAction(21);
  world.Frames(1);
  ASSERT_EQ(boss->mActionNo, 46);
  ASSERT_GE(Until([&] { return boss->mActionNo == 47; }, 240), 0);
  CEffectBase* end = EffectAt(boss, EM037_EFFECT_END);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->mDataNo, 1027);
  EXPECT_EQ(end->mEndFlag, 1);
  boss->ChangeAction(48);  // the fixture's collapse motion does not loop: its wrap is skipped
  ASSERT_GE(Until([&] { return boss->mActionNo == 49; }, 100), 0);
  CEffectBase* last = EffectAt(boss, EM037_EFFECT_END2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->mDataNo, 1021);
  EXPECT_EQ(last->mEndFlag, 0);
  boss->EventEnd();
  EXPECT_EQ(last->mEndFlag, 1) << "the end lets the last fall end gently";
  EXPECT_TRUE(end->IsGone() && last->IsGone() && boss->IsGone());
}

// A hit switches on the jitter of bones 4, 11, 7 and 2 (30 degrees, 5 frames) except in the
// evasive steps; the player stepping off the boss switches it on in every action; the shadow
// follows the hover; a close camera thins all three draws.
TEST_F(Em037, AHitShuddersFourBonesAndTheShadowAndTheCameraFollowTheBoss) {
  world.RegisterEffects({{1, 272}});  // the shadow's blob
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  const int bones[4] = {4, 11, 7, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(boss->mpBody[bones[i]]->mpConstraint, &boss->mShudder[i]) << bones[i];
    EXPECT_EQ(boss->mShudder[i].mEnable, 0);
  }
  SAttackStatus hit{};
  hit.hitType = 1;
  hit.damage = 10.0f;
  boss->mActionNo = 7;
  boss->OnDamageMode1(&hit, nullptr);
  EXPECT_EQ(boss->mShudder[0].mEnable, 0) << "no shudder on a hit in an evasive step";
  boss->OnStepPointUsed(0);
  for (const CCnsRandom& r : boss->mShudder) EXPECT_EQ(r.mEnable, 1) << "stepped off in an evasive step";
  for (CCnsRandom& r : boss->mShudder) r.mEnable = 0;
  boss->mActionNo = 1;
  boss->OnDamageMode1(&hit, nullptr);
  for (const CCnsRandom& r : boss->mShudder) {
    EXPECT_EQ(r.mEnable, 1);
    EXPECT_FLOAT_EQ(r.mRotationRange[1], 0.5235988f);
    EXPECT_FLOAT_EQ(r.mDuration, 5.0f);
  }
  boss->mEventHold = 1;  // the boss stays where it is
  world.Frames(8);
  EXPECT_EQ(boss->mShudder[3].mEnable, 0) << "over after its frames";

  CEfcShadow* shadow = boss->mShadowEffect.Get();
  ASSERT_NE(shadow, nullptr);
  struct Case {
    uint8_t hover, active;
    float scale;
  } cases[] = {{1, 1, 3.5f}, {0, 1, 2.5f}, {1, 0, 3.5f}, {0, 0, 3.5f}};
  for (const Case& c : cases) {
    boss->mFloat = c.hover;
    boss->mActive = c.active;
    world.Frames(1);
    EXPECT_FLOAT_EQ(shadow->mScale, c.scale) << int(c.hover) << int(c.active);
  }

  boss->mActive = 1;
  boss->SetCameraFade(1.0e7f, 1.0e6f, 100, 40);  // every camera is near
  world.Frames(1);
  for (CDraw& d : boss->mDraw) {
    const CModel* model = d.GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->mFlags & MDL_FLAG_ALPHA, 0u);
    EXPECT_EQ(model->GetPart(0)->alpha, 40);
  }
  boss->SetCameraFade(0.0f, 0.0f, 100, 40);  // every camera is far
  world.Frames(1);
  for (CDraw& d : boss->mDraw) EXPECT_EQ(d.GetModel()->mFlags & MDL_FLAG_ALPHA, 0u);
}

// A shell attack on the ground hides the boss behind a lasting effect where it stood; the death
// ends it.
TEST_F(Em037, AShellAttackHidesBehindAnEffectThatTheDeathEnds) {
  world.RegisterEffects({{3, 1000}});
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  boss->mFloat = 0;
  boss->SetAction(117);
  world.Frames(1);
  ASSERT_EQ(boss->mActionNo, 22);
  CEffectBase* hide = boss->mHideEffect.Get();
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->mDataNo, 1000);
  EXPECT_EQ(hide->mEndFlag, 1);
  EXPECT_FLOAT_EQ(boss->mHideMatrix.m[3][0], 3500.0f);
  boss->SetAction(20);
  world.Frames(1);
  EXPECT_TRUE(hide->IsGone());
  EXPECT_TRUE(boss->mHideEffect.IsEmpty());
}

}  // namespace

namespace {

// The angle in radians of the turn that takes rotation `a` to rotation `b` (from the trace of b aᵀ).
float TurnAngle(const FMATRIX& a, const FMATRIX& b) {
  float trace = 0.0f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) trace += a.m[i][j] * b.m[i][j];
  }
  return std::acos(std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f));
}

// Whether `b` is `a` turned about the axis `x` (unit): every axis keeps its share along `x`.
bool TurnedAbout(const FMATRIX& a, const FMATRIX& b, const float* x) {
  for (int i = 0; i < 3; ++i) {
    const float before = a.m[i][0] * x[0] + a.m[i][1] * x[1] + a.m[i][2] * x[2];
    const float after = b.m[i][0] * x[0] + b.m[i][1] * x[1] + b.m[i][2] * x[2];
    if (std::fabs(before - after) > 1e-3f) return false;
  }
  return true;
}

// The angle in radians between two rows (unit axes) of two matrices.
float RowAngle(const FMATRIX& a, const FMATRIX& b, int row) {
  const float dot = a.m[row][0] * b.m[row][0] + a.m[row][1] * b.m[row][1] + a.m[row][2] * b.m[row][2];
  return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

// Extra kind 2 sends the hovering leap of a shell attack to the arena centre and lands it there,
// in the first half as in the second.
TEST_F(Em037, AShellLeapWithExtraKindTwoGoesToTheCentreInEitherHalf) {
  for (uint8_t half = 0; half < 2; ++half) {
    CEm037* boss = Spawn(Record(2));
    ASSERT_NE(boss, nullptr);
    boss->mSecondHalf = half;
    bool seen = false;
    for (int tries = 0; tries < 12 && !seen; ++tries) {
      boss->mFloat = 1;
      boss->mAppear[0] = -1;
      boss->BodyPos() = FVECTOR{3200.0f, 492.0f, 3500.0f, 1.0f};
      boss->SetAction(117);
      world.Frames(1);
      seen = boss->mExtraKind == 2 && boss->mActionNo == 24;
    }
    ASSERT_TRUE(seen) << "the extra picker reaches kind 2";
    EXPECT_NEAR(boss->mVelocity.x * 90.0f, 300.0f, 0.01f) << "aimed at the centre, half " << int{half};
    EXPECT_NEAR(boss->mVelocity.z, 0.0f, 1e-4f);
    Until([&] { return boss->mActionNo != 24; }, 200);
    EXPECT_EQ(boss->mActionNo, 25);
    EXPECT_FLOAT_EQ(boss->BodyPos().x, 3500.0f) << "landed on the centre, half " << int{half};
    EXPECT_FLOAT_EQ(boss->BodyPos().z, 3500.0f);
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// The orb rolls about the body's X axis at speed x 0.006666667 a frame while the charge aims and
// runs, and the running body turns towards its heading (weight 0.3 a frame).
TEST_F(Em037, TheRollingChargeRollsTheOrbAndTurnsTheBodyToItsHeading) {
  const float levels[] = {0.0f, 800.0f};
  const float speeds[] = {45.0f, 55.0f};
  for (int r = 0; r < 2; ++r) {
    em037::SetDifficulty(&difficult, levels[r]);
    CEm037* boss = Spawn(Record(2));
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->Ball(), nullptr);
    boss->mSecondHalf = 1;
    boss->mFloat = 1;
    boss->SetAction(127);
    world.Frames(2);
    ASSERT_EQ(boss->mActionNo, 62);
    FMATRIX before = boss->Ball()->mRotation;
    world.Frames(1);
    EXPECT_NEAR(TurnAngle(before, boss->Ball()->mRotation), speeds[r] * 0.006666667f, 1e-3f) << "aiming, " << r;
    EXPECT_TRUE(TurnedAbout(before, boss->Ball()->mRotation, boss->mBodyMatrix.m[0])) << "about the body's X axis";
    Until([&] { return boss->mActionNo == 63; }, 200);
    ASSERT_EQ(boss->mActionNo, 63);
    before = boss->Ball()->mRotation;
    world.Frames(1);
    EXPECT_NEAR(TurnAngle(before, boss->Ball()->mRotation), speeds[r] * 0.006666667f, 1e-3f) << "running, " << r;
    EXPECT_TRUE(TurnedAbout(before, boss->Ball()->mRotation, boss->mBodyMatrix.m[0]));
    // Off the edge the heading turns inwards; the body follows within a few frames.
    rigs::EnemyWorld::Seed(5);
    const int edge = Until([&] { return boss->mClampedXZ != 0 || boss->mActionNo != 63; }, 100);
    ASSERT_GE(edge, 0);
    ASSERT_EQ(boss->mActionNo, 63);
    world.Frames(1);
    const float speed = std::hypot(boss->mVelocity.x, boss->mVelocity.z);
    const auto facing = [&] {
      return (boss->mBodyMatrix.m[2][0] * boss->mVelocity.x + boss->mBodyMatrix.m[2][2] * boss->mVelocity.z) / speed;
    };
    EXPECT_LT(facing(), 0.9f) << "the body still faces outwards the frame the run turns";
    world.Frames(24);
    EXPECT_GT(facing(), 0.98f) << r;
    EXPECT_NEAR(boss->mBodyMatrix.m[1][1], 1.0f, 1e-3f) << "kept upright";
    gWorkMove.KillAll();
    world.Frames(1);
  }
}

// The sink-and-rise and the guard align the orb to the boss; the sink also resets the orb's turn.
TEST_F(Em037, TheSinkAndTheGuardAlignTheOrb) {
  CEm037* boss = Spawn(Record(2));
  ASSERT_NE(boss, nullptr);
  CEm037Ball* ball = boss->Ball();
  ASSERT_NE(ball, nullptr);
  Vu0RotMatrixY(&ball->mRotation, &ball->mRotation, 1.0f);
  ball->FreeSpin();
  boss->SetAction(122);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 52);
  EXPECT_EQ(ball->mTurnMode, EM037_BALL_TURN_ALIGN);
  FMATRIX identity;
  Vu0UnitMatrix(&identity);
  EXPECT_NEAR(RowAngle(ball->mRotation, identity, 2), 0.0f, 0.05f) << "the orb's turn starts again from the identity";
  ball->FreeSpin();
  boss->mAttackDesire = 0.0f;
  boss->SetAction(124);
  world.Frames(1);
  EXPECT_EQ(boss->mActionNo, 55);
  EXPECT_EQ(ball->mTurnMode, EM037_BALL_TURN_ALIGN);
}

// The frame a hit stop runs out in is still a stopped frame: the actor is placed again only on the
// next one.
TEST_F(Em037, TheLastFrameOfAHitStopStillHoldsTheActor) {
  CEm037* boss = Spawn();
  ASSERT_NE(boss, nullptr);
  world.Frames(1);
  boss->mEventHold = 0;
  boss->mAttackDesire = 0.0f;
  const float x = boss->mPos.x;
  boss->mHitStop = 0.5f;
  boss->BodyPos().x += 200.0f;
  world.Frames(1);
  EXPECT_LE(boss->mHitStop, 0.0f);
  EXPECT_FLOAT_EQ(boss->mPos.x, x) << "held in the frame the stop ran out";
  world.Frames(1);
  EXPECT_FLOAT_EQ(boss->mPos.x, boss->BodyPos().x);
  EXPECT_NE(boss->mPos.x, x);
}

}  // namespace
