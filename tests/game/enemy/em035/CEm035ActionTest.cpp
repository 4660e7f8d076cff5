/*
 * Drives one boss, em035, through its action changes and checks what each change sets at once and
 * what waits for a later step. ChangeAction is the hub: it picks the form, the body tables, the
 * guard and reaction words, the effects and the cloth to settle. UpdateAction, Think, TurnStep or
 * a whole world frame then carry the new state further, so the order of these calls inside a test
 * is part of what it proves. Many tests write the boss's fields directly to reach a state without
 * playing up to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "tests/game/enemy/em035/Em035Fixture.h"
#include "game/world/CDamageCalc.h"
#include "high/effect/CEffectBase.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/TestActor.h"
#include "formats/CollisionWriter.h"

namespace {

using namespace test;
using namespace rigs;

// mDreadToggle is a pending request, not the form itself. EM035_ACT_END leaves it pending, and the
// next real action flips the form and clears it to 0.
TEST_F(Em035, AnEndedActionNeverTogglesTheFormTheNextRealActionDoes) {
  CEm035* e = Make(2);
  ASSERT_NE(e, nullptr);
  e->mDreadToggle = 1;
  e->ChangeAction(EM035_ACT_END);
  EXPECT_EQ(e->mFormState, EM035_FORM_LOOK0);
  EXPECT_EQ(e->mActionNo, EM035_ACT_END);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);

  // The request set before the ended action is still 1 here, so this call needs no new one to
  // enter the form.
  e->ChangeAction(0);
  EXPECT_EQ(e->mFormState, EM035_FORM_DREAD0);
  EXPECT_EQ(e->mDreadToggle, 0);
  EXPECT_EQ(room.mediator.mBossTransformed, 1);
  // The Dreadfire body's tables and fight 2's Dreadfire groups.
  EXPECT_EQ(e->mpTblMain, &e->mTblForm0[0]);
  EXPECT_EQ(e->mpTblSub, &e->mTblForm0[1]);
  EXPECT_EQ(e->GetBodyBones(), e->Bones(EM035_BONES_FORM0_BODY));
  EXPECT_TRUE(RowsAre(e, {21, 22, 23}));
  // DrawnSet returns how many entries it wrote. Only the first n are counted, since the rest of
  // the array is never initialised.
  int set[EM035_DRAWS];
  const int n = e->DrawnSet(set);
  EXPECT_EQ(std::count(set, set + n, EM035_DRAW_FORM0_BODY), 1);
  EXPECT_EQ(std::count(set, set + n, EM035_DRAW_BODY), 0);
  e->UpdateBodyMatrix();
  EXPECT_FLOAT_EQ(e->mBodyMatrix.m[1][1], 1.03f);

  // The same request also leads out of the form: with the boss in DREAD0, it returns to LOOK0 and
  // the scale goes from 1.03 back to 1.0.
  e->mDreadToggle = 1;
  e->ChangeAction(1);
  EXPECT_EQ(e->mFormState, EM035_FORM_LOOK0);
  EXPECT_EQ(room.mediator.mBossTransformed, 0);
  EXPECT_EQ(e->mpTblMain, &e->mTblBody[0]);
  e->UpdateBodyMatrix();
  EXPECT_FLOAT_EQ(e->mBodyMatrix.m[1][1], 1.0f);

  // Look 1 enters its own Dreadfire body.
  CEm035* second = Make(1);
  ASSERT_NE(second, nullptr);
  second->mDreadToggle = 1;
  second->ChangeAction(0);
  EXPECT_EQ(second->mFormState, EM035_FORM_DREAD1);
  EXPECT_EQ(second->mpTblMain, &second->mTblForm1[0]);
}

TEST_F(Em035, TheFormsDamageRateHoldsFromTheActionUpdateAfterTheChange) {
  CEm035* e = Make(2);
  ASSERT_NE(e, nullptr);
  // The boss's blow of 100 on an actor of neither side: only the attacker's rate scales it.
  TestActor target(ACTOR_KIND_STAGE);
  const SDamageCalcParam param{100000.0f, 0.0f, 0.0f};
  const SDamageRates rates{{100, 100, 100, 100, 100, 100, 100, 100}, {100, 100}};
  SAttackStatus blow{};
  blow.damage = 100.0f;
  SDamageResult result{};
  CDamageCalc calc;
  calc.Init(&param, &result, &target, 2);
  // Measures one blow as the drop in result.hp. The losses add up in the same result over the
  // test, so only the difference between before and after is meaningful.
  auto dealt = [&] {
    const float before = result.hp;
    calc.Calc(&blow, e, &rates);
    return before - result.hp;
  };
  EXPECT_FLOAT_EQ(dealt(), 100.0f);
  e->mDreadToggle = 1;
  e->ChangeAction(0);
  ASSERT_EQ(e->mFormState, EM035_FORM_DREAD0);
  EXPECT_FLOAT_EQ(dealt(), 100.0f) << "the form's rate waits for the action update";
  // The form has already changed, but the attacker's rate follows only here: 100 * 1.2 = 120.
  // Leaving the form below lags in the same way, still dealing 120 until the next UpdateAction.
  e->UpdateAction();
  EXPECT_FLOAT_EQ(dealt(), 120.0f);
  e->mDreadToggle = 1;
  e->ChangeAction(0);
  ASSERT_EQ(e->mFormState, EM035_FORM_LOOK0);
  EXPECT_FLOAT_EQ(dealt(), 120.0f);
  e->UpdateAction();
  EXPECT_FLOAT_EQ(dealt(), 100.0f);
}

TEST_F(Em035, AnActionsEffectsEndWithItAndThoseOnTheBodysBonesRunAtTheEffectRate) {
  world.RegisterEffects({{3, 764}});
  CEm035* e = MakeStill(2, 0, FVECTOR{0.0f, 0.0f, 1000.0f, 1.0f});
  ASSERT_NE(e, nullptr);
  e->ChangeAction(26);
  // The pointer is taken before the next change, because that change empties the slot and the
  // ended effect could no longer be reached through it.
  CWork* first = e->mEffect[EM035_EFFECT_ACTION_A].Get();
  ASSERT_NE(first, nullptr);
  e->ChangeAction(0);
  EXPECT_TRUE(first->IsGone());
  EXPECT_TRUE(e->mEffect[EM035_EFFECT_ACTION_A].IsEmpty());

  // The rate: 1.0 until a frame in the form sets it to 1.2, which leaving does not undo.
  // Action 26 makes effect 764 on body bone 0.
  auto rate = [&] {
    // Each call restarts action 26, so the rate read belongs to a newly made effect and not to one
    // left from an earlier call. A missing effect gives -1, which matches no expected rate and
    // fails the check without a null access.
    e->ChangeAction(26);
    const CWork* effect = e->mEffect[EM035_EFFECT_ACTION_A].Get();
    return effect != nullptr ? effect->mOwnRate : -1.0f;
  };
  EXPECT_FLOAT_EQ(rate(), 1.0f);
  e->mDreadToggle = 1;
  // This action uses up the request, so the ChangeAction(26) inside rate() does not flip the form
  // back.
  e->ChangeAction(0);
  EXPECT_FLOAT_EQ(rate(), 1.0f) << "no frame in the form yet";
  world.Frames(1);
  ASSERT_EQ(e->mFormState, EM035_FORM_DREAD0);
  EXPECT_FLOAT_EQ(rate(), 1.2f);
  e->mDreadToggle = 1;
  e->ChangeAction(0);
  world.Frames(1);
  ASSERT_EQ(e->mFormState, EM035_FORM_LOOK0);
  EXPECT_FLOAT_EQ(rate(), 1.2f) << "leaving the form does not set it back";
}

TEST_F(Em035, InTheFormTheBossRegainsVitalityEachFrameUpToItsMaximum) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  e->mThinkNo = EM035_THINK_START;  // no routine runs
  e->mSpeed = 1.0f;
  e->mDamageResult.hp = 5000.0f;
  e->Think();
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, 5000.0f) << "not outside the form";
  // The form is set directly, which leaves Think as the only thing that can change the vitality.
  // The gain is two thirds of a point per frame, scaled by mSpeed: 5000 becomes 5000.667 at speed
  // 1, then 5001 at speed 0.5.
  e->mFormState = EM035_FORM_DREAD0;
  e->Think();
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, 5000.6666667f);
  e->mSpeed = 0.5f;
  e->Think();
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, 5001.0f);
  // At speed 0.5 the next gain is about 0.333, more than the 0.1 left, so the sum would pass the
  // maximum and has to be cut to it.
  e->mDamageResult.hp = e->mHpMax - 0.1f;
  e->Think();
  EXPECT_FLOAT_EQ(e->mDamageResult.hp, e->mHpMax);
}

TEST_F(Em035, ActionsSetTheirWordsAndUnknownOnesAreReported) {
  CEm035* e = Make(2);
  ASSERT_NE(e, nullptr);
  struct Case {
    int action;
    std::array<int, 5> words;  // airborne, react 1, react 2, guard melee, guard shot
  } cases[] = {{0, {0, 0, 0, 0, 0}},  {3, {0, 3, 2, 0, 0}},  {18, {0, 3, 2, 0, 0}}, {86, {0, 0, 0, 2, 2}},
               {97, {0, 0, 0, 2, 2}}, {117, {0, 0, 0, 1, 1}}, {116, {0, 0, 0, 0, 0}}, {39, {1, 0, 0, 0, 0}},
               {95, {1, 0, 0, 0, 0}}, {111, {1, 0, 0, 0, 0}}, {102, {0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    // The guard words start at 9, a value no case expects, so a 0 in the table shows that the
    // action wrote it. The other words rely on the order of the cases: 86 after 18 shows the
    // reactions being cleared, and 102 after 111 the airborne flag.
    e->mGuardMelee = e->mGuardShot = 9;
    e->ChangeAction(c.action);
    EXPECT_EQ(e->GetAction(), c.action);
    const std::array<int, 5> words = {e->GetAirFlag(), e->GetActionParam1(), e->GetActionParam2(),
                                      e->GetActionCount1(), e->GetActionCount2()};
    EXPECT_EQ(words, c.words) << c.action;
  }
  // Holding and ending keep the words.
  e->ChangeAction(39);
  e->ChangeAction(EM035_ACT_HELD);
  EXPECT_EQ(e->GetAirFlag(), 1);
  AssertRecorder asserts;
  // Action 100 is reported through an assert and not taken up: the action number stays at the held
  // one.
  e->ChangeAction(100);
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(e->GetAction(), EM035_ACT_HELD);
  asserts.Clear();
  e->SetAttach(EM035_PART_KATANA, 3);
  EXPECT_TRUE(asserts.Saw("TarSword == SUNDER_BLADE"));
}

// Action and frame are set by hand, so each case tests TurnStep alone. A window's end is
// exclusive: action 2 still turns at frame 7.5 but not at 8.0.
TEST_F(Em035, TurnWindowsTurnTowardThePlayerOnlyInsideThem) {
  CEm035* e = Make(0);
  ASSERT_NE(e, nullptr);
  struct Case {
    int action;
    float frame;
    int turn;  // toward a player half a turn away
  } cases[] = {{2, 0.0f, 3641}, {2, 7.5f, 3641}, {2, 8.0f, 0}, {24, 29.0f, 1820}, {27, 0.0f, 16384},
               {27, 1.0f, 0},    {102, 10.0f, 16384}, {103, 0.0f, 0}, {0, 0.0f, 0}};
  for (const Case& c : cases) {
    e->mActionNo = c.action;
    e->mActionFrame = c.frame;
    e->mSpeed = 1.0f;
    SetEnemyYaw(e, 0);
    // 0x7000 is 28672, farther than the largest expected step of 16384, so no expected turn is cut
    // short by reaching the target.
    e->mTargetAngle = 0x7000;
    e->TurnStep();
    // Read as a signed 16-bit angle, a turn the other way such as 61895 becomes -3641, and the
    // absolute value then compares only its size.
    const int turned = static_cast<int16_t>(GetEnemyYaw(e));
    EXPECT_NEAR(std::abs(turned), c.turn, 1) << c.action << " at " << c.frame;
    // TurnStep also advances the action frame by mSpeed, whether or not the boss turns.
    EXPECT_FLOAT_EQ(e->mActionFrame, c.frame + 1.0f);
  }
  AssertRecorder asserts;
  e->mActionNo = 6;
  e->TurnStep();
  EXPECT_TRUE(asserts.Saw("false"));
}

// The thrust's wind-up (102) and the dive's landing (112) mark the ground the boss stands on: one
// effect on water (attribute 11), another on any other ground.
TEST_F(Em035, TheWindUpAndTheLandingMarkTheGroundUnderTheBoss) {
  world.RegisterEffects({{3, 808}, {2, 95}, {3, 213}, {3, 123}, {3, 807}, {3, 242}, {0, 44}});
  formats::GridSpec grid;
  grid.min[0] = grid.min[1] = grid.min[2] = -1000.0f;
  grid.cellSize[0] = grid.cellSize[1] = grid.cellSize[2] = 1000;
  // The half with x below 0 is water and the other half has the default attribute, so the cases at
  // x -500 and 500 stand well inside one kind of ground.
  grid.polygons = formats::FloorQuad(-1000.0f, -1000.0f, 0.0f, 1000.0f, 0.0f, 0, 11);
  for (const formats::PolySpec& poly : formats::FloorQuad(0.0f, -1000.0f, 1000.0f, 1000.0f, 0.0f)) {
    grid.polygons.push_back(poly);
  }
  ASSERT_TRUE(room.SetScenery(formats::WriteCollisionGrid(grid)));
  const auto count = [](int kind, int number) {
    const std::vector<MadeEffect> made = EnemyWorld::Effects();
    return std::count_if(made.begin(), made.end(),
                         [&](const MadeEffect& m) { return m.kind == kind && m.no == number && !m.work->IsGone(); });
  };
  using Effect = std::pair<int, int>;
  struct Case {
    const char* name;
    float x;
    int action;
    std::vector<Effect> made;
    Effect notMade;
  } cases[] = {
      {"wind-up on water", -500.0f, 102, {{3, 808}, {2, 95}, {3, 213}}, {3, 123}},
      {"wind-up on ground", 500.0f, 102, {{3, 808}, {2, 95}, {3, 123}}, {3, 213}},
      {"landing on water", -500.0f, 112, {{3, 807}, {3, 242}}, {0, 44}},
      {"landing on ground", 500.0f, 112, {{3, 807}, {0, 44}}, {3, 242}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEm035* e = MakeStill(2, 0, FVECTOR{0.0f, 0.0f, 900.0f, 1.0f});
    ASSERT_NE(e, nullptr);
    e->mPos = FVECTOR{c.x, 0.0f, 0.0f, 1.0f};
    std::vector<long> before;
    // Effects from earlier cases may still be alive, as no frame runs between them; both wind-up
    // cases make 3/808, for example. Counts are therefore compared with those taken just before
    // the action.
    for (const Effect& m : c.made) before.push_back(count(m.first, m.second));
    const long notBefore = count(c.notMade.first, c.notMade.second);
    e->ChangeAction(c.action);
    for (size_t i = 0; i < c.made.size(); ++i) {
      EXPECT_EQ(count(c.made[i].first, c.made[i].second), before[i] + 1) << c.made[i].first << "/" << c.made[i].second;
    }
    EXPECT_EQ(count(c.notMade.first, c.notMade.second), notBefore);
  }
}

// The airborne actions bring out a cloth that hung unseen: part A of the first transformed body
// for the dive (111), the transformed part of look 1 for 39 and 95. Each starts from the body's
// present place, not from where it was last settled.
TEST_F(Em035, TheAirborneActionsSettleTheClothTheyBringOut) {
  struct Case {
    int fight;
    int action;
    int list;
  } cases[] = {{0, 111, EM035_BONES_FORM0_PART_A}, {1, 39, EM035_BONES_FORM1_PART}, {1, 95, EM035_BONES_FORM1_PART}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    CEm035* e = MakeStill(c.fight, 0, FVECTOR{0.0f, 0.0f, 900.0f, 1.0f});
    ASSERT_NE(e, nullptr);
    // The first bone of the list is read below, so an empty list must stop the test here.
    ASSERT_GT(e->mBoneCount[c.list], 0);
    e->mPos = FVECTOR{5000.0f, 0.0f, 0.0f, 1.0f};
    // The body matrix must hold the new place before the action starts, since the cloth is settled
    // from it.
    e->UpdateBodyMatrix();
    e->ChangeAction(c.action);
    // Row 3 of the matrix holds the position. Cloth left where the boss was made would be near x 0
    // and z 900 and fail both limits; settled at the present place, it lies within 500 of x 5000
    // and z 0.
    const FMATRIX& settled = e->Bones(c.list)[0]->mConstraintMatrix;
    EXPECT_LT(std::abs(settled.m[3][0] - 5000.0f), 500.0f);
    EXPECT_LT(std::abs(settled.m[3][2]), 500.0f);
  }
}

}  // namespace
