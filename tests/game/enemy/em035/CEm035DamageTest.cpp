/*
 * These tests put the boss into a chosen state by writing its fields, feed it hand-made hits or
 * actions, and read back the hit points, think number, attack desire, sparks, form and reward that
 * result. Most call the damage, repel or dreadfire method directly, so their result is there
 * without a frame passing. The death and body shake tests instead let the world run, because the
 * boss works those out over several frames. Where one boss serves several cases, the fields a case
 * could have changed are written again first, so the order of setup and call matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/event/CEventMission.h"
#include "high/effect/CEffectBase.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "tests/support/AssertRecorder.h"

namespace {

using namespace test;
using namespace rigs;

// Type 0 counts as a melee hit and type 1 as a shot, which is what mLastHitMelee reports after
// each. Fields not set here stay zero from the value initialisation.
SAttackStatus Hit(uint8_t type, float damage) {
  SAttackStatus s{};
  s.attackClass = 0;
  s.hitType = type;
  s.damage = damage;
  s.sparkDirection = -1;
  return s;
}

struct Em035Hits : Em035 {
  // The boss faces the player (front) or turns its back to it.
  void Face(CEm035* e, bool front) {
    room.player->mPos = FVECTOR{0.0f, 0.0f, 300.0f, 1.0f};
    // Angles are 16 bits to the full turn, so adding 0x8000 is half a turn and the cast wraps it:
    // 0xC000 becomes 0x4000.
    const uint16_t toPlayer = e->CalcTargetAngle();
    SetEnemyYaw(e, front ? toPlayer : static_cast<uint16_t>(toPlayer + 0x8000));
  }
  // Hits part 0 with no hit position. The hit points come from mDamageResult, the same field the
  // tests preset, so a blocked hit returns exactly the value written before.
  float HpAfter(CEm035* e, const SAttackStatus& s) {
    e->DamagePart(&s, room.player.get(), nullptr, 0);
    return e->mDamageResult.hp;
  }
};

TEST_F(Em035Hits, GuardModesTakeOrTurnAsideMeleeHits) {
  struct Case {
    int mode;
    bool front;
    bool damaged;
  } cases[] = {{0, true, true},   {1, true, false}, {2, true, false}, {3, true, false}, {3, false, true},
               {4, true, false},  {4, false, true}, {5, true, false}, {5, false, false}};
  // Modes 1 and 2 are tried from the front only. Modes 3 and 4 block in front but let a hit from
  // behind through, and mode 5 blocks both ways. Each case makes its own boss, so no damage or
  // guard state carries over.
  for (const Case& c : cases) {
    CEm035* e = Make(0);
    ASSERT_NE(e, nullptr);
    Face(e, c.front);
    e->mGuardMelee = c.mode;
    const float before = e->mDamageResult.hp;
    const float after = HpAfter(e, Hit(0, 100.0f));
    EXPECT_EQ(after < before, c.damaged) << "mode " << c.mode << (c.front ? " front" : " behind");
    // The kind of the last hit is recorded even when the guard turned it aside.
    EXPECT_EQ(e->mLastHitMelee, 1);
  }
}

TEST_F(Em035Hits, TheRepelGuardMarksItsFirstHitAndTheCounterCueStartsTheCounter) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  e->mGuardMelee = 5;
  e->mCounterDelay = 7.0f;
  HpAfter(e, Hit(0, 100.0f));
  EXPECT_EQ(e->mGuardHit, 1);
  EXPECT_FLOAT_EQ(e->mCounterDelay, 0.0f);
  // The delay is set again while mGuardHit is still 1. Had the second hit also cleared it, the 7
  // would not survive.
  e->mCounterDelay = 7.0f;
  HpAfter(e, Hit(0, 100.0f));
  EXPECT_FLOAT_EQ(e->mCounterDelay, 7.0f) << "only the first";

  // Counter mode 1 leads to think 52 and mode 2 to think 53. The think goes back to 25 before each
  // call so that the change is seen.
  for (const auto& [mode, think] : {std::pair{1, 52}, std::pair{2, 53}}) {
    e->mThinkNo = 25;
    e->mCounterMode = mode;
    e->OnRepel(nullptr, nullptr);
    EXPECT_EQ(e->mThinkNo, think);
  }
  e->mThinkNo = 25;
  e->mCounterMode = 0;
  e->OnRepel(nullptr, nullptr);
  EXPECT_EQ(e->mThinkNo, 25);
  // The recorder starts only here, so the assertion it sees must come from mode 3 and not from the
  // valid modes above.
  AssertRecorder asserts;
  e->mCounterMode = 3;
  e->OnRepel(nullptr, nullptr);
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(Em035Hits, ShotGuardsAndTheDesireEachHitAdds) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  struct Case {
    int shotMode;
    int think;
    int action;
    bool damaged;
    float desire;
  } cases[] = {{0, 25, 0, true, 50.0f},  {1, 25, 0, false, 50.0f}, {1, 25, 117, false, 100.0f},
               {2, 25, 0, false, 50.0f}, {1, 50, 0, false, 0.0f},  {1, 50, 117, false, 50.0f}};
  // Think 25 adds 50 and action 117 adds another 50, whether or not the shot is blocked: 25 with
  // 117 gives 100, 50 with 117 gives 50, and 50 alone gives 0. One boss runs through all cases, so
  // desire and hit points are reset each time.
  for (const Case& c : cases) {
    e->mGuardShot = c.shotMode;
    e->mThinkNo = c.think;
    e->mActionNo = c.action;
    e->mAttackDesire = 0.0f;
    e->mDamageResult.hp = 8000.0f;
    const float after = HpAfter(e, Hit(1, 100.0f));
    EXPECT_EQ(after < 8000.0f, c.damaged) << c.shotMode << " " << c.think << " " << c.action;
    EXPECT_FLOAT_EQ(e->mAttackDesire, c.desire) << c.shotMode << " " << c.think << " " << c.action;
    EXPECT_EQ(e->mLastHitMelee, 0);
  }
}

// Blocks with sparks (melee and shot mode 2) spark at the hit position, flying away from body bone
// 1; a guard mode outside its range is reported and takes nothing.
TEST_F(Em035Hits, BlocksWithSparksSparkAtTheHitAwayFromTheBodyAndBadModesAreRefused) {
  world.RegisterEffects({{3, 813}, {3, 887}});
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  const FMATRIX* bone = e->BodyBoneMatrix(1);
  ASSERT_NE(bone, nullptr);
  // The hit lies 30 along X and 40 along Z from the bone at the same height, a distance of 50. The
  // direction away from the bone is therefore 30/50 = 0.6 and 40/50 = 0.8, the values checked
  // below in the spark's Z row.
  const FVECTOR hit{bone->m[3][0] + 30.0f, bone->m[3][1], bone->m[3][2] + 40.0f, 1.0f};
  for (const auto& [type, think, number] : {std::tuple{0, 25, 813}, std::tuple{1, 25, 813}, std::tuple{0, 65, 887}}) {
    e->mGuardMelee = 2;
    e->mGuardShot = 2;
    e->mThinkNo = think;
    // Sparks of earlier rounds may still be alive, so the effects present before the hit are
    // remembered by pointer and taken out afterwards. What is left was made by this hit.
    const std::vector<MadeEffect> before = EnemyWorld::Effects();
    const SAttackStatus s = Hit(static_cast<uint8_t>(type), 100.0f);
    e->DamagePart(&s, room.player.get(), &hit, 0);
    std::vector<MadeEffect> made = EnemyWorld::Effects();
    std::erase_if(made, [&](const MadeEffect& m) {
      return std::any_of(before.begin(), before.end(), [&](const MadeEffect& b) { return b.work == m.work; });
    });
    ASSERT_EQ(made.size(), 1u) << "type " << type;
    // The think picks the spark: 813 for a melee hit or a shot at think 25, but 887 at think 65.
    EXPECT_EQ(made[0].no, number) << "think " << think;
    const CEffectBase* spark = made[0].work;
    EXPECT_NEAR(spark->mMatrix.m[3][0], hit.x, 1e-3f);
    EXPECT_NEAR(spark->mMatrix.m[3][2], hit.z, 1e-3f);
    EXPECT_NEAR(spark->mMatrix.m[2][0], 0.6f, 1e-4f) << "Z along the hit from the bone";
    EXPECT_NEAR(spark->mMatrix.m[2][2], 0.8f, 1e-4f);
  }
  // Melee modes run from 0 to 5 and shot modes from 0 to 2, so these values lie just outside
  // either end. The other guard stays at 0, and a recorder per round keeps one round's report from
  // passing for the next.
  for (const auto& [melee, shot, type] : {std::tuple{6, 0, 0}, std::tuple{-1, 0, 0}, std::tuple{0, 3, 1}, std::tuple{0, -1, 1}}) {
    e->mGuardMelee = melee;
    e->mGuardShot = shot;
    e->mDamageResult.hp = 8000.0f;
    e->mAttackDesire = 0.0f;
    AssertRecorder asserts;
    EXPECT_FLOAT_EQ(HpAfter(e, Hit(static_cast<uint8_t>(type), 100.0f)), 8000.0f) << melee << " " << shot;
    EXPECT_TRUE(asserts.Saw("false")) << melee << " " << shot;
    EXPECT_FLOAT_EQ(e->mAttackDesire, 0.0f) << melee << " " << shot;
  }
}

TEST_F(Em035Hits, PastFiveHundredDreadfireDamageTheBossGuardsNeverInTheSpecialMode) {
  CEm035* e = Make(2);
  ASSERT_NE(e, nullptr);
  e->mFormState = EM035_FORM_DREAD0;
  e->mThinkNo = 25;
  e->mLastHitMelee = 1;
  // Damage adds up over calls and the limit is strict: 500 leaves the think alone, and one more
  // makes 501 and starts the guard.
  e->AddDreadDamage(500.0f);
  EXPECT_EQ(e->mThinkNo, 25) << "500 is not past";
  e->AddDreadDamage(1.0f);
  EXPECT_EQ(e->mThinkNo, EM035_THINK_GUARD);
  EXPECT_EQ(e->mDreadToggle, 1);

  // When it cannot react the toggle is withdrawn and 499 kept.
  e->mThinkNo = 25;
  e->mDreadToggle = 0;
  e->mDreadDamage = 0.0f;
  // Being airborne is what keeps the boss from reacting here. With 499 kept, a further hit of 1
  // only reaches 500, while a hit of 2 passes the limit again.
  e->mAirborne = 1;
  e->AddDreadDamage(600.0f);
  EXPECT_EQ(e->mThinkNo, 25);
  EXPECT_EQ(e->mDreadToggle, 0);
  EXPECT_FLOAT_EQ(e->mDreadDamage, 499.0f);

  e->mAirborne = 0;
  e->mDreadDamage = 0.0f;
  e->mSpecialMode = 1;
  // The total must stay at 0 as well, so nothing is saved up for when the special mode ends.
  e->AddDreadDamage(5000.0f);
  EXPECT_EQ(e->mThinkNo, 25);
  EXPECT_FLOAT_EQ(e->mDreadDamage, 0.0f);
  // Outside the form nothing counts.
  e->mSpecialMode = 0;
  e->mFormState = EM035_FORM_LOOK0;
  e->AddDreadDamage(5000.0f);
  EXPECT_FLOAT_EQ(e->mDreadDamage, 0.0f);
}

// The cases stand on both sides of the limit, which lies between 38.5 and 39.5 percent in fight 0
// and between 28.5 and 29.5 in fight 1. Turning low moves the near group up by 9, from 0 to 9 or
// from 3 to 12; fight 2 sets the flag but stays at 6.
TEST_F(Em035Hits, LowVitalityByFightReselectsTheTables) {
  struct Case {
    int fight;
    float percent;
    uint8_t low;
    uint8_t nearGroup;
  } cases[] = {{0, 39.5f, 0, 0}, {0, 38.5f, 1, 9}, {1, 29.5f, 0, 3}, {1, 28.5f, 1, 12}, {2, 38.5f, 1, 6}};
  for (const Case& c : cases) {
    CEm035* e = Make(c.fight);
    ASSERT_NE(e, nullptr);
    e->mGuardMelee = 1;  // a blocked hit changes no vitality
    // Set as a share of mHpMax, so the cases hold whatever the boss's full vitality is. The hit
    // that follows makes it look at the value, even though it is blocked.
    e->mDamageResult.hp = e->mHpMax * c.percent / 100.0f;
    HpAfter(e, Hit(0, 10.0f));
    EXPECT_EQ(e->mLowHp, c.low) << c.fight << " " << c.percent;
    // Fight 2 keeps its tables until its power charge has run.
    EXPECT_TRUE(RowIs(e, 0, c.nearGroup)) << c.fight << " " << c.percent;
  }
}

TEST_F(Em035Hits, DeathModeZeroRemovesTheBossAtOnceWithItsReward) {
  for (int fight = 0; fight < 3; ++fight) {
    CEm035* e = Make(fight);
    ASSERT_NE(e, nullptr);
    room.event.mRewardOrb = 0;
    // Set by hand so that the death has something to clear; this boss never entered the form.
    room.mediator.mBossTransformed = 1;
    const auto expected = static_cast<int32_t>(e->ScaleOrbAmount(fight == 2 ? 10000u : 8000u));
    e->SetAction(20);
    ASSERT_EQ(e->mThinkNo, EM035_THINK_DEATH);
    Forget(e);
    // Removed within the frames of its death think (no death motion).
    ASSERT_TRUE(FramesUntil([&] { return e->IsGone(); }, 3)) << fight;
    EXPECT_EQ(room.event.mRewardOrb, expected) << fight;
    EXPECT_EQ(room.mediator.mBossTransformed, 0);
  }
}

TEST_F(Em035Hits, DeathModeOnePlaysOutLeavesTheFormAndSinks) {
  SEnemyCreateData record = Record(2);
  // Param[2] of the creation record selects the death that plays out.
  record.Param[2] = 1;
  CEm035* e = Make(package, record);
  ASSERT_NE(e, nullptr);
  // The toggle takes effect at the next action change, which puts the boss in its form. Without
  // it, the checks that death leaves the form would prove nothing.
  e->mDreadToggle = 1;
  e->ChangeAction(0);
  ASSERT_EQ(room.mediator.mBossTransformed, 1);
  room.event.mRewardOrb = 0;
  const auto reward = static_cast<int32_t>(e->ScaleOrbAmount(10000u));
  Forget(e);
  e->SetAction(21);
  world.Frames(1);
  EXPECT_EQ(e->mFormState, EM035_FORM_LOOK0);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
  EXPECT_EQ(e->mActionNo, EM035_ACT_HELD);
  EXPECT_EQ(room.event.mRewardOrb, 0) << "paid when the motion ends";
  ASSERT_TRUE(FramesUntil([&] { return e->CWork::mStep[0] == 2; }, 5));
  // Sinking begins once the step reaches 2, so the height is taken there and must drop by more
  // than 29 in a single frame.
  const float y = e->mPos.y;
  world.Frames(1);
  ASSERT_FALSE(e->IsGone()) << "the death motion plays";
  EXPECT_LT(e->mPos.y, y - 29.0f);
  ASSERT_TRUE(FramesUntil([&] { return e->IsGone(); }, 60));
  EXPECT_EQ(room.event.mRewardOrb, reward);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
}

}  // namespace

namespace {

using namespace test;

TEST_F(Em035Hits, AnUnguardedShotShakesTheBodyForTenFrames) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  e->mHitStop = 1e9f;  // the AI stays put; the body is still posed every frame
  // The two hits that must not shake the body come first. Once a shot has started the shake,
  // mEnable stays 1 for several frames and would hide a wrong start.
  e->mGuardShot = 1;
  const SAttackStatus shot = Hit(1, 10.0f);
  e->OnDamageMode2(&shot, room.player.get());
  EXPECT_EQ(e->mJitter.mEnable, 0) << "a guarded shot does not shake it";
  e->mGuardShot = 0;
  const SAttackStatus melee = Hit(0, 10.0f);
  e->OnDamageMode2(&melee, room.player.get());
  EXPECT_EQ(e->mJitter.mEnable, 0) << "nor does a melee hit";
  e->OnDamageMode2(&shot, room.player.get());
  ASSERT_EQ(e->mJitter.mEnable, 1);
  int frames = 0;
  while (e->mJitter.mEnable != 0 && frames < 50) {
    world.Frames(1);
    ++frames;
  }
  // One frame of slack is allowed for the frame in which the shake runs out.
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 11);
}

}  // namespace
